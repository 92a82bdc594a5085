#pragma once

#include "velquor/geodesy/Ellipsoid.h"
#include "velquor/geodesy/Helmert.h"
#include "velquor/geodesy/Point3.h"

#include <optional>
#include <string>
#include <vector>

namespace velquor {

enum class AxisOrder { NorthEast, EastNorth };

enum class Coordinates { Geographic, ObliqueStereographic, TransverseMercator, Crs };

struct ProjectionParameters {
    double lat0 = 0;  // latitude of the origin, degrees
    double lon0 = 0;  // longitude of the origin (the central meridian), degrees
    double k0 = 1;    // scale factor at the origin
    double fe = 0;    // false easting, metres
    double fn = 0;    // false northing, metres
};

// An output column and the number of decimals its unit calls for: 9 for degrees
// (a tenth of a millimetre on the ground), 3 for metres.
struct Axis {
    std::string name;
    int decimals;

    bool operator==(const Axis&) const = default;
};

// A file a model names, as written, and its line.
struct NamedFile {
    std::string name;
    int line = 0;
};

// One side of a model. Geographic coordinates are (lat, lon, h) in degrees and metres,
// projected ones (N, E, H) or (E, N, H) in metres, and a system by its EPSG code has the
// axes EPSG gives it. Heights are above the ellipsoid, or above the geoid when it names one.
struct CoordinateSystem {
    std::string name;
    Coordinates coordinates = Coordinates::Geographic;
    Ellipsoid ellipsoid;
    ProjectionParameters parameters;  // projected
    AxisOrder order = AxisOrder::NorthEast;
    std::optional<NamedFile> geoid;
    std::string crs;  // "EPSG:25834"
    std::vector<Axis> axes;
    bool latLon = true;  // its first two coordinates are latitude and longitude in degrees
};

enum class HelmertDirection { FirstToSecond, SecondToFirst };

// How the two systems' frames relate: by seven parameters, as one frame, by a grid of
// shifts, or as PROJ relates two EPSG systems.
enum class DatumChange { Helmert, None, Grid, Crs };

// Where a model's transformation holds, in degrees; a west edge east of the east one
// crosses 180 degrees.
struct AreaOfUse {
    double south, north, west, east;
};

// The ellipsoidal heights a model's points can have, in metres, on either side.
struct HeightRange {
    double lowest, highest;
};

struct Model {
    std::string name;
    CoordinateSystem first;
    CoordinateSystem second;
    DatumChange change = DatumChange::Helmert;
    Helmert helmert;
    bool coordinateFrame = false;  // the rotations' sign: EPSG 1032 rather than 1033
    HelmertDirection direction = HelmertDirection::FirstToSecond;
    NamedFile grid;  // from the first system's frame to the second's
    std::optional<AreaOfUse> area{};
    std::optional<HeightRange> heights{};
};

inline const std::vector<Axis>& FirstAxes(const Model& model)
{
    return model.first.axes;
}
inline const std::vector<Axis>& SecondAxes(const Model& model)
{
    return model.second.axes;
}
inline bool FirstIsGeographic(const Model& model)
{
    return model.first.latLon;
}

// The columns of a system of the model file's own lines.
std::vector<Axis> AxesOf(Coordinates coordinates, AxisOrder order);

// What a system holds: a latitude to 90 degrees, a longitude to 360 either way (some
// surveys count them from 0 to 360), a height within 10,000 km, and finite grid coordinates;
// an oblique stereographic grid only its hemisphere. What the test needs of the system is
// worked out once, since every point of a file is tested.
class SystemReach {
public:
    explicit SystemReach(const CoordinateSystem& system);
    bool Holds(const Point3& point) const;

private:
    Coordinates coordinates_;
    bool latLon_;
    bool northEast_;
    double fe_, fn_;
    double hemisphere_;  // the oblique stereographic's reach from its false origin
};

bool InArea(const AreaOfUse& area, double lat, double lon);

}  // namespace velquor
