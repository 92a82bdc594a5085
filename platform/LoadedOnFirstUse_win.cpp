#include "LoadedOnFirstUse.h"

#include <stdexcept>
#include <string>

FARPROC LoadFunction(const wchar_t* library, const char* name)
{
    FARPROC function = GetProcAddress(LoadLibraryW(library), name);
    if (!function)
        throw std::runtime_error(name + std::string(" could not be loaded"));
    return function;
}
