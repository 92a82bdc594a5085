#include "AppDriver.h"

#include "ui/ControlIds.h"

#include <commctrl.h>
#include <dlgs.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

constexpr UINT MessageLimitMs = 5000;

std::wstring FromUtf8(const std::string& text)
{
    int size = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring result(static_cast<std::size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), result.data(), size);
    return result;
}

LRESULT Send(HWND window, UINT message, WPARAM wParam = 0, LPARAM lParam = 0)
{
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

struct WindowSearch {
    DWORD processId;
    const std::function<bool(HWND)>& accept;
    std::vector<HWND> found;
};

BOOL CALLBACK CollectWindow(HWND window, LPARAM context)
{
    auto& search = *reinterpret_cast<WindowSearch*>(context);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner == search.processId && search.accept(window))
        search.found.push_back(window);
    return TRUE;
}

// Top-level windows of one process that pass a test.
std::vector<HWND> TopLevelWindows(DWORD processId, const std::function<bool(HWND)>& accept)
{
    WindowSearch search{processId, accept, {}};
    EnumWindows(CollectWindow, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

void SendInputs(std::vector<INPUT> inputs)
{
    SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
}

INPUT KeyInput(WORD virtualKey, bool up)
{
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = virtualKey;
    input.ki.wScan = static_cast<WORD>(MapVirtualKeyW(virtualKey, MAPVK_VK_TO_VSC));
    bool extended = virtualKey == VK_UP || virtualKey == VK_DOWN || virtualKey == VK_LEFT || virtualKey == VK_RIGHT ||
                    virtualKey == VK_HOME || virtualKey == VK_END;
    input.ki.dwFlags = (up ? KEYEVENTF_KEYUP : 0) | (extended ? KEYEVENTF_EXTENDEDKEY : 0);
    return input;
}

// A character with no key of its own on the keyboard layout, typed as a Unicode key event.
INPUT UnicodeInput(wchar_t character, bool up)
{
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wScan = character;
    input.ki.dwFlags = KEYEVENTF_UNICODE | (up ? KEYEVENTF_KEYUP : 0);
    return input;
}

ChildProcess::Options ForProgramUnderTest(ChildProcess::Options options)
{
    if (options.program.empty())
        options.program = ProgramUnderTest();
    return options;
}

// A button event at a point of a control, with the place sent in the event itself: under Wine,
// clicks sent after a separate SetCursorPos have been seen to miss the button they aimed at.
// Absolute places run from 0 to 65536 across the screen.
INPUT MouseInput(DWORD flags, HWND control, POINT clientPoint)
{
    ClientToScreen(control, &clientPoint);
    auto scaled = [](LONG pixel, int metric) {
        LONG size = GetSystemMetrics(metric);
        return (pixel * 65536 + size - 1) / size;
    };
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dx = scaled(clientPoint.x, SM_CXSCREEN);
    input.mi.dy = scaled(clientPoint.y, SM_CYSCREEN);
    input.mi.dwFlags = flags | MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    return input;
}

DWORD StartLimitMs()
{
    return static_cast<DWORD>(StartLimit().count());
}

}  // namespace

std::chrono::milliseconds StartLimit()
{
    wchar_t value[16] = {};
    DWORD length = GetEnvironmentVariableW(L"VODAVA_E2E_START_LIMIT", value, 16);
    int seconds = length > 0 && length < 16 ? _wtoi(value) : 0;
    return std::chrono::seconds(seconds > 0 ? seconds : 15);
}

std::wstring FromUnixPath(std::wstring_view path)
{
    std::wstring result = L"Z:";
    for (wchar_t c : path)
        result += c == L'/' ? L'\\' : c;
    return result;
}

std::wstring WindowText(HWND control)
{
    // The text may grow between the two messages; a full buffer means read again.
    for (;;) {
        auto length = static_cast<std::size_t>(Send(control, WM_GETTEXTLENGTH));
        std::wstring text(length + 2, L'\0');
        auto copied =
            static_cast<std::size_t>(Send(control, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data())));
        if (copied <= length) {
            text.resize(copied);
            return text;
        }
    }
}

std::vector<HWND> DialogsOf(DWORD processId)
{
    return TopLevelWindows(processId,
                           [](HWND window) { return ClassOf(window) == L"#32770" && IsWindowVisible(window); });
}

MessageBoxSeen WaitForMessageBoxOf(DWORD processId, std::chrono::milliseconds limit)
{
    MessageBoxSeen box;
    WaitUntil(
        [&] {
            for (HWND dialog : DialogsOf(processId)) {
                HWND text = GetDlgItem(dialog, 0xFFFF);
                if (text && !WindowText(text).empty()) {
                    box = {dialog, WindowText(dialog), WindowText(text), {}};
                    GetWindowRect(dialog, &box.rect);
                    return true;
                }
            }
            return false;
        },
        limit);
    return box;
}

bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit)
{
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        Sleep(10);
    }
    return true;
}

std::wstring ProgramUnderTest()
{
    return FromUnixPath(L"" VODAVA_PROGRAM_PATH);
}
std::wstring FakeConverterProgram()
{
    return FromUnixPath(L"" FAKE_CONVERTER_PATH);
}
std::wstring ReferenceConverterProgram()
{
    return FromUnixPath(L"" REFERENCE_CONVERTER_PATH);
}
std::wstring FakeEarthProgram()
{
    return FromUnixPath(L"" FAKE_EARTH_PATH);
}
std::wstring SampleData()
{
    return FromUnixPath(L"" SAMPLE_DATA_PATH);
}

ScratchFolder::ScratchFolder()
{
    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    static int count = 0;
    // Wine hands out process ids again soon: the start time keeps the name a fresh one.
    root_ = std::wstring(temp) + L"vodava-e2e-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
            std::to_wstring(GetTickCount64()) + L"-" + std::to_wstring(++count);
    std::filesystem::create_directories(root_);
}

ScratchFolder::~ScratchFolder()
{
    // Wine lets go of an ended process's folder and files a moment after the process has ended.
    WaitUntil([&] {
        std::error_code error;
        std::filesystem::remove_all(root_, error);
        return !std::filesystem::exists(root_, error);
    });
}

std::wstring ScratchFolder::Folder(const std::wstring& relative) const
{
    std::wstring path = root_ + L"\\" + relative;
    std::filesystem::create_directories(path);
    return path;
}

std::wstring ScratchFolder::File(const std::wstring& relative) const
{
    std::wstring path = root_ + L"\\" + relative;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(std::filesystem::path(path)).close();
    return path;
}

std::wstring ScratchFolder::PlaceConverter(const std::wstring& relativeFolder) const
{
    std::wstring path = Folder(relativeFolder) + L"\\Velquor.exe";
    CopyFileW(FakeConverterProgram().c_str(), path.c_str(), FALSE);
    return path;
}

ConverterLog ReadConverterLog(const std::wstring& path)
{
    std::ifstream file(std::filesystem::path(path), std::ios::binary);
    std::stringstream content;
    content << file.rdbuf();
    ConverterLog log;
    std::string text = content.str();
    // Only whole lines: a fake may be writing its next record right now.
    for (std::size_t begin = 0, end; (end = text.find('\n', begin)) != std::string::npos; begin = end + 1) {
        std::string line = text.substr(begin, end - begin);
        std::size_t tab = line.find('\t');
        std::string kind = line.substr(0, tab);
        std::string rest = tab == std::string::npos ? std::string() : line.substr(tab + 1);
        if (kind == StartRecord) {
            std::size_t split = rest.find('\t');
            log.starts.push_back({FromUtf8(rest.substr(0, split)),
                                  split == std::string::npos ? std::wstring() : FromUtf8(rest.substr(split + 1))});
        } else if (kind == SentRecord) {
            log.sendResults.push_back(std::stoll(rest));
        }
    }
    return log;
}

void WriteConverterScript(const std::wstring& path, const std::vector<Notice>& notices)
{
    std::ofstream file(std::filesystem::path(path), std::ios::binary | std::ios::trunc);
    for (const Notice& notice : notices)
        file << FormatNotice(notice);
}

ChildProcess::ChildProcess(const Options& options)
{
    std::map<std::wstring, std::wstring> environment;
    wchar_t* inherited = GetEnvironmentStringsW();
    for (const wchar_t* entry = inherited; *entry; entry += wcslen(entry) + 1) {
        std::wstring text = entry;
        std::size_t equals = text.find(L'=', 1);  // names such as "=C:" start with "="
        if (equals != std::wstring::npos)
            environment[text.substr(0, equals)] = text.substr(equals + 1);
    }
    FreeEnvironmentStringsW(inherited);
    // A driver started with VODAVA_CHILD_WINEDEBUG runs every program it starts with those
    // debug channels of Wine's (the heap checks), its own staying quiet.
    wchar_t channels[256] = {};
    DWORD length = GetEnvironmentVariableW(L"VODAVA_CHILD_WINEDEBUG", channels, 256);
    if (length > 0 && length < 256)
        environment[L"WINEDEBUG"] = channels;
    for (const auto& [name, value] : options.environment) {
        for (auto it = environment.begin(); it != environment.end();)
            it = _wcsicmp(it->first.c_str(), name.c_str()) == 0 ? environment.erase(it) : std::next(it);
        environment[name] = value;
    }
    std::wstring block;
    for (const auto& [name, value] : environment)
        block += name + L"=" + value + L'\0';
    block += L'\0';

    std::wstring commandLine = L"\"" + options.program + L"\"" + options.arguments;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = static_cast<WORD>(options.showCommand);
    if (!CreateProcessW(options.program.c_str(), commandLine.data(), nullptr, nullptr, FALSE,
                        CREATE_UNICODE_ENVIRONMENT, block.data(),
                        options.currentDirectory.empty() ? nullptr : options.currentDirectory.c_str(), &startup,
                        &info_)) {
        startError_ = GetLastError();
        info_ = {};
    }
}

ChildProcess::~ChildProcess()
{
    if (!Started())
        return;
    if (Running()) {
        TerminateProcess(info_.hProcess, 1);
        WaitForSingleObject(info_.hProcess, StartLimitMs());
    }
    CloseHandle(info_.hThread);
    CloseHandle(info_.hProcess);
}

bool ChildProcess::Running() const
{
    return Started() && WaitForSingleObject(info_.hProcess, 0) == WAIT_TIMEOUT;
}

DWORD ChildProcess::WaitForExit() const
{
    DWORD code = STILL_ACTIVE;
    if (Started() && WaitForSingleObject(info_.hProcess, StartLimitMs()) == WAIT_OBJECT_0)
        GetExitCodeProcess(info_.hProcess, &code);
    return code;
}

App::App(Options options) : process_(ForProgramUnderTest(std::move(options)))
{
    if (!process_.Started())
        return;
    WaitForInputIdle(process_.Handle(), StartLimitMs());
    WaitUntil(
        [&] {
            auto found = TopLevelWindows(process_.Id(), [](HWND window) {
                return ClassOf(window) == MainWindowClass && IsWindowVisible(window);
            });
            window_ = found.empty() ? nullptr : found.front();
            return window_ != nullptr;
        },
        StartLimit());
}

HWND App::Control(int id) const
{
    return GetDlgItem(window_, id);
}

std::wstring App::Text(HWND control) const
{
    return WindowText(control);
}

void App::SetText(HWND control, const std::wstring& text) const
{
    Send(control, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

std::pair<int, int> App::Selection(HWND edit) const
{
    auto both = static_cast<DWORD>(Send(edit, EM_GETSEL));
    return {LOWORD(both), HIWORD(both)};
}

HWND App::Focus() const
{
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    return GetGUIThreadInfo(process_.ThreadId(), &info) ? info.hwndFocus : nullptr;
}

RECT App::Place(HWND control) const
{
    RECT rect{};
    GetWindowRect(control, &rect);
    HWND parent = GetAncestor(control, GA_PARENT);
    if (parent && parent != GetDesktopWindow())
        MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

RECT App::ClientRect() const
{
    RECT rect{};
    GetClientRect(window_, &rect);
    return rect;
}

LONG App::Style(HWND control) const
{
    return GetWindowLongW(control, GWL_STYLE);
}

int App::Progress() const
{
    return static_cast<int>(Send(Control(IdProgressBar1), PBM_GETPOS));
}

bool App::Checked(HWND button) const
{
    return Send(button, BM_GETCHECK) == BST_CHECKED;
}

bool App::Activate() const
{
    SetForegroundWindow(window_);
    return WaitUntil([&] { return GetForegroundWindow() == window_; });
}

void App::Key(WORD virtualKey, bool shift) const
{
    std::vector<INPUT> inputs;
    if (shift)
        inputs.push_back(KeyInput(VK_SHIFT, false));
    inputs.push_back(KeyInput(virtualKey, false));
    inputs.push_back(KeyInput(virtualKey, true));
    if (shift)
        inputs.push_back(KeyInput(VK_SHIFT, true));
    SendInputs(inputs);
}

void App::Type(const std::wstring& characters) const
{
    for (wchar_t character : characters) {
        SHORT key = VkKeyScanW(character);
        if (key == -1)
            SendInputs({UnicodeInput(character, false), UnicodeInput(character, true)});
        else
            Key(LOBYTE(key), (HIBYTE(key) & 1) != 0);
    }
}

void App::MouseDown(HWND control, POINT clientPoint) const
{
    SendInputs({MouseInput(MOUSEEVENTF_LEFTDOWN, control, clientPoint)});
}

void App::MouseUp(HWND control, POINT clientPoint) const
{
    SendInputs({MouseInput(MOUSEEVENTF_LEFTUP, control, clientPoint)});
}

void App::MouseClick(HWND control, POINT clientPoint) const
{
    MouseDown(control, clientPoint);
    MouseUp(control, clientPoint);
}

void App::Click(HWND button) const
{
    PostMessageW(button, BM_CLICK, 0, 0);
}

std::vector<HWND> App::Dialogs() const
{
    return DialogsOf(process_.Id());
}

MessageBoxSeen App::WaitForMessageBox(std::chrono::milliseconds limit) const
{
    return WaitForMessageBoxOf(process_.Id(), limit);
}

HWND App::WaitForOpenDialog() const
{
    HWND found = nullptr;
    WaitUntil([&] {
        for (HWND dialog : Dialogs())
            if (GetDlgItem(dialog, cmb13))
                found = dialog;
        return found != nullptr;
    });
    return found;
}

bool App::Answer(HWND dialog, int buttonId) const
{
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(buttonId, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, buttonId)));
    return WaitUntil([&] { return !IsWindow(dialog); });
}

DWORD App::Close()
{
    PostMessageW(window_, WM_CLOSE, 0, 0);
    return process_.WaitForExit();
}
