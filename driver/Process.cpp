/*
 * Starts and ends a child process and watches its windows from outside. The window searches build
 * on each other: TopLevelWindowsOf filters the system's windows by process id, DialogsOf narrows
 * that to visible dialogs, and the waiting functions repeat such a search through WaitUntil until
 * something fits or the limit passes. Nothing is cached, so each poll sees the windows as they are
 * then. Messages that need an answer go through Send, which has its own time limit.
 */
#include "Process.h"

#include "platform/Environment.h"

#include <dlgs.h>

namespace {

constexpr UINT MessageLimitMs = 30000;

// The driver's environment with `changes` set over it, as CreateProcessW takes it; empty when
// there is nothing to change, and the process inherits the driver's own.
std::wstring EnvironmentBlock(const std::map<std::wstring, std::wstring>& changes)
{
    if (changes.empty())
        return {};
    std::map<std::wstring, std::wstring> environment;
    wchar_t* inherited = GetEnvironmentStringsW();
    for (const wchar_t* entry = inherited; *entry; entry += wcslen(entry) + 1) {
        std::wstring text = entry;
        // Searching from the second character splits "=C:=C:\dir" into the name "=C:" and the
        // value "C:\dir".
        std::size_t equals = text.find(L'=', 1);  // names such as "=C:" start with "="
        if (equals != std::wstring::npos)
            environment[text.substr(0, equals)] = text.substr(equals + 1);
    }
    FreeEnvironmentStringsW(inherited);
    for (const auto& [name, value] : changes) {
        // Windows ignores case in variable names but the map does not, so every spelling of the
        // name is erased first; otherwise both Path and PATH could reach the child.
        for (auto it = environment.begin(); it != environment.end();)
            it = _wcsicmp(it->first.c_str(), name.c_str()) == 0 ? environment.erase(it) : std::next(it);
        environment[name] = value;
    }
    // Each entry ends in a NUL and one more NUL closes the block.
    std::wstring block;
    for (const auto& [name, value] : environment)
        block += name + L"=" + value + L'\0';
    block += L'\0';
    return block;
}

// `context` is the pair made in TopLevelWindowsOf: the process id and the list to fill. Returning
// TRUE keeps the enumeration going.
BOOL CALLBACK CollectWindow(HWND window, LPARAM context)
{
    auto& search = *reinterpret_cast<std::pair<DWORD, std::vector<HWND>>*>(context);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner == search.first)
        search.second.push_back(window);
    return TRUE;
}

// The text the system keeps for a window (a static's or a dialog's, set through DefWindowProc),
// read without a message: the window's thread may be busy inside a message sent to it.
std::wstring KeptWindowText(HWND window)
{
    // A full buffer may hold only the start of the text: read again into one twice the size.
    for (int size = 256;; size *= 2) {
        std::wstring text(static_cast<std::size_t>(size), L'\0');
        int copied = InternalGetWindowText(window, text.data(), size);
        // The count leaves out the closing NUL, so 256 units hold at most 255 of text: a count of
        // 255 may be a cut and leads to a pass with 512, while 254 is whole. A failed call counts
        // 0 and gives an empty text.
        if (copied < size - 1) {
            text.resize(static_cast<std::size_t>(copied));
            return text;
        }
    }
}

}  // namespace

double SecondsSince(Clock::time_point since)
{
    return std::chrono::duration<double>(Clock::now() - since).count();
}

bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit, std::chrono::milliseconds poll)
{
    auto deadline = Clock::now() + limit;
    // The condition is tested before the clock, so it runs at least once even with a zero limit,
    // and once more after the last sleep. The limit does not interrupt a condition that itself
    // takes long.
    while (!condition()) {
        if (Clock::now() >= deadline)
            return false;
        Sleep(static_cast<DWORD>(poll.count()));
    }
    return true;
}

std::chrono::milliseconds StartLimit()
{
    // Text that is no number reads as 0, and zero or less falls back to 60 s.
    int seconds = _wtoi(EnvironmentVariable(L"VODAVA_E2E_START_LIMIT").c_str());
    return std::chrono::seconds(seconds > 0 ? seconds : 60);
}

ChildProcess::ChildProcess(const Options& options)
{
    // A copy, so that WINEDEBUG can be added; emplace leaves a value the options already carry
    // untouched.
    std::map<std::wstring, std::wstring> changes = options.environment;
    // A driver started with VODAVA_CHILD_WINEDEBUG runs every program it starts with those
    // debug channels of Wine's (the heap checks), its own staying quiet.
    if (std::wstring channels = EnvironmentVariable(L"VODAVA_CHILD_WINEDEBUG"); !channels.empty())
        changes.emplace(L"WINEDEBUG", channels);
    std::wstring block = EnvironmentBlock(changes);

    // The arguments are appended as they stand, so they must bring their own leading space.
    // CreateProcessW may write into this buffer, so it has to be modifiable.
    std::wstring commandLine = L"\"" + options.program + L"\"" + options.arguments;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = static_cast<WORD>(options.showCommand);
    if (!CreateProcessW(options.program.c_str(), commandLine.data(), nullptr, nullptr, FALSE,
                        CREATE_UNICODE_ENVIRONMENT, block.empty() ? nullptr : block.data(),
                        options.currentDirectory.empty() ? nullptr : options.currentDirectory.c_str(), &startup,
                        &info_)) {
        // Read before another call can replace the error code. Clearing info_ keeps Started()
        // false, so the destructor closes nothing.
        startError_ = GetLastError();
        info_ = {};
    }
}

ChildProcess::~ChildProcess()
{
    if (!Started())
        return;
    // End waits on the process handle, so the handles are closed only after it.
    End();
    CloseHandle(info_.hThread);
    CloseHandle(info_.hProcess);
}

bool ChildProcess::Running() const
{
    return Started() && WaitForSingleObject(info_.hProcess, 0) == WAIT_TIMEOUT;
}

DWORD ChildProcess::WaitForExit(std::chrono::milliseconds limit) const
{
    DWORD code = STILL_ACTIVE;
    if (Started() && WaitForSingleObject(info_.hProcess, static_cast<DWORD>(limit.count())) == WAIT_OBJECT_0)
        GetExitCodeProcess(info_.hProcess, &code);
    return code;
}

DWORD ChildProcess::Close(HWND window, std::chrono::milliseconds limit) const
{
    PostMessageW(window, WM_CLOSE, 0, 0);
    return WaitForExit(limit);
}

void ChildProcess::End() const
{
    if (!Running())
        return;
    // TerminateProcess returns before the process is gone, hence the wait after it.
    TerminateProcess(info_.hProcess, 1);
    WaitForExit();
}

LRESULT Send(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Stays 0 when the message is given up, so callers cannot tell that from an answer of 0.
    DWORD_PTR result = 0;
    SendMessageTimeoutW(window, message, wParam, lParam, SMTO_ABORTIFHUNG, MessageLimitMs, &result);
    return static_cast<LRESULT>(result);
}

std::wstring ClassOf(HWND window)
{
    wchar_t name[256] = {};
    GetClassNameW(window, name, 256);
    return name;
}

std::wstring WindowText(HWND window)
{
    // The text may grow between the two messages; a full buffer means read again.
    for (;;) {
        auto length = static_cast<std::size_t>(Send(window, WM_GETTEXTLENGTH));
        // One unit more than the text and its NUL need: for a length of 5 the buffer is 7 and up
        // to 6 can be copied, so 5 means complete and 6 means the text has grown.
        std::wstring text(length + 2, L'\0');
        auto copied =
            static_cast<std::size_t>(Send(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data())));
        if (copied <= length) {
            text.resize(copied);
            return text;
        }
    }
}

std::vector<HWND> TopLevelWindowsOf(DWORD processId)
{
    std::pair<DWORD, std::vector<HWND>> search{processId, {}};
    EnumWindows(CollectWindow, reinterpret_cast<LPARAM>(&search));
    return search.second;
}

std::vector<HWND> DialogsOf(DWORD processId)
{
    std::vector<HWND> dialogs;
    for (HWND window : TopLevelWindowsOf(processId))
        if (ClassOf(window) == L"#32770" && IsWindowVisible(window))
            dialogs.push_back(window);
    return dialogs;
}

HWND WaitForWindow(const ChildProcess& process, const std::function<bool(HWND)>& accept,
                   std::chrono::milliseconds limit, std::chrono::milliseconds poll)
{
    // The result is ignored, since the polling decides. Both waits get the full limit, so the call
    // may take up to twice that.
    WaitForInputIdle(process.Handle(), static_cast<DWORD>(limit.count()));
    HWND found = nullptr;
    WaitUntil(
        [&] {
            for (HWND window : TopLevelWindowsOf(process.Id())) {
                if (accept(window)) {
                    found = window;
                    return true;
                }
            }
            return false;
        },
        limit, poll);
    return found;
}

HWND WaitForWindowOfClass(const ChildProcess& process, const std::wstring& windowClass, std::chrono::milliseconds limit,
                          std::chrono::milliseconds poll)
{
    return WaitForWindow(
        process, [&](HWND window) { return ClassOf(window) == windowClass && IsWindowVisible(window); }, limit, poll);
}

MessageBoxSeen WaitForMessageBoxOf(DWORD processId, std::chrono::milliseconds limit, std::chrono::milliseconds poll)
{
    MessageBoxSeen box;
    WaitUntil(
        [&] {
            for (HWND dialog : DialogsOf(processId)) {
                HWND text = GetDlgItem(dialog, 0xFFFF);
                if (!text)
                    continue;
                // Under Wine 10 a box shown inside a sent message never answers a WM_GETTEXT of
                // more than 1 MiB: its texts are read without a message.
                std::wstring message = KeptWindowText(text);
                // A box whose text is still empty is passed over and looked at again on the next
                // poll.
                if (!message.empty()) {
                    box = {dialog, KeptWindowText(dialog), message, {}};
                    GetWindowRect(dialog, &box.rect);
                    return true;
                }
            }
            return false;
        },
        limit, poll);
    return box;
}

HWND WaitForOpenDialogOf(DWORD processId, std::chrono::milliseconds limit, std::chrono::milliseconds poll)
{
    HWND found = nullptr;
    WaitUntil(
        [&] {
            for (HWND dialog : DialogsOf(processId))
                if (!found && GetDlgItem(dialog, cmb13))
                    found = dialog;
            return found != nullptr;
        },
        limit, poll);
    return found;
}

bool AnswerDialog(HWND dialog, int buttonId, std::chrono::milliseconds limit, std::chrono::milliseconds poll)
{
    // Posted, not sent, so that a handler that blocks does not hold up the driver; the dialog's
    // disappearance decides the result.
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(buttonId, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, buttonId)));
    return WaitUntil([&] { return !IsWindow(dialog); }, limit, poll);
}
