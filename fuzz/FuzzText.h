#pragma once

// The fuzzers' input read as UTF-16 units, little-endian, as the window's texts are; a last
// odd byte is dropped.

#include <cstddef>
#include <string>

inline std::wstring Utf16Units(const unsigned char* data, std::size_t size)
{
    std::wstring text;
    for (std::size_t at = 0; at + 1 < size; at += 2)
        text += static_cast<wchar_t>(data[at] | data[at + 1] << 8);
    return text;
}
