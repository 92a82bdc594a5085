// Holds a file open without sharing, as another program may, until it is ended: usage:
// HoldFile PATH. A windowed program, so that it starts without a console. The driver ends it; it
// ends by itself after ten minutes so that it never outlives a driver that died.

#include <windows.h>
#include <shellapi.h>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int)
{
    int count = 0;
    wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!arguments || count != 2)
        return 1;
    // The driver looks whether the file is held by opening it for a moment: an open of ours that
    // meets one of its own is tried again.
    HANDLE file = INVALID_HANDLE_VALUE;
    for (int attempt = 0; attempt < 3000 && file == INVALID_HANDLE_VALUE; ++attempt) {
        file = CreateFileW(arguments[1], GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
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
