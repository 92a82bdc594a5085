#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

// Which bytes open a double-byte character in the ANSI code page; all false for a
// single-byte code page.
class LeadBytes {
public:
    LeadBytes() = default;
    // Ranges as the code page reports them: pairs of first and last lead byte.
    void AddRange(unsigned char first, unsigned char last);
    bool operator()(unsigned char byte) const { return lead_[byte]; }

private:
    std::array<bool, 256> lead_{};
};

// A byte is a trail byte when the run of lead bytes directly before it has odd length.
bool IsTrailByte(std::string_view p, std::size_t at, const LeadBytes& lead);

// Path text is 8-bit ANSI text where "\" and ":" delimit and "." marks the extension.
// A delimiter byte that is the trail byte of a double-byte character does not count.
std::string ReplaceExtension(std::string_view p, std::string_view ext, const LeadBytes& lead);
std::string ExtensionPart(std::string_view p, const LeadBytes& lead);
std::string NamePart(std::string_view p, const LeadBytes& lead);
std::string DirectoryPart(std::string_view p, const LeadBytes& lead);
std::string DeriveCoordOutput(std::string_view p, const LeadBytes& lead);

// The absolute form of a path, or nothing when it does not fit the platform's buffer.
using PathExpander = std::function<std::optional<std::string>(const std::string&)>;

// Reads what the full-path call reported into a buffer of `capacity` characters: the
// buffer's text when the reported length fits, empty when the call failed (0), and
// nothing when the path and its terminating zero would not fit.
std::optional<std::string> ExpandedFromBuffer(unsigned long reported, const char* buffer, unsigned long capacity);
