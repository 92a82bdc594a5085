#include "velquor/geodesy/ModelText.h"
#include "velquor/geodesy/Proj.h"

#include "ProjTesting.h"
#include "SampleModels.h"

#include <proj.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace velquor {
namespace {

// Debian's proj-data, where the test packages put it.
const std::string ProjData = "/usr/share/proj";

Model ModelOf(const std::string& text)
{
    auto selected = SelectModel(text, 1, Database());
    if (const auto* error = std::get_if<ModelError>(&selected)) {
        ADD_FAILURE() << "line " << error->line << ": " << error->problem;
        throw std::runtime_error(error->problem);
    }
    return std::get<Model>(std::move(selected));
}

// ETRS89 to a Transverse Mercator grid of UTM zone 34's parameters.
const std::string Utm34 = R"(model UTM 34
first ETRS89
ellipsoid GRS 1980
coordinates geographic
second ETRS89 / UTM zone 34N
ellipsoid GRS 1980
coordinates transverse-mercator
lat0 0
lon0 21
k0 0.9996
fe 500000
fn 0
order E N
helmert none
)";

// Figures of PROJ's cct for the same projection, with Debian's PROJ 9.1.1: on the central
// meridian, and 34 degrees off it, 3,900 km away.
TEST(TransverseMercator, GivesPROJsFiguresFarFromItsMeridianAndGoesBack)
{
    Conversion utm = Made(ModelOf(Utm34));
    const struct Case {
        Point3 geographic;
        double east, north;
    } cases[] = {
        {{45, 21, 0}, 500000.000, 4982950.400},
        {{5, 55, 0}, 4509485.415, 666879.602},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.geographic[1]);
        const std::optional<Point3> grid = utm.Forward(c.geographic);
        ASSERT_TRUE(grid);
        EXPECT_NEAR((*grid)[0], c.east, 0.0005);
        EXPECT_NEAR((*grid)[1], c.north, 0.0005);
        const std::optional<Point3> back = utm.Reverse(*grid);
        ASSERT_TRUE(back);
        EXPECT_NEAR((*back)[0], c.geographic[0], 1e-9);  // a tenth of a millimetre
        EXPECT_NEAR((*back)[1], c.geographic[1], 1e-9);
    }
}

// A model's axis swaps and degrees at the ends of its pipeline are the conversion's own
// work, not PROJ's steps: the figures are PROJ's for the whole definition all the same, bit
// for bit, both ways, down to a pipeline of nothing but those ends.
TEST(Pipelines, TheirEndsGivePROJsOwnFigures)
{
    const struct Case {
        const char* what;
        std::string model;
        Point3 first;
    } cases[] = {
        {"the sample's Stereo 70", std::string(Stereo70ModelText), {46.51234567891, 24.49876543219, 312.345}},
        {"a UTM zone", Utm34, {45.123456789, 21.987654321, 0}},
        {"one frame and one ellipsoid",
         "model Same\nfirst A\nellipsoid GRS 1980\ncoordinates geographic\nsecond B\nellipsoid GRS 1980\n"
         "coordinates geographic\nhelmert none\n",
         {45.25, 25.75, 100}},
    };
    const std::unique_ptr<PJ_CONTEXT, decltype(&proj_context_destroy)> context(proj_context_create(),
                                                                               proj_context_destroy);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Conversion conversion = Made(ModelOf(c.model));
        const std::unique_ptr<PJ, decltype(&proj_destroy)> whole(
            proj_create(context.get(), conversion.Definition().c_str()), proj_destroy);
        ASSERT_TRUE(whole) << conversion.Definition();
        auto byProj = [&](PJ_DIRECTION direction, const Point3& point) {
            const PJ_COORD out = proj_trans(whole.get(), direction, proj_coord(point[0], point[1], point[2], 0));
            return Point3{out.v[0], out.v[1], out.v[2]};
        };
        const std::optional<Point3> second = conversion.Forward(c.first);
        ASSERT_TRUE(second);
        EXPECT_EQ(*second, byProj(PJ_FWD, c.first));
        const std::optional<Point3> back = conversion.Reverse(*second);
        ASSERT_TRUE(back);
        EXPECT_EQ(*back, byProj(PJ_INV, *second));
    }
}

// The same zone by its EPSG code: PROJ's own operation, in EPSG's axis order.
TEST(CrsSystems, TakePROJsOperationInEpsgsAxisOrder)
{
    const Model model = ModelOf("model By codes\nfirst ETRS89\ncrs EPSG:4258\nsecond UTM 34N\ncrs EPSG:25834\n");
    EXPECT_EQ(model.change, DatumChange::Crs);
    EXPECT_EQ(FirstAxes(model), (std::vector<Axis>{{"phi", 9}, {"lambda", 9}, {"h", 3}}));
    EXPECT_EQ(SecondAxes(model), (std::vector<Axis>{{"E", 3}, {"N", 3}, {"H", 3}}));
    EXPECT_TRUE(FirstIsGeographic(model));
    Conversion byCodes = Made(model);
    Conversion byLines = Made(ModelOf(Utm34));
    for (const Point3& point : {Point3{45, 21, 100}, Point3{47.5, 23.75, 0}}) {
        const std::optional<Point3> a = byCodes.Forward(point);
        const std::optional<Point3> b = byLines.Forward(point);
        ASSERT_TRUE(a && b);
        EXPECT_NEAR((*a)[0], (*b)[0], 1e-6);
        EXPECT_NEAR((*a)[1], (*b)[1], 1e-6);
        EXPECT_EQ((*a)[2], point[2]);
    }
    EXPECT_NE(byCodes.Definition().find("+proj=utm +algo=poder_engsager +zone=34"), std::string::npos)
        << byCodes.Definition();
    // Stereo 70 is northing first.
    EXPECT_EQ(SecondAxes(ModelOf("model S\nfirst A\ncrs EPSG:4179\nsecond B\ncrs EPSG:3844\n"))[0].name, "N");
}

TEST(CrsSystems, APairWithoutAnOperationOfStatedAccuracyIsRefused)
{
    // NAD27 and Pulkovo 1942(58) share no area: PROJ has only a ballpark between them.
    auto made = MakeIn(ModelOf("model None\nfirst A\ncrs EPSG:4267\nsecond B\ncrs EPSG:4179\n"), ".");
    const auto* error = std::get_if<OperationError>(&made);
    ASSERT_NE(error, nullptr);
    EXPECT_FALSE(error->unreadable);
    EXPECT_EQ(error->problem, "PROJ knows no operation of stated accuracy from EPSG:4267 to EPSG:4179");
}

TEST(Ellipsoids, EveryOneOfPROJsByItsEpsgName)
{
    const Model model = ModelOf("model Clarke\nfirst A\nellipsoid Clarke 1880 (IGN)\ncoordinates geographic\n"
                                "second B\nellipsoid GRS80\ncoordinates geographic\nhelmert none\n");
    EXPECT_EQ(model.first.ellipsoid.a, 6378249.2);
    EXPECT_NEAR(model.first.ellipsoid.inverseFlattening, 293.466021293627, 1e-9);
    // One frame on two ellipsoids: the point stays where it is in space, so a point on the
    // equator at the prime meridian rises by the difference of their semi-major axes.
    const std::optional<Point3> point = Made(model).Forward({0, 0, 0});
    ASSERT_TRUE(point);
    EXPECT_NEAR((*point)[2], 6378249.2 - 6378137.0, 1e-6);
}

// DHDN to ETRS89 by Germany's NTv2 grid, and a geoid's heights.
std::string GridModel(const std::string& grid)
{
    return "model BeTA\nfirst DHDN\nellipsoid Bessel 1841\ncoordinates geographic\n"
           "second ETRS89\nellipsoid GRS80\ncoordinates geographic\ngrid " +
           grid + "\n";
}

TEST(Grids, ShiftByTheGridBothWaysAndRefuseAPointOutsideIt)
{
    // A relative name is under the model file's folder.
    Conversion beta = Made(ModelOf(GridModel("BETA2007.gsb")), ProjData);
    const std::optional<Point3> etrs89 = beta.Forward({52, 10, 50});
    ASSERT_TRUE(etrs89);
    // cct with hgridshift on the same grid.
    EXPECT_NEAR((*etrs89)[0], 51.998628928, 1e-9);
    EXPECT_NEAR((*etrs89)[1], 9.998786383, 1e-9);
    EXPECT_EQ((*etrs89)[2], 50);
    const std::optional<Point3> back = beta.Reverse(*etrs89);
    ASSERT_TRUE(back);
    EXPECT_NEAR((*back)[0], 52, 1e-9);
    EXPECT_NEAR((*back)[1], 10, 1e-9);
    // Bucharest is far outside it: never a point without its shift.
    EXPECT_FALSE(beta.Forward({44.43, 26.1, 0}));
    EXPECT_FALSE(beta.Reverse({44.43, 26.1, 0}));
}

TEST(Grids, AGeoidsHeightsAreAboveIt)
{
    const std::string text = "model Geoid\nfirst ETRS89 + EGM96\nellipsoid GRS80\ncoordinates geographic\ngeoid " +
                             ProjData +
                             "/egm96_15.gtx\nsecond ETRS89\nellipsoid GRS80\ncoordinates geographic\n"
                             "helmert none\n";
    Conversion geoid = Made(ModelOf(text));
    // cct: EGM96 lies 48.029 m above GRS80 at 50 N 10 E, so h = H + N.
    const std::optional<Point3> h = geoid.Forward({50, 10, 100});
    ASSERT_TRUE(h);
    EXPECT_NEAR((*h)[2], 148.0294, 0.0001);
    const std::optional<Point3> H = geoid.Reverse(*h);
    ASSERT_TRUE(H);
    EXPECT_NEAR((*H)[2], 100, 1e-6);
}

TEST(Grids, MissingOrMalformedAreRefusedWithTheirNames)
{
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / u8"velquor grids ș";
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "junk.gsb") << "no grid at all, but some bytes of text\n";
    // Germany's grid cut in half: PROJ would read its missing nodes as points outside it.
    std::ifstream whole(ProjData + "/BETA2007.gsb", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(whole)), std::istreambuf_iterator<char>());
    std::ofstream(folder / "half.gsb", std::ios::binary) << bytes.substr(0, bytes.size() / 2);
    const struct Case {
        std::string text;
        bool unreadable;
        int line;
        std::string problem;
    } cases[] = {
        {GridModel("missing.gsb"), true, 8, "the grid 'missing.gsb' cannot be read"},
        {GridModel("junk.gsb"), false, 8, "'junk.gsb' is no grid that PROJ can read"},
        {GridModel("half.gsb"), false, 8, "'half.gsb' is no grid that PROJ can read"},
        {"model Geoid\nfirst A\nellipsoid GRS80\ncoordinates geographic\ngeoid no geoid.gtx\nsecond B\n"
         "ellipsoid GRS80\ncoordinates geographic\nhelmert none\n",
         true, 5, "the geoid 'no geoid.gtx' cannot be read"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto made = MakeIn(ModelOf(c.text), Utf8Of(folder));
        const auto* error = std::get_if<OperationError>(&made);
        ASSERT_NE(error, nullptr);
        EXPECT_EQ(error->unreadable, c.unreadable);
        EXPECT_EQ(error->line, c.line);
        EXPECT_EQ(error->problem, c.problem);
    }
    // A folder with blanks and letters beyond ASCII holds a grid like any other.
    std::filesystem::copy_file(ProjData + "/BETA2007.gsb", folder / "BETA2007.gsb",
                               std::filesystem::copy_options::overwrite_existing);
    EXPECT_TRUE(Made(ModelOf(GridModel("BETA2007.gsb")), Utf8Of(folder)).Forward({52, 10, 0}));
    std::filesystem::remove_all(folder);
}

// PROJ_NETWORK for this process; empty takes it away.
void SetNetwork(const char* value)
{
#ifdef _WIN32
    _putenv_s("PROJ_NETWORK", value);
#else
    if (*value)
        setenv("PROJ_NETWORK", value, 1);
    else
        unsetenv("PROJ_NETWORK");
#endif
}

// A pair of EPSG systems takes the grids beside the model file, and only those: never one
// of the network, whatever a user's PROJ_NETWORK says.
TEST(Grids, APairOfEpsgSystemsFindsItsGridsBesideTheModelOnly)
{
    const Model model = ModelOf("model GK\nfirst DHDN / 3-degree Gauss-Kruger zone 3\ncrs EPSG:31467\n"
                                "second ETRS89 / UTM zone 32N\ncrs EPSG:25832\n");
    const std::string beside = Made(model, ProjData).Definition();
    EXPECT_NE(beside.find("+proj=hgridshift +grids=de_adv_BETA2007"), std::string::npos) << beside;
    SetNetwork("ON");
    auto elsewhere = MakeIn(model, Utf8Of(std::filesystem::temp_directory_path()));
    SetNetwork("");
    if (const auto* made = std::get_if<Conversion>(&elsewhere))
        EXPECT_EQ(made->Definition().find("BETA2007"), std::string::npos) << made->Definition();
    else
        EXPECT_TRUE(std::get<OperationError>(elsewhere).unreadable);
}

}  // namespace
}  // namespace velquor
