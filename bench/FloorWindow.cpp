// The floor that the benchmarks measure the program against: a bare window of the program's
// outer size that answers every notice with 0. Started with the argument "bar", it holds one
// classic progress bar (range 0 to 100) along the bottom of its client area, as wide as it and
// as high as the program's, and moves it to the number of every notice.

#include <windows.h>

#include <commctrl.h>

#include <cwchar>

namespace {

constexpr int Width = 880;
constexpr int Height = 460;
constexpr int BarHeight = 19;

HWND Bar = nullptr;

LRESULT CALLBACK FloorProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_COPYDATA:
        if (Bar) {
            auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
            SendMessageW(Bar, PBM_SETPOS, static_cast<WPARAM>(static_cast<int>(data->dwData)), 0);
        }
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR arguments, int showCommand)
{
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = FloorProc;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = L"BenchFloor";
    RegisterClassW(&windowClass);
    HWND window = CreateWindowExW(0, windowClass.lpszClassName, L"Floor", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                                  CW_USEDEFAULT, Width, Height, nullptr, nullptr, instance, nullptr);
    if (!window)
        return 1;

    // The common controls are loaded only for the bar, so that the bare window stays bare.
    // Loaded without a manifest, the library registers its classic controls as it loads.
    if (std::wcscmp(arguments, L"bar") == 0) {
        RECT client;
        GetClientRect(window, &client);
        if (LoadLibraryW(L"comctl32.dll"))
            Bar = CreateWindowExW(0, PROGRESS_CLASSW, L"", WS_CHILD | WS_VISIBLE, 0, client.bottom - BarHeight,
                                  client.right, BarHeight, window, nullptr, instance, nullptr);
        if (!Bar)
            return 1;
    }

    ShowWindow(window, showCommand);
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return 0;
}
