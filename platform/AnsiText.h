#pragma once

// Windows only: the conversions between UTF-16 and the 8-bit text of the ANSI code page of
// the current thread's locale, and UTF-8 for what leaves the program in that form.

#include <string>
#include <string_view>

std::wstring AnsiToWide(std::string_view text);
std::string WideToAnsi(std::wstring_view text);
std::string WideToUtf8(std::wstring_view text);
