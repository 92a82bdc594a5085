#pragma once

// Windows only: the absolute form of a path against the process's current directory.

#include <optional>
#include <string>

// GetFullPathNameW into a buffer of MAX_PATH characters; nothing when the result does not fit.
std::optional<std::wstring> ExpandPath(const std::wstring& path);
