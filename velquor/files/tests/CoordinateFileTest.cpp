#include "velquor/files/tests/ReadPoints.h"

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
        for (std::size_t block : Blocks) {
            SCOPED_TRACE(testing::Message() << c.what << ", blocks of " << block);
            auto result = ParseCoordinates(c.text, block);
            const auto* points = std::get_if<std::vector<NamedPoint>>(&result);
            ASSERT_NE(points, nullptr) << std::get<FileError>(result).problem;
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
