#pragma once

#include <string>

// The seven values that describe one job, as the main window's controls hold them.
struct JobFields {
    std::string ModelFile = "..\\..\\_Models\\ETRS89 (phi,lambda,h) - Stereo '70 (N,E,H).mtr";
    int ModelIndex = 1;
    bool UseReversed = true;
    std::string CoordInput = "..\\..\\_Points\\TestFile.coo";
    std::string CoordOutput;
    std::string EntitiesInput = "..\\..\\_Points\\GEdraw_Test.coo";
    std::string EntitiesOutput;
};
