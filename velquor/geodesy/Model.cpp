#include "velquor/geodesy/Model.h"

#include <cmath>

namespace velquor {

namespace {

std::vector<Axis> AxesOf(const CoordinateSystem& system)
{
    if (!system.projection)
        return {{"phi", 9}, {"lambda", 9}, {"h", 3}};
    if (system.projection->order == AxisOrder::NorthEast)
        return {{"N", 3}, {"E", 3}, {"H", 3}};
    return {{"E", 3}, {"N", 3}, {"H", 3}};
}

// What a system holds: heights within 10,000 km of its ellipsoid, latitudes to 90 degrees,
// longitudes to 360 degrees either way (some surveys count them from 0 to 360), and on a grid
// any finite coordinates. A failed comparison also refuses what is not a number.
constexpr double MostHeight = 1e7;
constexpr double MostLongitude = 360.0;

bool Holds(const CoordinateSystem& system, const Point3& point)
{
    if (!(std::abs(point[2]) <= MostHeight))
        return false;
    if (system.projection)
        return std::isfinite(point[0]) && std::isfinite(point[1]);
    return std::abs(point[0]) <= 90.0 && std::abs(point[1]) <= MostLongitude;
}

// A point in the system's own order to the geocentric frame of its ellipsoid.
std::optional<Point3> ToGeocentricIn(const CoordinateSystem& system, const Point3& point)
{
    if (!system.projection)
        return ToGeocentric(system.ellipsoid, point);
    const Projection& projection = *system.projection;
    const GridPoint grid =
        projection.order == AxisOrder::NorthEast ? GridPoint{point[1], point[0]} : GridPoint{point[0], point[1]};
    const std::optional<GeographicAngles> angles = projection.map.UnprojectAngles(grid);
    if (!angles)
        return std::nullopt;
    return ToGeocentric(system.ellipsoid, angles->lat, angles->lon, point[2]);
}

// (lat, lon, h) to the system's own order.
std::optional<Point3> FromGeographicIn(const CoordinateSystem& system, const Point3& geographic)
{
    if (!system.projection)
        return geographic;
    const Projection& projection = *system.projection;
    const std::optional<GridPoint> grid = projection.map.Project({geographic[0], geographic[1]});
    if (!grid)
        return std::nullopt;
    if (projection.order == AxisOrder::NorthEast)
        return Point3{grid->north, grid->east, geographic[2]};
    return Point3{grid->east, grid->north, geographic[2]};
}

std::optional<Point3> Convert(const CoordinateSystem& from, const CoordinateSystem& to, bool helmertForward,
                              const Helmert& helmert, const Point3& point)
{
    if (!Holds(from, point))
        return std::nullopt;
    const std::optional<Point3> source = ToGeocentricIn(from, point);
    if (!source)
        return std::nullopt;
    const Point3 target = helmertForward ? ApplyHelmert(helmert, *source) : ApplyHelmertInverse(helmert, *source);
    const std::optional<Point3> result = FromGeographicIn(to, ToGeographic(to.ellipsoid, target));
    if (!result || !Holds(to, *result))
        return std::nullopt;
    return result;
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

}  // namespace

std::vector<Axis> FirstAxes(const Model& model)
{
    return AxesOf(model.first);
}
std::vector<Axis> SecondAxes(const Model& model)
{
    return AxesOf(model.second);
}
bool FirstIsGeographic(const Model& model)
{
    return !model.first.projection;
}

std::optional<Point3> Forward(const Model& model, const Point3& point)
{
    return Convert(model.first, model.second, model.direction == HelmertDirection::FirstToSecond, model.helmert, point);
}

std::optional<Point3> Reverse(const Model& model, const Point3& point)
{
    return Convert(model.second, model.first, model.direction == HelmertDirection::SecondToFirst, model.helmert, point);
}

Place PlaceOf(const Model& model, bool reversed, const Point3& given, const Point3& converted, bool height)
{
    if (model.area) {
        const CoordinateSystem& from = reversed ? model.second : model.first;
        const CoordinateSystem& to = reversed ? model.first : model.second;
        GeographicPoint place{given[0], given[1]};
        if (from.projection && !to.projection) {
            place = {converted[0], converted[1]};
        } else if (from.projection) {
            const bool northEast = from.projection->order == AxisOrder::NorthEast;
            const std::optional<GeographicPoint> unprojected = from.projection->map.Unproject(
                northEast ? GridPoint{given[1], given[0]} : GridPoint{given[0], given[1]});
            if (!unprojected)
                return Place::OutsideArea;
            place = *unprojected;
        }
        if (!InArea(*model.area, place.lat, place.lon))
            return Place::OutsideArea;
    }
    auto inRange = [&](double h) { return model.heights->lowest <= h && h <= model.heights->highest; };
    if (height && model.heights && !(inRange(given[2]) && inRange(converted[2])))
        return Place::OutsideHeights;
    return Place::Inside;
}

}  // namespace velquor
