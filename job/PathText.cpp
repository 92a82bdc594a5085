#include "PathText.h"

bool IsTrailByte(std::string_view p, std::size_t at, const LeadBytes& lead)
{
    std::size_t run = 0;
    while (run < at && lead(static_cast<unsigned char>(p[at - run - 1])))
        ++run;
    return run % 2 == 1;
}

namespace {

// The position of the last byte of `p` that is one of `delimiters` and no trail byte,
// or npos.
std::size_t LastDelimiter(std::string_view p, std::string_view delimiters, const LeadBytes& lead)
{
    std::size_t i = p.size();
    while (i > 0) {
        --i;
        if (delimiters.find(p[i]) == std::string_view::npos)
            continue;
        if (!IsTrailByte(p, i, lead))
            return i;
        // Go on before the character's lead byte.
        if (i == 0)
            break;
        --i;
    }
    return std::string_view::npos;
}

constexpr std::string_view ExtensionDelimiters = ".\\:";
constexpr std::string_view PathDelimiters = "\\:";

}  // namespace

void LeadBytes::AddRange(unsigned char first, unsigned char last)
{
    for (unsigned byte = first; byte <= last; ++byte)
        lead_[byte] = true;
}

std::string ReplaceExtension(std::string_view p, std::string_view ext, const LeadBytes& lead)
{
    std::size_t i = LastDelimiter(p, ExtensionDelimiters, lead);
    std::string result(p.substr(0, i != std::string_view::npos && p[i] == '.' ? i : p.size()));
    result += ext;
    return result;
}

std::string ExtensionPart(std::string_view p, const LeadBytes& lead)
{
    std::size_t i = LastDelimiter(p, ExtensionDelimiters, lead);
    if (i == std::string_view::npos || p[i] != '.')
        return {};
    return std::string(p.substr(i));
}

std::string NamePart(std::string_view p, const LeadBytes& lead)
{
    std::size_t i = LastDelimiter(p, PathDelimiters, lead);
    return std::string(i == std::string_view::npos ? p : p.substr(i + 1));
}

std::string DirectoryPart(std::string_view p, const LeadBytes& lead)
{
    std::size_t found = LastDelimiter(p, PathDelimiters, lead);
    std::size_t i = found == std::string_view::npos ? 0 : found + 1;  // 1-based position
    // Drop the delimiter after a folder name, but keep the one of a root such as C:\ .
    if (i > 1 && p[i - 1] == '\\') {
        std::size_t before = i - 2;
        bool delimiterBefore =
            PathDelimiters.find(p[before]) != std::string_view::npos && !IsTrailByte(p, before, lead);
        if (!delimiterBefore)
            --i;
    }
    return std::string(p.substr(0, i));
}

std::string DeriveCoordOutput(std::string_view p, const LeadBytes& lead)
{
    std::string ext = ExtensionPart(p, lead);
    for (char& c : ext)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    // A CSV input is never proposed as its own output.
    return ReplaceExtension(p, ext == ".CSV" ? " (1).csv" : ".csv", lead);
}

std::optional<std::string> ExpandedFromBuffer(unsigned long reported, const char* buffer, unsigned long capacity)
{
    if (reported >= capacity)
        return std::nullopt;
    return std::string(buffer, reported);
}
