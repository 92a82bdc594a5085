// The dialog peer: the program's window built the way many Win32 tools are, from a dialog
// template (DialogPeer.rc) with CreateDialogParamW, an up-down control buddied to the model
// index field, the fonts and texts set when the dialog starts, and the program's manifest,
// icon and version record. It moves its bar to the position of every progress notice.

#include "DialogPeer.h"
#include "FloorCommon.h"
#include "ui/ControlIds.h"

#include <windows.h>

#include <commctrl.h>

#include <initializer_list>

namespace {

HFONT BoldFont = nullptr;
HFONT UnderlinedFont = nullptr;

// The dialog's own font with a style added.
HFONT StyledFont(HWND dialog, bool bold, bool underlined)
{
    LOGFONTA font{};
    GetObjectA(reinterpret_cast<HFONT>(SendMessageA(dialog, WM_GETFONT, 0, 0)), sizeof font, &font);
    if (bold)
        font.lfWeight = FW_BOLD;
    font.lfUnderline = underlined;
    return CreateFontIndirectA(&font);
}

INT_PTR CALLBACK PeerProc(HWND dialog, UINT message, WPARAM, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG: {
        HICON icon = LoadIconW(GetModuleHandleW(nullptr), L"MAINICON");
        SendMessageW(dialog, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
        BoldFont = StyledFont(dialog, true, false);
        UnderlinedFont = StyledFont(dialog, false, true);
        SendDlgItemMessageW(dialog, IdLabelNote, WM_SETFONT, reinterpret_cast<WPARAM>(UnderlinedFont), FALSE);
        for (int id : {IdButtonConvert, IdButtonConvToKmz, IdButtonConvAndDrawGE})
            SendDlgItemMessageW(dialog, id, WM_SETFONT, reinterpret_cast<WPARAM>(BoldFont), FALSE);
        DefaultPaths paths;
        ExpandDefaultPaths(paths);
        SetDlgItemTextA(dialog, IdLabeledEditMtr, paths.modelFile);
        SetDlgItemTextA(dialog, IdLabeledEditInp, paths.coordInput);
        SetDlgItemTextA(dialog, IdLabeledEditOutCsv, paths.coordOutput);
        SetDlgItemTextA(dialog, IdLabeledEditCooEnts, paths.entitiesInput);
        SetDlgItemTextA(dialog, IdLabeledEditOutKmz, paths.entitiesOutput);
        SendDlgItemMessageW(dialog, IdSpinButtons, UDM_SETRANGE32, 1, 100);
        SendDlgItemMessageW(dialog, IdSpinButtons, UDM_SETPOS32, 0, 1);
        CheckDlgButton(dialog, IdCheckBoxUseReversed, BST_CHECKED);
        return TRUE;
    }
    case WM_COPYDATA:
        if (int position = ProgressPosition(reinterpret_cast<const COPYDATASTRUCT*>(lParam)); position >= 0)
            SendDlgItemMessageW(dialog, IdProgressBar1, PBM_SETPOS, static_cast<WPARAM>(position), 0);
        SetWindowLongPtrW(dialog, DWLP_MSGRESULT, 0);
        return TRUE;
    case WM_CLOSE:
        DestroyWindow(dialog);
        return TRUE;
    case WM_DESTROY:
        PostQuitMessage(0);
        return TRUE;
    }
    return FALSE;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int showCommand)
{
    INITCOMMONCONTROLSEX commonControls{sizeof commonControls, ICC_PROGRESS_CLASS | ICC_UPDOWN_CLASS};
    InitCommonControlsEx(&commonControls);
    HWND dialog = CreateDialogParamW(instance, MAKEINTRESOURCEW(IDD_MAIN), nullptr, PeerProc, 0);
    if (!dialog)
        return 1;
    ShowWindow(dialog, showCommand);
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        if (IsDialogMessageW(dialog, &message))
            continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    DeleteObject(BoldFont);
    DeleteObject(UnderlinedFont);
    return 0;
}
