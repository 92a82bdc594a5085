#pragma once

// Drives the real VodAva_Velquor.exe from another process in the same Wine prefix and X
// screen: starts it, finds its window and controls, reads them, types and clicks, answers
// its boxes and closes it. Every wait is bounded; a failed test leaves no process behind.

#include "FakeConverter.h"

#include "driver/Process.h"

#include <windows.h>

#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

using namespace std::chrono_literals;

// The Windows path of a Unix path: Wine's drive Z: is the Unix root.
std::wstring FromUnixPath(std::wstring_view path);

// A folder of its own under the Wine user's temp folder, removed with its contents.
class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::wstring& Path() const { return root_; }
    // Creates the folder (and those above it) below the root; returns its full path.
    std::wstring Folder(const std::wstring& relative) const;
    // Creates an empty file below the root; returns its full path.
    std::wstring File(const std::wstring& relative) const;
    // Puts a copy of the fake converter, named Velquor.exe, into a folder below the root.
    std::wstring PlaceConverter(const std::wstring& relativeFolder) const;

private:
    std::wstring root_;
};

// What the fake converters wrote into their log.
struct ConverterStart {
    std::wstring program;
    std::wstring parameters;
};
struct ConverterLog {
    std::vector<ConverterStart> starts;
    std::vector<long long> sendResults;
};
ConverterLog ReadConverterLog(const std::wstring& path);
void WriteConverterScript(const std::wstring& path, const std::vector<Notice>& notices);

// A message box of the program: caption, the text of its static 0xFFFF, and its place.
struct MessageBoxSeen {
    HWND window = nullptr;
    std::wstring caption;
    std::wstring text;
    RECT rect{};
};

// The first message box among the visible dialogs of a process, within the limit.
MessageBoxSeen WaitForMessageBoxOf(DWORD processId, std::chrono::milliseconds limit = WaitLimit);

class App {
public:
    using Options = ChildProcess::Options;  // an empty program means the one under test

    explicit App(Options options);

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

// Windows paths of the program under test, of the fake and the reference converter and of the
// stand-in for the KMZ files' program as they were built, and of the sample data's folder.
std::wstring ProgramUnderTest();
std::wstring FakeConverterProgram();
std::wstring ReferenceConverterProgram();
std::wstring FakeEarthProgram();
std::wstring SampleData();
