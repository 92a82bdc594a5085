#include "velquor/geodesy/Model.h"
#include "velquor/geodesy/ModelText.h"

#include "ProjTesting.h"
#include "SampleModels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace velquor {
namespace {

Model Sample(std::string_view text, int index)
{
    auto selected = SelectModel(text, index, Database());
    if (const auto* error = std::get_if<ModelError>(&selected))
        ADD_FAILURE() << "line " << error->line << ": " << error->problem;
    return std::get<Model>(std::move(selected));
}

// The distance in metres between two (lat, lon, h) points a few millimetres apart at most.
double Separation(const Point3& a, const Point3& b)
{
    const double metresPerDegree = 111320.0;
    const double north = (a[0] - b[0]) * metresPerDegree;
    const double east = (a[1] - b[1]) * metresPerDegree * std::cos(a[0] * std::numbers::pi / 180);
    return std::hypot(north, east, a[2] - b[2]);
}

double Separation3(const Point3& a, const Point3& b)
{
    return std::hypot(a[0] - b[0], a[1] - b[1], a[2] - b[2]);
}

TEST(SampleModel, NamesItsSystemsAndAxes)
{
    const Model model = Sample(Stereo70ModelText, 1);
    EXPECT_EQ(model.name, "ETRS89 (phi,lambda,h) - Stereo '70 (N,E,H)");
    EXPECT_EQ(model.first.name, "ETRS89");
    EXPECT_EQ(model.second.name, "Pulkovo 1942(58) / Stereo70");
    EXPECT_TRUE(FirstIsGeographic(model));
    EXPECT_EQ(FirstAxes(model), (std::vector<Axis>{{"phi", 9}, {"lambda", 9}, {"h", 3}}));
    EXPECT_EQ(SecondAxes(model), (std::vector<Axis>{{"N", 3}, {"E", 3}, {"H", 3}}));
    EXPECT_EQ(std::get<ModelError>(SelectModel(Stereo70ModelText, 2, Database())).problem,
              "model 2 asked for, but the file holds 1 model");
}

TEST(SampleModel, ForwardThenReverseClosesOverRomania)
{
    Conversion model = Made(Sample(Stereo70ModelText, 1));
    double worst = 0;
    for (double lat = 43.5; lat <= 48.5; lat += 0.25)
        for (double lon = 20.0; lon <= 30.0; lon += 0.25)
            for (double h : {0.0, 350.0, 2544.0}) {
                const Point3 point = {lat, lon, h};
                const std::optional<Point3> grid = model.Forward(point);
                ASSERT_TRUE(grid) << lat << " " << lon;
                const std::optional<Point3> back = model.Reverse(*grid);
                ASSERT_TRUE(back) << lat << " " << lon;
                worst = std::max(worst, Separation(*back, point));
            }
    // Metres; the limit of use is a millimetre. PROJ reverses the Helmert step with the
    // transposed rotation, which undoes the published small-angle one to its second order.
    EXPECT_LT(worst, 1e-4);
}

TEST(SampleModel, ReverseThenForwardClosesOverTheGrid)
{
    Conversion model = Made(Sample(Stereo70ModelText, 1));
    double worst = 0;
    for (double north = 250000.0; north <= 800000.0; north += 25000.0)
        for (double east = 150000.0; east <= 900000.0; east += 25000.0) {
            const Point3 point = {north, east, 120.0};
            const std::optional<Point3> geographic = model.Reverse(point);
            ASSERT_TRUE(geographic) << north << " " << east;
            const std::optional<Point3> back = model.Forward(*geographic);
            ASSERT_TRUE(back) << north << " " << east;
            worst = std::max(worst, Separation3(*back, point));
        }
    EXPECT_LT(worst, 1e-4);
}

// PROJ's own test of EPSG:15994 (test/unit/gie_self_tests.cpp): Pulkovo 1942(58)
// 45 N 25 E, h 0, is ETRS89 44.999701238 N, 24.998474948 E.
TEST(SampleModels, DatumChangeAgreesWithAnIndependentImplementationOfTheSameParameters)
{
    const Model model = Sample(SampleModelsText, 3);
    const std::optional<Point3> etrs89 = Made(model).Reverse({45.0, 25.0, 0.0});
    ASSERT_TRUE(etrs89);
    EXPECT_NEAR((*etrs89)[0], 44.999701238, 0.5e-9);
    EXPECT_NEAR((*etrs89)[1], 24.998474948, 0.5e-9);
}

TEST(SampleModels, StereoOriginIsAtTheFalseCoordinates)
{
    const std::optional<Point3> etrs89 = Made(Sample(SampleModelsText, 3)).Reverse({46.0, 25.0, 0.0});
    ASSERT_TRUE(etrs89);
    const std::optional<Point3> grid = Made(Sample(SampleModelsText, 1)).Forward(*etrs89);
    ASSERT_TRUE(grid);
    // Two Helmert steps against and with their direction: within their second order.
    EXPECT_NEAR((*grid)[0], 500000.0, 1e-4);
    EXPECT_NEAR((*grid)[1], 500000.0, 1e-4);
    EXPECT_NEAR((*grid)[2], 0.0, 1e-4);
}

TEST(SampleModels, FirstModelIsTheSingleSampleModel)
{
    const Model single = Sample(Stereo70ModelText, 1);
    const Model first = Sample(SampleModelsText, 1);
    EXPECT_EQ(first.name, single.name);
    for (const Point3& point : {Point3{44.4268, 26.1025, 80.0}, Point3{47.1585, 27.6014, 40.0}}) {
        const std::optional<Point3> a = Made(single).Forward(point);
        const std::optional<Point3> b = Made(first).Forward(point);
        ASSERT_TRUE(a && b);
        EXPECT_EQ(*a, *b);
    }
}

TEST(SampleModels, RdNewModelGivesTheGuidanceNoteFigures)
{
    // The guide's example has 1/f = 299.15281 where the file names EPSG's Bessel 1841
    // (299.1528128); the two differ by far less than the printed millimetre.
    const Model model = Sample(SampleModelsText, 2);
    EXPECT_EQ(SecondAxes(model), (std::vector<Axis>{{"E", 3}, {"N", 3}, {"H", 3}}));
    const std::optional<Point3> grid = Made(model).Forward({53.0, 6.0, 0.0});
    ASSERT_TRUE(grid);
    EXPECT_NEAR((*grid)[0], 196105.283, 0.0005);
    EXPECT_NEAR((*grid)[1], 557057.739, 0.0005);
    EXPECT_NEAR((*grid)[2], 0.0, 1e-6);
    const std::optional<Point3> back = Made(model).Reverse({196105.283, 557057.739, 0.0});
    ASSERT_TRUE(back);
    EXPECT_NEAR((*back)[0], 53.0, 0.0005 / 3600);
    EXPECT_NEAR((*back)[1], 6.0, 0.0005 / 3600);
}

// The sample model's area of use and heights, on whichever side is geographic; for the
// model of two grids, on the given point's grid.
TEST(SampleModel, TellsWhetherAPointLiesWhereItHolds)
{
    const Model model = Sample(Stereo70ModelText, 1);
    ASSERT_TRUE(model.area && model.heights);
    const Point3 bucharest = {44.430078151, 26.100852637, 107.11};
    const Point3 grid = {326186.828, 587768.179, 70.769};
    EXPECT_EQ(Made(model).PlaceOf(false, bucharest, grid, true), Conversion::Place::Inside);
    EXPECT_EQ(Made(model).PlaceOf(true, grid, bucharest, true), Conversion::Place::Inside);
    const struct Case {
        const char* what;
        Point3 geographic;
        bool height;
        Conversion::Place place;
    } cases[] = {
        {"south of the area", {43.43, 26, 100}, true, Conversion::Place::OutsideArea},
        {"north of it", {48.28, 26, 100}, true, Conversion::Place::OutsideArea},
        {"west of it", {45, 20.25, 100}, true, Conversion::Place::OutsideArea},
        {"east of it", {45, 31.42, 100}, true, Conversion::Place::OutsideArea},
        {"at its corner", {48.27, 31.41, 100}, true, Conversion::Place::Inside},
        {"a longitude counted from 0 to 360", {45, 26 + 360, 100}, true, Conversion::Place::Inside},
        {"above the heights", {45, 26, 3000.5}, true, Conversion::Place::OutsideHeights},
        {"below them", {45, 26, -200.5}, true, Conversion::Place::OutsideHeights},
        {"no height to check", {45, 26, 3000.5}, false, Conversion::Place::Inside},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Made(model).PlaceOf(false, c.geographic, grid, c.height), c.place);
        EXPECT_EQ(Made(model).PlaceOf(true, grid, c.geographic, c.height), c.place);
    }
    // The converted height is checked too.
    EXPECT_EQ(Made(model).PlaceOf(true, grid, {45, 26, 3001}, true), Conversion::Place::OutsideHeights);

    Model grids = model;
    grids.first = model.second;
    EXPECT_EQ(Made(grids).PlaceOf(false, grid, grid, true), Conversion::Place::Inside);
    EXPECT_EQ(Made(grids).PlaceOf(false, {500000, 100000, 0}, grid, true), Conversion::Place::OutsideArea);
    Model across = model;
    across.area = AreaOfUse{-50, -30, 165, -175};
    for (double lon : {170.0, -178.0, 180.0})
        EXPECT_EQ(Made(across).PlaceOf(false, {-40, lon, 0}, grid, false), Conversion::Place::Inside) << lon;
    EXPECT_EQ(Made(across).PlaceOf(false, {-40, 0, 0}, grid, false), Conversion::Place::OutsideArea);
    Model unstated = model;
    unstated.area.reset();
    unstated.heights.reset();
    EXPECT_EQ(Made(unstated).PlaceOf(false, {0, 0, 9e6}, {0, 0, 9e6}, true), Conversion::Place::Inside);
}

TEST(SampleModel, PointsThatCannotBeConvertedGiveNothing)
{
    const Model model = Sample(Stereo70ModelText, 1);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    for (const Point3& point :
         {Point3{nan, 25, 0}, Point3{45, inf, 0}, Point3{45, 25, -inf}, Point3{90.5, 25, 0}, Point3{-46, -155, 0}})
        EXPECT_FALSE(Made(model).Forward(point)) << point[0] << " " << point[1] << " " << point[2];
    for (const Point3& point :
         {Point3{nan, 500000, 0}, Point3{5.0e7, 500000, 0}, Point3{500000, -3.0e7, 0}, Point3{1e300, 500000, 0}})
        EXPECT_FALSE(Made(model).Reverse(point)) << point[0] << " " << point[1];
}

// Heights beyond 10,000 km and longitudes beyond 360 degrees are no survey's: once they came
// out as "nan", or as numbers of 300 digits.
TEST(SampleModel, PointsBeyondTheSystemsRangesGiveNothing)
{
    const Model model = Sample(Stereo70ModelText, 1);
    for (const Point3& point :
         {Point3{326000, 587000, 1.7e308}, Point3{326000, 587000, 1e300}, Point3{326000, 587000, -1.0001e7}})
        EXPECT_FALSE(Made(model).Reverse(point)) << point[2];
    EXPECT_FALSE(Made(model).Forward({46, 25, 1e300}));
    const Model geographic = Sample(SampleModelsText, 3);
    for (const Point3& point : {Point3{45, 1e20, 0}, Point3{45, -360.5, 0}})
        EXPECT_FALSE(Made(geographic).Reverse(point)) << point[1];
    // What a survey may mean still converts: the deepest sea, a satellite, a longitude counted
    // from 0 to 360.
    for (const Point3& point : {Point3{45, 25, -11000}, Point3{45, 25, 9.9e6}, Point3{45, 359.5, 0}})
        EXPECT_TRUE(Made(geographic).Reverse(point)) << point[1] << " " << point[2];
}

// The sample model with one of its lines replaced.
std::string WithLine(const std::string& from, const std::string& to)
{
    std::string text(Stereo70ModelText);
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return text.replace(at, from.size(), to);
}

// At the ends of the ranges a model may hold, a point near the origin goes there and back:
// to a millimetre, but for a rotation of 1000 arc-seconds, which PROJ reverses with the
// transposed small-angle rotation, off by about |w|^2 r (w in radians): some 150 m.
TEST(Models, AtTheLimitsOfTheirParametersGoThereAndBack)
{
    struct Case {
        const char* from;
        const char* to;
        double lat;  // of the point, half a degree from the origin
        double within;
    } cases[] = {
        {"lat0 46", "lat0 89", 88.5, 1e-3},       {"lat0 46", "lat0 -89", -88.5, 1e-3},
        {"k0 0.99975", "k0 0.9", 45.5, 1e-3},     {"k0 0.99975", "k0 1.1", 45.5, 1e-3},
        {"tx 2.3287", "tx 10000", 45.5, 1e-3},    {"rx 0.3092483", "rx -1000", 45.5, 200},
        {"ds 5.68906266", "ds 1000", 45.5, 1e-3}, {"ds 5.68906266", "ds -1000", 45.5, 1e-3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.to);
        Conversion model = Made(Sample(WithLine(c.from, c.to), 1));
        const Point3 point = {c.lat, 25.3, 120.0};
        const std::optional<Point3> grid = model.Forward(point);
        ASSERT_TRUE(grid);
        const std::optional<Point3> back = model.Reverse(*grid);
        ASSERT_TRUE(back);
        EXPECT_LT(Separation(*back, point), c.within);
    }
}

// The UTM models take a point to their zone's grid and back, and the model by EPSG codes gives
// model 1's grid with the height kept as given.
TEST(SampleModels, UtmZonesAndTheModelByEpsgCodes)
{
    const struct Case {
        int index;
        Point3 geographic;
        double east, north;
    } zones[] = {
        // cct's figures for a UTM zone at 45 N on its central meridian.
        {4, {45, 21, 0}, 500000.000, 4982950.400},
        {5, {45, 27, 0}, 500000.000, 4982950.400},
    };
    for (const Case& c : zones) {
        SCOPED_TRACE(c.index);
        const Model model = Sample(SampleModelsText, c.index);
        EXPECT_EQ(SecondAxes(model), (std::vector<Axis>{{"E", 3}, {"N", 3}, {"H", 3}}));
        Conversion zone = Made(model);
        const std::optional<Point3> grid = zone.Forward(c.geographic);
        ASSERT_TRUE(grid);
        EXPECT_NEAR((*grid)[0], c.east, 0.0005);
        EXPECT_NEAR((*grid)[1], c.north, 0.0005);
    }
    Conversion codes = Made(Sample(SampleModelsText, 6));
    Conversion lines = Made(Sample(SampleModelsText, 1));
    const Point3 bucharest = {44.430078151, 26.100852637, 107.11};
    const std::optional<Point3> a = codes.Forward(bucharest);
    const std::optional<Point3> b = lines.Forward(bucharest);
    ASSERT_TRUE(a && b);
    EXPECT_NEAR((*a)[0], (*b)[0], 1e-3);
    EXPECT_NEAR((*a)[1], (*b)[1], 1e-3);
    EXPECT_EQ((*a)[2], bucharest[2]);
    // Its area is the model's.
    EXPECT_EQ(codes.PlaceOf(false, {52, 10, 0}, *a, false), Conversion::Place::OutsideArea);
}

}  // namespace
}  // namespace velquor
