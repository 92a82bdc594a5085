#include "TempFolder_win.h"

#include "job/Job.h"
#include "platform/ExpandPath.h"

#include <gtest/gtest.h>

namespace {

using ExpandPathTest = TempFolder;

TEST_F(ExpandPathTest, ExpandsTheDefaultsAgainstTheCurrentDirectory)
{
    // A folder with letters that no 8-bit code page of the users' holds all of.
    for (const wchar_t* above : {L"A", L"M\u0103sur\u0103tori \u0218\u021B\u0219\u021A \u8868"}) {
        fs::create_directories(root_ / above / "B" / "C");
        fs::current_path(root_ / above / "B" / "C");
        std::wstring a = ExpandPath((root_ / above).wstring()).value();

        JobFields fields;
        NormaliseAtStartUp(fields, ExpandPath);
        EXPECT_EQ(fields.ModelFile, a + L"\\_Models\\ETRS89 (phi,lambda,h) - Stereo '70 (N,E,H).mtr");
        EXPECT_EQ(fields.CoordInput, a + L"\\_Points\\TestFile.coo");
        EXPECT_EQ(fields.CoordOutput, a + L"\\_Points\\TestFile.csv");
        EXPECT_EQ(fields.EntitiesInput, a + L"\\_Points\\GEdraw_Test.coo");
        EXPECT_EQ(fields.EntitiesOutput, a + L"\\_Points\\GEdraw_Test.kmz");
    }
}

// The buffer holds 260 UTF-16 units, whatever the letters: a letter that takes two bytes in a
// double-byte code page or in UTF-8 counts once.
TEST_F(ExpandPathTest, TakesNoResultThatDoesNotFitTheBuffer)
{
    fs::path deep = root_;
    while (deep.wstring().size() < 200)
        deep /= L"deep-\u0219\u8868";
    fs::create_directories(deep);
    fs::current_path(deep);
    std::wstring cwd = ExpandPath(L".").value();
    auto relative = [&](std::size_t total) { return std::wstring(total - cwd.size() - 1, L'\u021B'); };

    EXPECT_EQ(ExpandPath(relative(259)), cwd + L"\\" + relative(259));
    EXPECT_EQ(ExpandPath(relative(260)), std::nullopt);
    EXPECT_EQ(ExpandPath(relative(300)), std::nullopt);

    JobFields fields;
    fields.CoordInput = relative(300) + L".coo";
    NormaliseAtStartUp(fields, ExpandPath);
    EXPECT_EQ(fields.CoordInput, relative(300) + L".coo");
    EXPECT_EQ(fields.CoordOutput, relative(300) + L".csv");
}

}  // namespace
