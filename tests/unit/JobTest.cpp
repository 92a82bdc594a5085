#include "job/Job.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Expands against C:\A\B\C the way the full-path call does for the three defaults.
struct FakeExpander {
    std::vector<std::string>* calls;
    std::optional<std::string> operator()(const std::string& path) const
    {
        calls->push_back(path);
        const std::string up = "..\\..\\";
        if (path.rfind(up, 0) != 0)
            return std::nullopt;
        return "C:\\A\\" + path.substr(up.size());
    }
};

TEST(NormaliseAtStartUp, ExpandsTheDefaultsAndDerivesTheOutputs)
{
    JobFields fields;
    std::vector<std::string> calls;
    NormaliseAtStartUp(fields, FakeExpander{&calls}, LeadBytes{});

    EXPECT_EQ(fields.ModelFile, "C:\\A\\_Models\\ETRS89 (phi,lambda,h) - Stereo '70 (N,E,H).mtr");
    EXPECT_EQ(fields.CoordInput, "C:\\A\\_Points\\TestFile.coo");
    EXPECT_EQ(fields.CoordOutput, "C:\\A\\_Points\\TestFile.csv");
    EXPECT_EQ(fields.EntitiesInput, "C:\\A\\_Points\\GEdraw_Test.coo");
    EXPECT_EQ(fields.EntitiesOutput, "C:\\A\\_Points\\GEdraw_Test.kmz");
    EXPECT_EQ(fields.ModelIndex, 1);
    EXPECT_TRUE(fields.UseReversed);
    EXPECT_EQ(calls,
              (std::vector<std::string>{JobFields{}.ModelFile, JobFields{}.CoordInput, JobFields{}.EntitiesInput}));
}

TEST(NormaliseAtStartUp, KeepsAPathThatDoesNotFitAndStillDerives)
{
    JobFields fields;
    fields.CoordInput = "C:\\Data\\pts.CSV";  // the fake leaves it unexpanded
    std::vector<std::string> calls;
    NormaliseAtStartUp(fields, FakeExpander{&calls}, LeadBytes{});
    EXPECT_EQ(fields.CoordInput, "C:\\Data\\pts.CSV");
    // At start-up the output is only given the new extension, with no test for CSV.
    EXPECT_EQ(fields.CoordOutput, "C:\\Data\\pts.csv");
}

TEST(Pickers, UseTheirOwnDialogsAndMembers)
{
    JobFields fields;
    EXPECT_EQ(&DialogFor(Picker::ModelFile), &ModelDialog);
    EXPECT_EQ(&DialogFor(Picker::CoordInput), &CoordinatesDialog);
    EXPECT_EQ(&DialogFor(Picker::EntitiesInput), &CoordinatesDialog);
    EXPECT_EQ(&MemberFor(Picker::ModelFile, fields), &fields.ModelFile);
    EXPECT_EQ(&MemberFor(Picker::CoordInput, fields), &fields.CoordInput);
    EXPECT_EQ(&MemberFor(Picker::EntitiesInput, fields), &fields.EntitiesInput);
}

TEST(Pickers, StartFromTheMembersCurrentText)
{
    struct Case {
        std::string member, directory, name;
    };
    const Case cases[] = {
        {"pts.coo", "", "pts.coo"},
        {"C:\\Data\\a.coo", "C:\\Data", "a.coo"},
        {"C:\\a.coo", "C:\\", "a.coo"},
        {"\\a.coo", "\\", "a.coo"},
        // The dialog drops one of the two.
        {"C:\\Data\\\\a.coo", "C:\\Data\\", "a.coo"},
        {"C:\\Data\\", "C:\\Data", ""},
    };
    for (const Case& c : cases) {
        PickerStart start = PickerStartFor(c.member, LeadBytes{});
        EXPECT_EQ(start.directory, c.directory) << c.member;
        EXPECT_EQ(start.name, c.name) << c.member;
    }
    // A folder name ending in a double-byte character whose trail byte is "\" keeps it.
    LeadBytes shiftJis;
    shiftJis.AddRange(0x81, 0x9F);
    EXPECT_EQ(PickerStartFor("C:\\\x95\x5C\\a.coo", shiftJis).directory, "C:\\\x95\x5C");
}

TEST(Pickers, FollowUpTouchesOnlyThePickersMembers)
{
    struct Case {
        Picker picker;
        std::string chosen;
        JobFields expected;
    };
    JobFields before;
    before.CoordOutput = "coord out";
    before.EntitiesOutput = "entities out";
    auto with = [&](auto change) {
        JobFields f = before;
        change(f);
        return f;
    };
    const Case cases[] = {
        {Picker::ModelFile, "D:\\m\\x.mtrs", with([](JobFields& f) { f.ModelFile = "D:\\m\\x.mtrs"; })},
        {Picker::CoordInput, "D:\\x\\pts.CSV", with([](JobFields& f) {
             f.CoordInput = "D:\\x\\pts.CSV";
             f.CoordOutput = "D:\\x\\pts (1).csv";
         })},
        {Picker::CoordInput, "D:\\x.y\\pts", with([](JobFields& f) {
             f.CoordInput = "D:\\x.y\\pts";
             f.CoordOutput = "D:\\x.y\\pts.csv";
         })},
        {Picker::EntitiesInput, "D:\\e\\ents.csv", with([](JobFields& f) {
             f.EntitiesInput = "D:\\e\\ents.csv";
             f.EntitiesOutput = "D:\\e\\ents.kmz";
         })},
    };
    for (const Case& c : cases) {
        JobFields fields = before;
        ApplyPick(c.picker, fields, c.chosen, LeadBytes{});
        EXPECT_EQ(fields.ModelFile, c.expected.ModelFile) << c.chosen;
        EXPECT_EQ(fields.CoordInput, c.expected.CoordInput) << c.chosen;
        EXPECT_EQ(fields.CoordOutput, c.expected.CoordOutput) << c.chosen;
        EXPECT_EQ(fields.EntitiesInput, c.expected.EntitiesInput) << c.chosen;
        EXPECT_EQ(fields.EntitiesOutput, c.expected.EntitiesOutput) << c.chosen;
    }
}

}  // namespace
