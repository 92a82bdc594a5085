#pragma once

// A CSV as a spreadsheet shows it when it is opened with a double click: the byte order mark
// decides the encoding (without one, the ANSI code page of the user's settings), a first line
// "sep=X" names the separator (without one, the settings' list separator), and a cell is a
// number where it reads as one with the settings' decimal sign and digit grouping.

#include "velquor/files/CoordinateFile.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct SpreadsheetSettings {
    wchar_t listSeparator;
    wchar_t decimalSign;
    wchar_t grouping;  // between groups of three digits
    // The text of bytes in the settings' ANSI code page.
    std::function<std::wstring(std::string_view)> ansi;
};

struct SheetCell {
    std::wstring text;
    std::optional<double> number;  // where the cell reads as one
};
using SheetRows = std::vector<std::vector<SheetCell>>;

SheetRows OpenAsSpreadsheet(std::string_view csv, const SpreadsheetSettings& settings);

// A point as a table of them should show it: its name and one value a column; no value
// stands for an empty cell.
struct SheetPoint {
    std::wstring name;
    std::vector<std::optional<double>> values;
};

// The points as a table of them shows them: each name as `text` reads its bytes, and their
// two or three values.
std::vector<SheetPoint> TableOf(const std::vector<velquor::NamedPoint>& points,
                                const std::function<std::wstring(std::string_view)>& text);

// Whether the rows are a table of the points: first the header, "Name" and the value
// columns' names, then a row a point, in order, its name in the first cell and in each other
// a number within `tolerance` of its value (or an empty cell), and nothing else.
testing::AssertionResult IsTableOfPoints(const SheetRows& rows, const std::vector<std::wstring>& header,
                                         const std::vector<SheetPoint>& points, double tolerance);
