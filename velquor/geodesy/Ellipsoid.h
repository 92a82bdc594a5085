#pragma once

#include <string>

namespace velquor {

struct Ellipsoid {
    std::string name;
    double a = 0;                  // semi-major axis, metres
    double inverseFlattening = 0;  // 1/f; 0 for a sphere
};

}  // namespace velquor
