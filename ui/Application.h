#pragma once

#include <windows.h>

#include <string>

// The program as a whole: its title and icon, its notice box, and what becomes of an
// exception that escapes a handler.
class TApplication {
public:
    void Initialize(HINSTANCE instance);

    // The simple notice box: modal, centred on the screen, the title as caption, one OK button.
    void ShowMessage(const std::string& text) const;

    // Called inside a catch block: shows the exception box, and the program goes on.
    void HandleException() const;

    std::string ApplicationTitle;
    HICON Icon = nullptr;
    HWND MainWindow = nullptr;
};

extern TApplication Application;

// Kept over a modal box: once the box has closed, the window that was active before it (or
// else the main window) is active again, with the focus back on the control that had it. No
// system need do so for a box without an owner, and Wine without a window manager does not.
class FocusKeeper {
public:
    FocusKeeper() : window_(GetActiveWindow()), focus_(GetFocus()) {}
    ~FocusKeeper();
    FocusKeeper(const FocusKeeper&) = delete;
    FocusKeeper& operator=(const FocusKeeper&) = delete;

private:
    HWND window_;
    HWND focus_;
};

// Runs the handling of one message; an exception ends that handling only.
template <class Body>
LRESULT Guarded(Body body)
{
    try {
        return body();
    } catch (...) {
        Application.HandleException();
        return 0;
    }
}
