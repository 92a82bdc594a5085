/*
 * Works on path text alone: the caller's expander makes a path absolute, and the start of the
 * result decides which prefix it gets.
 */
#include "WindowsPathText.h"

#include <string_view>

namespace {

// An extended-length path, or a device's, which the system takes as it is.
bool IsPrefixed(std::wstring_view p)
{
    return p.starts_with(L"\\\\?\\") || p.starts_with(L"\\\\.\\") || p.starts_with(L"\\??\\");
}

}  // namespace

std::optional<std::wstring> ExpandedFromBuffer(unsigned long reported, const wchar_t* buffer, unsigned long capacity)
{
    // With a capacity of 260, a path of 259 characters is the longest accepted, as its zero takes
    // the last place.
    if (reported >= capacity)
        return std::nullopt;
    return std::wstring(buffer, reported);
}

std::wstring ExtendedLengthPath(const std::wstring& path, const PathExpander& absolute)
{
    if (IsPrefixed(path))
        return path;
    std::optional<std::wstring> full = absolute(path);
    if (!full || full->empty())
        return path;
    std::wstring p = *full;
    for (wchar_t& c : p)
        if (c == L'/')
            c = L'\\';
    if (IsPrefixed(p))
        return p;
    // "\\server\share\a" becomes "\\?\UNC\server\share\a".
    if (p.starts_with(L"\\\\"))
        return L"\\\\?\\UNC\\" + p.substr(2);
    if (p.size() >= 3 && p[1] == L':' && p[2] == L'\\')
        return L"\\\\?\\" + p;
    return p;
}
