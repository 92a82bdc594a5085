#pragma once

// Windows only: a variable of the process's environment.

#include <string>

// The variable's value, or an empty text when it is not set.
std::wstring EnvironmentVariable(const wchar_t* name);
