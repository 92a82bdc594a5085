/*
 * Builds CSV text in memory and compares it byte for byte with literals, so separators, rounding,
 * quoting and line endings are all pinned. WriteCsv appends a header and then the points to one
 * string, and the tests vary axes, names and dialect around it. The test of extra columns calls
 * the two append functions itself, since WriteCsv has no parameter for such columns. Two further
 * tests cover the choice of a dialect from a pair of settings and the search for bytes beyond
 * ASCII.
 */
#include "velquor/files/CsvFile.h"
#include "velquor/files/CoordinateFile.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace velquor;

namespace {

// The header goes in first and each point is appended to the same string, so the result is the
// text of a complete file. Left out, the dialect is the default one, which the tests below expect
// to be "," with ".".
std::string WriteCsv(const std::vector<Column>& axes, const std::vector<NamedPoint>& points, CsvDialect dialect = {})
{
    std::string out;
    AppendCsvHeader(out, axes, dialect);
    for (const NamedPoint& point : points)
        AppendCsvPoint(out, axes, point.name, point.value, point.hasThird, dialect);
    return out;
}

TEST(CsvFile, WritesHeaderAndOnePointALine)
{
    const std::vector<Column> axes = {{"N", 3}, {"E", 3}, {"H", 2}};
    // Each point aims at one rule. 326012.3456 rounds to 326012.346 at three decimals, and -0.0004
    // rounds to zero and must lose its minus sign. The 99.0 of "no height" must not appear,
    // because its flag is false, yet the separator before the empty field stays. A comma, a quote
    // or a line break in a name calls for quotes.
    const std::vector<NamedPoint> points = {
        {"P1", {326012.3456, 587001.0004, 78.126}, true, 1},
        {"no height", {1.5, -2.25, 99.0}, false, 2},
        {"a,b", {0.0004, -0.0004, -12.3456}, true, 3},
        {"say \"hi\"", {-1e6, 1e-9, 0.0}, true, 4},
        {"two\r\nlines", {1, 2, 3}, true, 5},
        {"semi;colon \xC8\x99", {1, 2, 3}, true, 6},
    };
    EXPECT_EQ(WriteCsv(axes, points), "Name,N,E,H\r\n"
                                      "P1,326012.346,587001.000,78.13\r\n"
                                      "no height,1.500,-2.250,\r\n"
                                      "\"a,b\",0.000,0.000,-12.35\r\n"
                                      "\"say \"\"hi\"\"\",-1000000.000,0.000,0.00\r\n"
                                      "\"two\r\nlines\",1.000,2.000,3.00\r\n"
                                      "semi;colon \xC8\x99,1.000,2.000,3.00\r\n");
}

// The same points for a spreadsheet of decimal commas: ";" separates, and quotes hold a ";".
TEST(CsvFile, WritesSemicolonsAndDecimalCommas)
{
    // The names swap roles under ";": "E,m" goes out bare although the comma is now the decimal
    // sign, while "H;m" needs quotes.
    const std::vector<Column> axes = {{"N", 3}, {"E,m", 3}, {"H;m", 2}};
    const std::vector<NamedPoint> points = {
        {"P1", {326012.3456, 587001.0004, 78.126}, true, 1}, {"no height", {1.5, -2.25, 99.0}, false, 2},
        {"a,b", {0.0004, -0.0004, -12.3456}, true, 3},       {"say \"hi\"", {-1e6, 1e-9, 0.0}, true, 4},
        {"semi;colon \xC8\x99", {1, 2, 3}, true, 5},
    };
    EXPECT_EQ(WriteCsv(axes, points, {';', ','}), "Name;N;E,m;\"H;m\"\r\n"
                                                  "P1;326012,346;587001,000;78,13\r\n"
                                                  "no height;1,500;-2,250;\r\n"
                                                  "a,b;0,000;0,000;-12,35\r\n"
                                                  "\"say \"\"hi\"\"\";-1000000,000;0,000;0,00\r\n"
                                                  "\"semi;colon \xC8\x99\";1,000;2,000;3,00\r\n");
    // With no decimals the decimal sign goes too: 25.5 becomes 26, not "26,".
    EXPECT_EQ(WriteCsv({{"Lat", 9}, {"Lon", 0}}, {{"P", {45.123456789, 25.5, 0}, false, 1}}, {';', ','}),
              "Name;Lat;Lon\r\nP;45,123456789;26\r\n");
}

// The settings' pair where it makes a CSV that reads back as its fields and numbers, and
// "," and "." wherever it does not.
TEST(CsvFile, TakesTheSettingsSignsWhereTheyMakeASoundCsv)
{
    // The signs are wide strings, not characters, so that the table can hold empty, longer and
    // non-ASCII settings. A pair is taken or refused as a whole: ";" with "'" gives "," and ".",
    // not ";" with a replaced decimal sign.
    struct Case {
        const wchar_t* separator;
        const wchar_t* decimal;
        CsvDialect dialect;
    } cases[] = {
        {L",", L".", {',', '.'}},            // English
        {L";", L",", {';', ','}},            // Romanian, German, French
        {L";", L".", {';', '.'}},            // Swiss German
        {L",", L",", {',', '.'}},            // one sign for both
        {L";", L";", {',', '.'}},            //
        {L".", L",", {',', '.'}},            // a separator the reader does not split at
        {L"|", L".", {',', '.'}},            //
        {L";", L"'", {',', '.'}},            // a decimal sign it does not read
        {L"1", L".", {',', '.'}},            // a digit
        {L";", L"0", {',', '.'}},            //
        {L"a", L",", {',', '.'}},            // a letter
        {L";", L"D", {',', '.'}},            //
        {L";;", L",", {',', '.'}},           // longer than one character
        {L";", L",.", {',', '.'}},           //
        {L"", L",", {',', '.'}},             // none given
        {L";", L"", {',', '.'}},             //
        {L" ", L",", {',', '.'}},            // a blank
        {L"\t", L",", {',', '.'}},           //
        {L";", L"\u00A0", {',', '.'}},       //
        {L"\"", L",", {',', '.'}},           // a quote
        {L"-", L",", {',', '.'}},            // a sign
        {L";", L"+", {',', '.'}},            //
        {L"\u061B", L"\u066B", {',', '.'}},  // beyond ASCII
        {L";", L"\u00B7", {',', '.'}},       //
        {L"\u012C", L",", {',', '.'}},       // a separator whose low byte is ","
    };
    for (const Case& c : cases) {
        // The rows have no label of their own, so the trace prints the pair; PrintToString keeps
        // blanks, tabs and characters beyond ASCII legible.
        SCOPED_TRACE(testing::Message() << testing::PrintToString(std::wstring(c.separator)) << " and "
                                        << testing::PrintToString(std::wstring(c.decimal)));
        const CsvDialect dialect = DialectFor({c.separator, c.decimal});
        EXPECT_EQ(dialect.separator, c.dialect.separator);
        EXPECT_EQ(dialect.decimal, c.dialect.decimal);
    }
}

// Each byte counts, at either end and in the middle of a long text.
TEST(CsvFile, TellsATextBeyondAscii)
{
    const std::string ascii(1000, 'a');
    // Positions 998 and 999 would expose a scan that takes several bytes at a step and forgets the
    // remainder.
    for (std::size_t at : {std::size_t{0}, std::size_t{1}, std::size_t{500}, std::size_t{998}, std::size_t{999}}) {
        std::string text = ascii;
        // 0x80 and 0xFF are the lowest and highest bytes outside ASCII; 0x7F below is the last one
        // inside and must not count.
        text[at] = '\x80';
        EXPECT_TRUE(HasNonAscii(text)) << at;
        text[at] = '\xFF';
        EXPECT_TRUE(HasNonAscii(text)) << at;
    }
    EXPECT_TRUE(HasNonAscii("Pia\xC5\xA3"));
    EXPECT_FALSE(HasNonAscii(ascii + "\x7F\x01"));
    EXPECT_FALSE(HasNonAscii(""));
}

// The number of axes decides how many values are written, so the 300 is dropped although the
// point's flag says it has a third value.
TEST(CsvFile, TwoAxesWriteTwoValuesEvenWhenAPointHasThree)
{
    EXPECT_EQ(WriteCsv({{"Lat", 9}, {"Lon", 9}}, {{"P", {45.123456789, 25.5, 300}, true, 1}}),
              "Name,Lat,Lon\r\nP,45.123456789,25.500000000\r\n");
}

TEST(CsvFile, QuotesAxisNamesAndTakesNegativeDecimalsAsNone)
{
    // -2 decimals act as 0, so 2.6 becomes 3. A quote inside a name is doubled and the whole name
    // quoted, which turns "y" with its quotes into three quotes on either side.
    EXPECT_EQ(WriteCsv({{"x,m", -2}, {"\"y\"", 0}, {"z", 1}}, {{"P", {2.6, 3.4, 0.05}, true, 1}}),
              "Name,\"x,m\",\"\"\"y\"\"\",z\r\nP,3,3,0.1\r\n");
}

// The list's own columns after the values, in their order and bytes, quoted by the rules of
// the dialect; a point without one leaves it empty.
TEST(CsvFile, CarriesTheListsColumnsAfterTheValues)
{
    const std::vector<Column> axes = {{"N", 3}, {"E", 3}, {"H", 3}};
    // "Obs; 1" needs quotes only where ";" separates, and the empty last name leaves the header
    // ending in a separator.
    const std::vector<std::string> names = {"Cod", "Obs; 1", ""};
    const std::vector<std::string> codes = {"borna", "a \"b\", c", ""};
    for (CsvDialect dialect : {CsvDialect{',', '.'}, CsvDialect{';', ','}}) {
        std::string out;
        AppendCsvHeader(out, axes, dialect, names);
        AppendCsvPoint(out, axes, "P1", {1, 2, 3}, true, dialect, codes);
        // Three empty strings keep the field count equal to the header's. With the missing height
        // that makes four empty fields, hence the four separators after 2.000.
        AppendCsvPoint(out, axes, "P2", {1, 2, 0}, false, dialect, std::vector<std::string>(3));
        if (dialect.separator == ',')
            EXPECT_EQ(out, "Name,N,E,H,Cod,Obs; 1,\r\nP1,1.000,2.000,3.000,borna,\"a \"\"b\"\", c\",\r\n"
                           "P2,1.000,2.000,,,,\r\n");
        else
            EXPECT_EQ(out, "Name;N;E;H;Cod;\"Obs; 1\";\r\nP1;1,000;2,000;3,000;borna;\"a \"\"b\"\", c\";\r\n"
                           "P2;1,000;2,000;;;;\r\n");
    }
}

TEST(CsvFile, NoPointsGiveTheHeaderOnly)
{
    // The header ends in a line break of its own, even when no point follows.
    EXPECT_EQ(WriteCsv({{"X", 3}, {"Y", 3}, {"Z", 3}}, {}), "Name,X,Y,Z\r\n");
}

TEST(CsvFile, RefusesOtherAxisCounts)
{
    // The point lists are empty, so the exception has to come from the header call; a wrong axis
    // count is refused before any point is written.
    EXPECT_THROW(WriteCsv({{"X", 3}}, {}), std::invalid_argument);
    EXPECT_THROW(WriteCsv({{"X", 3}, {"Y", 3}, {"Z", 3}, {"T", 3}}, {}), std::invalid_argument);
}

}  // namespace
