/*
 * Builds the database's path from the program's own, read into a buffer that grows until it fits.
 */
#include "platform/ProjDatabase.h"

#include "platform/AnsiText.h"

#include <windows.h>

std::string ProjDatabaseBesideProgram()
{
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0)
            return {};
        // A cut-off path reports the whole buffer: 260 of 260 retries with 520.
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(path.size() * 2);
    }
    path.resize(path.find_last_of(L'\\') + 1);
    return WideToUtf8(path + L"proj.db");
}
