#pragma once

// Texts as other programs save them: in UTF-16, and as a spreadsheet's rows.

#include "velquor/files/Utf8.h"

#include <algorithm>
#include <sstream>
#include <string>
#include <string_view>

namespace velquor {

// Valid UTF-8 text in UTF-16, the low byte of each unit first or last, after a byte order
// mark or without one.
inline std::string Utf16(std::string_view utf8, bool littleEndian, bool byteOrderMark = true)
{
    std::string bytes;
    auto put = [&](char32_t unit) {
        const auto low = static_cast<char>(unit & 0xFF);
        const auto high = static_cast<char>(unit >> 8);
        bytes += littleEndian ? low : high;
        bytes += littleEndian ? high : low;
    };
    if (byteOrderMark)
        put(0xFEFF);
    for (std::size_t at = 0; at < utf8.size();) {
        const Decoded d = DecodeUtf8(utf8, at);
        at += std::max<std::size_t>(d.length, 1);
        const char32_t code = d.length == 0 ? U'\xFFFD' : d.code;
        if (code < 0x10000) {
            put(code);
        } else {
            put(0xD800 + ((code - 0x10000) >> 10));
            put(0xDC00 + ((code - 0x10000) & 0x3FF));
        }
    }
    return bytes;
}

// The points of a coordinate file whose fields are separated by blanks, as a spreadsheet
// exports them: after `header`, one row a line ending in CRLF, the fields joined by
// `separator`, and with decimal commas if asked; comment and blank lines left out.
inline std::string SpreadsheetRows(const std::string& text, char separator, bool decimalComma,
                                   const std::string& header = "")
{
    std::istringstream lines(text);
    std::string rows = header.empty() ? "" : header + "\r\n";
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        std::string row;
        if (!(fields >> row) || row.starts_with('#'))
            continue;
        const auto nameEnd = static_cast<std::ptrdiff_t>(row.size());
        for (std::string field; fields >> field;)
            row += separator + field;
        if (decimalComma)
            std::replace(row.begin() + nameEnd, row.end(), '.', ',');
        rows += row + "\r\n";
    }
    return rows;
}

}  // namespace velquor
