/*
 * Checks that the parsers accept two sample coordinate files and give plausible coordinates for
 * them. ReadSample loads a file from a directory set at build time into one string, which goes to
 * ParseCoordinates or ParseEntities. Both return a variant, so each test first takes the
 * successful alternative by pointer and stops with the line and problem if there is none. The
 * bounds are loose ranges, not exact values.
 */
#include "velquor/files/EntitiesFile.h"
#include "velquor/files/tests/ReadPoints.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

using namespace velquor;

namespace {

std::string ReadSample(const std::string& name)
{
    std::ifstream file(std::string(VELQUOR_SAMPLE_DIR) + "/" + name, std::ios::binary);
    // A missing file is reported but does not stop here: the function then returns an empty
    // string, which goes on to the parser.
    EXPECT_TRUE(file) << name;
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// The sample points lie in Romania, in Stereo 70: within some 300 km of its origin at
// 500000, 500000, with heights from the Black Sea coast to the peaks.
TEST(SampleFiles, TestFileHoldsStereo70PointsInRomania)
{
    auto result = ParseCoordinates(ReadSample("TestFile.coo"));
    const auto* points = std::get_if<std::vector<NamedPoint>>(&result);
    // The message is built only on failure, so std::get<FileError> cannot throw when the parse
    // succeeded.
    ASSERT_NE(points, nullptr) << std::get<FileError>(result).line << ": " << std::get<FileError>(result).problem;
    EXPECT_GE(points->size(), 24u);
    for (const NamedPoint& p : *points) {
        EXPECT_TRUE(p.hasThird) << p.name;
        EXPECT_TRUE(p.value[0] > 200000 && p.value[0] < 800000) << p.name << " northing";
        EXPECT_TRUE(p.value[1] > 100000 && p.value[1] < 900000) << p.name << " easting";
        EXPECT_TRUE(p.value[2] > 0 && p.value[2] < 2600) << p.name << " height";
    }
}

// Stereo 70 northings and eastings in Romania stay within some 300 km of 500000.
TEST(SampleFiles, EntitiesTestHoldsEachKindInStereo70)
{
    auto result = ParseEntities(ReadSample("GEdraw_Test.coo"));
    const auto* entities = std::get_if<std::vector<Entity>>(&result);
    ASSERT_NE(entities, nullptr) << std::get<FileError>(result).line << ": " << std::get<FileError>(result).problem;
    int kinds[3] = {};
    for (const Entity& e : *entities) {
        // The enumerator's value is the index, so kinds must stay within 0 to 2.
        ++kinds[static_cast<int>(e.kind)];
        for (const auto& v : e.vertices) {
            EXPECT_TRUE(v[0] > 200000 && v[0] < 800000) << e.name << " northing";
            EXPECT_TRUE(v[1] > 100000 && v[1] < 900000) << e.name << " easting";
        }
    }
    EXPECT_GE(kinds[static_cast<int>(EntityKind::Point)], 2);
    EXPECT_GE(kinds[static_cast<int>(EntityKind::Line)], 1);
    EXPECT_GE(kinds[static_cast<int>(EntityKind::Polygon)], 1);
}

}  // namespace
