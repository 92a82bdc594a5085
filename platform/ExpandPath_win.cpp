#include "ExpandPath.h"

#include "platform/WindowsPathText.h"

#include <windows.h>

std::optional<std::wstring> ExpandPath(const std::wstring& path)
{
    wchar_t buffer[MAX_PATH];
    SetLastError(ERROR_SUCCESS);
    DWORD reported = GetFullPathNameW(path.c_str(), MAX_PATH, buffer, nullptr);
    // Windows reports the size a too long result needs; Wine fails with this error instead.
    if (reported == 0 && GetLastError() == ERROR_FILENAME_EXCED_RANGE)
        return std::nullopt;
    return ExpandedFromBuffer(reported, buffer, MAX_PATH);
}
