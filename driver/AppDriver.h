#pragma once

// Drives the real VodAva_Velquor.exe from another process in the same Wine prefix and X
// screen: starts it, finds its window and controls, reads them, types and clicks, answers
// its boxes and closes it. Every wait is bounded; a failed test leaves no process behind.

#include "driver/Process.h"

#include <windows.h>

#include <chrono>
#include <string>
#include <vector>

using namespace std::chrono_literals;

class App {
public:
    using Options = ChildProcess::Options;

    explicit App(const Options& options);

    HWND Window() const { return window_; }
    HWND Control(int id) const;

    std::wstring Text(HWND control) const;
    void SetText(HWND control, const std::wstring& text) const;
    std::pair<int, int> Selection(HWND edit) const;
    HWND Focus() const;
    HWND ActiveWindow() const;
    // The window's place in its parent's client area (the screen for the main window).
    RECT Place(HWND control) const;
    RECT ClientRect() const;
    LONG Style(HWND control) const;
    int Progress() const;
    bool Checked(HWND button) const;

    // Real input, sent to the program's window after bringing it to the foreground.
    bool Activate() const;
    void Key(WORD virtualKey, bool shift = false) const;
    // Each character by its key, or as a Unicode key event where the layout has none.
    void Type(const std::wstring& characters) const;
    void MouseDown(HWND control, POINT clientPoint) const;
    void MouseUp(HWND control, POINT clientPoint) const;
    void MouseClick(HWND control, POINT clientPoint) const;

    // A button click by message, queued so that a modal box it opens does not block us.
    void Click(HWND button) const;

    std::vector<HWND> Dialogs() const;
    MessageBoxSeen WaitForMessageBox(std::chrono::milliseconds limit = WaitLimit) const;
    HWND WaitForOpenDialog() const;
    // Presses the dialog's OK or Cancel button and waits until the dialog is gone.
    bool Answer(HWND dialog, int buttonId) const;

    // Asks the window to close; the exit code, or STILL_ACTIVE when it did not end in time.
    DWORD Close();
    bool Started() const { return process_.Started(); }
    DWORD Id() const { return process_.Id(); }
    bool Running() const { return process_.Running(); }
    DWORD StartError() const { return process_.StartError(); }
    DWORD WaitForExit() const { return process_.WaitForExit(); }

private:
    ChildProcess process_;
    HWND window_ = nullptr;
};
