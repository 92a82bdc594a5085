#pragma once

#include <string>

// The seven values that describe one job, as the main window's controls hold them; the paths
// are the user's text, in UTF-16.
struct JobFields {
    std::wstring ModelFile = L"..\\..\\_Models\\ETRS89 (phi,lambda,h) - Stereo '70 (N,E,H).mtr";
    int ModelIndex = 1;
    bool UseReversed = true;
    std::wstring CoordInput = L"..\\..\\_Points\\TestFile.coo";
    std::wstring CoordOutput;
    std::wstring EntitiesInput = L"..\\..\\_Points\\GEdraw_Test.coo";
    std::wstring EntitiesOutput;
};
