#pragma once

// Windows only: finding and starting the converter.

#include <windows.h>

#include <optional>
#include <string>

// The installed converter's full path, looked for where the shell looks for a program,
// except in the current directory: the Windows folder, the system folder, the folders of
// PATH, then its App Paths registration for the user and for the machine.
std::optional<std::wstring> FindConverter();

// Starts the converter with the parameter text, as it stands; false when there is no converter
// to start.
// The shell's answer is not examined.
bool LaunchConverter(HWND owner, const std::wstring& parameters);
