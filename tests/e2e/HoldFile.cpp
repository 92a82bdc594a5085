// Holds a file open until it is ended: usage: HoldFile PATH [spreadsheet]. Without sharing, as
// another program may; with "spreadsheet", as a spreadsheet holds the file it shows: for reading
// and writing, sharing reads alone. A windowed program, so that it starts without a console. The
// driver ends it; it ends by itself after ten minutes so that it never outlives a driver that died.

#include <windows.h>
#include <shellapi.h>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int)
{
    int count = 0;
    wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!arguments || count < 2 || count > 3 || (count == 3 && lstrcmpW(arguments[2], L"spreadsheet") != 0))
        return 1;
    const bool spreadsheet = count == 3;
    const DWORD access = spreadsheet ? GENERIC_READ | GENERIC_WRITE : GENERIC_READ;
    const DWORD sharing = spreadsheet ? FILE_SHARE_READ : 0;
    // The driver looks whether the file is held by opening it for a moment: an open of ours that
    // meets one of its own is tried again.
    HANDLE file = INVALID_HANDLE_VALUE;
    for (int attempt = 0; attempt < 3000 && file == INVALID_HANDLE_VALUE; ++attempt) {
        file = CreateFileW(arguments[1], access, sharing, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE && GetLastError() != ERROR_SHARING_VIOLATION)
            break;
        if (file == INVALID_HANDLE_VALUE)
            Sleep(10);
    }
    LocalFree(arguments);
    if (file == INVALID_HANDLE_VALUE)
        return 2;
    Sleep(10 * 60 * 1000);
    CloseHandle(file);
    return 0;
}
