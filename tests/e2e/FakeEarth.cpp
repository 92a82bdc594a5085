// A stand-in for the program that opens KMZ files: registered for them by a test, it writes the
// path it was asked to open into the file that VELQUOR_FAKE_EARTH_LOG names, and a copy of that
// file, as it found it when it started, beside the log with ".kmz" added.

#include "FakeConverter.h"

#include "platform/Environment.h"

#include <windows.h>
#include <shellapi.h>

#include <string>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int)
{
    int count = 0;
    wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    std::wstring log = EnvironmentVariable(FakeEarthLogVariable);
    if (!arguments || count != 2 || log.empty())
        return 1;
    CopyFileW(arguments[1], (log + L".kmz").c_str(), FALSE);
    HANDLE file = CreateFileW(log.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD written = 0;
    WriteFile(file, arguments[1], static_cast<DWORD>(wcslen(arguments[1]) * sizeof(wchar_t)), &written, nullptr);
    CloseHandle(file);
    LocalFree(arguments);
    return 0;
}
