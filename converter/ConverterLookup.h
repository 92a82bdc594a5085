#pragma once

#include <string>
#include <string_view>
#include <vector>

inline constexpr const wchar_t* ConverterName = L"Velquor.exe";
// The converter's App Paths registration, under HKEY_CURRENT_USER or HKEY_LOCAL_MACHINE.
inline constexpr const wchar_t* ConverterAppPathsKey =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\Velquor.exe";

// The folders of a PATH value, in order, without quotes.
std::vector<std::wstring> SearchFolders(std::wstring_view pathValue);

// A drive path (C:\...) or a network path (\\server\...). Only such candidates are taken:
// a relative one would be found in the current directory, which the lookup leaves out.
bool IsAbsolutePath(std::wstring_view path);

// A folder and a file name joined by one "\".
std::wstring JoinPath(std::wstring_view folder, std::wstring_view name);

// An App Paths value: its text without surrounding quotes.
std::wstring Unquoted(std::wstring_view value);
