#pragma once

#include "velquor/geodesy/Point3.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velquor {

struct Ellipsoid {
    std::string name;
    double a = 0;                  // semi-major axis, metres
    double inverseFlattening = 0;  // 1/f

    double Flattening() const { return 1.0 / inverseFlattening; }
    double EccentricitySquared() const { return Flattening() * (2.0 - Flattening()); }
};

// The ellipsoids a model file may name, with the spelling it must use.
const std::vector<Ellipsoid>& KnownEllipsoids();
std::optional<Ellipsoid> FindEllipsoid(std::string_view name);

// (latitude, longitude in degrees, ellipsoidal height in metres) to geocentric (X, Y, Z) in metres.
Point3 ToGeocentric(const Ellipsoid& ellipsoid, const Point3& geographic);
// The same from the latitude's and longitude's sines and cosines.
Point3 ToGeocentric(const Ellipsoid& ellipsoid, const SinCos& lat, const SinCos& lon, double h);
// The inverse; the longitude comes back in (-180, 180].
Point3 ToGeographic(const Ellipsoid& ellipsoid, const Point3& geocentric);

}  // namespace velquor
