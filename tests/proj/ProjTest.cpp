// PROJ as the programs link it: its database read from the folder it is told, the one beside
// the program, and a projection's figures as Debian's cct gives them.
#include <proj.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

namespace {

// Set by main before the tests run; each test reads it to tell PROJ where to search.
std::filesystem::path programFolder;

using Context = std::unique_ptr<PJ_CONTEXT, decltype(&proj_context_destroy)>;
using Object = std::unique_ptr<PJ, decltype(&proj_destroy)>;

// A context in which PROJ looks for its files in FOLDER alone.
Context searchingOnly(const std::filesystem::path& folder)
{
    Context context(proj_context_create(), proj_context_destroy);
    const std::string text = folder.string();
    // Holds a pointer into text, so text must outlive the call below.
    const char* paths[] = {text.c_str()};
    proj_context_set_search_paths(context.get(), 1, paths);
    // Keeps PROJ from printing errors, one of which is expected below; failures still show as null
    // objects and in the context's error number.
    proj_log_level(context.get(), PJ_LOG_NONE);
    return context;
}

// Gives an empty Object when PROJ cannot make one. The context must outlive the object, so the
// tests declare it first.
Object create(const Context& context, const char* definition)
{
    return Object(proj_create(context.get(), definition), proj_destroy);
}

TEST(ProjDatabase, BesideTheProgramGivesEpsgRecords)
{
    ASSERT_TRUE(std::filesystem::exists(programFolder / "proj.db")) << programFolder;
    struct Record {
        const char* code;
        PJ_TYPE type;
        const char* name;
    };
    const Record records[] = {
        {"EPSG:3844", PJ_TYPE_PROJECTED_CRS, "Pulkovo 1942(58) / Stereo70"},
        {"EPSG:4258", PJ_TYPE_GEOGRAPHIC_2D_CRS, "ETRS89"},
        {"urn:ogc:def:coordinateOperation:EPSG::15994", PJ_TYPE_TRANSFORMATION, "Pulkovo 1942(58) to ETRS89 (4)"},
    };
    const Context context = searchingOnly(programFolder);
    for (const Record& record : records) {
        SCOPED_TRACE(record.code);
        const Object object = create(context, record.code);
        // Stops the test here, before a null object reaches the calls below.
        ASSERT_NE(object.get(), nullptr) << proj_context_errno_string(context.get(), proj_context_errno(context.get()));
        EXPECT_EQ(proj_get_type(object.get()), record.type);
        EXPECT_STREQ(proj_get_name(object.get()), record.name);
    }
    // Made again because the loop's objects are gone after each pass.
    const Object operation = create(context, "urn:ogc:def:coordinateOperation:EPSG::15994");
    ASSERT_NE(operation.get(), nullptr);
    // The accuracy is in metres.
    EXPECT_DOUBLE_EQ(proj_coordoperation_get_accuracy(context.get(), operation.get()), 3.0);
}

TEST(ProjDatabase, NoneInAFolderWithoutIt)
{
    const std::filesystem::path empty = programFolder / "no-proj-db";
    // Does nothing if an earlier run left the folder there.
    std::filesystem::create_directories(empty);
    ASSERT_FALSE(std::filesystem::exists(empty / "proj.db"));
    const Context context = searchingOnly(empty);
    // The test above finds this same code, so a null here comes from the folder searched and not
    // from the code.
    const Object object = create(context, "EPSG:3844");
    EXPECT_EQ(object.get(), nullptr);
}

// Stereo 70's projection on Krassowsky's ellipsoid; the figures are cct's (PROJ 9.1.1).
TEST(ProjPipeline, ObliqueStereographicAsCctGivesIt)
{
    struct Case {
        double longitude, latitude, easting, northing;
    };
    const Case cases[] = {
        {25.0, 46.0, 500000.0000, 500000.0000},
        {26.1025, 44.4268, 587785.6029, 325790.2053},
        {27.6014, 47.1585, 697220.5747, 632008.9261},
        {21.2087, 45.7489, 205113.7704, 479102.8575},
    };
    const Context context = searchingOnly(programFolder);
    // The projection step takes radians, so a first step converts the degrees. Run backwards, the
    // pipeline ends with that step and gives degrees again.
    const Object pipeline = create(context, "+proj=pipeline +step +proj=unitconvert +xy_in=deg +xy_out=rad "
                                            "+step +proj=sterea +lat_0=46 +lon_0=25 +k=0.99975 +x_0=500000 "
                                            "+y_0=500000 +ellps=krass");
    ASSERT_NE(pipeline.get(), nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.latitude << " " << c.longitude);
        // Longitude goes first, as x.
        PJ_COORD projected = proj_trans(pipeline.get(), PJ_FWD, proj_coord(c.longitude, c.latitude, 0, 0));
        // The expected figures have four decimals, so the tolerance is one unit of the last, 0.1
        // mm.
        EXPECT_NEAR(projected.xy.x, c.easting, 1e-4);
        EXPECT_NEAR(projected.xy.y, c.northing, 1e-4);
        // Starts from the computed point, not the rounded figures, so the tolerance can be as
        // tight as 1e-9 degrees, about 0.1 mm on the ground.
        PJ_COORD back = proj_trans(pipeline.get(), PJ_INV, projected);
        EXPECT_NEAR(back.lp.lam, c.longitude, 1e-9);
        EXPECT_NEAR(back.lp.phi, c.latitude, 1e-9);
    }
}

}  // namespace

// The program's own folder, from its path, is where the programs put proj.db.
int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    // A relative argv[0] is resolved against the current directory, so this comes before any test
    // could change it.
    programFolder = std::filesystem::absolute(argv[0]).parent_path();
    return RUN_ALL_TESTS();
}
