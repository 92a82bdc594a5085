#pragma once

// The CSV file that a coordinate conversion writes, line by line.

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace velquor {

struct Column {
    std::string name;
    int decimals;  // digits after the point; below 0 counts as 0
};

// The header line: "Name," followed by the axis names. Two or three axes; others throw
// std::invalid_argument.
void AppendCsvHeader(std::string& out, const std::vector<Column>& axes);

// One line for a point: its name and value[0], value[1] (and value[2] for a third axis)
// with each axis's decimals, "." as the decimal point and no minus sign on a value that
// rounds to zero. A point without a third value leaves the third field empty. Fields
// holding a comma, a double quote or a line break are quoted, with inner quotes doubled;
// lines end in CRLF.
void AppendCsvPoint(std::string& out, const std::vector<Column>& axes, std::string_view name,
                    const std::array<double, 3>& value, bool hasThird);
}  // namespace velquor
