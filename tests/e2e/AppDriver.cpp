/*
 * Drives the program under test from outside, through window messages, simulated input and
 * polling. App starts the process and keeps its main window, from which controls are found by id.
 * Texts and states are read and set by message, while keys and mouse events enter the system's own
 * input and reach whichever window has the focus or lies under the pointer, so Activate belongs
 * before them. ScratchFolder, WriteConverterScript and ReadConverterLog serve the fake converter:
 * where it lies, the notices written for it, and what it recorded.
 */
#include "AppDriver.h"

#include "driver/Accessible.h"
#include "ui/ControlIds.h"
#include "velquor/files/Utf8.h"

#include <commctrl.h>
#include <dlgs.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// One call for the whole batch keeps other input from slipping in between its events.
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
    // The arrows, Home and End share scan codes with the numeric keypad; the extended flag tells
    // them apart.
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

// Runs before the process member is built, so an empty program is filled in before anything
// starts.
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
        // Rounds up so that the place maps back to the same pixel. On a screen 1920 wide, pixel
        // 100 gives 3414, which maps back to 100; rounded down, 3413 would land on pixel 99.
        return (pixel * 65536 + size - 1) / size;
    };
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dx = scaled(clientPoint.x, SM_CXSCREEN);
    input.mi.dy = scaled(clientPoint.y, SM_CYSCREEN);
    input.mi.dwFlags = flags | MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    return input;
}

}  // namespace

std::wstring FromUnixPath(std::wstring_view path)
{
    std::wstring result = L"Z:";
    for (wchar_t c : path)
        result += c == L'/' ? L'\\' : c;
    return result;
}

MessageBoxSeen WaitForMessageBoxOf(DWORD processId, std::chrono::milliseconds limit)
{
    MessageBoxSeen box;
    WaitUntil(
        [&] {
            for (HWND dialog : DialogsOf(processId)) {
                HWND text = GetDlgItem(dialog, 0xFFFF);
                // A box can be found before its text is set, so an empty one counts as not there
                // yet and is looked at again. If the limit passes, the result keeps its null
                // window.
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

std::wstring ProgramUnderTest()
{
    // The empty wide literal in front makes the macro's narrow literal wide when the two are
    // joined.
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
    // Tells apart folders made by one process within the same clock tick.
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
        // The error_code forms keep a failed removal from throwing out of the destructor; it
        // simply counts as another try.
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
    // Opening for output creates the file, or empties one that is already there.
    std::ofstream(std::filesystem::path(path)).close();
    return path;
}

std::wstring ScratchFolder::PlaceConverter(const std::wstring& relativeFolder) const
{
    std::wstring path = Folder(relativeFolder) + L"\\Velquor.exe";
    // FALSE lets the copy replace an earlier one at the same place.
    CopyFileW(FakeConverterProgram().c_str(), path.c_str(), FALSE);
    return path;
}

// Each record is a line: its kind, a tab, then its content. A start record's content is the
// program, a tab and the parameters; a sent record's is one number. Other kinds are skipped, and a
// log that does not exist yet reads as empty, so a test can poll for it.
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
            // Only the first tab divides program from parameters, so later tabs stay part of the
            // parameters.
            log.starts.push_back(
                {velquor::WidenUtf8(rest.substr(0, split)),
                 split == std::string::npos ? std::wstring() : velquor::WidenUtf8(rest.substr(split + 1))});
        } else if (kind == SentRecord) {
            log.sendResults.push_back(std::stoll(rest));
        }
    }
    return log;
}

void WriteConverterScript(const std::wstring& path, const std::vector<Notice>& notices)
{
    // Replaces any earlier script; binary mode writes the notices' bytes without changing their
    // line ends.
    std::ofstream file(std::filesystem::path(path), std::ios::binary | std::ios::trunc);
    for (const Notice& notice : notices)
        file << FormatNotice(notice);
}

// The window stays null when the process did not start or showed no visible main window in time,
// so tests check for it before using the controls.
App::App(Options options) : process_(ForProgramUnderTest(std::move(options)))
{
    if (!process_.Started())
        return;
    window_ = WaitForWindow(
        process_, [](HWND window) { return ClassOf(window) == MainWindowClass && IsWindowVisible(window); },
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
    // The pointer is ours, but Windows carries the text of WM_SETTEXT across to the other process.
    Send(control, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

std::pair<int, int> App::Selection(HWND edit) const
{
    // The start comes in the low 16 bits and the end in the high 16, so this serves positions up
    // to 65535.
    auto both = static_cast<DWORD>(Send(edit, EM_GETSEL));
    return {LOWORD(both), HIWORD(both)};
}

HWND App::Focus() const
{
    return FocusOf(process_.ThreadId()).focus;
}

HWND App::ActiveWindow() const
{
    return FocusOf(process_.ThreadId()).active;
}

RECT App::Place(HWND control) const
{
    RECT rect{};
    GetWindowRect(control, &rect);
    HWND parent = GetAncestor(control, GA_PARENT);
    // A RECT is two points in a row, hence the count of 2. A main window's parent is the desktop,
    // so its place stays in screen coordinates.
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
    // The foreground can change a little after the request, or not at all if Windows refuses it;
    // the result tells which.
    return WaitUntil([&] { return GetForegroundWindow() == window_; });
}

// Shift goes down before the key and up after it, so it is not left held for later input.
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
        // The low byte is the key and the lowest bit of the high byte is Shift: "A" on a US layout
        // gives 0x0141, key 0x41 with Shift.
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
        // The control cmb13 tells a file dialog from a message box, which has none.
        for (HWND dialog : Dialogs())
            if (GetDlgItem(dialog, cmb13))
                found = dialog;
        return found != nullptr;
    });
    return found;
}

// Posts the notice a pressed button would send its dialog; false means the dialog was still there
// when the wait ran out.
bool App::Answer(HWND dialog, int buttonId) const
{
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(buttonId, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, buttonId)));
    return WaitUntil([&] { return !IsWindow(dialog); });
}

DWORD App::Close()
{
    // Posted rather than sent, so a box the program opens on closing cannot block the test here;
    // the wait for the exit follows.
    PostMessageW(window_, WM_CLOSE, 0, 0);
    return process_.WaitForExit();
}
