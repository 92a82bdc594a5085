/*
 * Drives one program's main window from outside. The constructor starts the process and waits for
 * the window; the other methods then read controls by messages and system queries, or act on them
 * by injected input or posted messages, and leave process and dialog work to the functions of the
 * process driver. Injected keys go to whatever window has the focus in the foreground, so Activate
 * should succeed before Key or Type is used.
 */
#include "AppDriver.h"

#include "Accessible.h"

#include "ui/ControlIds.h"

#include <commctrl.h>

namespace {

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
    // These keys share their scan codes with the numeric keypad; the extended flag tells the two
    // apart.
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

// A button event at a point of a control, with the place sent in the event itself: under Wine,
// clicks sent after a separate SetCursorPos have been seen to miss the button they aimed at.
// Absolute places run from 0 to 65536 across the screen.
INPUT MouseInput(DWORD flags, HWND control, POINT clientPoint)
{
    ClientToScreen(control, &clientPoint);
    auto scaled = [](LONG pixel, int metric) {
        LONG size = GetSystemMetrics(metric);
        // Rounded up, so that the conversion back to pixels does not land one short: on a screen
        // 1920 wide, pixel 100 becomes 3414, which maps back to 100, where 3413 would give 99.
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

// window_ stays null when the process did not start or showed no such window in time, so callers
// test Window() first.
App::App(const Options& options) : process_(options)
{
    if (!process_.Started())
        return;
    window_ = WaitForWindowOfClass(process_, MainWindowClass, StartLimit());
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
    // The low word is the start and the high word the end: 0x00050002 gives {2, 5}. Positions
    // beyond 65535 do not fit this form.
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
    // For a top-level window this is the desktop, and the rectangle then stays in screen
    // coordinates.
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
    // Windows may refuse the request, so the foreground window itself is polled and decides the
    // result.
    SetForegroundWindow(window_);
    return WaitUntil([&] { return GetForegroundWindow() == window_; });
}

void App::Key(WORD virtualKey, bool shift) const
{
    std::vector<INPUT> inputs;
    // Shift goes down before the key and up after it, all in one SendInput call, so that no other
    // input comes between them.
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
        // The low byte is the virtual key and the lowest bit of the high byte is Shift: on a US
        // layout 'A' gives 0x0141, sent as Shift with key 0x41.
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
    return WaitForOpenDialogOf(process_.Id());
}

bool App::Answer(HWND dialog, int buttonId) const
{
    return AnswerDialog(dialog, buttonId);
}

DWORD App::Close()
{
    return process_.Close(window_);
}
