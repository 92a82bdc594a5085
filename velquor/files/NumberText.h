#pragma once

// Numbers read from and written into the files' text, whatever the locale.

#include <optional>
#include <string>
#include <string_view>

namespace velquor {

// Reads `field` as a plain decimal number ("-12.5", "+3", ".5", "1e-3") into `value`,
// whatever the locale; with `decimalComma`, "," is its decimal sign and "." is refused. When
// it is not one, returns the problem to report.
std::optional<std::string> ReadNumber(std::string_view field, double& value, bool decimalComma = false);

// ReadNumber's fast way alone, for the usual number of a coordinate file: true when it read
// `field` into `value`, as ReadNumber would have; false for any other field, which ReadNumber
// then reads or refuses. A line of such numbers builds no problem to return.
bool ReadShortNumber(std::string_view field, double& value, bool decimalComma);

// `value` with `decimals` digits after the point (none below 0), rounded as std::to_chars
// rounds it, without a minus sign when it rounds to zero; `point` is the decimal sign.
void AppendFixed(std::string& out, double value, int decimals, char point = '.');

}  // namespace velquor
