/*
 * Reads the variable in two calls: the first count includes the closing null, the second does not.
 */
#include "Environment.h"

#include <windows.h>

std::wstring EnvironmentVariable(const wchar_t* name)
{
    DWORD size = GetEnvironmentVariableW(name, nullptr, 0);
    if (size == 0)
        return {};
    std::wstring value(size, L'\0');
    value.resize(GetEnvironmentVariableW(name, value.data(), size));
    return value;
}
