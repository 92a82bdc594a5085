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
double HemisphereReach(const CoordinateSystem& system)
{
    const ProjectionParameters& p = system.parameters;
    const double rf = system.ellipsoid.inverseFlattening;
    const double f = rf == 0 ? 0 : 1 / rf;
    const double e2 = f * (2 - f);
    const double sinLat = std::sin(p.lat0 * std::numbers::pi / 180);
    const double radius = system.ellipsoid.a * std::sqrt(1 - e2) / (1 - e2 * sinLat * sinLat);
    return 2 * radius * p.k0;
}

}  // namespace

SystemReach::SystemReach(const CoordinateSystem& system)
    : coordinates_(system.coordinates), latLon_(system.latLon), northEast_(system.order == AxisOrder::NorthEast),
      fe_(system.parameters.fe), fn_(system.parameters.fn),
      hemisphere_(system.coordinates == Coordinates::ObliqueStereographic ? HemisphereReach(system) : 0)
{
}

bool SystemReach::Holds(const Point3& point) const
{
    // A failed comparison also refuses what is not a number.
    if (!(std::abs(point[2]) <= MostHeight))
        return false;
    if (coordinates_ == Coordinates::ObliqueStereographic) {
        const double east = (northEast_ ? point[1] : point[0]) - fe_;
        const double north = (northEast_ ? point[0] : point[1]) - fn_;
        // Squares, not std::hypot: this runs at every point. A square that overflows is refused.
        return east * east + north * north <= hemisphere_ * hemisphere_;
    }
    if (!latLon_)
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
