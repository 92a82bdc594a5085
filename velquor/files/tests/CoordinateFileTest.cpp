#include "velquor/files/tests/ReadPoints.h"
#include "velquor/files/tests/TextForms.h"

#include <gtest/gtest.h>

using namespace velquor;

namespace {

// Every case is read whole and in small blocks, whose ends fall inside names, numbers, line
// endings and the byte order mark.
constexpr std::size_t Blocks[] = {1, 2, 3, 7, std::size_t{1} << 20};

struct ValidCase {
    const char* what;
    std::string text;
    std::vector<NamedPoint> points;
};

void ExpectPoints(const ValidCase& c)
{
    for (std::size_t block : Blocks) {
        SCOPED_TRACE(testing::Message() << c.what << ", blocks of " << block);
        auto result = ParseCoordinates(c.text, block);
        const auto* points = std::get_if<std::vector<NamedPoint>>(&result);
        ASSERT_NE(points, nullptr) << std::get<FileError>(result).line << ": " << std::get<FileError>(result).problem;
        ASSERT_EQ(points->size(), c.points.size());
        for (std::size_t i = 0; i < c.points.size(); ++i) {
            const NamedPoint& got = (*points)[i];
            const NamedPoint& want = c.points[i];
            EXPECT_EQ(got.name, want.name);
            EXPECT_EQ(got.value, want.value) << "point " << i;
            EXPECT_EQ(got.hasThird, want.hasThird) << "point " << i;
            EXPECT_EQ(got.line, want.line) << "point " << i;
        }
    }
}

TEST(CoordinateFile, ReadsEveryPointOfAValidFile)
{
    using namespace std::string_literals;
    const ValidCase cases[] = {
        {"blanks, three numbers", "P1 45.5 25.25 310.125\n", {{"P1", {45.5, 25.25, 310.125}, true, 1}}},
        {"two numbers", "P1 45.5 25.25\n", {{"P1", {45.5, 25.25, 0.0}, false, 1}}},
        {"tabs and runs of blanks", "\tP1 \t 1\t\t2   3\t\n", {{"P1", {1, 2, 3}, true, 1}}},
        {"commas", "P1,1,2,3\n", {{"P1", {1, 2, 3}, true, 1}}},
        {"semicolons with blanks around", "P1 ; 1 ;2; 3\n", {{"P1", {1, 2, 3}, true, 1}}},
        {"mixed separators", "P1, 1\t2;3\n", {{"P1", {1, 2, 3}, true, 1}}},
        {"CRLF endings", "A 1 2\r\nB 3 4 5\r\n", {{"A", {1, 2, 0}, false, 1}, {"B", {3, 4, 5}, true, 2}}},
        {"last line without newline", "A 1 2\nB 3 4", {{"A", {1, 2, 0}, false, 1}, {"B", {3, 4, 0}, false, 2}}},
        {"comments and blank lines keep line numbers",
         "# name phi lambda h\n\n   \t\n  # indented comment\nA 1 2\r\n\r\n#B 3 4\nC 5 6\n",
         {{"A", {1, 2, 0}, false, 5}, {"C", {5, 6, 0}, false, 8}}},
        {"UTF-8 byte order mark", "\xEF\xBB\xBFP 1 2\n", {{"P", {1, 2, 0}, false, 1}}},
        {"number syntax",
         "N +3 -0.5 .25\nM 5. 1e3 -2.5E-2\nL -0 1E+2 +.5e1\n",
         {{"N", {3, -0.5, 0.25}, true, 1}, {"M", {5, 1000, -0.025}, true, 2}, {"L", {-0.0, 100, 5}, true, 3}}},
        {"full precision",
         "P 46.123456789 25.987654321 1234.5678\n",
         {{"P", {46.123456789, 25.987654321, 1234.5678}, true, 1}}},
        {"names are bytes: digits, UTF-8, others",
         "101 1 2\nPloie\xC8\x99ti 3 4\n\xFF\x80x 5 6\n",
         {{"101", {1, 2, 0}, false, 1}, {"Ploie\xC8\x99ti", {3, 4, 0}, false, 2}, {"\xFF\x80x", {5, 6, 0}, false, 3}}},
        // Kept as they are: a spreadsheet may read them as formulas, but a survey's names may
        // well begin so, and every other reader of the CSV wants them as written.
        {"names that look like formulas",
         "=1+2 1 2\n+A 3 4\n-5 5 6\n@SUM(A1) 7 8\n",
         {{"=1+2", {1, 2, 0}, false, 1},
          {"+A", {3, 4, 0}, false, 2},
          {"-5", {5, 6, 0}, false, 3},
          {"@SUM(A1)", {7, 8, 0}, false, 4}}},
        {"a name with a # inside", "P#1 1 2\n", {{"P#1", {1, 2, 0}, false, 1}}},
    };
    for (const ValidCase& c : cases) {
        ExpectPoints(c);
    }
}

// The sample's points as spreadsheets and editors save them; each reads as the sample does.
TEST(CoordinateFile, ReadsThePointListsThatSpreadsheetsWrite)
{
    // Two of the sample's points, the first named with ş and ţ.
    const std::string utf8 = "# N E H\n"
                             "Pia\xC5\xA3\xC4\x83_Bucure\xC5\x9Fti 326186.828 587768.179 70.769\n"
                             "CLUJ_01 586273.005 394898.618\n";
    const std::string cp1250 =
        "# N E H\nPia\xFE\xE3_Bucure\xBAti 326186.828 587768.179 70.769\nCLUJ_01 586273.005 394898.618\n";
    const std::vector<NamedPoint> inUtf8 = {
        {"Pia\xC5\xA3\xC4\x83_Bucure\xC5\x9Fti", {326186.828, 587768.179, 70.769}, true, 2},
        {"CLUJ_01", {586273.005, 394898.618, 0}, false, 3}};
    std::vector<NamedPoint> inCp1250 = inUtf8;
    inCp1250[0].name = "Pia\xFE\xE3_Bucure\xBAti";
    const std::string bom = "\xEF\xBB\xBF";
    // The rows count from 1 after the header, from 2 with it.
    auto from = [](std::vector<NamedPoint> points, int first) {
        for (NamedPoint& point : points)
            point.line = first++;
        return points;
    };
    const ValidCase cases[] = {
        {"code page 1250, ';', decimal commas, a header, CRLF", SpreadsheetRows(cp1250, ';', true, "Nume;N;E;H"),
         from(inCp1250, 2)},
        {"the same in UTF-8 with a byte order mark", bom + SpreadsheetRows(utf8, ';', true, "Nume;N;E;H"),
         from(inUtf8, 2)},
        {"the same without the header", SpreadsheetRows(cp1250, ';', true), from(inCp1250, 1)},
        {"UTF-16LE with a byte order mark, tabs, '.'", Utf16(SpreadsheetRows(utf8, '\t', false, "Nume\tN\tE\tH"), true),
         from(inUtf8, 2)},
        {"UTF-16LE with a byte order mark, tabs, ','", Utf16(SpreadsheetRows(utf8, '\t', true, "Nume\tN\tE\tH"), true),
         from(inUtf8, 2)},
        {"UTF-16BE with a byte order mark, tabs, ','", Utf16(SpreadsheetRows(utf8, '\t', true), false),
         from(inUtf8, 1)},
        {"UTF-16, a file as it is", Utf16(utf8, true), inUtf8},
        {"tabs and decimal commas in code page 1250", SpreadsheetRows(cp1250, '\t', true), from(inCp1250, 1)},
        {"';' and '.'", SpreadsheetRows(utf8, ';', false, "Name;N;E;H"), from(inUtf8, 2)},
        {"a header of ',' fields", SpreadsheetRows(utf8, ',', false, "Name,phi,lambda,h"), from(inUtf8, 2)},
        {"a header of two axes after comments", "# points\n\nName N E\n" + utf8, from(inUtf8, 5)},
        {"a header named in UTF-8", "Nume;Nord;Est;\xC3\x8En\xC4\x83l\xC5\xA3ime\n" + utf8, from(inUtf8, 3)},
        {"whole numbers between ';'", "P;326186;587768;70\n", {{"P", {326186, 587768, 70}, true, 1}}},
        {"a ',' next to a tab is a separator", "P1,\t45.5,\t25.25\n", {{"P1", {45.5, 25.25, 0}, false, 1}}},
        {"a ',' after a name's digit is a separator", "P1,45.5;25.25\n", {{"P1", {45.5, 25.25, 0}, false, 1}}},
        {"decimal commas with signs and exponents", "P;-0,5;+1,5e3;,25\n", {{"P", {-0.5, 1500, 0.25}, true, 1}}},
        {"UTF-16: a letter beyond the first plane",
         Utf16("\xF0\x9F\x93\x8D 1 2\n", false),
         {{"\xF0\x9F\x93\x8D", {1, 2, 0}, false, 1}}},
    };
    for (const ValidCase& c : cases) {
        ExpectPoints(c);
    }
}

// A UTF-16 file is read as it comes, never whole: its buffer stays one block and a line.
TEST(CoordinateFile, ReadsUtf16InBlocks)
{
    std::string rows;
    for (int i = 0; i < 2000; ++i) {
        rows += 'P';
        rows += std::to_string(i);
        rows += "\t326186,828\t587768,179\t70,769\r\n";
    }
    const std::string text = Utf16(rows, true);
    std::size_t largest = 0;
    ByteSource source = [&, block = TextSource(text, 4096)](char* buffer, std::size_t size) mutable {
        largest = std::max(largest, size);
        return block(buffer, size);
    };
    CoordinateReader reader(source, 4096);
    int points = 0;
    while (reader.Next())
        ++points;
    EXPECT_FALSE(reader.Error());
    EXPECT_EQ(points, 2000);
    EXPECT_EQ(reader.Consumed(), text.size());
    EXPECT_LE(largest, 4096u);
}

struct ErrorCase {
    const char* what;
    std::string text;
    int line;
    std::string problem;
};

TEST(CoordinateFile, ReportsTheFirstFaultyLine)
{
    using namespace std::string_literals;
    const std::string x39(39, 'x'), x40(40, 'x'), x50(50, 'x');
    const ErrorCase cases[] = {
        {"empty file", "", 0, "the file holds no point"},
        {"only comments and blanks", "# h\n\n  \r\n", 0, "the file holds no point"},
        {"a name alone", "P\n", 1, "expected a name and two or three numbers"},
        {"one number", "A 1 2\nP 1\n", 2, "expected a name and two or three numbers"},
        {"four numbers", "P 1 2 3 4\n", 1, "expected a name and two or three numbers"},
        {"a name with blanks", "Piata Unirii 1 2\n", 1, "'Unirii' is not a number"},
        {"decimal comma splits the numbers", "P 45,5 25,1\n", 1, "expected a name and two or three numbers"},
        {"letters after digits", "P 12 3x\n", 1, "'3x' is not a number"},
        {"line numbers count comments, blanks and CRLF", "# c\r\n\r\nA 1 2\r\nB 1 y\r\n", 4, "'y' is not a number"},
        {"the first of two faults", "A 1 2\nB 1\nC x 2\n", 2, "expected a name and two or three numbers"},
        {"two commas in a row", "P,,1,2\n", 1, "field 2 is empty"},
        {"a comma and a semicolon", "P,1;;2\n", 1, "field 3 is empty"},
        {"a separator at the end", "P 1 2,\n", 1, "field 4 is empty"},
        {"a separator at the start", " ;P 1 2\n", 1, "field 1 is empty"},
        {"a lone carriage return inside", "P 1\r2 3\n", 1, "'1\\x0D2' is not a number"},
        {"a NUL in a number, shown escaped", "P 1 2\0"s + "3\n", 1, "'2\\03' is not a number"},
        {"an escape in a name", "A 1 2\nB\x1B[2J 1 2\n", 2, "the name 'B\\x1B[2J' holds a control character"},
        {"a NUL in a name", "P\0Q 1 2\n"s, 1, "the name 'P\\0Q' holds a control character"},
        {"a DEL in a name", "P\x7F 1 2\n", 1, "the name 'P\\x7F' holds a control character"},
        {"a long name with a control character", x50 + "\x01 1 2\n", 1,
         "the name '" + x40 + "...' holds a control character"},
        {"a long field is shortened", "P 1 " + x50 + "\n", 1, "'" + x40 + "...' is not a number"},
        {"shortened between UTF-8 characters", "P 1 " + x39 + "\xC8\x99tail\n", 1, "'" + x39 + "...' is not a number"},
        {"UTF-16LE without a byte order mark", Utf16("Nume\tN\tE\r\nP1\t1\t2\r\n", true, false), 1,
         "the file is UTF-16 without a byte order mark"},
        {"UTF-16BE without a byte order mark", Utf16("P1\t1,5\t2\r\n", false, false), 1,
         "the file is UTF-16 without a byte order mark"},
        {"UTF-16: a field is quoted as text", Utf16("P1\t1\tx\r\n", true), 1, "'x' is not a number"},
        {"UTF-16: lines count as in any file", Utf16("# c\r\n\r\nA 1 2\r\nB 1 y\r\n", false), 4, "'y' is not a number"},
        {"a decimal point among decimal commas", "P1;326186,828;587768.179;70,769\n", 1,
         "'587768.179' has a decimal point in a line of decimal commas"},
        {"a decimal point and a comma in one number", "P1\t326186,828\t1.587,5\n", 1,
         "'1.587,5' has a decimal point in a line of decimal commas"},
        {"a decimal comma where commas separate", "P1,326186,828,587768,179\n", 1,
         "expected a name and two or three numbers"},
        {"a ',' that separates nothing among decimal commas", "P1;45,5 , 7\n", 1, "',' is not a number"},
        {"a first line with a number and a typo", "Nume;N;587768,179\n", 1, "'N' is not a number"},
        {"a first line whose numbers all have typos", "P1;326186,82x;5877x\n", 1, "'326186,82x' is not a number"},
        {"a first line of signs", "P1 - +\n", 1, "'-' is not a number"},
        {"a header with an empty field", "Nume;N;;H\n", 1, "field 3 is empty"},
        {"a header of four fields after the name", "Nr;Nume;N;E;H\n", 1, "expected a name and two or three numbers"},
        {"a header alone", "Nume;N;E;H\r\n", 0, "the file holds no point"},
        {"a second header", "Nume;N;E;H\nNume;N;E;H\n", 2, "'N' is not a number"},
        {"a header after a point", "P 1 2\nNume;N;E;H\n", 2, "'N' is not a number"},
    };
    for (const ErrorCase& c : cases) {
        for (std::size_t block : Blocks) {
            SCOPED_TRACE(testing::Message() << c.what << ", blocks of " << block);
            auto result = ParseCoordinates(c.text, block);
            const auto* error = std::get_if<FileError>(&result);
            ASSERT_NE(error, nullptr);
            EXPECT_EQ(error->line, c.line);
            EXPECT_EQ(error->problem, c.problem);
        }
    }
}

// A list as a spreadsheet exports it, through the reader: the points with their columns after
// the numbers, or the fault. Each case is given with ";" and read so and with tabs in their
// place (outside quotes), as "Unicode Text" has them.
struct SpreadsheetCase {
    const char* what;
    std::string text;
    std::vector<NamedPoint> points;  // none: the fault
    int line = 0;
    std::string problem{};
    std::string tabProblem{};  // where the tab form's fault reads otherwise
};

std::string WithTabs(std::string text)
{
    bool quoted = false;
    for (char& c : text) {
        if (c == '"')
            quoted = !quoted;
        else if (c == ';' && !quoted)
            c = '\t';
    }
    return text;
}

TEST(CoordinateFile, ReadsAListAsASpreadsheetMeansIt)
{
    const std::array<double, 3> b12 = {326186.828, 587768.179, 70.769};
    const std::array<double, 3> b12flat = {326186.828, 587768.179, 0};
    const SpreadsheetCase cases[] = {
        {"a name with a space", "Borna 12;326186,828;587768,179;70,769\r\n", {{"Borna 12", b12, true, 1}}},
        {"a name in UTF-8 with a space",
         "Col\xC8\x9B cas\xC4\x83;326186,828;587768,179;70,769\r\n",
         {{"Col\xC8\x9B cas\xC4\x83", b12, true, 1}}},
        {"blanks around fields dropped, inside kept",
         "  Borna  1 ;  326186,828 ; 587768,179 ;70,769  \r\n",
         {{"Borna  1", b12, true, 1}}},
        {"a code column after a header",
         "Nume;N;E;H;Cod\r\nP1;326186,828;587768,179;70,769;borna veche\r\n",
         {{"P1", b12, true, 2, {"borna veche"}}}},
        {"a code column without a header",
         "P1;326186,828;587768,179;70,769;borna\r\n",
         {{"P1", b12, true, 1, {"borna"}}}},
        {"two columns, the second of a row empty",
         "Nume;N;E;H;Cod;Obs\r\nP1;1;2;3;a;b\r\nP2;1;2;3;c\r\n",
         {{"P1", {1, 2, 3}, true, 2, {"a", "b"}}, {"P2", {1, 2, 3}, true, 3, {"c", ""}}}},
        {"codes of numbers, named by the header",
         "Nume;N;E;H;Cod\r\nP1;1;2;3;17\r\n",
         {{"P1", {1, 2, 3}, true, 2, {"17"}}}},
        {"2-D points with a code column",
         "Nume;N;E;Cod\r\nP1;326186,828;587768,179;borna\r\nP2;1;2\r\n",
         {{"P1", b12flat, false, 2, {"borna"}}, {"P2", {1, 2, 0}, false, 3, {""}}}},
        {"an empty height before a code",
         "Nume;N;E;H;Cod\r\nP1;326186,828;587768,179;;borna\r\nP2;1;2;3;x\r\n",
         {{"P1", b12flat, false, 2, {"borna"}}, {"P2", {1, 2, 3}, true, 3, {"x"}}}},
        {"empty cells at the end of the rows",
         "P1;326186,828;587768,179;70,769;;\r\nP2;1;2;;;\r\n",
         {{"P1", b12, true, 1}, {"P2", {1, 2, 0}, false, 2}}},
        {"an empty height cell", "P1;326186,828;587768,179;\r\n", {{"P1", b12flat, false, 1}}},
        {"empty rows inside the list",
         "Nume;N;E;H\r\n;;;\r\nP1;1;2;3\r\n ; ;;\r\nP2;4;5;6\r\n;;;\r\n",
         {{"P1", {1, 2, 3}, true, 3}, {"P2", {4, 5, 6}, true, 5}}},
        {"a first line sep=",
         "sep=;\r\nNume;N;E;H\r\nBorna 1;326186,828;587768,179;70,769\r\n",
         {{"Borna 1", b12, true, 3}}},
        {"a quoted name holding the separator",
         "\"Borna 1; gard\";326186,828;587768,179\r\n",
         {{"Borna 1; gard", b12flat, false, 1}}},
        {"a quoted name holding \"\" and a comma",
         "\"say \"\"hi\"\", P1\";1,5;2,5;\"3,5\"\r\n",
         {{"say \"hi\", P1", {1.5, 2.5, 3.5}, true, 1}}},
        {"quoted header and code",
         "\"Nume\";\"N\";\"E\";\"H\";\"Cod; tip\"\r\nP1;1;2;3;\"a \"\"b\"\"\"\r\n",
         {{"P1", {1, 2, 3}, true, 2, {"a \"b\""}}}},
        // Read as before: blanks, "," and ";" all separate where no one of them alone reads.
        {"blanks and commas", "P1 45.5, 25.1 100\n", {{"P1", {45.5, 25.1, 100}, true, 1}}},
        {"a ',' after a name's digit", "P1,45.5;25.25\n", {{"P1", {45.5, 25.25, 0}, false, 1}}},
        {"a ';' alone splits first", "P1 45.5;25.1;100\n", {{"P1 45.5", {25.1, 100, 0}, false, 1}}},
        {"a header of blanks before the list", "Name N E H\nBorna 1;1;2;3\n", {{"Borna 1", {1, 2, 3}, true, 2}}},
        // Faults stay faults, at their lines.
        {"an unclosed quote",
         "P0;1;2\r\n\"Borna 1;326186,828;587768,179\r\n",
         {},
         2,
         "field 1 opens a double quote that the line does not close"},
        {"more than blanks after a closing quote",
         "\"Borna\" 1;326186,828;587768,179\r\n",
         {},
         1,
         "field 1 holds more than blanks after its closing double quote"},
        {"an empty name", ";326186,828;587768,179\r\n", {}, 1, "field 1 is empty"},
        {"an empty N", "P1;;587768,179\r\n", {}, 1, "field 2 is empty", "expected a name and two or three numbers"},
        {"a typo in a height before a code",
         "Nume;N;E;H;Cod\r\nP1;1;2;3;a\r\nP2;1;2;7O,5;b\r\n",
         {},
         3,
         "'7O,5' is not a number"},
        {"more fields than the list's columns",
         "Nume;N;E;H;Cod\r\nP1;1;2;3;a\r\nP2;1;2;3;b;c\r\n",
         {},
         3,
         "expected at most 5 fields"},
        {"four numbers without a header", "P1;1;2;3;4\r\n", {}, 1, "expected a name and two or three numbers"},
        {"a code where the list has none",
         "P1;1;2;3\r\nP2;1;2;3;a\r\n",
         {},
         2,
         "expected a name and two or three numbers"},
        {"a header of five columns and no point after it",
         "Nume;N;E;H;Cod\r\nP1;1;x;3;a\r\n",
         {},
         1,
         "expected a name and two or three numbers"},
        {"a typo in the first point's height after a header of five columns",
         "Nume;N;E;H;Cod\r\nP1;1;2;3x;a\r\n",
         {},
         2,
         "'3x' is not a number"},
        {"a line that the named separator does not split",
         "sep=;\r\nP1 1 2\r\n",
         {},
         2,
         "expected a name and two or three numbers"},
    };
    for (const SpreadsheetCase& c : cases) {
        for (bool tabs : {false, true}) {
            const std::string text = tabs ? WithTabs(c.text) : c.text;
            for (std::size_t block : Blocks) {
                SCOPED_TRACE(testing::Message() << c.what << (tabs ? ", tabs" : ", ';'") << ", blocks of " << block);
                auto result = ParseCoordinates(text, block);
                if (c.points.empty()) {
                    const auto* error = std::get_if<FileError>(&result);
                    ASSERT_NE(error, nullptr);
                    EXPECT_EQ(error->line, c.line);
                    EXPECT_EQ(error->problem, tabs && !c.tabProblem.empty() ? c.tabProblem : c.problem);
                    continue;
                }
                const auto* points = std::get_if<std::vector<NamedPoint>>(&result);
                ASSERT_NE(points, nullptr)
                    << std::get<FileError>(result).line << ": " << std::get<FileError>(result).problem;
                ASSERT_EQ(points->size(), c.points.size());
                for (std::size_t i = 0; i < c.points.size(); ++i) {
                    const NamedPoint& got = (*points)[i];
                    const NamedPoint& want = c.points[i];
                    EXPECT_EQ(got.name, want.name);
                    EXPECT_EQ(got.value, want.value) << "point " << i;
                    EXPECT_EQ(got.hasThird, want.hasThird) << "point " << i;
                    EXPECT_EQ(got.line, want.line) << "point " << i;
                    EXPECT_EQ(got.extra, want.extra) << "point " << i;
                }
            }
        }
    }
}

// The layout that the first lines decide, which every later line is read with.
TEST(CoordinateFile, TellsTheLayoutOfItsFirstLines)
{
    struct Case {
        const char* what;
        std::string text;
        char separator;
        bool header;
        int numbers;
        std::vector<std::string> extraNames;
    } cases[] = {
        {"a plain file", "P 1 2 3\n", '\0', false, 0, {}},
        {"a header of four", "Nume;N;E;H\nP;1;2;3\n", '\0', true, 0, {}},
        {"a code column after a header", "sep=;\nNume;N;E;H;\"Cod\"\nP;1;2;3;a\n", ';', true, 3, {"Cod"}},
        {"a code column of 2-D points", "Nume,N,E,Cod\nP,1,2,a\n", '\0', true, 2, {"Cod"}},
        {"columns beyond the header's", "Nume;N;E;H\nP;1;2;3;a;b\n", '\0', true, 3, {"", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CoordinateReader reader(TextSource(c.text, 3), 3);
        ASSERT_TRUE(reader.Next());
        const PointLayout& layout = reader.Layout();
        EXPECT_EQ(layout.separator, c.separator);
        EXPECT_EQ(layout.header, c.header);
        EXPECT_EQ(layout.numbers, c.numbers);
        EXPECT_EQ(layout.extraNames, c.extraNames);
    }
}

TEST(CoordinateFile, TakesOnlyPlainDecimalNumbers)
{
    const char* notNumbers[] = {"nan", "inf", "-inf", "infinity", "0x10", "1e",  "1e+",   ".",     "-",
                                "+",   "+-1", "--1",  "1.2.3",    "1..2", ".e1", "1e2.5", "1_000", "١"};
    for (const char* field : notNumbers) {
        auto result = ParseCoordinates(std::string("P 1 ") + field + "\n");
        const auto* error = std::get_if<FileError>(&result);
        ASSERT_NE(error, nullptr) << field;
        EXPECT_EQ(error->problem, std::string("'") + field + "' is not a number");
    }
    for (const char* field : {"1e999", "-1e400"}) {
        auto result = ParseCoordinates(std::string("P 1 ") + field + "\n");
        const auto* error = std::get_if<FileError>(&result);
        ASSERT_NE(error, nullptr) << field;
        EXPECT_EQ(error->problem, std::string("'") + field + "' is out of range");
    }
}

}  // namespace
