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
    const double twoRk = 2.0 * radius_ * parameters.k0;
    g_ = twoRk * std::tan(Pi / 4.0 - chi0_ / 2.0);
    h_ = 2.0 * twoRk * std::tan(chi0_) + g_;
    // Snyder, Map Projections: A Working Manual, (3-5), to the eighth power of e.
    const double e4 = e2 * e2;
    const double e6 = e4 * e2;
    const double e8 = e4 * e4;
    series_ = {e2 / 2.0 + 5.0 * e4 / 24.0 + e6 / 12.0 + 13.0 * e8 / 360.0,
               7.0 * e4 / 48.0 + 29.0 * e6 / 240.0 + 811.0 * e8 / 11520.0, 7.0 * e6 / 120.0 + 81.0 * e8 / 1120.0,
               4279.0 * e8 / 161280.0};
}

double ObliqueStereographic::ConformalLatitude(double lat) const
{
    // chi = asin((w - 1) / (w + 1)) with w = c (Sa Sb^e)^n, written as tanh(ln(w) / 2)
    // so that it stays finite at the poles, where Sa is infinite or zero.
    const double s = std::sin(lat);
    const double lnW = logC_ + n_ * (2.0 * Atanh(s) - 2.0 * e_ * Atanh(e_ * s));
    return std::asin(std::tanh(lnW / 2.0));
}

std::optional<GridPoint> ObliqueStereographic::Project(const GeographicPoint& point) const
{
    const double chi = ConformalLatitude(Radians(point.lat));
    const double dLambda = n_ * Wrapped(Radians(point.lon - parameters_.lon0));
    const double b = 1.0 + std::sin(chi) * std::sin(chi0_) + std::cos(chi) * std::cos(chi0_) * std::cos(dLambda);
    // b - 1 is the cosine of the arc from the origin: below 1, the point lies beyond 90 degrees.
    if (!(b >= 1.0))
        return std::nullopt;
    const double scale = 2.0 * radius_ * parameters_.k0 / b;
    return GridPoint{parameters_.fe + scale * std::cos(chi) * std::sin(dLambda),
                     parameters_.fn + scale * (std::sin(chi) * std::cos(chi0_) -
                                               std::cos(chi) * std::sin(chi0_) * std::cos(dLambda))};
}

std::optional<GeographicPoint> ObliqueStereographic::Unproject(const GridPoint& point) const
{
    const double x = point.east - parameters_.fe;
    const double y = point.north - parameters_.fn;
    const double twoRk = 2.0 * radius_ * parameters_.k0;
    // The image of the 90-degree circle round the origin has radius 2 R k0.
    if (!(x * x + y * y <= twoRk * twoRk))
        return std::nullopt;

    const double i = std::atan2(x, h_ + y);
    const double j = std::atan2(x, g_ - y) - i;
    const double chi = chi0_ + 2.0 * std::atan((y - x * std::tan(j / 2.0)) / twoRk);
    const double dLambda = j + 2.0 * i;
    const double lon = Degrees(dLambda / n_) + parameters_.lon0;

    // From the isometric latitude back to the geodetic one: the series from the conformal
    // latitude comes within some 1e-11 rad, and Newton's method takes it to the last bit.
    const double sinChi = std::sin(chi);
    if (std::abs(sinChi) == 1.0)
        return GeographicPoint{std::copysign(90.0, sinChi), Degrees(Wrapped(Radians(lon)))};
    const double psi = (Atanh(sinChi) - logC_ / 2.0) / n_;
    // The conformal latitude, asin(tanh(psi)), and the sine and cosine of twice it; tanh by
    // one exp, which never overflows here.
    const double q = std::exp(-2.0 * std::abs(psi));
    const double t = std::copysign((1.0 - q) / (1.0 + q), psi);
    const double conformal = std::asin(t);
    const double s2 = 2.0 * t * std::sqrt(1.0 - t * t);
    const double c2 = 1.0 - 2.0 * t * t;
    const double s4 = 2.0 * s2 * c2;
    const double c4 = 1.0 - 2.0 * s2 * s2;
    const double s6 = s4 * c2 + c4 * s2;
    const double s8 = 2.0 * s4 * c4;
    double lat = conformal + series_[0] * s2 + series_[1] * s4 + series_[2] * s6 + series_[3] * s8;
    for (int round = 0; round < 20; ++round) {
        const double s = std::sin(lat);
        // The isometric latitude of lat: ln(tan(pi/4 + lat/2) ((1 - e s) / (1 + e s))^(e/2)).
        const double psiI = Atanh(s) - e_ * Atanh(e_ * s);
        const double step = (psiI - psi) * std::cos(lat) * (1.0 - e_ * e_ * s * s) / (1.0 - e_ * e_);
        lat -= step;
        // Each step squares the error, so after one this small the next would be below a bit.
        if (std::abs(step) < 1e-9)
            break;
    }
    return GeographicPoint{Degrees(lat), Degrees(Wrapped(Radians(lon)))};
}

}  // namespace velquor
