#pragma once

// How a line of a coordinate or entities file splits into its fields.

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace velquor {

// A line that holds only blanks, or whose first non-blank byte is "#".
bool IsSkipped(std::string_view line);

// `s` without the blanks (space, tab) at either end.
std::string_view TrimBlanks(std::string_view s);

// The fields of a line. Blanks (space, tab) around the line are ignored; two fields are
// separated either by a run of blanks or by one "," or ";" with any blanks around it. So a
// "," or ";" next to another, or at either end of the line, leaves an empty field.
// A line that has ";" or a tab between its fields, and a "," between the digits that begin a
// field and another digit ("326186,828"), is a spreadsheet's: there "," separates nothing
// and is the decimal sign of its numbers.
// The first few fields are kept; the others are only counted.
struct Fields {
    static constexpr std::size_t Kept = 4;
    std::array<std::string_view, Kept> first;
    std::size_t count = 0;
    std::optional<std::size_t> firstEmpty;  // counted from 0
    bool decimalComma = false;
};
Fields SplitFields(std::string_view line);

// The problem with the first empty field, if there is one.
std::optional<std::string> EmptyField(const Fields& fields);

}  // namespace velquor
