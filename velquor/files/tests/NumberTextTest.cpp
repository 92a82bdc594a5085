#include "velquor/files/NumberText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <optional>
#include <random>

using namespace velquor;

namespace {

std::string Exact(double value, int decimals)
{
    char text[400];
    auto end = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals).ptr;
    std::string digits(text, end);
    if (digits.starts_with('-') && digits.find_first_not_of("0.", 1) == std::string::npos)
        digits.erase(0, 1);
    return digits;
}

std::string Fixed(double value, int decimals, char point = '.')
{
    std::string out;
    AppendFixed(out, value, decimals, point);
    return out;
}

TEST(AppendFixed, RoundsAsToCharsDoes)
{
    struct Case {
        double value;
        int decimals;
        const char* text;
    } cases[] = {
        {0.0005, 3, "0.001"},  // 0.0005 is a little above 5e-4 as a double
        {0.0015, 3, "0.002"},
        {2.675, 2, "2.67"},
        {1.5, 0, "2"},
        {2.5, 0, "2"},
        {-0.0004, 3, "0.000"},
        {-0.0, 3, "0.000"},
        {-0.0006, 3, "-0.001"},
        {326012.3456, 3, "326012.346"},
        {1e15, 3, "1000000000000000.000"},
        {-1e20, 0, "-100000000000000000000"},
        {45.123456789, 9, "45.123456789"},
        {7.0, -2, "7"},
        {0.1, 20, "0.10000000000000000555"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Fixed(c.value, c.decimals), c.text) << c.value << ", " << c.decimals;
        // A decimal comma in the point's place, by the quick way and the exact one alike.
        std::string comma = c.text;
        std::replace(comma.begin(), comma.end(), '.', ',');
        EXPECT_EQ(Fixed(c.value, c.decimals, ','), comma) << c.value << ", " << c.decimals;
    }

    // Values of every size the converter writes, and halves of the last digit.
    std::mt19937_64 random(18);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    for (int i = 0; i < 200000; ++i) {
        const int decimals = static_cast<int>(random() % 12);
        const double scale = std::pow(10.0, static_cast<double>(random() % 14) - 3);
        double value = unit(random) * scale;
        if (i % 4 == 0)  // a tie, or the double nearest one
            value = (std::round(value * std::pow(10.0, decimals)) + 0.5) / std::pow(10.0, decimals);
        ASSERT_EQ(Fixed(value, decimals), Exact(value, decimals)) << value << ", " << decimals;
    }
}

// The short decimals of coordinate files take a quicker way; the value is the same.
TEST(ReadNumber, ReadsEveryDecimalAsFromCharsDoes)
{
    std::mt19937_64 random(70);
    for (int i = 0; i < 200000; ++i) {
        std::string field = random() % 4 == 0 ? "-" : "";
        const int whole = static_cast<int>(random() % 12);
        const int decimals = static_cast<int>(random() % 12);
        for (int d = 0; d < whole; ++d)
            field += static_cast<char>('0' + random() % 10);
        if (decimals > 0 || random() % 8 == 0)
            field += '.';
        for (int d = 0; d < decimals; ++d)
            field += static_cast<char>('0' + random() % 10);
        if (whole + decimals == 0)
            field += '0';
        double read = 0;
        ASSERT_EQ(ReadNumber(field, read), std::nullopt) << field;
        double exact = 0;
        std::from_chars(field.data(), field.data() + field.size(), exact);
        ASSERT_EQ(std::signbit(read), std::signbit(exact)) << field;
        ASSERT_EQ(read, exact) << field;
    }
}

// With decimal commas the same digits read as the same value, by the quicker way or not; a
// decimal point among them is refused.
TEST(ReadNumber, ReadsDecimalCommasAsTheirDecimalPoints)
{
    std::mt19937_64 random(1250);
    for (int i = 0; i < 100000; ++i) {
        std::string field = random() % 4 == 0 ? "-" : "";
        const int whole = static_cast<int>(random() % 12);
        const int decimals = static_cast<int>(random() % 12);
        for (int d = 0; d < whole + decimals + 1; ++d)
            field += static_cast<char>('0' + random() % 10);
        if (decimals > 0)
            field.insert(field.size() - static_cast<std::size_t>(decimals), 1, ',');
        std::string dotted = field;
        std::replace(dotted.begin(), dotted.end(), ',', '.');
        double read = 0;
        ASSERT_EQ(ReadNumber(field, read, true), std::nullopt) << field;
        double exact = 0;
        std::from_chars(dotted.data(), dotted.data() + dotted.size(), exact);
        ASSERT_EQ(std::signbit(read), std::signbit(exact)) << field;
        ASSERT_EQ(read, exact) << field;
    }
    double value = 0;
    EXPECT_EQ(ReadNumber("326186,828", value, true), std::nullopt);
    EXPECT_EQ(value, 326186.828);
    EXPECT_EQ(ReadNumber("1,5e3", value, true), std::nullopt);
    EXPECT_EQ(value, 1500.0);
    EXPECT_NE(ReadNumber("326186.828", value, true), std::nullopt);
    EXPECT_NE(ReadNumber("1,2,3", value, true), std::nullopt);
    EXPECT_NE(ReadNumber("326186,828", value, false), std::nullopt);
}

// The fast way alone reads the usual numbers as ReadNumber does, and leaves every other field
// to it, a "." among decimal commas too.
TEST(ReadShortNumber, ReadsWhatReadNumberReadsOrLeavesIt)
{
    struct Case {
        const char* field;
        bool decimalComma;
        bool quick;  // where doubles are not worked out in wider registers
    };
    const Case cases[] = {
        {"535113.350", false, true},
        {"-0.5", false, true},
        {"414", false, true},
        {"326186,828", true, true},
        {"-12,5", true, true},
        {"326186.828", true, false},
        {"326186,828", false, false},
        {"1e3", false, false},
        {"+3", false, false},
        {".5", false, true},
        {"5.", false, false},
        {"1234567890123456", false, false},
        {"123456789012345", false, true},
        {"", false, false},
        {"-", false, false},
        {"12x", false, false},
        {"1,2,3", true, false},
    };
    for (const Case& c : cases) {
        double fast = -1;
        const bool quick = ReadShortNumber(c.field, fast, c.decimalComma);
        EXPECT_EQ(quick, c.quick && FLT_EVAL_METHOD == 0) << c.field;
        if (!quick)
            continue;
        double read = 0;
        ASSERT_EQ(ReadNumber(c.field, read, c.decimalComma), std::nullopt) << c.field;
        EXPECT_EQ(std::signbit(fast), std::signbit(read)) << c.field;
        EXPECT_EQ(fast, read) << c.field;
    }
}

}  // namespace
