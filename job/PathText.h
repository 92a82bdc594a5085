#pragma once

#include <string>
#include <string_view>

// Path text is the user's text as typed or picked, in UTF-16, where "\" and ":" delimit and "."
// marks the extension. No other character, whatever its script, is ever taken for one of them.
std::wstring ReplaceExtension(std::wstring_view p, std::wstring_view ext);
std::wstring ExtensionPart(std::wstring_view p);
std::wstring NamePart(std::wstring_view p);
std::wstring DirectoryPart(std::wstring_view p);
std::wstring DeriveCoordOutput(std::wstring_view p);
