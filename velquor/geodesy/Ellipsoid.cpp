#include "velquor/geodesy/Ellipsoid.h"

#include "velquor/geodesy/Maths.h"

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
    return ToGeocentric(ellipsoid, {std::sin(lat), std::cos(lat)}, {std::sin(lon), std::cos(lon)}, geographic[2]);
}

Point3 ToGeocentric(const Ellipsoid& ellipsoid, const SinCos& lat, const SinCos& lon, double h)
{
    const double e2 = ellipsoid.EccentricitySquared();
    const double nu = ellipsoid.a / std::sqrt(1.0 - e2 * lat.sin * lat.sin);
    return {(nu + h) * lat.cos * lon.cos, (nu + h) * lat.cos * lon.sin, ((1.0 - e2) * nu + h) * lat.sin};
}

Point3 ToGeographic(const Ellipsoid& ellipsoid, const Point3& geocentric)
{
    const auto [x, y, z] = geocentric;
    const double a = ellipsoid.a;
    const double f = ellipsoid.Flattening();
    const double b = a * (1.0 - f);
    const double e2 = ellipsoid.EccentricitySquared();
    const double ep2 = e2 / (1.0 - e2);
    const double p = Length(x, y);

    // Bowring's formula, fed back with the parametric latitude it implies. Each round
    // triples the correct digits, so at most four rounds are exact to the last bit on and
    // far above the Earth's surface: once a round moves the angle by less than 1e-7, the
    // next would move it below a bit. The angles are carried as their sine and cosine,
    // which is all the rounds need of them: beta = atan2(a z, b p) and, each round,
    // lat = atan2(num, den) and beta = atan2((1 - f) sin(lat), cos(lat)).
    double s = a * z;
    double c = b * p;
    double r = Length(s, c);
    s = r > 0 ? s / r : 0.0;
    c = r > 0 ? c / r : 1.0;
    double num = 0;
    double den = 0;
    for (int round = 0; round < 4; ++round) {
        num = z + ep2 * b * s * s * s;
        den = p - e2 * a * c * c * c;
        const double lastS = s;
        const double lastC = c;
        s = (1.0 - f) * num;
        c = den;
        const double inverse = 1.0 / Length(s, c);
        s *= inverse;
        c *= inverse;
        if (std::abs(s - lastS) + std::abs(c - lastC) < 1e-7)
            break;
    }
    const double lat = std::atan2(num, den);
    r = Length(num, den);
    const double sinLat = num / r;
    // This form of the height holds at the poles too, where p / cos(lat) fails.
    const double h = p * (den / r) + z * sinLat - a * std::sqrt(1.0 - e2 * sinLat * sinLat);
    return {Degrees(lat), Degrees(std::atan2(y, x)), h};
}

}  // namespace velquor
