#pragma once

// The CSV file that a coordinate conversion writes, line by line.

#include <array>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace velquor {

struct Column {
    std::string name;
    int decimals;  // digits after the point; below 0 counts as 0
};

// How the CSV is written: the field separator and the decimal sign of its numbers.
struct CsvDialect {
    char separator = ',';
    char decimal = '.';
};

// The list separator and the decimal sign of the user's regional settings, as the system
// gives them.
struct RegionalSigns {
    std::wstring listSeparator = L",";
    std::wstring decimalSign = L".";
};

// The dialect that a spreadsheet reads on the machine of these settings: their separator and
// decimal sign where the two make a sound CSV, else "," and ".". Sound: one that the
// converter reads back as its points too, so the separator is "," or ";", the decimal sign
// "." or ",", and the two differ. That leaves out every other pair a user may set: a digit,
// a letter, a blank, a quote, a sign, a character beyond ASCII, or more than one.
CsvDialect DialectFor(const RegionalSigns& signs);

// What begins a CSV whose names are UTF-8 and not all ASCII, so that a spreadsheet, which
// reads a CSV without it in the ANSI code page, knows them.
inline constexpr std::string_view Utf8ByteOrderMark = "\xEF\xBB\xBF";

// Whether a byte of `bytes` lies beyond ASCII.
bool HasNonAscii(std::string_view bytes);

// The header line: "Name", the axis names and the names of the `extra` columns after the
// separator. Two or three axes; others throw std::invalid_argument.
void AppendCsvHeader(std::string& out, const std::vector<Column>& axes, CsvDialect dialect = {},
                     std::span<const std::string> extra = {});

// One line for a point: its name and value[0], value[1] (and value[2] for a third axis)
// with each axis's decimals, the dialect's decimal sign and no minus sign on a value that
// rounds to zero. A point without a third value leaves the third field empty. The `extra`
// fields follow as they are. Fields holding the separator, a double quote or a line break
// are quoted, with inner quotes doubled; lines end in CRLF.
void AppendCsvPoint(std::string& out, const std::vector<Column>& axes, std::string_view name,
                    const std::array<double, 3>& value, bool hasThird, CsvDialect dialect = {},
                    std::span<const std::string> extra = {});
}  // namespace velquor
