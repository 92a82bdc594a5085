/*
 * Checks the two steps that turn a raw command line into a Request. CommandArguments splits the
 * text and drops the program name; ParseRequest then reads the list and returns a variant holding
 * either a Request or a wide-string reason for refusal. The tests feed ParseRequest hand-built
 * lists, so a fault in splitting can't show up as a fault in parsing.
 */
#include "velquor/Request.h"

#include <gtest/gtest.h>

namespace velquor {
namespace {

using Arguments = std::vector<std::wstring>;

// A backslash is an ordinary character here, and the next quote ends the argument. Under the usual
// Windows splitting rules, "C:\P\" "next" would instead come out as the single argument C:\P"
// next.
TEST(CommandArgumentsTest, QuotedArgumentsAreTakenAsTheyStand)
{
    struct Case {
        const wchar_t* line;
        // Leaves out the program name, so a line with nothing else, or an empty line, succeeds
        // with an empty list.
        Arguments expected;
    } cases[] = {
        {LR"("C:\Program Files\Velquor.exe" "/F" "C:\M\a.mtr" "1")", {L"/F", L"C:\\M\\a.mtr", L"1"}},
        {LR"(Velquor.exe "/D" "a b" "F")", {L"/D", L"a b", L"F"}},
        // A folder path ends in "\" right before its closing quote: no escape.
        {LR"(Velquor.exe "C:\P\" "next")", {L"C:\\P\\", L"next"}},
        {L"Velquor.exe  \t \"\" \"   \" bare \"x\"y", {L"", L"   ", L"bare", L"x", L"y"}},
        {LR"("Velquor.exe")", {}},
        {L"", {}},
    };
    for (const Case& c : cases) {
        auto arguments = CommandArguments(c.line);
        ASSERT_TRUE(arguments) << testing::PrintToString(std::wstring(c.line));
        EXPECT_EQ(*arguments, c.expected) << testing::PrintToString(std::wstring(c.line));
    }
    // An unclosed quote fails outright, with no partial list, which keeps it distinct from the
    // empty list of an empty line.
    EXPECT_FALSE(CommandArguments(LR"(Velquor.exe "/F" "open)"));
}

TEST(ParseRequestTest, TheThreeCommandLines)
{
    // The window is 2^32 - 1, the largest value that fits 32 bits; the refusal test covers the
    // next one up.
    auto file =
        ParseRequest({L"/F", L"C:\\M\\a.mtr", L"12", L"T", L"C:\\P\\in.coo", L"C:\\P\\in.csv", L"F", L"4294967295"});
    ASSERT_TRUE(std::holds_alternative<Request>(file));
    const Request& f = std::get<Request>(file);
    EXPECT_EQ(f.kind, RequestKind::ConvertFile);
    EXPECT_EQ(f.modelFile, L"C:\\M\\a.mtr");
    EXPECT_EQ(f.modelIndex, 12);
    EXPECT_TRUE(f.reversed);
    EXPECT_EQ(f.input, L"C:\\P\\in.coo");
    EXPECT_EQ(f.output, L"C:\\P\\in.csv");
    EXPECT_EQ(f.window, 4294967295u);

    // With /D the count picks the kind: seven arguments name an output file, five leave it empty.
    auto kmz = ParseRequest({L"/D", L"m.mtrs", L"2", L"e.coo", L"F", L"e.kmz", L"F"});
    ASSERT_TRUE(std::holds_alternative<Request>(kmz));
    const Request& k = std::get<Request>(kmz);
    EXPECT_EQ(k.kind, RequestKind::EntitiesToKmz);
    EXPECT_EQ(k.modelIndex, 2);
    EXPECT_EQ(k.input, L"e.coo");
    EXPECT_EQ(k.output, L"e.kmz");

    auto earth = ParseRequest({L"/D", L"m.mtr", L"1", L"e.coo", L"F"});
    ASSERT_TRUE(std::holds_alternative<Request>(earth));
    EXPECT_EQ(std::get<Request>(earth).kind, RequestKind::EntitiesToEarth);
    EXPECT_EQ(std::get<Request>(earth).output, L"");
}

TEST(ParseRequestTest, AnythingElseIsRefusedWithTheReason)
{
    // A valid /F line, so a row that changes one place can be refused for that place alone.
    const Arguments file = {L"/F", L"m.mtr", L"1", L"F", L"in.coo", L"out.csv", L"F", L"4660"};
    // Takes the list by value, leaving the base intact for the next row. Places count from 0 but
    // the messages count from 1: place 2 is reported as "Argument 3".
    auto with = [](Arguments arguments, std::size_t place, const wchar_t* text) {
        arguments[place] = text;
        return arguments;
    };
    struct Case {
        const char* name;
        Arguments arguments;
        // Only a part of the message, matched with find.
        const wchar_t* reason;
    } cases[] = {
        {"none", {}, L"ask for nothing"},
        {"unknown switch", with(file, 0, L"/X"), L"ask for nothing"},
        {"lower-case switch", with(file, 0, L"/f"), L"ask for nothing"},
        {"seven with /F", {L"/F", L"m", L"1", L"F", L"i", L"o", L"F"}, L"ask for nothing"},
        {"eight with /D", with(file, 0, L"/D"), L"ask for nothing"},
        {"six with /D", {L"/D", L"m", L"1", L"e", L"F", L"o"}, L"ask for nothing"},
        {"empty model", with(file, 1, L""), L"Argument 2 is \"\"; expected the model file"},
        {"index 0", with(file, 2, L"0"), L"Argument 3 is \"0\""},
        {"index signed", with(file, 2, L"-1"), L"Argument 3"},
        {"index not a number", with(file, 2, L"1x"), L"Argument 3"},
        {"index too large", with(file, 2, L"2147483648"), L"Argument 3"},
        {"reversed word", with(file, 3, L"True"), L"Argument 4 is \"True\"; expected T"},
        {"empty input", with(file, 4, L""), L"Argument 5"},
        {"empty output", with(file, 5, L""), L"Argument 6"},
        {"seventh not F", with(file, 6, L"T"), L"Argument 7"},
        {"window 0", with(file, 7, L"0"), L"Argument 8"},
        {"window beyond 32 bits", with(file, 7, L"4294967296"), L"Argument 8"},
        {"window in hex", with(file, 7, L"0x1234"), L"Argument 8"},
        {"entities fifth not F", {L"/D", L"m", L"1", L"e", L"T"}, L"Argument 5"},
        {"kmz seventh not F", {L"/D", L"m", L"1", L"e", L"F", L"o", L"x"}, L"Argument 7"},
        {"kmz empty output", {L"/D", L"m", L"1", L"e", L"F", L"", L"F"}, L"Argument 6"},
    };
    for (const Case& c : cases) {
        auto parsed = ParseRequest(c.arguments);
        ASSERT_TRUE(std::holds_alternative<std::wstring>(parsed)) << c.name;
        const std::wstring& reason = std::get<std::wstring>(parsed);
        EXPECT_NE(reason.find(c.reason), std::wstring::npos) << c.name << ": " << testing::PrintToString(reason);
        // Whatever the cause, the refusal also carries the usage text.
        EXPECT_NE(reason.find(Usage), std::wstring::npos) << c.name;
    }
}

}  // namespace
}  // namespace velquor
