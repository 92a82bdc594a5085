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

// The oblique stereographic projection through a conformal sphere (the double projection
// of EPSG method 9809). Only the hemisphere centred on the origin is mapped: beyond 90
// degrees of arc on the conformal sphere the grid stretches without bound.
class ObliqueStereographic {
public:
    ObliqueStereographic(const Ellipsoid& ellipsoid, const StereographicParameters& parameters);

    const StereographicParameters& Parameters() const { return parameters_; }

    std::optional<GridPoint> Project(const GeographicPoint& point) const;
    std::optional<GeographicPoint> Unproject(const GridPoint& point) const;

    // The conformal sphere, for checking against published intermediate values.
    double SphereRadius() const { return radius_; }
    double LongitudeFactor() const { return n_; }
    double OriginConformalLatitude() const { return chi0_; }  // radians

private:
    double ConformalLatitude(double lat) const;

    StereographicParameters parameters_;
    double e_;       // eccentricity
    double radius_;  // R, the radius of the conformal sphere
    double n_;
    double c_;
    double chi0_;
    // Worked out once for every point: ln c, the constants g and h of the reverse formulas,
    // and the coefficients of the series from conformal to geodetic latitude.
    double logC_;
    double g_;
    double h_;
    std::array<double, 4> series_;
};

}  // namespace velquor
