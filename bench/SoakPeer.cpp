// The soak's peer: a classic progress bar as the top-level window, answering the converter's
// notices as the program does with nothing but Wine's own parts: a progress notice moves it, an
// error notice shows "ERROR (n): text" in a box it owns, the done notice "Velquor conversion
// done." in a task-modal box as the program's, and after each box the bar goes to 0. What grows
// in it under the soak's notice cycles is Wine's.

#include "FloorCommon.h"

#include <commctrl.h>

#include <algorithm>
#include <string>

namespace {

WNDPROC BarProc = nullptr;

void ShowNotice(HWND bar, const COPYDATASTRUCT& data)
{
    std::wstring text(static_cast<const wchar_t*>(data.lpData), data.cbData / sizeof(wchar_t));
    text.resize(std::min(text.size(), text.find(L'\0')));
    if (data.dwData == 0)
        MessageBoxW(nullptr, L"Velquor conversion done.", L"Vodava_velquor", MB_OK | MB_TASKMODAL);
    else
        MessageBoxW(bar, (L"ERROR (" + std::to_wstring(data.dwData) + L"): " + text).c_str(), L"Error", MB_OK);
    SendMessageW(bar, PBM_SETPOS, 0, 0);
}

LRESULT CALLBACK PeerProc(HWND bar, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_DESTROY)
        PostQuitMessage(0);
    if (message != WM_COPYDATA)
        return CallWindowProcW(BarProc, bar, message, wParam, lParam);
    auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
    if (int position = ProgressPosition(data); position >= 0)
        SendMessageW(bar, PBM_SETPOS, static_cast<WPARAM>(position), 0);
    else if (data && data->lpData)
        ShowNotice(bar, *data);
    return 0;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int showCommand)
{
    if (!LoadLibraryW(L"comctl32.dll"))
        return 1;
    // The bar is the program's bar's size: every position redraws the whole bar, and at the
    // window's size (880 by 460) Wine's stretching of it made a cycle six times the program's.
    RECT bounds{0, 0, 872, 19};
    AdjustWindowRectEx(&bounds, WS_OVERLAPPEDWINDOW, FALSE, 0);
    HWND bar =
        CreateWindowExW(0, PROGRESS_CLASSW, L"Soak peer", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT,
                        bounds.right - bounds.left, bounds.bottom - bounds.top, nullptr, nullptr, instance, nullptr);
    if (!bar)
        return 1;
    // The bar's class has no cursor: over a window without one, Wine asks X for its cursor
    // theme on every message, which would slow every notice a hundredfold.
    SetClassLongPtrW(bar, GCLP_HCURSOR,
                     reinterpret_cast<LONG_PTR>(LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW))));
    BarProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(bar, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(static_cast<WNDPROC>(PeerProc))));
    ShowWindow(bar, showCommand);
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0)
        DispatchMessageW(&message);
    return 0;
}
