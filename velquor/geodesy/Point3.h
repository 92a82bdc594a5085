#pragma once

#include <array>
#include <numbers>

namespace velquor {

// Three coordinates in a system's own order: (lat, lon, h), (N, E, H), (E, N, H) or (X, Y, Z).
using Point3 = std::array<double, 3>;

inline constexpr double Radians(double degrees)
{
    return degrees * (std::numbers::pi / 180.0);
}
inline constexpr double Degrees(double radians)
{
    return radians * (180.0 / std::numbers::pi);
}
inline constexpr double ArcSecondsToRadians(double seconds)
{
    return Radians(seconds / 3600.0);
}

}  // namespace velquor
