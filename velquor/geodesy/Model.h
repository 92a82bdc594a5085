#pragma once

#include "velquor/geodesy/Ellipsoid.h"
#include "velquor/geodesy/Helmert.h"
#include "velquor/geodesy/ObliqueStereographic.h"
#include "velquor/geodesy/Point3.h"

#include <optional>
#include <string>
#include <vector>

namespace velquor {

enum class AxisOrder { NorthEast, EastNorth };

struct Projection {
    ObliqueStereographic map;
    AxisOrder order;
};

// One side of a model. Without a projection its coordinates are (lat, lon, h) in
// degrees and metres; with one they are (N, E, H) or (E, N, H) in metres. Heights are
// ellipsoidal, above this side's ellipsoid.
struct CoordinateSystem {
    std::string name;
    Ellipsoid ellipsoid;
    std::optional<Projection> projection;
};

enum class HelmertDirection { FirstToSecond, SecondToFirst };

// Where a model's transformation holds, in degrees; a west edge east of the east one
// crosses 180 degrees.
struct AreaOfUse {
    double south, north, west, east;
};

// The ellipsoidal heights a model's points can have, in metres, on either side.
struct HeightRange {
    double lowest, highest;
};

// Two coordinate systems and the transformation between their geocentric frames, and
// where it holds if the model says.
struct Model {
    std::string name;
    CoordinateSystem first;
    CoordinateSystem second;
    Helmert helmert;             // position-vector convention
    HelmertDirection direction;  // the frames it takes points from and to
    std::optional<AreaOfUse> area{};
    std::optional<HeightRange> heights{};
};

// An output column and the number of decimals its unit calls for: 9 for degrees
// (a tenth of a millimetre on the ground), 3 for metres.
struct Axis {
    std::string name;
    int decimals;

    bool operator==(const Axis&) const = default;
};

std::vector<Axis> FirstAxes(const Model& model);
std::vector<Axis> SecondAxes(const Model& model);
bool FirstIsGeographic(const Model& model);

// First system to second (Forward) and second to first (Reverse). Nothing when the point
// cannot be converted: a coordinate that is not finite, a latitude beyond 90 degrees, a
// longitude beyond 360, a height beyond 10,000 km, either as given or as it would come out,
// or a point outside a projection's hemisphere. A point given with two numbers has height 0;
// the caller decides whether to print the third coordinate.
std::optional<Point3> Forward(const Model& model, const Point3& point);
std::optional<Point3> Reverse(const Model& model, const Point3& point);

// Whether a point and its conversion lie where the model holds, as far as the model says:
// in its area of use, looked up on the side that is geographic (the given point unprojected
// when neither is), and, with `height`, both heights in its range.
enum class Place { Inside, OutsideArea, OutsideHeights };
Place PlaceOf(const Model& model, bool reversed, const Point3& given, const Point3& converted, bool height);

}  // namespace velquor
