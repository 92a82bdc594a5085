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

// An angle given by its sine and cosine, which is all most formulas need of it.
struct SinCos {
    double sin = 0;
    double cos = 1;
};

// The sine and cosine of an angle of at most 0.02 rad, by their series: the first term left
// out, x^9 / 9!, is below 1e-20. Multiplied by reciprocals, which the compiler works out,
// where seven divisions would take longer than the rest of a point's projection.
inline constexpr SinCos SinCosOfSmall(double x)
{
    const double x2 = x * x;
    return {x * (1.0 - x2 * (1.0 / 6.0) * (1.0 - x2 * (1.0 / 20.0) * (1.0 - x2 * (1.0 / 42.0)))),
            1.0 - x2 * 0.5 * (1.0 - x2 * (1.0 / 12.0) * (1.0 - x2 * (1.0 / 30.0) * (1.0 - x2 * (1.0 / 56.0))))};
}

// The angle a + b.
inline constexpr SinCos Sum(const SinCos& a, const SinCos& b)
{
    return {a.sin * b.cos + a.cos * b.sin, a.cos * b.cos - a.sin * b.sin};
}

}  // namespace velquor
