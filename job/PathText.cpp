#include "PathText.h"

namespace {

constexpr std::wstring_view ExtensionDelimiters = L".\\:";
constexpr std::wstring_view PathDelimiters = L"\\:";

bool IsPathDelimiter(wchar_t c)
{
    return PathDelimiters.find(c) != std::wstring_view::npos;
}

}  // namespace

std::wstring ReplaceExtension(std::wstring_view p, std::wstring_view ext)
{
    std::size_t i = p.find_last_of(ExtensionDelimiters);
    std::wstring result(p.substr(0, i != std::wstring_view::npos && p[i] == L'.' ? i : p.size()));
    result += ext;
    return result;
}

std::wstring ExtensionPart(std::wstring_view p)
{
    std::size_t i = p.find_last_of(ExtensionDelimiters);
    if (i == std::wstring_view::npos || p[i] != L'.')
        return {};
    return std::wstring(p.substr(i));
}

std::wstring NamePart(std::wstring_view p)
{
    std::size_t i = p.find_last_of(PathDelimiters);
    return std::wstring(i == std::wstring_view::npos ? p : p.substr(i + 1));
}

std::wstring DirectoryPart(std::wstring_view p)
{
    std::size_t found = p.find_last_of(PathDelimiters);
    std::size_t i = found == std::wstring_view::npos ? 0 : found + 1;  // 1-based position
    // Drop the delimiter after a folder name, but keep the one of a root such as C:\ .
    if (i > 1 && p[i - 1] == L'\\' && !IsPathDelimiter(p[i - 2]))
        --i;
    return std::wstring(p.substr(0, i));
}

std::wstring DeriveCoordOutput(std::wstring_view p)
{
    std::wstring ext = ExtensionPart(p);
    for (wchar_t& c : ext)
        if (c >= L'a' && c <= L'z')
            c = static_cast<wchar_t>(c - L'a' + L'A');
    // A CSV input is never proposed as its own output.
    return ReplaceExtension(p, ext == L".CSV" ? L" (1).csv" : L".csv");
}
