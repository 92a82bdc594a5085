/*
 * Checks the built-in ellipsoids and the conversions between geographic and geocentric
 * coordinates. The names and constants are held against a table of EPSG figures, and look-ups must
 * match in spelling. The conversions are compared with a published example in both directions,
 * then with themselves over a grid of round trips.
 */
#include "velquor/geodesy/Ellipsoid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace velquor {
namespace {

// 53 48 33.820 gives 53 + 0.8 + 0.0093944 = 53.8093944. The parts are added as they are, so a
// negative angle needs the sign on all three.
double Dms(double degrees, double minutes, double seconds)
{
    return degrees + minutes / 60.0 + seconds / 3600.0;
}

TEST(Ellipsoid, NamesAndDefiningConstantsAreThoseOfTheEpsgDataset)
{
    struct Case {
        const char* name;
        double a;
        double inverseFlattening;
    };
    // EPSG ellipsoids 7019, 7030, 7004, 7024 and 7022.
    const Case cases[] = {
        {"GRS80", 6378137.0, 298.257222101},   {"GRS 1980", 6378137.0, 298.257222101},
        {"WGS 84", 6378137.0, 298.257223563},  {"Bessel 1841", 6377397.155, 299.1528128},
        {"Krassowsky 1940", 6378245.0, 298.3}, {"International 1924", 6378388.0, 297.0},
    };
    for (const Case& c : cases) {
        const std::optional<Ellipsoid> found = FindEllipsoid(c.name);
        // An assertion, not an expectation, since the lines below dereference the result.
        ASSERT_TRUE(found) << c.name;
        EXPECT_EQ(found->name, c.name);
        EXPECT_EQ(found->a, c.a) << c.name;
        EXPECT_EQ(found->inverseFlattening, c.inverseFlattening) << c.name;
    }
    // An ellipsoid added to the known ones without a row in the table fails here.
    EXPECT_EQ(KnownEllipsoids().size(), std::size(cases));
}

TEST(Ellipsoid, NamesMustBeSpelledExactly)
{
    for (const char* name : {"grs80", "WGS84", "wgs 84", "Bessel", "Krasovsky 1940", " GRS80", ""})
        EXPECT_FALSE(FindEllipsoid(name)) << name;
}

// IOGP Guidance Note 7-2, geographic/geocentric conversions (EPSG method 9602), worked
// example on WGS 84: 53 48 33.820 N, 2 07 46.380 E, h 73.000 m is X 3771793.968,
// Y 140253.342, Z 5124304.349 m.
TEST(Ellipsoid, GuidanceNoteGeocentricExample)
{
    const Ellipsoid wgs84 = *FindEllipsoid("WGS 84");
    const Point3 geographic = {Dms(53, 48, 33.820), Dms(2, 7, 46.380), 73.0};
    const Point3 geocentric = {3771793.968, 140253.342, 5124304.349};

    const Point3 xyz = ToGeocentric(wgs84, geographic);
    // Half of the last printed digit, a millimetre.
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(xyz[k], geocentric[k], 0.0005) << k;

    // Back from the printed figures, to the printed thousandth of an arc-second and millimetre.
    const Point3 back = ToGeographic(wgs84, geocentric);
    EXPECT_NEAR(back[0], geographic[0], 0.0005 / 3600);
    EXPECT_NEAR(back[1], geographic[1], 0.0005 / 3600);
    EXPECT_NEAR(back[2], geographic[2], 0.0005);
}

TEST(Ellipsoid, GeocentricRoundTripIsExactFromPoleToPoleAndFromDeepBelowToOrbit)
{
    const Ellipsoid krassowsky = *FindEllipsoid("Krassowsky 1940");
    double worstAngle = 0;
    double worstHeight = 0;
    // Steps of 7.5 are exact in binary, so both poles and the equator are met exactly. The
    // longitudes run from -165 to 165, clear of the seam at 180, where -180 and 180 would compare
    // as far apart.
    for (double lat = -90.0; lat <= 90.0; lat += 7.5)
        for (double lon = -180.0 + 15.0; lon <= 180.0; lon += 30.0)
            for (double h : {-5000.0, 0.0, 73.0, 9000.0, 1.0e6}) {
                const Point3 back = ToGeographic(krassowsky, ToGeocentric(krassowsky, {lat, lon, h}));
                worstAngle = std::max(worstAngle, std::abs(back[0] - lat));
                if (std::abs(lat) < 90.0)  // the longitude of a pole is any
                    worstAngle = std::max(worstAngle, std::abs(back[1] - lon));
                worstHeight = std::max(worstHeight, std::abs(back[2] - h));
            }
    EXPECT_LT(worstAngle, 1e-11);  // about a micrometre on the ground
    EXPECT_LT(worstHeight, 1e-6);
}

}  // namespace
}  // namespace velquor
