/*
 * Ties library loading to System32; LoadFunction frees no library it loads, so the address it
 * returns stays valid while the process runs.
 */
#include "LoadedOnFirstUse.h"

#include <stdexcept>
#include <string>

void LoadLibrariesFromSystem32Only()
{
    SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32);
}

FARPROC LoadFunction(const wchar_t* library, const char* name)
{
    FARPROC function = GetProcAddress(LoadLibraryExW(library, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32), name);
    if (!function)
        throw std::runtime_error(name + std::string(" could not be loaded"));
    return function;
}
