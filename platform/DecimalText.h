#pragma once

#include <iterator>
#include <string>

// A number in decimal digits, a minus sign before a negative one. Written out here:
// std::to_wstring goes through the C runtime's wide printf, and std::to_string with a narrow
// string to widen would each add their code to the executable. Not inlined: one copy of the
// digit loop serves every caller.
[[gnu::noinline]] inline std::wstring DecimalText(long long value)
{
    wchar_t digits[20];  // the 19 digits of the largest magnitude and the sign
    wchar_t* first = std::end(digits);
    // The magnitude as unsigned, so that the most negative value has one too.
    unsigned long long magnitude = value < 0 ? 0 - static_cast<unsigned long long>(value) : value;
    do {
        *--first = static_cast<wchar_t>(L'0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (value < 0)
        *--first = L'-';
    return std::wstring(first, std::end(digits));
}
