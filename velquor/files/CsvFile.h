#pragma once

// The CSV file that a coordinate conversion writes, line by line.

#include "velquor/files/LineReader.h"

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

// How the CSV is written: "," between fields and "." in numbers, or, for a coordinate file
// of decimal commas, ";" and ","; and whether a UTF-8 byte order mark comes first.
struct CsvDialect {
    char separator = ',';
    char decimal = '.';
    bool byteOrderMark = false;
};

// The CSV that speaks as its coordinate file does: of the form `form`, whose first point's
// line had decimal commas or not. A UTF-16 file's names come as UTF-8, which the byte order
// mark says, as it does for a spreadsheet's UTF-8 file that had one.
CsvDialect DialectOf(TextForm form, bool decimalComma);

// The byte order mark if any, and the header line: "Name", the axis names and the names of
// the `extra` columns after the separator. Two or three axes; others throw
// std::invalid_argument.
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
