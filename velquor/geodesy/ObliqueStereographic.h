#pragma once

#include "velquor/geodesy/Ellipsoid.h"

#include <array>
#include <optional>

namespace velquor {

struct StereographicParameters {
    double lat0 = 0;  // latitude of the origin, degrees
    double lon0 = 0;  // longitude of the origin, degrees
    double k0 = 1;    // scale factor at the origin
    double fe = 0;    // false easting, metres
    double fn = 0;    // false northing, metres
};

struct GridPoint {
    double east = 0, north = 0;  // metres
};

struct GeographicPoint {
    double lat = 0, lon = 0;  // degrees
};

// A latitude and longitude as the geocentric formulas take them.
struct GeographicAngles {
    SinCos lat, lon;
};

// The oblique stereographic projection through a conformal sphere (the double projection
// of EPSG method 9809). Only the hemisphere centred on the origin is mapped: beyond 90
// degrees of arc on the conformal sphere the grid stretches without bound.
class ObliqueStereographic {
public:
    ObliqueStereographic(const Ellipsoid& ellipsoid, const StereographicParameters& parameters);

    const StereographicParameters& Parameters() const { return parameters_; }

    std::optional<GridPoint> Project(const GeographicPoint& point) const;
    std::optional<GeographicPoint> Unproject(const GridPoint& point) const;
    // The same as angles, with no function of the C runtime but one atan2, one log and one exp.
    std::optional<GeographicAngles> UnprojectAngles(const GridPoint& point) const;

    // The conformal sphere, for checking against published intermediate values.
    double SphereRadius() const { return radius_; }
    double LongitudeFactor() const { return n_; }
    double OriginConformalLatitude() const { return chi0_; }  // radians

private:
    SinCos ConformalLatitude(double lat) const;

    StereographicParameters parameters_;
    double e_;       // eccentricity
    double radius_;  // R, the radius of the conformal sphere
    double n_;
    double c_;
    double chi0_;
    // Worked out once for every point: ln c, R k0 and its reciprocal, 1/n, the origin's
    // conformal latitude and longitude as angles, and the coefficients of the series from the
    // ellipsoid's conformal latitude to the geodetic one.
    double logC_;
    double rk_;
    double inverseRk_;
    double inverseN_;
    SinCos chi0Angle_;
    SinCos lon0Angle_;
    std::array<double, 6> series_;
};

}  // namespace velquor
