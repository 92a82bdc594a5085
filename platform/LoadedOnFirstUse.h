#pragma once

// Windows only: a function of a system library, loaded when it is first needed, so that
// start-up does without the library and those it brings.

#include <windows.h>

// The function `name` of `library`, loading the library if it is not loaded yet; throws when
// either cannot be found.
FARPROC LoadFunction(const wchar_t* library, const char* name);

// Called once, where the function is first used: `static const auto f = LoadedOnFirstUse<...>`.
template <class Function>
Function* LoadedOnFirstUse(const wchar_t* library, const char* name)
{
    return reinterpret_cast<Function*>(reinterpret_cast<void (*)()>(LoadFunction(library, name)));
}
