/*
 * Compares the converter's parameter text, character by character, with what each request kind
 * should produce, and then checks which field is reported as missing. Both functions work from the
 * same JobFields and look only at the members their kind uses. The expected strings are the
 * contract with the converter, so a change to one of them is a change to what the converter
 * receives.
 */
#include "converter/ConverterRequest.h"

#include <gtest/gtest.h>

namespace {

// Leaves ModelIndex and UseReversed at their defaults, which appear in the expected lines as "1"
// and "T".
JobFields Example()
{
    JobFields f;
    f.ModelFile = L"C:\\M\\a.mtr";
    f.CoordInput = L"C:\\P\\in.coo";
    f.CoordOutput = L"C:\\P\\in.csv";
    f.EntitiesInput = L"C:\\P\\e.coo";
    f.EntitiesOutput = L"C:\\P\\e.kmz";
    return f;
}

TEST(BuildCommandLine, GivesTheExactParameterTextOfEachKind)
{
    struct Case {
        const wchar_t* what;
        RequestKind kind;
        JobFields fields;
        // Written as the low 32 bits, unsigned: 0x1234 gives 4660, 0x80000000 gives 2147483648
        // without a minus sign, and a 64-bit handle of all ones gives 4294967295.
        std::uintptr_t window;
        std::wstring expected;
    };
    JobFields notReversed = Example();
    notReversed.UseReversed = false;
    notReversed.ModelIndex = 42;
    // Nothing is trimmed or escaped: blanks, a final backslash and an inner quote go between the
    // quotes as they are.
    JobFields odd = Example();
    odd.ModelFile = L"   ";
    odd.CoordInput = L"C:\\P\\";
    odd.CoordOutput = L"a\"b";
    JobFields romanian = Example();
    romanian.CoordInput = L"C:\\Users\\\u0218tefan\\Proiec\u021Bii\\pts.coo";
    romanian.CoordOutput = L"C:\\Users\\\u0218tefan\\Proiec\u021Bii\\pts.csv";
    // With both coordinate paths empty, the entities lines must still be complete, which shows
    // that they take nothing from those members.
    JobFields noCoordinates = Example();
    noCoordinates.CoordInput.clear();
    noCoordinates.CoordOutput.clear();
    const Case cases[] = {
        {L"convert", RequestKind::ConvertFile, Example(), 0x1234,
         L"\"/F\" \"C:\\M\\a.mtr\" \"1\" \"T\" \"C:\\P\\in.coo\" \"C:\\P\\in.csv\" \"F\" \"4660\""},
        {L"not reversed", RequestKind::ConvertFile, notReversed, 0x1234,
         L"\"/F\" \"C:\\M\\a.mtr\" \"42\" \"F\" \"C:\\P\\in.coo\" \"C:\\P\\in.csv\" \"F\" \"4660\""},
        {L"top bit of the handle", RequestKind::ConvertFile, Example(), 0x80000000u,
         L"\"/F\" \"C:\\M\\a.mtr\" \"1\" \"T\" \"C:\\P\\in.coo\" \"C:\\P\\in.csv\" \"F\" "
         L"\"2147483648\""},
        {L"all bits of a 64-bit handle", RequestKind::ConvertFile, Example(), ~std::uintptr_t{0},
         L"\"/F\" \"C:\\M\\a.mtr\" \"1\" \"T\" \"C:\\P\\in.coo\" \"C:\\P\\in.csv\" \"F\" "
         L"\"4294967295\""},
        {L"texts passed unchanged", RequestKind::ConvertFile, odd, 7,
         L"\"/F\" \"   \" \"1\" \"T\" \"C:\\P\\\" \"a\"b\" \"F\" \"7\""},
        {L"letters outside the ANSI code page", RequestKind::ConvertFile, romanian, 7,
         L"\"/F\" \"C:\\M\\a.mtr\" \"1\" \"T\" \"C:\\Users\\\u0218tefan\\Proiec\u021Bii\\pts.coo\" "
         L"\"C:\\Users\\\u0218tefan\\Proiec\u021Bii\\pts.csv\" \"F\" \"7\""},
        {L"kmz", RequestKind::EntitiesToKmz, noCoordinates, 0x1234,
         L"\"/D\" \"C:\\M\\a.mtr\" \"1\" \"C:\\P\\e.coo\" \"F\" \"C:\\P\\e.kmz\" \"F\""},
        {L"earth", RequestKind::EntitiesToEarth, noCoordinates, 0x1234,
         L"\"/D\" \"C:\\M\\a.mtr\" \"1\" \"C:\\P\\e.coo\" \"F\""},
    };
    // The window is passed for every kind, but the "/D" lines have no argument for it.
    for (const Case& c : cases)
        EXPECT_EQ(BuildCommandLine(c.kind, c.fields, c.window), c.expected) << c.what;
}

TEST(FirstEmptyMember, TestsOnlyTheKindsOwnMembersInOrder)
{
    using Field = std::wstring JobFields::*;
    struct Case {
        RequestKind kind;
        // Members to empty before the call; a null entry clears nothing.
        Field cleared[2];
        Field expected;  // nullptr: nothing missing
    };
    using F = JobFields;
    // When two members are empty, the one earlier on the command line is reported: ModelFile
    // before EntitiesInput, and an input before its output. Clearing members of another kind
    // reports nothing, and EntitiesToEarth does not miss an output.
    const Case cases[] = {
        {RequestKind::ConvertFile, {&F::CoordOutput, nullptr}, &F::CoordOutput},
        {RequestKind::ConvertFile, {&F::CoordOutput, &F::ModelFile}, &F::ModelFile},
        {RequestKind::ConvertFile, {&F::CoordInput, &F::CoordOutput}, &F::CoordInput},
        {RequestKind::ConvertFile, {&F::EntitiesInput, &F::EntitiesOutput}, nullptr},
        {RequestKind::EntitiesToKmz, {&F::EntitiesOutput, nullptr}, &F::EntitiesOutput},
        {RequestKind::EntitiesToKmz, {&F::EntitiesOutput, &F::EntitiesInput}, &F::EntitiesInput},
        {RequestKind::EntitiesToKmz, {&F::CoordInput, &F::CoordOutput}, nullptr},
        {RequestKind::EntitiesToEarth, {&F::EntitiesOutput, &F::CoordInput}, nullptr},
        {RequestKind::EntitiesToEarth, {&F::EntitiesInput, nullptr}, &F::EntitiesInput},
        {RequestKind::EntitiesToEarth, {&F::ModelFile, &F::EntitiesInput}, &F::ModelFile},
    };
    // Counted by index because a member pointer has no readable form for the failure message.
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        JobFields fields = Example();
        for (auto member : c.cleared)
            if (member)
                (fields.*member).clear();
        // The result is compared by address: it points into the fields passed in, so the caller
        // can tell which member it is, and it is valid only as long as they are.
        EXPECT_EQ(FirstEmptyMember(c.kind, fields), c.expected ? &(fields.*c.expected) : nullptr) << L"case " << i;
    }
    JobFields blanks = Example();
    blanks.CoordOutput.assign(3, L' ');  // a field of blanks is not empty
    EXPECT_EQ(FirstEmptyMember(RequestKind::ConvertFile, blanks), nullptr);
}

}  // namespace
