#pragma once

#include <array>

namespace velquor {

// Three coordinates in a system's own order: (lat, lon, h), (N, E, H) or (E, N, H).
using Point3 = std::array<double, 3>;

}  // namespace velquor
