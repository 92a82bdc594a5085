#include "UnitForm.h"

#include "Application.h"
#include "ControlIds.h"
#include "Controls.h"
#include "ScrollIntoView.h"
#include "converter/ConverterNotice.h"
#include "converter/Launch.h"
#include "platform/AnsiText.h"
#include "platform/DecimalText.h"
#include "platform/ExpandPath.h"
#include "job/ModelIndex.h"

#include <commctrl.h>

#include <algorithm>
#include <stdexcept>

namespace {

// The window keeps this outer size on every screen.
constexpr int FormWidth = 880;
constexpr int FormHeight = 460;

// The form was laid out with an 8-point font at 96 dots per inch, in which "0" is 13 pixels
// high; the fonts that controls hold of their own were then 11 pixels high.
constexpr int DesignPoints = 8;
constexpr int DesignTextHeight = 13;
constexpr int DesignFontHeight = -11;
const wchar_t* const FontFace = L"MS Sans Serif";

// What screen readers call the progress bar, which has no label.
const wchar_t* const ProgressBarName = L"Progress";

// Pixels scrolled by one click on a scroll bar arrow.
constexpr int LineStep = 8;

enum class Kind { Label, LabeledEdit, SpinEdit, CheckBox, Button, Bevel, ProgressBar };

enum Style : unsigned {
    Plain = 0,
    Bold = 1,
    Underlined = 2,
    Wraps = 4,        // the caption wraps onto further lines
    AlignBottom = 8,  // along the bottom of the client area or the scrollable area
};

constexpr int NoTab = -1;

HFONT MakeFont(int height, int weight, bool underlined)
{
    return CreateFontW(height, 0, 0, 0, weight, FALSE, underlined, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                       CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, FontFace);
}

}  // namespace

struct TForm1::ControlDesc {
    using Handle = HWND TForm1::*;
    Handle member;
    int id;
    Kind kind;
    int left, top, width, height;
    const wchar_t* caption;  // a labelled edit's label; labels size themselves to it
    int tabOrder;
    unsigned style;
    void (TForm1::*onClick)();
};

// The form: places and sizes in pixels of the client area at the design font.
// clang-format off
const TForm1::ControlDesc TForm1::Form[] = {
    {&TForm1::LabelNote, IdLabelNote, Kind::Label, 188, 16, 476, 13,
     L"Note: For this tests you must have Velquor V3.0 installed and have set your options for "
     L"configuration.",
     NoTab, Underlined, nullptr},
    {&TForm1::LabeledEditMtr, IdLabeledEditMtr, Kind::LabeledEdit, 12, 56, 685, 21,
     L"Model File", 0, Plain, nullptr},
    {&TForm1::ButtonSelMtr, IdButtonSelMtr, Kind::Button, 704, 54, 75, 25,
     L"Select file", 1, Plain, &TForm1::ButtonSelMtrClick},
    // The label before its field, although it stands to the right of it: a screen reader
    // names a field after the label just before it.
    {&TForm1::LabelMidx, IdLabelMidx, Kind::Label, 64, 92, 58, 13,
     L"Model Index", NoTab, Plain, nullptr},
    {&TForm1::SpinEditMidx, IdSpinEditMidx, Kind::SpinEdit, 12, 88, 41, 22,
     L"", 2, Plain, nullptr},
    {&TForm1::CheckBoxUseReversed, IdCheckBoxUseReversed, Kind::CheckBox, 196, 92, 97, 17,
     L"Use reversed", 3, Plain, nullptr},
    {&TForm1::LabeledEditInp, IdLabeledEditInp, Kind::LabeledEdit, 12, 140, 685, 21,
     L"Coordinate Input File", 4, Plain, nullptr},
    {&TForm1::ButtonSelCoo, IdButtonSelCoo, Kind::Button, 704, 138, 75, 25,
     L"Select file", 5, Plain, &TForm1::ButtonSelCooClick},
    {&TForm1::LabeledEditOutCsv, IdLabeledEditOutCsv, Kind::LabeledEdit, 12, 192, 685, 21,
     L"Coordinate Output File", 6, Plain, nullptr},
    {&TForm1::ButtonConvert, IdButtonConvert, Kind::Button, 708, 190, 153, 25,
     L"Convert file", 7, Bold, &TForm1::ButtonConvertClick},
    {&TForm1::Bevel1, IdBevel1, Kind::Bevel, 4, 224, 865, 9,
     L"", NoTab, Plain, nullptr},
    {&TForm1::LabeledEditCooEnts, IdLabeledEditCooEnts, Kind::LabeledEdit, 12, 252, 685, 21,
     L"Entities Coordinate Input File", 8, Plain, nullptr},
    {&TForm1::ButtonSelCooEnts, IdButtonSelCooEnts, Kind::Button, 708, 250, 75, 25,
     L"Select file", 9, Plain, &TForm1::ButtonSelCooEntsClick},
    {&TForm1::LabeledEditOutKmz, IdLabeledEditOutKmz, Kind::LabeledEdit, 12, 304, 685, 21,
     L"Entities Coordinate Output File", 10, Plain, nullptr},
    {&TForm1::ButtonConvToKmz, IdButtonConvToKmz, Kind::Button, 708, 302, 153, 35,
     L"Convert and save as kmz Google Earth file", 11, Bold | Wraps, &TForm1::ButtonConvToKmzClick},
    {&TForm1::ButtonConvAndDrawGE, IdButtonConvAndDrawGE, Kind::Button, 708, 354, 153, 35,
     L"Convert and draw entities to Google Earth", 12, Bold | Wraps,
     &TForm1::ButtonConvAndDrawGEClick},
    // Never takes the focus.
    {&TForm1::ProgressBar1, IdProgressBar1, Kind::ProgressBar, 0, 403, 872, 19,
     L"", 13, AlignBottom, nullptr},
};
// clang-format on

TForm1::TForm1() : OpenDialog1(DialogFor(Picker::ModelFile)), OpenDialog2(DialogFor(Picker::CoordInput))
{
    HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = StaticWindowProc;
    windowClass.hInstance = instance;
    windowClass.hIcon = Application.Icon;
    windowClass.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = MainWindowClass;
    RegisterClassExW(&windowClass);

    int left = std::max(0, (GetSystemMetrics(SM_CXVIRTUALSCREEN) - FormWidth) / 2);
    int top = std::max(0, (GetSystemMetrics(SM_CYVIRTUALSCREEN) - FormHeight) / 2);
    CreateWindowExW(0, MainWindowClass, MainWindowCaption, WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, left, top, FormWidth,
                    FormHeight, nullptr, nullptr, instance, this);
    if (!Handle)
        throw std::runtime_error("The main window could not be created");
    Application.MainWindow = Handle;

    // A window whose object is not made must not outlive it.
    try {
        CreateControls();
        WriteFields(JobFields{});
        FormCreate();
        UpdateScrollBars();
    } catch (...) {
        DestroyWindow(Handle);
        throw;
    }
}

TForm1::~TForm1()
{
    if (Handle)
        DestroyWindow(Handle);
    DeleteObject(WindowFont);
    DeleteObject(BoldFont);
    DeleteObject(UnderlinedFont);
}

void TForm1::Show(int showCommand)
{
    // Only a maximised and a minimised-without-activation start are taken up.
    bool taken = showCommand == SW_SHOWMAXIMIZED || showCommand == SW_SHOWMINNOACTIVE;
    ShowWindow(Handle, taken ? showCommand : SW_SHOWNORMAL);
}

bool TForm1::DialogKey(const MSG& message)
{
    if (message.message != WM_KEYDOWN || (message.hwnd != Handle && !IsChild(Handle, message.hwnd)))
        return false;
    switch (message.wParam) {
    case VK_TAB:
    case VK_LEFT:
    case VK_RIGHT:
    case VK_UP:
    case VK_DOWN:
        ShowFocusCues();
        break;
    default:
        return false;
    }
    if (message.wParam != VK_TAB || GetKeyState(VK_CONTROL) < 0 || GetKeyState(VK_MENU) < 0)
        return false;
    SelectNext(GetKeyState(VK_SHIFT) >= 0);
    return true;
}

// A window started with the mouse may hide the focus rectangles until the keyboard is used;
// the first navigation key shows them, as a dialog's does.
void TForm1::ShowFocusCues()
{
    if (SendMessageW(Handle, WM_QUERYUISTATE, 0, 0) & UISF_HIDEFOCUS)
        SendMessageW(Handle, WM_CHANGEUISTATE, MAKEWPARAM(UIS_CLEAR, UISF_HIDEFOCUS), 0);
}

LRESULT CALLBACK TForm1::StaticWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE) {
        auto* form = static_cast<TForm1*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        form->Handle = window;
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(form));
    }
    auto* form = reinterpret_cast<TForm1*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!form)
        return DefWindowProcW(window, message, wParam, lParam);
    if (message == WM_NCDESTROY) {
        // The window's last message: from here on nothing reaches the object.
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        form->Handle = nullptr;
        return DefWindowProcW(window, message, wParam, lParam);
    }
    return Guarded([&] { return form->WindowProc(message, wParam, lParam); });
}

LRESULT TForm1::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_COMMAND:
        if (HIWORD(wParam) == BN_CLICKED)
            Click(LOWORD(wParam));
        // However the focus came to a control (a key, a click, or back after a box), the
        // control comes into view.
        if (HIWORD(wParam) == BN_SETFOCUS || HIWORD(wParam) == EN_SETFOCUS)
            ScrollIntoView(reinterpret_cast<HWND>(lParam));
        return 0;
    case WM_COPYDATA:
        return CopyDataReceived(reinterpret_cast<const COPYDATASTRUCT*>(lParam));
    case WM_SIZE:
        if (wParam != SIZE_MINIMIZED)
            UpdateScrollBars();
        return 0;
    case WM_HSCROLL:
        Scroll(SB_HORZ, LOWORD(wParam));
        return 0;
    case WM_VSCROLL:
        Scroll(SB_VERT, LOWORD(wParam));
        return 0;
    case WM_ACTIVATE:
        // Remember the focused control, to give it the focus back on reactivation.
        if (LOWORD(wParam) == WA_INACTIVE && IsChild(Handle, GetFocus()))
            FocusedControl = GetFocus();
        break;
    case WM_SETFOCUS:
        RestoreFocus();
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(Handle, message, wParam, lParam);
}

void TForm1::CreateControls()
{
    HDC screen = GetDC(nullptr);
    WindowFont = MakeFont(-MulDiv(DesignPoints, GetDeviceCaps(screen, LOGPIXELSY), 72), FW_NORMAL, false);
    HGDIOBJ previous = SelectObject(screen, WindowFont);
    SIZE zero{};
    GetTextExtentPoint32W(screen, L"0", 1, &zero);
    SelectObject(screen, previous);
    ReleaseDC(nullptr, screen);

    // Everything is scaled by the text height against the design's: right and bottom edges,
    // so that widths and heights follow from them.
    auto scaled = [&](int value) { return MulDiv(value, zero.cy, DesignTextHeight); };
    BoldFont = MakeFont(scaled(DesignFontHeight), FW_BOLD, false);
    UnderlinedFont = MakeFont(scaled(DesignFontHeight), FW_NORMAL, true);

    for (const ControlDesc& control : Form) {
        RECT bounds{scaled(control.left), scaled(control.top), scaled(control.left + control.width),
                    scaled(control.top + control.height)};
        HFONT font = FontFor(control.style);
        HWND window = nullptr;
        switch (control.kind) {
        case Kind::Label:
            window = CreateLabel(Handle, control.id, POINT{bounds.left, bounds.top}, control.caption, font);
            bounds = BoundsInParent(window);
            break;
        case Kind::LabeledEdit:
            window = CreateLabeledEdit(Handle, control.id, bounds, control.caption, font);
            break;
        case Kind::SpinEdit:
            window = CreateSpinEdit(Handle, control.id, bounds, font);
            break;
        case Kind::CheckBox:
            window = CreateCheckBox(Handle, control.id, bounds, control.caption, font);
            break;
        case Kind::Button:
            window = CreateButton(Handle, control.id, bounds, control.caption, control.style & Wraps, font);
            break;
        case Kind::Bevel:
            window = CreateBevel(Handle, control.id, bounds);
            break;
        case Kind::ProgressBar:
            window = CreateProgressBar(Handle, control.id, bounds, ProgressBarName);
            break;
        }
        this->*control.member = window;
        Bounds.push_back(bounds);
    }

    for (int tab = 0;; ++tab) {
        const ControlDesc* control =
            std::find_if(std::begin(Form), std::end(Form), [&](const ControlDesc& c) { return c.tabOrder == tab; });
        if (control == std::end(Form))
            break;
        TabOrder.push_back(this->*control->member);
    }

    // The scrollable area reaches the right and bottom edges of the controls, with the
    // bottom-aligned ones stacked below.
    int aligned = 0;
    for (std::size_t i = 0; i < Bounds.size(); ++i) {
        if (Form[i].style & AlignBottom) {
            aligned += Bounds[i].bottom - Bounds[i].top;
            continue;
        }
        ScrollRange.cx = std::max<LONG>(ScrollRange.cx, Bounds[i].right);
        ScrollRange.cy = std::max<LONG>(ScrollRange.cy, Bounds[i].bottom);
    }
    ScrollRange.cy += aligned;
}

HFONT TForm1::FontFor(unsigned style) const
{
    if (style & Bold)
        return BoldFont;
    if (style & Underlined)
        return UnderlinedFont;
    return WindowFont;
}

void TForm1::Click(int id)
{
    for (const ControlDesc& control : Form) {
        if (control.id == id && control.onClick)
            (this->*control.onClick)();
    }
}

void TForm1::FormCreate()
{
    JobFields fields = Fields();
    NormaliseAtStartUp(fields, ExpandPath);
    WritePaths(fields);
}

void TForm1::ButtonSelMtrClick()
{
    Pick(Picker::ModelFile, OpenDialog1);
}

void TForm1::ButtonSelCooClick()
{
    Pick(Picker::CoordInput, OpenDialog2);
}

void TForm1::ButtonSelCooEntsClick()
{
    Pick(Picker::EntitiesInput, OpenDialog2);
}

void TForm1::ButtonConvertClick()
{
    SetProgress(0);
    Request(RequestKind::ConvertFile);
}

void TForm1::ButtonConvToKmzClick()
{
    Request(RequestKind::EntitiesToKmz);
}

void TForm1::ButtonConvAndDrawGEClick()
{
    Request(RequestKind::EntitiesToEarth);
}

LRESULT TForm1::CopyDataReceived(const COPYDATASTRUCT* data)
{
    if (!data)
        return 0;
    std::wstring text = NoticeText(data->lpData, data->cbData);
    NoticeAction action = DecodeNotice(NoticeNumber(data->dwData), text, WideToAnsi(text));
    switch (action.kind) {
    case NoticeAction::SetProgress:
        SetProgress(action.number);
        break;
    case NoticeAction::ShowError: {
        FocusKeeper focus;
        MessageBoxW(Handle, ErrorMessage(action.number, action.text).c_str(), L"Error", MB_OK);
        SetProgress(0);
        break;
    }
    case NoticeAction::ShowDone:
        Application.ShowMessage(DoneMessage);
        SetProgress(0);
        break;
    case NoticeAction::Ignore:
        break;
    }
    return 0;
}

JobFields TForm1::Fields() const
{
    JobFields fields;
    fields.ModelFile = WindowText(LabeledEditMtr);
    fields.ModelIndex = ReadModelIndex(WindowText(SpinEditMidx));
    fields.UseReversed = SendMessageW(CheckBoxUseReversed, BM_GETCHECK, 0, 0) == BST_CHECKED;
    fields.CoordInput = WindowText(LabeledEditInp);
    fields.CoordOutput = WindowText(LabeledEditOutCsv);
    fields.EntitiesInput = WindowText(LabeledEditCooEnts);
    fields.EntitiesOutput = WindowText(LabeledEditOutKmz);
    return fields;
}

void TForm1::WriteFields(const JobFields& fields)
{
    WritePaths(fields);
    SetText(SpinEditMidx, DecimalText(fields.ModelIndex));
    SendMessageW(CheckBoxUseReversed, BM_SETCHECK, fields.UseReversed ? BST_CHECKED : BST_UNCHECKED, 0);
}

// Start-up and the pickers change only paths; the model index field keeps its text.
void TForm1::WritePaths(const JobFields& fields)
{
    SetText(LabeledEditMtr, fields.ModelFile);
    SetText(LabeledEditInp, fields.CoordInput);
    SetText(LabeledEditOutCsv, fields.CoordOutput);
    SetText(LabeledEditCooEnts, fields.EntitiesInput);
    SetText(LabeledEditOutKmz, fields.EntitiesOutput);
}

void TForm1::Pick(Picker picker, TOpenDialog& dialog)
{
    JobFields fields = Fields();
    std::optional<std::wstring> chosen = dialog.Execute(Handle, PickerStartFor(MemberFor(picker, fields)));
    if (!chosen)
        return;
    ApplyPick(picker, fields, *chosen);
    WritePaths(fields);
}

void TForm1::Request(RequestKind kind)
{
    JobFields fields = Fields();
    if (FirstEmptyMember(kind, fields)) {
        Application.ShowMessage(MissingFileMessage);
        return;
    }
    std::wstring parameters = BuildCommandLine(kind, fields, reinterpret_cast<std::uintptr_t>(Handle));
    if (!LaunchConverter(Handle, parameters))
        Application.ShowMessage(ConverterMissingMessage);
}

void TForm1::SetProgress(int position)
{
    SendMessageW(ProgressBar1, PBM_SETPOS, static_cast<WPARAM>(position), 0);
}

void TForm1::UpdateScrollBars()
{
    // Showing or hiding a bar resizes the client area, which comes back here.
    if (Arranging)
        return;
    Arranging = true;
    auto client = [this] {
        RECT area;
        GetClientRect(Handle, &area);
        return area;
    };
    auto setBar = [this](int bar, LONG range, LONG page) {
        SCROLLINFO info{sizeof info, SIF_RANGE | SIF_PAGE, 0, range - 1, static_cast<UINT>(page), 0, 0};
        SetScrollInfo(Handle, bar, &info, TRUE);
    };
    // A bar that appears or goes changes the client area, and with it the other bar's page or
    // whether it is needed: each bar takes its page from the client area as it is then, until
    // a round leaves the area as it found it. Each bar can come or go once, so three rounds do.
    for (int round = 0; round < 3; ++round) {
        RECT before = client();
        setBar(SB_HORZ, ScrollRange.cx, client().right);
        setBar(SB_VERT, ScrollRange.cy, client().bottom);
        if (RECT after = client(); EqualRect(&before, &after))
            break;
    }
    Arranging = false;
    Arrange();
}

void TForm1::Scroll(int bar, WORD request)
{
    SCROLLINFO info{sizeof info, SIF_ALL, 0, 0, 0, 0, 0};
    GetScrollInfo(Handle, bar, &info);
    int position = info.nPos;
    switch (request) {
    case SB_LINEUP:
        position -= LineStep;
        break;
    case SB_LINEDOWN:
        position += LineStep;
        break;
    case SB_PAGEUP:
        position -= static_cast<int>(info.nPage);
        break;
    case SB_PAGEDOWN:
        position += static_cast<int>(info.nPage);
        break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION:
        position = info.nTrackPos;
        break;
    case SB_TOP:
        position = info.nMin;
        break;
    case SB_BOTTOM:
        position = info.nMax;
        break;
    default:
        return;
    }
    info.fMask = SIF_POS;
    info.nPos = position;
    SetScrollInfo(Handle, bar, &info, TRUE);
    Arrange();
}

// Places every control at its place in the scrollable area, less the scroll position; a
// bottom-aligned one goes along the bottom of the larger of client area and scrollable area,
// across the larger width.
void TForm1::Arrange()
{
    RECT client;
    GetClientRect(Handle, &client);
    int scrollX = GetScrollPos(Handle, SB_HORZ);
    int scrollY = GetScrollPos(Handle, SB_VERT);
    for (std::size_t i = 0; i < Bounds.size(); ++i) {
        RECT bounds = Bounds[i];
        if (Form[i].style & AlignBottom) {
            LONG bottom = std::max(client.bottom, ScrollRange.cy);
            bounds = RECT{0, bottom - (bounds.bottom - bounds.top), std::max(client.right, ScrollRange.cx), bottom};
        }
        OffsetRect(&bounds, -scrollX, -scrollY);
        // A control already in place is left alone: moving it anyway costs a round of
        // messages per control, on every resize and at start-up.
        HWND control = this->*Form[i].member;
        if (RECT current = BoundsInParent(control); EqualRect(&bounds, &current))
            continue;
        SetWindowPos(control, nullptr, bounds.left, bounds.top, bounds.right - bounds.left, bounds.bottom - bounds.top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

void TForm1::ScrollIntoView(HWND control)
{
    RECT place = BoundsWithLabel(control);
    RECT client;
    GetClientRect(Handle, &client);
    auto scrollBy = [this](int bar, int delta) {
        if (delta == 0)
            return false;
        SCROLLINFO info{sizeof info, SIF_POS, 0, 0, 0, GetScrollPos(Handle, bar) + delta, 0};
        SetScrollInfo(Handle, bar, &info, TRUE);
        return true;
    };
    bool horizontal = scrollBy(SB_HORZ, ScrollToShow(place.left, place.right, client.right));
    bool vertical = scrollBy(SB_VERT, ScrollToShow(place.top, place.bottom, client.bottom));
    if (horizontal || vertical)
        Arrange();
}

void TForm1::SelectNext(bool forward)
{
    int count = static_cast<int>(TabOrder.size());
    auto current = std::find(TabOrder.begin(), TabOrder.end(), GetFocus());
    int index = current != TabOrder.end() ? static_cast<int>(current - TabOrder.begin()) : (forward ? -1 : count);
    for (int step = 1; step <= count; ++step) {
        HWND candidate = TabOrder[(index + (forward ? step : -step) + 2 * count) % count];
        if ((GetWindowLongW(candidate, GWL_STYLE) & WS_TABSTOP) && IsWindowVisible(candidate) &&
            IsWindowEnabled(candidate)) {
            SetFocus(candidate);
            return;
        }
    }
}

void TForm1::RestoreFocus()
{
    SetFocus(FocusedControl ? FocusedControl : TabOrder.front());
}
