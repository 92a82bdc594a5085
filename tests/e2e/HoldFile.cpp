// Holds a file open without sharing, as another program may, until it is ended: usage:
// HoldFile PATH. The driver ends it; it ends by itself after ten minutes so that it never
// outlives a driver that died.

#include <windows.h>

int wmain(int count, wchar_t** arguments)
{
    if (count != 2)
        return 1;
    HANDLE file = CreateFileW(arguments[1], GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return 2;
    Sleep(10 * 60 * 1000);
    CloseHandle(file);
    return 0;
}
