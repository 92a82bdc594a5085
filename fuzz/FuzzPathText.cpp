// Properties, with a single-byte and a double-byte lead-byte table: a path starts with its
// directory part and ends with its name; the extension ends the name; ReplaceExtension
// replaces just that extension and never loses the directory part.
#include "job/PathText.h"

#include <cstdlib>
#include <string>

namespace {

bool StartsWith(const std::string& s, const std::string& prefix)
{
    return s.compare(0, prefix.size(), prefix) == 0;
}
bool EndsWith(const std::string& s, const std::string& suffix)
{
    return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size)
{
    if (size < 1)
        return 0;
    LeadBytes lead;
    if (data[0] & 1) {
        lead.AddRange(0x81, 0x9F);
        lead.AddRange(0xE0, 0xFC);
    }
    std::string p(reinterpret_cast<const char*>(data + 1), size - 1);

    std::string directory = DirectoryPart(p, lead);
    std::string name = NamePart(p, lead);
    std::string extension = ExtensionPart(p, lead);
    if (!StartsWith(p, directory) || !EndsWith(p, name) || !EndsWith(name, extension))
        std::abort();
    if (!extension.empty() && extension[0] != '.')
        std::abort();
    std::string replaced = ReplaceExtension(p, ".kmz", lead);
    if (replaced != p.substr(0, p.size() - extension.size()) + ".kmz")
        std::abort();
    if (DirectoryPart(replaced, lead) != directory)
        std::abort();
    std::string derived = DeriveCoordOutput(p, lead);
    if (!EndsWith(derived, ".csv") || DirectoryPart(derived, lead) != directory)
        std::abort();
    return 0;
}
