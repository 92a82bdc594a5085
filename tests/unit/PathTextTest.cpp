#include "job/PathText.h"

#include <gtest/gtest.h>

#include <cctype>

namespace {

LeadBytes SingleByte()
{
    return {};
}

// Code page 932: lead bytes 0x81-0x9F and 0xE0-0xFC; many trail bytes equal "\".
LeadBytes ShiftJis()
{
    LeadBytes lead;
    lead.AddRange(0x81, 0x9F);
    lead.AddRange(0xE0, 0xFC);
    return lead;
}

// "\x95\x5C" is one double-byte character whose trail byte is "\".
const std::string Hyo = "\x95\x5C";

struct PathCase {
    const char* what;
    std::string path;
    bool doubleByte;
    std::string extension, name, directory, coordOutput;
};

void PrintTo(const PathCase& c, std::ostream* os)
{
    *os << c.what;
}

class PathOperations : public testing::TestWithParam<PathCase> {};

TEST_P(PathOperations, SplitAndDerive)
{
    const PathCase& c = GetParam();
    LeadBytes lead = c.doubleByte ? ShiftJis() : SingleByte();
    EXPECT_EQ(ExtensionPart(c.path, lead), c.extension);
    EXPECT_EQ(NamePart(c.path, lead), c.name);
    EXPECT_EQ(DirectoryPart(c.path, lead), c.directory);
    EXPECT_EQ(DeriveCoordOutput(c.path, lead), c.coordOutput);
}

INSTANTIATE_TEST_SUITE_P(
    , PathOperations,
    testing::Values(
        PathCase{"folder", "C:\\Data\\a.coo", false, ".coo", "a.coo", "C:\\Data", "C:\\Data\\a.csv"},
        PathCase{"root keeps its delimiter", "C:\\a.coo", false, ".coo", "a.coo", "C:\\", "C:\\a.csv"},
        PathCase{"bare name", "a.coo", false, ".coo", "a.coo", "", "a.csv"},
        PathCase{"upper-case CSV", "D:\\x\\pts.CSV", false, ".CSV", "pts.CSV", "D:\\x", "D:\\x\\pts (1).csv"},
        PathCase{"lower-case csv", "D:\\x\\pts.csv", false, ".csv", "pts.csv", "D:\\x", "D:\\x\\pts (1).csv"},
        PathCase{"mixed-case csv", "D:\\x\\pts.cSv", false, ".cSv", "pts.cSv", "D:\\x", "D:\\x\\pts (1).csv"},
        PathCase{"csv with more after it", "D:\\x\\pts.csvx", false, ".csvx", "pts.csvx", "D:\\x", "D:\\x\\pts.csv"},
        PathCase{"txt", "D:\\x\\pts.txt", false, ".txt", "pts.txt", "D:\\x", "D:\\x\\pts.csv"},
        PathCase{"dot in a folder name", "D:\\x.y\\pts", false, "", "pts", "D:\\x.y", "D:\\x.y\\pts.csv"},
        PathCase{"two extensions", "D:\\x\\pts.csv.bak", false, ".bak", "pts.csv.bak", "D:\\x", "D:\\x\\pts.csv.csv"},
        PathCase{"drive-relative", "C:a.coo", false, ".coo", "a.coo", "C:", "C:a.csv"},
        PathCase{"doubled backslash", "C:\\Data\\\\a", false, "", "a", "C:\\Data\\\\", "C:\\Data\\\\a.csv"},
        PathCase{"network share", "\\\\srv\\share\\a.geo", false, ".geo", "a.geo", "\\\\srv\\share",
                 "\\\\srv\\share\\a.csv"},
        PathCase{"trailing backslash", "C:\\Data\\", false, "", "", "C:\\Data", "C:\\Data\\.csv"},
        PathCase{"empty", "", false, "", "", "", ".csv"},
        // A trail byte "\" is no delimiter: the search goes on before its lead byte.
        PathCase{"trail byte ends the name", "C:\\x." + Hyo, true, "." + Hyo, "x." + Hyo, "C:\\", "C:\\x.csv"},
        PathCase{"trail byte read as single bytes", "C:\\x." + Hyo, false, "", "", "C:\\x.\x95", "C:\\x.\x95\\.csv"},
        PathCase{"trail byte before the last backslash", "C:\\" + Hyo + "\\a.coo", true, ".coo", "a.coo", "C:\\" + Hyo,
                 "C:\\" + Hyo + "\\a.csv"},
        PathCase{"even run of lead bytes", "\x95\x95\\a", true, "", "a", "\x95\x95", "\x95\x95\\a.csv"}),
    [](const auto& info) {
        std::string name;
        for (char c : std::string(info.param.what))
            name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        return name;
    });

TEST(ReplaceExtension, ReplacesOnlyAnExtensionOfTheName)
{
    LeadBytes lead = SingleByte();
    EXPECT_EQ(ReplaceExtension("..\\..\\_Points\\GEdraw_Test.coo", ".kmz", lead), "..\\..\\_Points\\GEdraw_Test.kmz");
    EXPECT_EQ(ReplaceExtension("D:\\x.y\\pts", ".kmz", lead), "D:\\x.y\\pts.kmz");
    EXPECT_EQ(ReplaceExtension("pts.", ".kmz", lead), "pts.kmz");
    EXPECT_EQ(ReplaceExtension(".coo", ".kmz", lead), ".kmz");
    EXPECT_EQ(ReplaceExtension("C:\\" + Hyo, ".kmz", ShiftJis()), "C:\\" + Hyo + ".kmz");
}

TEST(ExpandedFromBuffer, TakesTheBufferOnlyWhenThePathFits)
{
    const char buffer[] = "C:\\A\\_Points\\TestFile.coo";
    EXPECT_EQ(ExpandedFromBuffer(25, buffer, 260), std::string(buffer));
    EXPECT_EQ(ExpandedFromBuffer(259, std::string(259, 'x').c_str(), 260), std::string(259, 'x'));
    EXPECT_EQ(ExpandedFromBuffer(0, buffer, 260), std::string());
    // A result that does not fit reports the size it needs, with its terminating zero.
    EXPECT_EQ(ExpandedFromBuffer(260, buffer, 260), std::nullopt);
    EXPECT_EQ(ExpandedFromBuffer(301, buffer, 260), std::nullopt);
}

}  // namespace
