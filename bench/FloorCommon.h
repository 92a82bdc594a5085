#pragma once

// What the true floor and the dialog peer share with the program besides their window: the
// default paths, expanded at start-up as the program expands them, and the one notice that a
// benchmark sends.

#include <windows.h>

#include <cwchar>

struct DefaultPaths {
    char modelFile[MAX_PATH], coordInput[MAX_PATH], coordOutput[MAX_PATH];
    char entitiesInput[MAX_PATH], entitiesOutput[MAX_PATH];
};

// The program's defaults against the current folder; the outputs take the inputs' names with
// the extension ".coo" replaced.
inline void ExpandDefaultPaths(DefaultPaths& paths)
{
    GetFullPathNameA("..\\..\\_Models\\ETRS89 (phi,lambda,h) - Stereo '70 (N,E,H).mtr", MAX_PATH, paths.modelFile,
                     nullptr);
    GetFullPathNameA("..\\..\\_Points\\TestFile.coo", MAX_PATH, paths.coordInput, nullptr);
    GetFullPathNameA("..\\..\\_Points\\GEdraw_Test.coo", MAX_PATH, paths.entitiesInput, nullptr);
    lstrcpyA(paths.coordOutput, paths.coordInput);
    lstrcpyA(paths.coordOutput + lstrlenA(paths.coordOutput) - 4, ".csv");
    lstrcpyA(paths.entitiesOutput, paths.entitiesInput);
    lstrcpyA(paths.entitiesOutput + lstrlenA(paths.entitiesOutput) - 4, ".kmz");
}

// A progress notice: its position, or -1 for any other notice.
inline int ProgressPosition(const COPYDATASTRUCT* data)
{
    static const wchar_t keyword[] = L"PROG_BAR_POS";
    if (!data || !data->lpData || data->cbData < sizeof keyword ||
        std::wmemcmp(static_cast<const wchar_t*>(data->lpData), keyword, sizeof keyword / 2) != 0)
        return -1;
    return static_cast<int>(data->dwData);
}
