// Properties: a path starts with its directory part and ends with its name; the extension ends
// the name; ReplaceExtension replaces just that extension and never loses the directory part.
#include "FuzzText.h"
#include "job/PathText.h"

#include <cstdlib>
#include <string>

namespace {

bool StartsWith(const std::wstring& s, const std::wstring& prefix)
{
    return s.compare(0, prefix.size(), prefix) == 0;
}
bool EndsWith(const std::wstring& s, const std::wstring& suffix)
{
    return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size)
{
    std::wstring p = Utf16Units(data, size);

    std::wstring directory = DirectoryPart(p);
    std::wstring name = NamePart(p);
    std::wstring extension = ExtensionPart(p);
    if (!StartsWith(p, directory) || !EndsWith(p, name) || !EndsWith(name, extension))
        std::abort();
    if (!extension.empty() && extension[0] != L'.')
        std::abort();
    std::wstring replaced = ReplaceExtension(p, L".kmz");
    if (replaced != p.substr(0, p.size() - extension.size()) + L".kmz")
        std::abort();
    if (DirectoryPart(replaced) != directory)
        std::abort();
    std::wstring derived = DeriveCoordOutput(p);
    if (!EndsWith(derived, L".csv") || DirectoryPart(derived) != directory)
        std::abort();
    return 0;
}
