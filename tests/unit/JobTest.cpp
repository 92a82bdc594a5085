/*
 * Exercises the rules that fill JobFields, first at start-up and then after a file is picked,
 * without opening a dialog. Start-up expands the input paths through a function passed in, which a
 * recording fake replaces here, and then derives the outputs from the results. A pick sets one
 * input and, where there is one, its output, leaving the other members alone.
 */
#include "job/Job.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Expands against C:\A\B\C the way the full-path call does for the three defaults.
struct FakeExpander {
    // A pointer, so that copies of the fake still write to the one list the test reads.
    std::vector<std::wstring>* calls;
    std::optional<std::wstring> operator()(const std::wstring& path) const
    {
        calls->push_back(path);
        const std::wstring up = L"..\\..\\";
        // Anything that does not climb two folders is refused, which stands for a path the real
        // expander could not give back.
        if (path.rfind(up, 0) != 0)
            return std::nullopt;
        // Two levels up from C:\A\B\C is C:\A, so "..\..\_Points\TestFile.coo" loses its first six
        // characters and becomes C:\A\_Points\TestFile.coo.
        return L"C:\\A\\" + path.substr(up.size());
    }
};

TEST(NormaliseAtStartUp, ExpandsTheDefaultsAndDerivesTheOutputs)
{
    JobFields fields;
    std::vector<std::wstring> calls;
    NormaliseAtStartUp(fields, FakeExpander{&calls});

    EXPECT_EQ(fields.ModelFile, L"C:\\A\\_Models\\ETRS89 (phi,lambda,h) - Stereo '70 (N,E,H).mtr");
    EXPECT_EQ(fields.CoordInput, L"C:\\A\\_Points\\TestFile.coo");
    EXPECT_EQ(fields.CoordOutput, L"C:\\A\\_Points\\TestFile.csv");
    EXPECT_EQ(fields.EntitiesInput, L"C:\\A\\_Points\\GEdraw_Test.coo");
    EXPECT_EQ(fields.EntitiesOutput, L"C:\\A\\_Points\\GEdraw_Test.kmz");
    EXPECT_EQ(fields.ModelIndex, 1);
    EXPECT_TRUE(fields.UseReversed);
    // Three calls in this order and no more: the outputs are not expanded themselves but derived
    // from inputs that already are.
    EXPECT_EQ(calls,
              (std::vector<std::wstring>{JobFields{}.ModelFile, JobFields{}.CoordInput, JobFields{}.EntitiesInput}));
}

TEST(NormaliseAtStartUp, KeepsAPathThatDoesNotFitAndStillDerives)
{
    JobFields fields;
    // The capital extension matters: at start-up it turns into ".csv" in the same folder, where a
    // pick of such a file would give " (1).csv".
    fields.CoordInput = L"C:\\Data\\pts.CSV";  // the fake leaves it unexpanded
    std::vector<std::wstring> calls;
    NormaliseAtStartUp(fields, FakeExpander{&calls});
    EXPECT_EQ(fields.CoordInput, L"C:\\Data\\pts.CSV");
    // At start-up the output is only given the new extension, with no test for CSV.
    EXPECT_EQ(fields.CoordOutput, L"C:\\Data\\pts.csv");
}

TEST(Pickers, UseTheirOwnDialogsAndMembers)
{
    JobFields fields;
    // Addresses are compared, so an equal copy would not do. The two point pickers share one
    // dialog, while each has a member of its own.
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
        std::wstring member, directory, name;
    };
    // The last backslash separates folder from name and is dropped, except at a root, where "C:"
    // alone would mean the drive's current directory. A path ending in a backslash gives an empty
    // name.
    const Case cases[] = {
        {L"pts.coo", L"", L"pts.coo"},
        {L"C:\\Data\\a.coo", L"C:\\Data", L"a.coo"},
        {L"C:\\a.coo", L"C:\\", L"a.coo"},
        {L"\\a.coo", L"\\", L"a.coo"},
        // The dialog drops one of the two.
        {L"C:\\Data\\\\a.coo", L"C:\\Data\\", L"a.coo"},
        {L"C:\\Data\\", L"C:\\Data", L""},
    };
    for (const Case& c : cases) {
        PickerStart start = PickerStartFor(c.member);
        EXPECT_EQ(start.directory, c.directory) << c.member;
        EXPECT_EQ(start.name, c.name) << c.member;
    }
    // A folder name ending in a letter whose second byte in code page 932 is "\" keeps it.
    EXPECT_EQ(PickerStartFor(L"C:\\\u8868\\a.coo").directory, L"C:\\\u8868");
    PickerStart romanian = PickerStartFor(L"C:\\Users\\\u0218tefan\\Proiec\u021Bii\\pts.coo");
    // Letters outside common 8-bit code pages must pass through the split unchanged.
    EXPECT_EQ(romanian.directory, L"C:\\Users\\\u0218tefan\\Proiec\u021Bii");
    EXPECT_EQ(romanian.name, L"pts.coo");
}

TEST(Pickers, FollowUpTouchesOnlyThePickersMembers)
{
    struct Case {
        Picker picker;
        std::wstring chosen;
        JobFields expected;
    };
    JobFields before;
    // Marker texts no rule would produce, so an output that a pick should leave alone can be
    // recognised afterwards.
    before.CoordOutput = L"coord out";
    before.EntitiesOutput = L"entities out";
    // Builds an expected value from a copy of `before`, so each case states only the members that
    // change.
    auto with = [&](auto change) {
        JobFields f = before;
        change(f);
        return f;
    };
    // A CSV input, in any case of letters, gets " (1)" in its output name, since file names on
    // Windows ignore case and the output would otherwise be the input itself. EntitiesInput has no
    // such rule because its output ends in ".kmz".
    const Case cases[] = {
        {Picker::ModelFile, L"D:\\m\\x.mtrs", with([](JobFields& f) { f.ModelFile = L"D:\\m\\x.mtrs"; })},
        {Picker::CoordInput, L"D:\\x\\pts.CSV", with([](JobFields& f) {
             f.CoordInput = L"D:\\x\\pts.CSV";
             f.CoordOutput = L"D:\\x\\pts (1).csv";
         })},
        {Picker::CoordInput, L"D:\\x.y\\pts", with([](JobFields& f) {
             f.CoordInput = L"D:\\x.y\\pts";
             f.CoordOutput = L"D:\\x.y\\pts.csv";
         })},
        {Picker::EntitiesInput, L"D:\\e\\ents.csv", with([](JobFields& f) {
             f.EntitiesInput = L"D:\\e\\ents.csv";
             f.EntitiesOutput = L"D:\\e\\ents.kmz";
         })},
    };
    for (const Case& c : cases) {
        JobFields fields = before;
        ApplyPick(c.picker, fields, c.chosen);
        // All five members are compared, so a pick that spills into another picker's fields fails
        // too.
        EXPECT_EQ(fields.ModelFile, c.expected.ModelFile) << c.chosen;
        EXPECT_EQ(fields.CoordInput, c.expected.CoordInput) << c.chosen;
        EXPECT_EQ(fields.CoordOutput, c.expected.CoordOutput) << c.chosen;
        EXPECT_EQ(fields.EntitiesInput, c.expected.EntitiesInput) << c.chosen;
        EXPECT_EQ(fields.EntitiesOutput, c.expected.EntitiesOutput) << c.chosen;
    }
}

}  // namespace
