#include "velquor/geodesy/Ellipsoid.h"

#include <cmath>

namespace velquor {

const std::vector<Ellipsoid>& KnownEllipsoids()
{
    static const std::vector<Ellipsoid> known = {
        {"GRS80", 6378137.0, 298.257222101},   {"GRS 1980", 6378137.0, 298.257222101},
        {"WGS 84", 6378137.0, 298.257223563},  {"Bessel 1841", 6377397.155, 299.1528128},
        {"Krassowsky 1940", 6378245.0, 298.3}, {"International 1924", 6378388.0, 297.0},
    };
    return known;
}

std::optional<Ellipsoid> FindEllipsoid(std::string_view name)
{
    for (const Ellipsoid& ellipsoid : KnownEllipsoids())
        if (ellipsoid.name == name)
            return ellipsoid;
    return std::nullopt;
}

Point3 ToGeocentric(const Ellipsoid& ellipsoid, const Point3& geographic)
{
    const double lat = Radians(geographic[0]);
    const double lon = Radians(geographic[1]);
    const double h = geographic[2];
    const double e2 = ellipsoid.EccentricitySquared();
    const double sinLat = std::sin(lat);
    const double nu = ellipsoid.a / std::sqrt(1.0 - e2 * sinLat * sinLat);
    return {(nu + h) * std::cos(lat) * std::cos(lon), (nu + h) * std::cos(lat) * std::sin(lon),
            ((1.0 - e2) * nu + h) * sinLat};
}

Point3 ToGeographic(const Ellipsoid& ellipsoid, const Point3& geocentric)
{
    const auto [x, y, z] = geocentric;
    const double a = ellipsoid.a;
    const double f = ellipsoid.Flattening();
    const double b = a * (1.0 - f);
    const double e2 = ellipsoid.EccentricitySquared();
    const double ep2 = e2 / (1.0 - e2);
    const double p = std::hypot(x, y);

    // Bowring's formula, fed back with the parametric latitude it implies. Each round
    // triples the correct digits, so four rounds are exact to the last bit on and
    // far above the Earth's surface.
    double beta = std::atan2(a * z, b * p);
    double lat = 0;
    for (int round = 0; round < 4; ++round) {
        const double s = std::sin(beta);
        const double c = std::cos(beta);
        lat = std::atan2(z + ep2 * b * s * s * s, p - e2 * a * c * c * c);
        beta = std::atan2((1.0 - f) * std::sin(lat), std::cos(lat));
    }
    const double sinLat = std::sin(lat);
    // This form of the height holds at the poles too, where p / cos(lat) fails.
    const double h = p * std::cos(lat) + z * sinLat - a * std::sqrt(1.0 - e2 * sinLat * sinLat);
    return {Degrees(lat), Degrees(std::atan2(y, x)), h};
}

}  // namespace velquor
