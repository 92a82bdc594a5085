#pragma once

// Windows only: a function of a system library, loaded when it is first needed, so that
// start-up does without the library and those it brings; and the one folder libraries come from.

#include <windows.h>

// Called first thing in a program's entry point: every library loaded from then on, and those
// that it brings, comes from System32 alone, never from the program's folder or the current one,
// where a file of a system library's name could be waiting (a Downloads folder, say).
void LoadLibrariesFromSystem32Only();

// The function `name` of `library`, from System32, loading the library if it is not loaded yet;
// throws when either cannot be found.
FARPROC LoadFunction(const wchar_t* library, const char* name);

// Called once, where the function is first used: `static const auto f = LoadedOnFirstUse<...>`.
template <class Function>
Function* LoadedOnFirstUse(const wchar_t* library, const char* name)
{
    return reinterpret_cast<Function*>(reinterpret_cast<void (*)()>(LoadFunction(library, name)));
}
