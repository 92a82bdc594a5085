#include "velquor/geodesy/Model.h"

#include <cmath>
#include <numbers>

namespace velquor {

std::vector<Axis> AxesOf(Coordinates coordinates, AxisOrder order)
{
    if (coordinates == Coordinates::Geographic)
        return {{"phi", 9}, {"lambda", 9}, {"h", 3}};
    if (order == AxisOrder::NorthEast)
        return {{"N", 3}, {"E", 3}, {"H", 3}};
    return {{"E", 3}, {"N", 3}, {"H", 3}};
}

namespace {

constexpr double MostHeight = 1e7;
constexpr double MostLongitude = 360.0;

// The oblique stereographic maps only the hemisphere centred on its origin, on its conformal
// sphere: within 2 R k0 of the false origin. Beyond, the grid stretches without bound and
// the formulas give a point of the other side.
bool InHemisphere(const CoordinateSystem& system, const Point3& point)
{
    const ProjectionParameters& p = system.parameters;
    const double rf = system.ellipsoid.inverseFlattening;
    const double f = rf == 0 ? 0 : 1 / rf;
    const double e2 = f * (2 - f);
    const double sinLat = std::sin(p.lat0 * std::numbers::pi / 180);
    const double radius = system.ellipsoid.a * std::sqrt(1 - e2) / (1 - e2 * sinLat * sinLat);
    const double east = (system.order == AxisOrder::NorthEast ? point[1] : point[0]) - p.fe;
    const double north = (system.order == AxisOrder::NorthEast ? point[0] : point[1]) - p.fn;
    return std::hypot(east, north) <= 2 * radius * p.k0;
}

}  // namespace

bool Holds(const CoordinateSystem& system, const Point3& point)
{
    // A failed comparison also refuses what is not a number.
    if (!(std::abs(point[2]) <= MostHeight))
        return false;
    if (system.coordinates == Coordinates::ObliqueStereographic)
        return InHemisphere(system, point);
    if (!system.latLon)
        return std::isfinite(point[0]) && std::isfinite(point[1]);
    return std::abs(point[0]) <= 90.0 && std::abs(point[1]) <= MostLongitude;
}

bool InArea(const AreaOfUse& area, double lat, double lon)
{
    // Longitudes come within 360 degrees either way: one turn brings them to the area's.
    if (lon > 180)
        lon -= 360;
    else if (lon < -180)
        lon += 360;
    if (!(area.south <= lat && lat <= area.north))
        return false;
    if (area.west <= area.east)
        return area.west <= lon && lon <= area.east;
    return lon >= area.west || lon <= area.east;
}

}  // namespace velquor
