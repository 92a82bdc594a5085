#include "velquor/geodesy/ObliqueStereographic.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace velquor {
namespace {

double Dms(double degrees, double minutes, double seconds)
{
    return degrees + minutes / 60.0 + seconds / 3600.0;
}

// IOGP Guidance Note 7-2, oblique stereographic (EPSG method 9809), worked example for
// Amersfoort / RD New. The guide's ellipsoid is Bessel 1841 with 1/f = 299.15281.
ObliqueStereographic RdNew()
{
    const Ellipsoid bessel{"Bessel 1841", 6377397.155, 299.15281};
    return ObliqueStereographic(bessel, {Dms(52, 9, 22.178), Dms(5, 23, 15.500), 0.9999079, 155000.0, 463000.0});
}

ObliqueStereographic Stereo70()
{
    return ObliqueStereographic(*FindEllipsoid("Krassowsky 1940"), {46.0, 25.0, 0.99975, 500000.0, 500000.0});
}

TEST(ObliqueStereographic, GuidanceNoteConformalSphere)
{
    // The guide prints R = 6382644.571 m, n = 1.000475857 and chi0 = 0.909684757 rad.
    const ObliqueStereographic map = RdNew();
    EXPECT_NEAR(map.SphereRadius(), 6382644.571, 0.0005);
    EXPECT_NEAR(map.LongitudeFactor(), 1.000475857, 0.5e-9);
    EXPECT_NEAR(map.OriginConformalLatitude(), 0.909684757, 0.5e-9);
}

TEST(ObliqueStereographic, GuidanceNoteForwardExample)
{
    // 53 N 6 E is E 196105.283 m, N 557057.739 m.
    const std::optional<GridPoint> grid = RdNew().Project({53.0, 6.0});
    ASSERT_TRUE(grid);
    EXPECT_NEAR(grid->east, 196105.283, 0.0005);
    EXPECT_NEAR(grid->north, 557057.739, 0.0005);
}

TEST(ObliqueStereographic, GuidanceNoteReverseExample)
{
    // E 196105.283 m, N 557057.739 m give back 53 00 00.000 N, 6 00 00.000 E.
    const std::optional<GeographicPoint> point = RdNew().Unproject({196105.283, 557057.739});
    ASSERT_TRUE(point);
    EXPECT_NEAR(point->lat, 53.0, 0.0005 / 3600);
    EXPECT_NEAR(point->lon, 6.0, 0.0005 / 3600);
}

TEST(ObliqueStereographic, OriginLiesAtTheFalseCoordinates)
{
    const std::optional<GridPoint> origin = Stereo70().Project({46.0, 25.0});
    ASSERT_TRUE(origin);
    EXPECT_NEAR(origin->east, 500000.0, 1e-8);
    EXPECT_NEAR(origin->north, 500000.0, 1e-8);
    const std::optional<GeographicPoint> back = Stereo70().Unproject({500000.0, 500000.0});
    ASSERT_TRUE(back);
    EXPECT_NEAR(back->lat, 46.0, 1e-12);
    EXPECT_NEAR(back->lon, 25.0, 1e-12);
}

TEST(ObliqueStereographic, RoundTripIsExactOverTheWholeHemisphere)
{
    const ObliqueStereographic map = Stereo70();
    double worst = 0;  // degrees
    int projected = 0;
    for (double lat = -40.0; lat <= 89.0; lat += 1.0)
        for (double lon = -60.0; lon <= 110.0; lon += 2.0) {
            const std::optional<GridPoint> grid = map.Project({lat, lon});
            if (!grid)
                continue;
            ++projected;
            const std::optional<GeographicPoint> back = map.Unproject(*grid);
            ASSERT_TRUE(back) << lat << " " << lon;
            worst = std::max({worst, std::abs(back->lat - lat), std::abs(back->lon - lon) * std::cos(Radians(lat))});
        }
    EXPECT_GT(projected, 5000);  // most of the grid lies within 90 degrees of the origin
    EXPECT_LT(worst, 1e-10);     // ten micrometres
}

TEST(ObliqueStereographic, ReverseSeriesClosesTheRoundTripWithinNanometresOnEveryEllipsoid)
{
    // The reverse way is a series with its coefficients written out, the forward way the
    // closed formulas: a wrong or missing term shows as a gap far above this bound.
    for (const Ellipsoid& ellipsoid : KnownEllipsoids()) {
        const ObliqueStereographic map(ellipsoid, {46.0, 25.0, 0.99975, 500000.0, 500000.0});
        double worst = 0;  // degrees
        for (double lat = -40.0; lat <= 89.5; lat += 0.5)
            for (double lon = -60.0; lon <= 110.0; lon += 5.0) {
                const std::optional<GridPoint> grid = map.Project({lat, lon});
                if (!grid)
                    continue;
                const std::optional<GeographicPoint> back = map.Unproject(*grid);
                ASSERT_TRUE(back) << lat << " " << lon;
                worst = std::max(worst, std::abs(back->lat - lat));
            }
        EXPECT_LT(worst, 5e-13) << ellipsoid.name;  // about 50 nanometres
    }
}

TEST(ObliqueStereographic, SmallAnglesSineAndCosineAgreeWithTheLibrary)
{
    for (double x = -0.02; x <= 0.02; x += 0.0005) {
        const SinCos angle = SinCosOfSmall(x);
        EXPECT_NEAR(angle.sin, std::sin(x), 1e-17) << x;
        EXPECT_NEAR(angle.cos, std::cos(x), 2e-16) << x;
    }
}

TEST(ObliqueStereographic, PoleWithinTheHemisphereIsMapped)
{
    const ObliqueStereographic map = Stereo70();
    const std::optional<GridPoint> pole = map.Project({90.0, 0.0});
    ASSERT_TRUE(pole);
    EXPECT_NEAR(pole->east, 500000.0, 1e-6);  // due north of the origin
    const std::optional<GeographicPoint> back = map.Unproject(*pole);
    ASSERT_TRUE(back);
    EXPECT_NEAR(back->lat, 90.0, 1e-9);
}

TEST(ObliqueStereographic, PointsBeyondTheHemisphereAreRefused)
{
    const ObliqueStereographic map = Stereo70();
    EXPECT_FALSE(map.Project({-46.0, -155.0}));  // the antipode of the origin
    EXPECT_FALSE(map.Project({0.0, 130.0}));
    EXPECT_FALSE(map.Project({-60.0, 25.0}));
    const double edge = 2.0 * map.SphereRadius() * 0.99975;
    EXPECT_FALSE(map.Unproject({500000.0 + 1.01 * edge, 500000.0}));
    EXPECT_FALSE(map.Unproject({500000.0, 500000.0 - 1.01 * edge}));
    EXPECT_TRUE(map.Unproject({500000.0 + 0.99 * edge, 500000.0}));
}

}  // namespace
}  // namespace velquor
