#include "tests/SpreadsheetView.h"

#include <gtest/gtest.h>

namespace {

// Code page 1250 for the letters here; Latin-1 for the rest.
std::wstring CodePage1250(std::string_view bytes)
{
    std::wstring text;
    for (char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        text += byte == 0xBA ? L'\u015F' : byte == 0xFE ? L'\u0163' : static_cast<wchar_t>(byte);
    }
    return text;
}

const SpreadsheetSettings English{L',', L'.', L',', CodePage1250};
const SpreadsheetSettings Romanian{L';', L',', L'.', CodePage1250};
const SpreadsheetSettings SwissGerman{L';', L'.', L'\'', CodePage1250};

const std::vector<std::wstring> Header = {L"Name", L"phi", L"lambda", L"h"};

// The CSV of the sample's first point as the converter wrote it before under every setting:
// a table in English, one column of text in Romanian.
TEST(SpreadsheetView, ACommaCsvIsOneColumnUnderRomanianSettings)
{
    const std::string csv = "Name,phi,lambda,h\r\nBUCURESTI_01,44.430078151,26.100852637,107.110\r\n";
    const std::vector<SheetPoint> points = {{L"BUCURESTI_01", {44.430078151, 26.100852637, 107.11}}};
    EXPECT_TRUE(IsTableOfPoints(OpenAsSpreadsheet(csv, English), Header, points, 1e-9));
    const SheetRows rows = OpenAsSpreadsheet(csv, Romanian);
    EXPECT_FALSE(IsTableOfPoints(rows, Header, points, 1e-9));
    ASSERT_EQ(rows.size(), 2u);
    ASSERT_EQ(rows[1].size(), 1u);
    EXPECT_EQ(rows[1][0].text, L"BUCURESTI_01,44.430078151,26.100852637,107.110");
    EXPECT_FALSE(rows[1][0].number);
    // In the settings' own dialect it is the table.
    EXPECT_TRUE(IsTableOfPoints(
        OpenAsSpreadsheet("Name;phi;lambda;h\r\nBUCURESTI_01;44,430078151;26,100852637;107,110\r\n", Romanian), Header,
        points, 1e-9));
}

// A cell is a number by the settings' decimal sign and grouping: in Romanian, "107.110" is a
// hundred and seven thousand, and "44.430078151" no number at all.
TEST(SpreadsheetView, ReadsNumbersByTheSettings)
{
    struct Case {
        const SpreadsheetSettings& settings;
        const char* cell;
        std::optional<double> number;
    } cases[] = {
        {Romanian, "107.110", 107110},
        {Romanian, "44.430078151", std::nullopt},
        {Romanian, "44,430078151", 44.430078151},
        {Romanian, "-0,5", -0.5},
        {Romanian, "1.234.567,25", 1234567.25},
        {Romanian, "12.34", std::nullopt},
        {Romanian, "1.2345", std::nullopt},
        {English, "107.110", 107.11},
        {English, "\"1,234.5\"", 1234.5},
        {English, "\"44,430078151\"", std::nullopt},
        {SwissGerman, "1'234.5", 1234.5},
        {SwissGerman, "107.110", 107.11},
        {English, "", std::nullopt},
        {English, "P1", std::nullopt},
        {English, "-", std::nullopt},
        {English, "1e3", std::nullopt},
    };
    for (const Case& c : cases) {
        const SheetRows rows = OpenAsSpreadsheet(
            std::string("x") + static_cast<char>(c.settings.listSeparator) + c.cell + "\r\n", c.settings);
        ASSERT_EQ(rows.size(), 1u) << c.cell;
        ASSERT_EQ(rows[0].size(), 2u) << c.cell;
        EXPECT_EQ(rows[0][1].number, c.number) << c.cell;
    }
}

// A byte order mark decides the encoding, else the ANSI code page does; a first line "sep="
// names the separator; quotes hold separators, quotes and line breaks.
TEST(SpreadsheetView, TakesTheEncodingAndSeparatorAsASpreadsheetDoes)
{
    const std::string utf8 = "Name;phi;lambda;h\r\nBorna_\xC8\x98"
                             "an\xC8\x9B_1;44,5;26,5;107,11\r\n";
    const std::vector<SheetPoint> borna = {{L"Borna_\u0218an\u021B_1", {44.5, 26.5, 107.11}}};
    EXPECT_TRUE(IsTableOfPoints(OpenAsSpreadsheet("\xEF\xBB\xBF" + utf8, Romanian), Header, borna, 1e-9));
    // Without the mark, the UTF-8 name reads as code page 1250 letters.
    const SheetRows ansi = OpenAsSpreadsheet(utf8, Romanian);
    EXPECT_FALSE(IsTableOfPoints(ansi, Header, borna, 1e-9));
    EXPECT_EQ(ansi[1][0].text, CodePage1250("Borna_\xC8\x98"
                                            "an\xC8\x9B_1"));
    const std::string cp1250 = "Name;phi;lambda;h\r\nPia\xFE"
                               "a_Bucure\xBAti;44,5;26,5;\r\n";
    EXPECT_TRUE(IsTableOfPoints(OpenAsSpreadsheet(cp1250, Romanian), Header,
                                {{L"Pia\u0163a_Bucure\u015Fti", {44.5, 26.5, std::nullopt}}}, 1e-9));
    std::string utf16 = "\xFF\xFE";
    for (char16_t unit : std::u16string_view(u"Name;phi;lambda;h\r\n\u0219;1;2;\r\n")) {
        utf16 += static_cast<char>(unit & 0xFF);
        utf16 += static_cast<char>(unit >> 8);
    }
    EXPECT_TRUE(IsTableOfPoints(OpenAsSpreadsheet(utf16, Romanian), Header, {{L"\u0219", {1, 2, std::nullopt}}}, 0));

    const SheetRows named = OpenAsSpreadsheet("sep=,\r\nName,phi,lambda,h\r\nP1,44,26,107\r\n", Romanian);
    EXPECT_TRUE(IsTableOfPoints(named, Header, {{L"P1", {44, 26, 107}}}, 0));
    const SheetRows quoted =
        OpenAsSpreadsheet("Name;phi;lambda;h\r\n\"a;b \"\"c\"\"\r\nd\";1;2;3\nlast;4;5;6", Romanian);
    EXPECT_TRUE(IsTableOfPoints(quoted, Header, {{L"a;b \"c\"\r\nd", {1, 2, 3}}, {L"last", {4, 5, 6}}}, 0));
}

// Each kind of difference from the table is told.
TEST(SpreadsheetView, TellsWhereTheTableDiffers)
{
    const SheetRows rows = OpenAsSpreadsheet("Name,phi,lambda,h\r\nP1,1.5,2.5,\r\n", English);
    const std::vector<SheetPoint> points = {{L"P1", {1.5, 2.5, std::nullopt}}};
    EXPECT_TRUE(IsTableOfPoints(rows, Header, points, 0));
    EXPECT_FALSE(IsTableOfPoints(rows, {L"Name", L"N", L"E", L"H"}, points, 0));
    EXPECT_FALSE(IsTableOfPoints(rows, Header, {{L"P2", {1.5, 2.5, std::nullopt}}}, 0));
    EXPECT_FALSE(IsTableOfPoints(rows, Header, {{L"P1", {1.5, 2.6, std::nullopt}}}, 0.01));
    EXPECT_TRUE(IsTableOfPoints(rows, Header, {{L"P1", {1.5, 2.6, std::nullopt}}}, 0.2));
    EXPECT_FALSE(IsTableOfPoints(rows, Header, {{L"P1", {1.5, 2.5, 3.0}}}, 0));
    EXPECT_FALSE(IsTableOfPoints(rows, Header, {points[0], points[0]}, 0));
}

}  // namespace
