#include "velquor/geodesy/ObliqueStereographic.h"

#include "velquor/geodesy/Maths.h"

namespace velquor {

namespace {

constexpr double Pi = std::numbers::pi;

// An angle in radians brought into [-pi, pi).
double Wrapped(double angle)
{
    return angle - 2.0 * Pi * std::floor((angle + Pi) / (2.0 * Pi));
}

// The angle whose isometric latitude is psi, asin(tanh(psi)): its sine tanh(psi) and cosine
// sech(psi), by one exp, which never overflows here. An infinite psi gives a pole.
SinCos FromIsometric(double psi)
{
    const double r = std::exp(-std::abs(psi));
    const double r2 = r * r;
    const double scale = 1.0 / (1.0 + r2);
    return {std::copysign((1.0 - r2) * scale, psi), 2.0 * r * scale};
}

}  // namespace

ObliqueStereographic::ObliqueStereographic(const Ellipsoid& ellipsoid, const StereographicParameters& parameters)
    : parameters_(parameters)
{
    const double e2 = ellipsoid.EccentricitySquared();
    e_ = std::sqrt(e2);
    const double lat0 = Radians(parameters.lat0);
    const double sin0 = std::sin(lat0);
    const double cos0 = std::cos(lat0);
    const double w = 1.0 - e2 * sin0 * sin0;
    const double rho0 = ellipsoid.a * (1.0 - e2) / std::pow(w, 1.5);
    const double nu0 = ellipsoid.a / std::sqrt(w);
    radius_ = std::sqrt(rho0 * nu0);
    n_ = std::sqrt(1.0 + e2 * std::pow(cos0, 4) / (1.0 - e2));
    const double s1 = (1.0 + sin0) / (1.0 - sin0);
    const double s2 = (1.0 - e_ * sin0) / (1.0 + e_ * sin0);
    const double w1 = std::pow(s1 * std::pow(s2, e_), n_);
    const double sinChi00 = (w1 - 1.0) / (w1 + 1.0);
    c_ = (n_ + sin0) * (1.0 - sinChi00) / ((n_ - sin0) * (1.0 + sinChi00));
    const double w2 = c_ * w1;
    chi0_ = std::asin((w2 - 1.0) / (w2 + 1.0));

    logC_ = std::log(c_);
    rk_ = radius_ * parameters.k0;
    inverseRk_ = 1.0 / rk_;
    inverseN_ = 1.0 / n_;
    chi0Angle_ = {std::sin(chi0_), std::cos(chi0_)};
    const double lon0 = Radians(parameters.lon0);
    lon0Angle_ = {std::sin(lon0), std::cos(lon0)};
    // Karney, Transverse Mercator with an accuracy of a few nanometers (2011): the series
    // from conformal to geodetic latitude in the third flattening, to its sixth power. On the
    // known ellipsoids the terms left out come to less than 1e-17 rad.
    const double f = ellipsoid.Flattening();
    const double m = f / (2.0 - f);
    const double m2 = m * m;
    const double m3 = m2 * m;
    series_ = {
        m * (2.0 + m * (-2.0 / 3.0 + m * (-2.0 + m * (116.0 / 45.0 + m * (26.0 / 45.0 + m * (-2854.0 / 675.0)))))),
        m2 * (7.0 / 3.0 + m * (-8.0 / 5.0 + m * (-227.0 / 45.0 + m * (2704.0 / 315.0 + m * (2323.0 / 945.0))))),
        m3 * (56.0 / 15.0 + m * (-136.0 / 35.0 + m * (-1262.0 / 105.0 + m * (73814.0 / 2835.0)))),
        m2 * m2 * (4279.0 / 630.0 + m * (-332.0 / 35.0 + m * (-399572.0 / 14175.0))),
        m3 * m2 * (4174.0 / 315.0 + m * (-144838.0 / 6237.0)),
        m3 * m3 * (601676.0 / 22275.0)};
}

SinCos ObliqueStereographic::ConformalLatitude(double lat) const
{
    // chi = asin((w - 1) / (w + 1)) with w = c (Sa Sb^e)^n, that is asin(tanh(ln(w) / 2)),
    // which stays finite at the poles, where Sa is infinite or zero.
    const double s = std::sin(lat);
    const double lnW = logC_ + n_ * (2.0 * Atanh(s) - 2.0 * e_ * Atanh(e_ * s));
    return FromIsometric(lnW / 2.0);
}

std::optional<GridPoint> ObliqueStereographic::Project(const GeographicPoint& point) const
{
    const SinCos chi = ConformalLatitude(Radians(point.lat));
    const double dLambda = n_ * Wrapped(Radians(point.lon - parameters_.lon0));
    const double cosDLambda = std::cos(dLambda);
    const double b = 1.0 + chi.sin * chi0Angle_.sin + chi.cos * chi0Angle_.cos * cosDLambda;
    // b - 1 is the cosine of the arc from the origin: below 1, the point lies beyond 90 degrees.
    if (!(b >= 1.0))
        return std::nullopt;
    const double scale = 2.0 * rk_ / b;
    return GridPoint{parameters_.fe + scale * chi.cos * std::sin(dLambda),
                     parameters_.fn + scale * (chi.sin * chi0Angle_.cos - chi.cos * chi0Angle_.sin * cosDLambda)};
}

std::optional<GeographicPoint> ObliqueStereographic::Unproject(const GridPoint& point) const
{
    const std::optional<GeographicAngles> angles = UnprojectAngles(point);
    if (!angles)
        return std::nullopt;
    return GeographicPoint{Degrees(std::atan2(angles->lat.sin, angles->lat.cos)),
                           Degrees(std::atan2(angles->lon.sin, angles->lon.cos))};
}

std::optional<GeographicAngles> ObliqueStereographic::UnprojectAngles(const GridPoint& point) const
{
    // On the conformal sphere, with t = tan(c / 2) of the arc c from the origin, the
    // spherical reverse formulas hold no trigonometry: (1 + t^2) times the sine of the
    // latitude is `north`, and times its cosine, with the longitude's angle, is (x, across).
    const double x = (point.east - parameters_.fe) * inverseRk_;
    const double y = (point.north - parameters_.fn) * inverseRk_;
    const double t2 = (x * x + y * y) / 4.0;
    // The image of the 90-degree circle round the origin has t = 1.
    if (!(t2 <= 1.0))
        return std::nullopt;
    const double north = (1.0 - t2) * chi0Angle_.sin + y * chi0Angle_.cos;
    const double across = (1.0 - t2) * chi0Angle_.cos - y * chi0Angle_.sin;
    const double cosine = Length(x, across);

    // The sphere's isometric latitude, atanh of the latitude's sine, ln((1 + sin) / cos);
    // the ellipsoid's follows from it, and its conformal latitude from that.
    const double sphere = std::copysign(std::log((1.0 + t2 + std::abs(north)) / cosine), north);
    const SinCos conformal = FromIsometric((sphere - logC_ / 2.0) * inverseN_);
    // The series in sines of 2k chi, summed by Clenshaw's recurrence, moves the conformal
    // latitude by less than 0.004 rad to the geodetic one.
    const double sin2 = 2.0 * conformal.sin * conformal.cos;
    const double twoCos2 = 2.0 * (conformal.cos - conformal.sin) * (conformal.cos + conformal.sin);
    double next = 0;
    double sum = 0;
    for (auto c = series_.rbegin(); c != series_.rend(); ++c) {
        const double b = *c + twoCos2 * sum - next;
        next = sum;
        sum = b;
    }
    const SinCos lat = Sum(conformal, SinCosOfSmall(sum * sin2));

    // The sphere's longitude from the origin, dLambda, divided by n: dLambda less the small
    // angle dLambda (1 - 1/n). At the poles the longitude is any, here the origin's.
    const double dLambda = cosine > 0 ? std::atan2(x, across) : 0.0;
    const double inverse = 1.0 / cosine;
    const SinCos sphereLon = cosine > 0 ? SinCos{x * inverse, across * inverse} : SinCos{};
    const SinCos lon = Sum(Sum(sphereLon, SinCosOfSmall(-dLambda * (1.0 - inverseN_))), lon0Angle_);
    return GeographicAngles{lat, lon};
}

}  // namespace velquor
