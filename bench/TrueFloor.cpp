// The true floor: the program's window made the plainest way. The same class, caption, outer
// size and place, the same child windows with the classes, styles, places, sizes, texts and
// fonts that the program gives them at 96 dots per inch, and the program's resources; but no
// table, no scaling, no measuring and no control layer. It moves its bar to the position of
// every progress notice, as the program does. The benchmark driver checks, before it measures,
// that this window's children are the program's.

#include "FloorCommon.h"
#include "ui/ControlIds.h"

#include <windows.h>

#include <commctrl.h>

#include <initializer_list>

namespace {

// Null until wWinMain has built the progress bar as its last child; a notice that came earlier
// would send to no window and change nothing.
HWND Bar = nullptr;

LRESULT CALLBACK FloorProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_COPYDATA:
        // A negative position marks data that is no progress notice: it is dropped without a box,
        // and the sender gets 0 either way.
        if (int position = ProgressPosition(reinterpret_cast<const COPYDATASTRUCT*>(lParam)); position >= 0)
            SendMessageW(Bar, PBM_SETPOS, static_cast<WPARAM>(position), 0);
        return 0;
    case WM_SETFOCUS:
        // The model file field takes the focus with its whole text selected.
        SetFocus(GetDlgItem(window, IdLabeledEditMtr));
        SendDlgItemMessageA(window, IdLabeledEditMtr, EM_SETSEL, 0, -1);
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    }
    // WM_CLOSE ends up here too: the default handling destroys the window, which brings WM_DESTROY
    // and so ends the message loop.
    return DefWindowProcW(window, message, wParam, lParam);
}

// The etched line along the bevel's top edge.
LRESULT CALLBACK BevelProc(HWND bevel, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message != WM_PAINT)
        return DefWindowProcA(bevel, message, wParam, lParam);
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(bevel, &paint);
    // Right and bottom edges are exclusive, so these are pixel rows 0 and 1 across the 865 pixels
    // the bevel is created with; the seven rows below keep the class background.
    RECT shadow{0, 0, 865, 1};
    RECT highlight{0, 1, 865, 2};
    FillRect(dc, &shadow, GetSysColorBrush(COLOR_BTNSHADOW));
    FillRect(dc, &highlight, GetSysColorBrush(COLOR_BTNHIGHLIGHT));
    EndPaint(bevel, &paint);
    return 0;
}

// The two spin buttons inside the model index field, neither pressed.
LRESULT CALLBACK SpinButtonsProc(HWND buttons, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message != WM_PAINT)
        return DefWindowProcA(buttons, message, wParam, lParam);
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(buttons, &paint);
    // The 17 by 18 area is split into two halves of 9 rows: 0 to 8 for up, 9 to 17 for down.
    RECT up{0, 0, 17, 9};
    RECT down{0, 9, 17, 18};
    DrawFrameControl(dc, &up, DFC_SCROLL, DFCS_SCROLLUP);
    DrawFrameControl(dc, &down, DFC_SCROLL, DFCS_SCROLLDOWN);
    EndPaint(buttons, &paint);
    return 0;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int)
{
    HICON icon = LoadIconW(instance, L"MAINICON");
    INITCOMMONCONTROLSEX commonControls{sizeof commonControls, ICC_PROGRESS_CLASS};
    InitCommonControlsEx(&commonControls);

    // One structure serves both registrations: RegisterClassA copies what it needs, so only the
    // procedure and the name change in between.
    WNDCLASSA childClass{};
    childClass.hInstance = instance;
    childClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    // A class background given as a system colour is its index plus one, so that index 0 is not
    // taken for no brush.
    childClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    childClass.lpfnWndProc = BevelProc;
    childClass.lpszClassName = "Bevel";
    RegisterClassA(&childClass);
    childClass.lpfnWndProc = SpinButtonsProc;
    childClass.lpszClassName = "SpinButtons";
    RegisterClassA(&childClass);

    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = FloorProc;
    windowClass.hInstance = instance;
    windowClass.hIcon = icon;
    windowClass.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = MainWindowClass;
    RegisterClassExW(&windowClass);

    // Centred by the size of the whole virtual screen: 1920 by 1080 gives 520 and 310. A screen
    // 800 wide gives a left of -40, which is raised to 0 below.
    int left = (GetSystemMetrics(SM_CXVIRTUALSCREEN) - 880) / 2;
    int top = (GetSystemMetrics(SM_CYVIRTUALSCREEN) - 460) / 2;
    // Created hidden, without WS_VISIBLE, so the children can be added before anything is drawn;
    // WS_CLIPCHILDREN keeps background erasing off them.
    HWND window =
        CreateWindowExW(0, MainWindowClass, MainWindowCaption, WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN,
                        left < 0 ? 0 : left, top < 0 ? 0 : top, 880, 460, nullptr, nullptr, instance, nullptr);
    if (!window)
        return 1;

    // A negative height asks for character height, not cell height: 8 points at 96 dots per inch
    // is 8 * 96 / 72 = 10.67, rounded to 11. The controls do not own these fonts, which must
    // therefore outlive them.
    HFONT font = CreateFontA(-11, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                             CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, "MS Sans Serif");
    HFONT bold = CreateFontA(-11, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                             CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, "MS Sans Serif");
    HFONT underlined = CreateFontA(-11, 0, 0, 0, FW_NORMAL, FALSE, TRUE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                                   CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, "MS Sans Serif");
    DefaultPaths paths;
    ExpandDefaultPaths(paths);

    auto child = [&](HWND parent, int id, const char* kind, const char* text, DWORD style, DWORD exStyle, int x, int y,
                     int width, int height, HFONT childFont) {
        // For a child window the menu argument carries its id, by which GetDlgItem and
        // SendDlgItemMessageA find it.
        HWND control = CreateWindowExA(exStyle, kind, text, WS_CHILD | WS_VISIBLE | style, x, y, width, height, parent,
                                       reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance, nullptr);
        // A null font means the system font, which does not matter for the bevel and the spin
        // buttons, as they draw no text; FALSE skips a redraw while the window is hidden.
        SendMessageA(control, WM_SETFONT, reinterpret_cast<WPARAM>(childFont), FALSE);
        return control;
    };
    const DWORD label = SS_LEFTNOWORDWRAP | SS_NOPREFIX;
    const DWORD edit = WS_TABSTOP | ES_AUTOHSCROLL;
    const DWORD button = WS_TABSTOP | BS_PUSHBUTTON;
    child(window, IdLabelNote, "STATIC",
          "Note: For this tests you must have Velquor V3.0 installed and have set your options for "
          "configuration.",
          label, 0, 188, 16, 472, 13, underlined);
    child(window, IdLabeledEditMtr + LabelIdOffset, "STATIC", "Model File", label, 0, 12, 40, 48, 13, font);
    child(window, IdLabeledEditMtr, "EDIT", paths.modelFile, edit, WS_EX_CLIENTEDGE, 12, 56, 685, 21, font);
    child(window, IdButtonSelMtr, "BUTTON", "Select file", button, 0, 704, 54, 75, 25, font);
    child(window, IdLabelMidx, "STATIC", "Model Index", label, 0, 64, 92, 58, 13, font);
    HWND spinEdit =
        child(window, IdSpinEditMidx, "EDIT", "1", edit | WS_CLIPCHILDREN, WS_EX_CLIENTEDGE, 12, 88, 41, 22, font);
    // Placed inside the field, in its client coordinates: 41 by 22 less a 2-pixel edge on each
    // side leaves 37 by 18, and 20 + 17 = 37 reaches the right end.
    child(spinEdit, IdSpinButtons, "SpinButtons", "", 0, 0, 20, 0, 17, 18, nullptr);
    // The right margin, in the high word, keeps the number from running under the buttons.
    SendMessageA(spinEdit, EM_SETMARGINS, EC_RIGHTMARGIN, MAKELPARAM(0, 17));
    HWND check = child(window, IdCheckBoxUseReversed, "BUTTON", "Use reversed", WS_TABSTOP | BS_AUTOCHECKBOX, 0, 196,
                       92, 97, 17, font);
    SendMessageA(check, BM_SETCHECK, BST_CHECKED, 0);
    child(window, IdLabeledEditInp + LabelIdOffset, "STATIC", "Coordinate Input File", label, 0, 12, 124, 97, 13, font);
    child(window, IdLabeledEditInp, "EDIT", paths.coordInput, edit, WS_EX_CLIENTEDGE, 12, 140, 685, 21, font);
    child(window, IdButtonSelCoo, "BUTTON", "Select file", button, 0, 704, 138, 75, 25, font);
    child(window, IdLabeledEditOutCsv + LabelIdOffset, "STATIC", "Coordinate Output File", label, 0, 12, 176, 105, 13,
          font);
    child(window, IdLabeledEditOutCsv, "EDIT", paths.coordOutput, edit, WS_EX_CLIENTEDGE, 12, 192, 685, 21, font);
    child(window, IdButtonConvert, "BUTTON", "Convert file", button, 0, 708, 190, 153, 25, bold);
    child(window, IdBevel1, "Bevel", "", 0, 0, 4, 224, 865, 9, nullptr);
    child(window, IdLabeledEditCooEnts + LabelIdOffset, "STATIC", "Entities Coordinate Input File", label, 0, 12, 236,
          134, 13, font);
    child(window, IdLabeledEditCooEnts, "EDIT", paths.entitiesInput, edit, WS_EX_CLIENTEDGE, 12, 252, 685, 21, font);
    child(window, IdButtonSelCooEnts, "BUTTON", "Select file", button, 0, 708, 250, 75, 25, font);
    child(window, IdLabeledEditOutKmz + LabelIdOffset, "STATIC", "Entities Coordinate Output File", label, 0, 12, 288,
          142, 13, font);
    child(window, IdLabeledEditOutKmz, "EDIT", paths.entitiesOutput, edit, WS_EX_CLIENTEDGE, 12, 304, 685, 21, font);
    child(window, IdButtonConvToKmz, "BUTTON", "Convert and save as kmz Google Earth file", button | BS_MULTILINE, 0,
          708, 302, 153, 35, bold);
    child(window, IdButtonConvAndDrawGE, "BUTTON", "Convert and draw entities to Google Earth", button | BS_MULTILINE,
          0, 708, 354, 153, 35, bold);
    RECT client;
    // The client size depends on the frame, so the bar's place is worked out from it: a client
    // height of 433 puts its top at 414.
    GetClientRect(window, &client);
    Bar = child(window, IdProgressBar1, PROGRESS_CLASSA, "", 0, 0, 0, client.bottom - 19, client.right, 19, nullptr);
    // A limit of 0 means the largest the control allows, not none; otherwise typing would stop at
    // the default of about 32,000 characters.
    for (int id : {IdLabeledEditMtr, IdSpinEditMidx, IdLabeledEditInp, IdLabeledEditOutCsv, IdLabeledEditCooEnts,
                   IdLabeledEditOutKmz})
        SendDlgItemMessageA(window, id, EM_LIMITTEXT, 0, 0);

    // Showing activates the window, and the WM_SETFOCUS that follows needs the model file field to
    // exist.
    ShowWindow(window, SW_SHOWNORMAL);
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    DeleteObject(font);
    DeleteObject(bold);
    DeleteObject(underlined);
    return 0;
}
