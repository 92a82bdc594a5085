/*
 * String work only, with no look at disk or registry: SearchFolders cuts a PATH value at its
 * semicolons and cleans each piece with Unquoted, and the other two functions check and build
 * paths.
 */
#include "ConverterLookup.h"

#include <utility>

bool IsAbsolutePath(std::wstring_view path)
{
    // The slash is needed: "C:tool.exe" is relative to the drive's current directory.
    bool drive = path.size() >= 3 && path[1] == L':' && (path[2] == L'\\' || path[2] == L'/');
    bool network = path.size() >= 2 && path[0] == L'\\' && path[1] == L'\\';
    return drive || network;
}

std::wstring Unquoted(std::wstring_view value)
{
    std::size_t first = value.find_first_not_of(L' ');
    std::size_t last = value.find_last_not_of(L' ');
    if (first == std::wstring_view::npos)
        return {};
    value = value.substr(first, last - first + 1);
    // Blanks outside the quotes are gone by now; those inside stay, and a lone quote is kept.
    if (value.size() >= 2 && value.front() == L'"' && value.back() == L'"')
        value = value.substr(1, value.size() - 2);
    return std::wstring(value);
}

std::vector<std::wstring> SearchFolders(std::wstring_view pathValue)
{
    std::vector<std::wstring> folders;
    while (!pathValue.empty()) {
        std::size_t end = pathValue.find(L';');
        if (std::wstring folder = Unquoted(pathValue.substr(0, end)); !folder.empty())
            folders.push_back(std::move(folder));
        if (end == std::wstring_view::npos)
            break;
        pathValue.remove_prefix(end + 1);
    }
    return folders;
}

std::wstring JoinPath(std::wstring_view folder, std::wstring_view name)
{
    std::wstring path(folder);
    // "C:\" gains no second separator, and an empty folder gives the bare name.
    if (!path.empty() && path.back() != L'\\' && path.back() != L'/')
        path += L'\\';
    path += name;
    return path;
}
