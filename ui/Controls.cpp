/*
 * Builds the main window's controls as Win32 child windows and adds the behaviour that the stock
 * classes lack. Creation goes through Create, which sets the font and throws on failure. Edits,
 * buttons and the progress bar are then subclassed, and their procedures call the class's own one,
 * kept in a file-wide variable. A label is tied to its edit only by its identifier, while the spin
 * buttons reach their edit as its child window. InitControls has to run first, because the bevel
 * and the spin buttons use window classes registered there.
 */
#include "Controls.h"

#include "AccessibleName.h"
#include "Application.h"
#include "ControlIds.h"
#include "job/ModelIndex.h"
#include "platform/UserLocale.h"

#include <commctrl.h>

#include <cwchar>
#include <stdexcept>

namespace {

const wchar_t* const BevelClass = L"Bevel";
const wchar_t* const SpinButtonsClass = L"SpinButtons";

// A labelled edit's label ends this many pixels above the edit.
constexpr int LabelSpacing = 3;
// A held spin button steps again after the first delay, then after each further one.
constexpr UINT FirstRepeatDelay = 400;
constexpr UINT RepeatDelay = 100;
constexpr UINT_PTR RepeatTimer = 1;

// One variable per class is enough: each new edit starts with the same EDIT class procedure, so
// later creations store the same value again.
WNDPROC EditProc = nullptr;
WNDPROC ButtonProc = nullptr;
WNDPROC ProgressProc = nullptr;
const wchar_t* ProgressName = L"";
// True only while the edit's own procedure handles a mouse press, so that a focus message nested
// in that call can be told from other ways in.
bool ClickInEdit = false;

HWND Create(HWND parent, int id, const wchar_t* windowClass, DWORD style, DWORD exStyle, const RECT& bounds,
            const wchar_t* text, HFONT font)
{
    HWND window =
        CreateWindowExW(exStyle, windowClass, text, WS_CHILD | WS_VISIBLE | style, bounds.left, bounds.top,
                        bounds.right - bounds.left, bounds.bottom - bounds.top, parent,
                        reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr), nullptr);
    if (!window)
        throw std::runtime_error("The window could not be created");
    SendMessageW(window, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    return window;
}

HWND CreateEdit(HWND parent, int id, const RECT& bounds, DWORD style, HFONT font)
{
    HWND edit = Create(parent, id, L"EDIT", WS_TABSTOP | ES_AUTOHSCROLL | style, WS_EX_CLIENTEDGE, bounds, L"", font);
    // The paths have no length limit of their own.
    SendMessageW(edit, EM_LIMITTEXT, 0, 0);
    return edit;
}

// Returns the class's own procedure.
WNDPROC Subclass(HWND control, WNDPROC proc)
{
    return reinterpret_cast<WNDPROC>(SetWindowLongPtrW(control, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(proc)));
}

// A button tells its parent when it takes the focus, as an edit does, so that the window can
// bring it into view. BS_NOTIFY would do it too, but would turn a quick second click into a
// double click that presses nothing.
LRESULT CALLBACK ButtonFocusProc(HWND button, UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT result = CallWindowProcW(ButtonProc, button, message, wParam, lParam);
    if (message == WM_SETFOCUS)
        SendMessageW(GetParent(button), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(button), BN_SETFOCUS),
                     reinterpret_cast<LPARAM>(button));
    return result;
}

HWND FocusNotifying(HWND button)
{
    ButtonProc = Subclass(button, ButtonFocusProc);
    return button;
}

// A click places the caret itself; entering the field any other way selects its whole text.
LRESULT EditDefault(HWND edit, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_LBUTTONDOWN) {
        // The edit takes the focus inside this call, so WM_SETFOCUS arrives here again before it
        // returns. The flag keeps that nested call from selecting the whole text.
        ClickInEdit = true;
        LRESULT result = CallWindowProcW(EditProc, edit, message, wParam, lParam);
        ClickInEdit = false;
        return result;
    }
    LRESULT result = CallWindowProcW(EditProc, edit, message, wParam, lParam);
    if (message == WM_SETFOCUS && !ClickInEdit)
        SendMessageW(edit, EM_SETSEL, 0, -1);
    return result;
}

HWND LabelOf(HWND edit)
{
    // Null for a control without a label; BoundsWithLabel relies on that.
    return GetDlgItem(GetParent(edit), GetDlgCtrlID(edit) + LabelIdOffset);
}

// Where a label of this height stands: flush left with its edit, just above it.
POINT LabelPlace(const RECT& editBounds, LONG labelHeight)
{
    // With an edit top of 56 and a label 13 high, the label's top is 56 - 13 - 3 = 40.
    return POINT{editBounds.left, editBounds.top - labelHeight - LabelSpacing};
}

void PlaceLabel(HWND edit, UINT showOrHide)
{
    HWND label = LabelOf(edit);
    RECT labelBounds = BoundsInParent(label);
    POINT at = LabelPlace(BoundsInParent(edit), labelBounds.bottom - labelBounds.top);
    // SWP_NOSIZE makes the zero sizes count for nothing. showOrHide adds a show or hide flag, or
    // is 0 to leave the visibility as it is.
    SetWindowPos(label, nullptr, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | showOrHide);
}

LRESULT CALLBACK LabeledEditProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam)
{
    return Guarded([&] {
        LRESULT result = EditDefault(edit, message, wParam, lParam);
        if (message == WM_WINDOWPOSCHANGED) {
            UINT flags = reinterpret_cast<const WINDOWPOS*>(lParam)->flags;
            // By now the edit stands at its new place, so PlaceLabel can read it. Passing on the
            // show and hide flags makes the label appear and vanish with the edit.
            PlaceLabel(edit, flags & (SWP_SHOWWINDOW | SWP_HIDEWINDOW));
        }
        if (message == WM_ENABLE)
            EnableWindow(LabelOf(edit), static_cast<BOOL>(wParam));
        return result;
    });
}

wchar_t DecimalSeparator()
{
    const std::wstring separator = UserLocaleText(LOCALE_SDECIMAL);
    // Only the first character of the locale's separator counts, since keys arrive one character
    // at a time; a point serves when the locale gives none.
    return separator.empty() ? L'.' : separator[0];
}

void Step(HWND spinEdit, int delta)
{
    SetText(spinEdit, StepModelIndex(WindowText(spinEdit), delta));
}

LRESULT CALLBACK SpinEditProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam)
{
    return Guarded([&]() -> LRESULT {
        switch (message) {
        case WM_KEYDOWN:
            if (wParam != VK_UP && wParam != VK_DOWN)
                break;
            // Up adds 1 and down takes 1 away. Returning here keeps the arrow from also moving the
            // caret.
            Step(edit, wParam == VK_UP ? 1 : -1);
            return 0;
        case WM_CHAR:
            switch (DecideModelIndexKey(static_cast<wchar_t>(wParam), DecimalSeparator())) {
            case KeyDecision::Accept:
                break;
            case KeyDecision::Swallow:
                return 0;
            case KeyDecision::SwallowWithBeep:
                MessageBeep(0);
                return 0;
            }
            break;
        case WM_KILLFOCUS: {
            // The edit handles the loss of focus first; its text is then replaced only if
            // PinnedModelIndex returns one.
            LRESULT result = EditDefault(edit, message, wParam, lParam);
            if (std::optional<std::wstring> pinned = PinnedModelIndex(WindowText(edit)))
                SetText(edit, *pinned);
            return result;
        }
        }
        return EditDefault(edit, message, wParam, lParam);
    });
}

// The pressed spin button (+1 up, -1 down, 0 none) is kept in the window's user data.
int PressedButton(HWND buttons)
{
    return static_cast<int>(GetWindowLongPtrW(buttons, GWLP_USERDATA));
}

void SetPressedButton(HWND buttons, int delta)
{
    SetWindowLongPtrW(buttons, GWLP_USERDATA, delta);
    InvalidateRect(buttons, nullptr, FALSE);
}

// A press marks the button, captures the mouse, steps once and starts the timer; each tick steps
// again while the mark stands. Letting go only gives up the capture, and WM_CAPTURECHANGED does
// the clean-up, so losing the capture in another way ends the stepping too.
LRESULT CALLBACK SpinButtonsProc(HWND buttons, UINT message, WPARAM wParam, LPARAM lParam)
{
    return Guarded([&]() -> LRESULT {
        HWND edit = GetParent(buttons);
        RECT client;
        GetClientRect(buttons, &client);
        // With a client height of 17 the middle is 8: rows 0 to 7 step up, rows 8 to 16 step down,
        // and painting splits at the same row.
        int middle = client.bottom / 2;
        switch (message) {
        case WM_PAINT: {
            PAINTSTRUCT paint;
            HDC dc = BeginPaint(buttons, &paint);
            RECT up{0, 0, client.right, middle};
            RECT down{0, middle, client.right, client.bottom};
            int pressed = PressedButton(buttons);
            DrawFrameControl(dc, &up, DFC_SCROLL, DFCS_SCROLLUP | (pressed > 0 ? DFCS_PUSHED : 0));
            DrawFrameControl(dc, &down, DFC_SCROLL, DFCS_SCROLLDOWN | (pressed < 0 ? DFCS_PUSHED : 0));
            EndPaint(buttons, &paint);
            return 0;
        }
        case WM_LBUTTONDOWN: {
            // With the focus in the edit, leaving it later runs the WM_KILLFOCUS step that pins
            // the text.
            if (GetFocus() != edit)
                SetFocus(edit);
            int delta = static_cast<short>(HIWORD(lParam)) < middle ? 1 : -1;
            SetPressedButton(buttons, delta);
            SetCapture(buttons);
            Step(edit, delta);
            SetTimer(buttons, RepeatTimer, FirstRepeatDelay, nullptr);
            return 0;
        }
        case WM_TIMER:
            // A tick already queued when the button was let go steps nothing.
            if (PressedButton(buttons) == 0)
                return 0;
            Step(edit, PressedButton(buttons));
            // The same timer identifier replaces the running timer, which shortens the wait from
            // 400 to 100 milliseconds from the first tick on.
            SetTimer(buttons, RepeatTimer, RepeatDelay, nullptr);
            return 0;
        case WM_LBUTTONUP:
            ReleaseCapture();
            return 0;
        case WM_CAPTURECHANGED:
            KillTimer(buttons, RepeatTimer);
            SetPressedButton(buttons, 0);
            return 0;
        }
        return DefWindowProcW(buttons, message, wParam, lParam);
    });
}

// The bar has no label before it to be named after: its accessible object carries its name.
LRESULT CALLBACK NamedProgressProc(HWND bar, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_GETOBJECT) {
        if (LRESULT object = NamedAccessibleObject(bar, wParam, lParam, ProgressName))
            return object;
    }
    return CallWindowProcW(ProgressProc, bar, message, wParam, lParam);
}

// Only the etched line is drawn; the rest shows the window's button-face background.
LRESULT CALLBACK BevelProc(HWND bevel, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message != WM_PAINT)
        return DefWindowProcW(bevel, message, wParam, lParam);
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(bevel, &paint);
    RECT client;
    GetClientRect(bevel, &client);
    // Two rows of one pixel each, whatever the height of the bounds: the shadow on row 0, the
    // highlight on row 1.
    RECT shadow{0, 0, client.right, 1};
    RECT highlight{0, 1, client.right, 2};
    FillRect(dc, &shadow, GetSysColorBrush(COLOR_BTNSHADOW));
    FillRect(dc, &highlight, GetSysColorBrush(COLOR_BTNHIGHLIGHT));
    EndPaint(bevel, &paint);
    return 0;
}

// The size of one line of text in the font, on the screen that the controls are shown on.
SIZE TextSize(const wchar_t* text, HFONT font)
{
    HDC screen = GetDC(nullptr);
    HGDIOBJ previous = SelectObject(screen, font);
    SIZE size{};
    GetTextExtentPoint32W(screen, text, static_cast<int>(std::wcslen(text)), &size);
    SelectObject(screen, previous);
    ReleaseDC(nullptr, screen);
    return size;
}

// Created at its measured size: resizing it afterwards costs a round of messages per label.
HWND CreateMeasuredLabel(HWND parent, int id, POINT at, SIZE size, const wchar_t* text, HFONT font)
{
    return Create(parent, id, L"STATIC", SS_LEFTNOWORDWRAP | SS_NOPREFIX, 0,
                  RECT{at.x, at.y, at.x + size.cx, at.y + size.cy}, text, font);
}

void Register(const wchar_t* name, WNDPROC proc)
{
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = proc;
    // The module must be the one that Create passes, or the class name is not found.
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = name;
    RegisterClassW(&windowClass);
}

}  // namespace

void InitControls()
{
    INITCOMMONCONTROLSEX commonControls{sizeof commonControls, ICC_PROGRESS_CLASS};
    InitCommonControlsEx(&commonControls);
    Register(BevelClass, BevelProc);
    Register(SpinButtonsClass, SpinButtonsProc);
}

HWND CreateLabel(HWND parent, int id, POINT at, const wchar_t* text, HFONT font)
{
    return CreateMeasuredLabel(parent, id, at, TextSize(text, font), text, font);
}

HWND CreateLabeledEdit(HWND parent, int id, const RECT& bounds, const wchar_t* label, HFONT font)
{
    // Created in its place, so that it need not move.
    SIZE size = TextSize(label, font);
    // The label comes first so that it stands just before the edit in the window order, from which
    // screen readers name the field. It also exists before LabeledEditProc first looks for it.
    CreateMeasuredLabel(parent, id + LabelIdOffset, LabelPlace(bounds, size.cy), size, label, font);
    HWND edit = CreateEdit(parent, id, bounds, 0, font);
    EditProc = Subclass(edit, LabeledEditProc);
    return edit;
}

HWND CreateSpinEdit(HWND parent, int id, const RECT& bounds, HFONT font)
{
    // The buttons are a child of the edit, so the edit must not paint over them.
    HWND edit = CreateEdit(parent, id, bounds, WS_CLIPCHILDREN, font);
    RECT client;
    GetClientRect(edit, &client);
    // The client area leaves out the sunken border. If it is 37 wide and a scroll bar 17, the
    // buttons span 20 to 37.
    int width = GetSystemMetrics(SM_CXVSCROLL);
    Create(edit, IdSpinButtons, SpinButtonsClass, 0, 0, RECT{client.right - width, 0, client.right, client.bottom}, L"",
           nullptr);
    // The right margin goes in the high word; it keeps the text clear of the buttons.
    SendMessageW(edit, EM_SETMARGINS, EC_RIGHTMARGIN, MAKELPARAM(0, width));
    EditProc = Subclass(edit, SpinEditProc);
    return edit;
}

HWND CreateButton(HWND parent, int id, const RECT& bounds, const wchar_t* caption, bool wraps, HFONT font)
{
    return FocusNotifying(Create(parent, id, L"BUTTON", WS_TABSTOP | BS_PUSHBUTTON | (wraps ? BS_MULTILINE : 0), 0,
                                 bounds, caption, font));
}

HWND CreateCheckBox(HWND parent, int id, const RECT& bounds, const wchar_t* caption, HFONT font)
{
    return FocusNotifying(Create(parent, id, L"BUTTON", WS_TABSTOP | BS_AUTOCHECKBOX, 0, bounds, caption, font));
}

HWND CreateBevel(HWND parent, int id, const RECT& bounds)
{
    return Create(parent, id, BevelClass, 0, 0, bounds, L"", nullptr);
}

HWND CreateProgressBar(HWND parent, int id, const RECT& bounds, const wchar_t* name)
{
    HWND bar = Create(parent, id, PROGRESS_CLASSW, 0, 0, bounds, L"", nullptr);
    // Only the pointer is kept, so the name must outlive the bar, and a second bar would replace
    // the first one's name.
    ProgressName = name;
    ProgressProc = Subclass(bar, NamedProgressProc);
    return bar;
}

RECT BoundsInParent(HWND window)
{
    RECT bounds;
    GetWindowRect(window, &bounds);
    // The rectangle is converted as two points, its top-left and bottom-right corners, from screen
    // to parent client coordinates.
    MapWindowPoints(HWND_DESKTOP, GetParent(window), reinterpret_cast<POINT*>(&bounds), 2);
    return bounds;
}

RECT BoundsWithLabel(HWND control)
{
    RECT bounds = BoundsInParent(control);
    // For an edit from 56 to 77 with its label's top at 40, the result runs from 40 to 77, so
    // scrolling to the edit shows its label as well.
    if (HWND label = LabelOf(control)) {
        RECT labelBounds = BoundsInParent(label);
        UnionRect(&bounds, &bounds, &labelBounds);
    }
    return bounds;
}

std::wstring WindowText(HWND window)
{
    std::wstring text(GetWindowTextLengthW(window), L'\0');
    // The length asked for first may exceed the real one, so the text is cut to the number of
    // characters copied. The size passed counts the terminating NUL, which lands on the string's
    // own.
    text.resize(GetWindowTextW(window, text.data(), static_cast<int>(text.size() + 1)));
    return text;
}

void SetText(HWND window, const std::wstring& text)
{
    SetWindowTextW(window, text.c_str());
}
