#pragma once

// The classes of bytes that the reading rules of the files share.

#include <cstddef>
#include <string_view>

namespace velquor {

inline bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}
inline bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}
inline bool IsControl(char c)
{
    return static_cast<unsigned char>(c) < 0x20 || c == '\x7F';
}

// Skips the digits at `at` and tells whether there was at least one.
inline bool SkipDigits(std::string_view s, std::size_t& at)
{
    std::size_t start = at;
    while (at < s.size() && IsDigit(s[at]))
        ++at;
    return at > start;
}

}  // namespace velquor
