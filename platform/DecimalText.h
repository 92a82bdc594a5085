#pragma once

#include <string>

// A number in decimal digits, a minus sign before a negative one. Widened from std::to_string:
// std::to_wstring goes through the C runtime's wide printf, which would add its formatting code
// to the executable.
inline std::wstring DecimalText(long long value)
{
    std::string digits = std::to_string(value);
    return std::wstring(digits.begin(), digits.end());
}
