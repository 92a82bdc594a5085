#include "velquor/geodesy/Helmert.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace velquor {
namespace {

// IOGP Guidance Note 7-2, position vector transformation (EPSG method 1033), worked example
// WGS 72 to WGS 84: tz +4.5 m, rz +0.554", ds +0.219 ppm takes X 3657660.66, Y 255768.55,
// Z 5201382.11 to X 3657660.78, Y 255778.43, Z 5201387.75 (metres, printed to the centimetre).
const Helmert Wgs72ToWgs84 = {0, 0, 4.5, 0, 0, 0.554, 0.219};
const Point3 Wgs72Point = {3657660.66, 255768.55, 5201382.11};
const Point3 Wgs84Point = {3657660.78, 255778.43, 5201387.75};

void ExpectNear(const Point3& got, const Point3& expected, double tolerance)
{
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(got[k], expected[k], tolerance) << "coordinate " << k;
}

// The printed source is itself rounded to the centimetre (X comes out at 3657660.774 from
// it), so a printed figure is met to a centimetre, not half of one.
TEST(Helmert, GuidanceNotePositionVectorExample)
{
    ExpectNear(ApplyHelmert(Wgs72ToWgs84, Wgs72Point), Wgs84Point, 0.01);
    ExpectNear(ApplyHelmertInverse(Wgs72ToWgs84, Wgs84Point), Wgs72Point, 0.01);
}

TEST(Helmert, CoordinateFrameRotationsHaveTheOppositeSign)
{
    // The guide's coordinate frame example is the same change written with rz -0.554".
    const Helmert coordinateFrame = {0, 0, 4.5, 0, 0, -0.554, 0.219};
    EXPECT_EQ(ApplyHelmert(FromCoordinateFrame(coordinateFrame), Wgs72Point), ApplyHelmert(Wgs72ToWgs84, Wgs72Point));
    ExpectNear(ApplyHelmert(FromCoordinateFrame(coordinateFrame), Wgs72Point), Wgs84Point, 0.01);
}

TEST(Helmert, InverseUndoesTheTransformationExactly)
{
    const Helmert cases[] = {
        Wgs72ToWgs84,
        {2.3287, -147.0425, -92.0802, -0.3092483, 0.32482185, 0.49729934, 5.68906266},
        // Rotations a thousand times those of real datums, where flipping the signs would miss by
        // metres.
        {-500.0, 800.0, 120.0, 300.0, -450.0, 600.0, -40.0},
    };
    const Point3 points[] = {Wgs72Point, {6378137.0, 0, 0}, {0, 0, -6356752.0}, {-2.0e6, 4.5e6, 3.9e6}};
    for (const Helmert& h : cases) {
        double worst = 0;
        for (const Point3& p : points) {
            const Point3 there = ApplyHelmert(h, p);
            const Point3 back = ApplyHelmertInverse(h, there);
            const Point3 again = ApplyHelmert(h, ApplyHelmertInverse(h, p));
            for (int k = 0; k < 3; ++k)
                worst = std::max({worst, std::abs(back[k] - p[k]), std::abs(again[k] - p[k])});
        }
        EXPECT_LT(worst, 1e-8) << "tx " << h.tx;  // metres: ten nanometres
    }
}

}  // namespace
}  // namespace velquor
