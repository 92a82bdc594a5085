#pragma once

// Windows only: the ANSI code page of the current thread's locale.

#include "PathText.h"

#include <string>
#include <string_view>

std::wstring AnsiToWide(std::string_view text);
std::string WideToAnsi(std::wstring_view text);
LeadBytes AnsiLeadBytes();

// GetFullPathNameA into a buffer of MAX_PATH characters.
std::optional<std::string> ExpandPath(const std::string& path);
