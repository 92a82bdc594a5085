#pragma once

// Windows only: another program as a driver in the same Wine prefix and X screen sees it:
// its process, started and ended by the driver, and its top-level windows.

#include <windows.h>

#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <vector>

// The bound of a wait for what a program does at once: far more than a machine ten times slower
// than ours, and busy, takes, since a wait that holds returns as soon as it does.
inline constexpr std::chrono::seconds WaitLimit{30};

// The one clock of the drivers' waits and measurements.
using Clock = std::chrono::steady_clock;
// The seconds from `since` to now.
double SecondsSince(Clock::time_point since);

// Polls every `poll` until `condition` holds or `limit` has passed; true when it held.
bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit = WaitLimit,
               std::chrono::milliseconds poll = std::chrono::milliseconds(10));

// How long a process may take to start and to end: 60 s, or the seconds that the variable
// VODAVA_E2E_START_LIMIT gives (under CPU emulation one start takes about a minute).
std::chrono::milliseconds StartLimit();

// A process started by the driver, ended when it goes out of scope.
class ChildProcess {
public:
    struct Options {
        std::wstring program;
        std::wstring arguments;  // after the program's quoted path
        std::wstring currentDirectory;
        int showCommand = SW_SHOWNORMAL;
        std::map<std::wstring, std::wstring> environment{};  // set over the driver's own
    };

    explicit ChildProcess(const Options& options);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool Started() const { return info_.hProcess != nullptr; }
    // Why the process could not be started (GetLastError), or 0.
    DWORD StartError() const { return startError_; }
    DWORD Id() const { return info_.dwProcessId; }
    DWORD ThreadId() const { return info_.dwThreadId; }
    HANDLE Handle() const { return info_.hProcess; }
    bool Running() const;
    // The exit code once it has ended, or STILL_ACTIVE when it did not end within the limit.
    DWORD WaitForExit(std::chrono::milliseconds limit = StartLimit()) const;
    // Asks `window` to close; the exit code, or STILL_ACTIVE when the process did not end in time.
    DWORD Close(HWND window, std::chrono::milliseconds limit = StartLimit()) const;
    // Ends the process if it is still running, and waits until it has ended.
    void End() const;

private:
    PROCESS_INFORMATION info_{};
    DWORD startError_ = 0;
};

// A message sent to another process's window, given up after 30 s or when the window hangs:
// its result, or 0.
LRESULT Send(HWND window, UINT message, WPARAM wParam = 0, LPARAM lParam = 0);

std::wstring ClassOf(HWND window);
// A window's text, read by message from another process.
std::wstring WindowText(HWND window);
// The top-level windows of a process, the topmost first.
std::vector<HWND> TopLevelWindowsOf(DWORD processId);
// The visible dialogs of a process, message boxes among them.
std::vector<HWND> DialogsOf(DWORD processId);
// Waits until a process just started is idle and shows a top-level window that `accept` takes,
// looking every `poll`: that window, or none when the limit passed first.
HWND WaitForWindow(const ChildProcess& process, const std::function<bool(HWND)>& accept,
                   std::chrono::milliseconds limit, std::chrono::milliseconds poll = std::chrono::milliseconds(10));
// The same for a visible window of the class `windowClass`.
HWND WaitForWindowOfClass(const ChildProcess& process, const std::wstring& windowClass, std::chrono::milliseconds limit,
                          std::chrono::milliseconds poll = std::chrono::milliseconds(10));

// A message box: caption, the text of its static 0xFFFF, and its place.
struct MessageBoxSeen {
    HWND window = nullptr;
    std::wstring caption;
    std::wstring text;
    RECT rect{};
};

// The first message box among the visible dialogs of a process, within the limit.
MessageBoxSeen WaitForMessageBoxOf(DWORD processId, std::chrono::milliseconds limit = WaitLimit,
                                   std::chrono::milliseconds poll = std::chrono::milliseconds(10));
// The first open dialog (a file picker) among the visible dialogs of a process, or none when
// the limit passed first.
HWND WaitForOpenDialogOf(DWORD processId, std::chrono::milliseconds limit = WaitLimit,
                         std::chrono::milliseconds poll = std::chrono::milliseconds(10));
// Presses a dialog's button (IDOK, IDCANCEL) and waits until the dialog is gone.
bool AnswerDialog(HWND dialog, int buttonId, std::chrono::milliseconds limit = WaitLimit,
                  std::chrono::milliseconds poll = std::chrono::milliseconds(10));
