#pragma once

// The mathematical functions of the geodesy. MinGW-w64 links its own x87 versions of atan2,
// sin, cos, log and exp ahead of those of the C runtime DLL; under Wine they took half of a
// conversion's time. Declared as imported, these calls go to the DLL, which holds them
// all, as Windows' does.

#include <cmath>
#include <limits>

#if defined(__MINGW32__)
extern "C" {
__declspec(dllimport) double __cdecl atan2(double y, double x);
__declspec(dllimport) double __cdecl sin(double x);
__declspec(dllimport) double __cdecl cos(double x);
__declspec(dllimport) double __cdecl log(double x);
__declspec(dllimport) double __cdecl exp(double x);
}
#endif

namespace velquor {

// atanh, which the DLL lacks, by its definition.
inline double Atanh(double x)
{
    return 0.5 * std::log((1.0 + x) / (1.0 - x));
}

// The length of (s, c): quickly, unless their squares leave the range of a double.
inline double Length(double s, double c)
{
    const double r = std::sqrt(s * s + c * c);
    return r > 0 && r < std::numeric_limits<double>::infinity() ? r : std::hypot(s, c);
}

}  // namespace velquor
