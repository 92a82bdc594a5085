#include "job/ModelIndex.h"

#include <gtest/gtest.h>

namespace {

TEST(ModelIndex, ReadsSigned32BitIntegers)
{
    struct Case {
        const char* text;
        std::optional<std::int32_t> value;
    };
    const Case cases[] = {
        {"1", 1},
        {"007", 7},
        {"0", 0},
        {"  42", 42},
        {"+7", 7},
        {"-5", -5},
        {"$1F", 31},
        {"x10", 16},
        {"X10", 16},
        {"0x10", 16},
        {"0X1f", 31},
        {"-$10", -16},
        {"2147483647", 2147483647},
        {"-2147483648", -2147483647 - 1},
        {"$7FFFFFFF", 2147483647},
        {"2147483648", std::nullopt},
        {"-2147483649", std::nullopt},
        {"$80000000", std::nullopt},
        {"99999999999999999999", std::nullopt},
        {"", std::nullopt},
        {" ", std::nullopt},
        {"abc", std::nullopt},
        {"1.5", std::nullopt},
        {"1 ", std::nullopt},
        {"\t1", std::nullopt},
        {"+", std::nullopt},
        {"--1", std::nullopt},
        {"+-1", std::nullopt},
        {"$", std::nullopt},
        {"0x", std::nullopt},
        {"$G", std::nullopt},
        {"12a", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ParseModelIndex(c.text), c.value) << '"' << c.text << '"';
        // A text that does not read as a number reads as the minimum.
        EXPECT_EQ(ReadModelIndex(c.text), c.value.value_or(1)) << '"' << c.text << '"';
    }
}

TEST(ModelIndex, PinsOnlyNumbersOutsideTheRangeWhenTheFocusLeaves)
{
    struct Case {
        const char* text;
        std::optional<std::string> shown;
    };
    const Case cases[] = {
        {"250", "100"},        {"0", "1"},           {"-5", "1"},
        {"$FF", "100"},        {"101", "100"},       {"100", std::nullopt},
        {"1", std::nullopt},   {"+5", std::nullopt}, {"$A", std::nullopt},
        {"abc", std::nullopt}, {"", std::nullopt},   {"99999999999", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PinnedModelIndex(c.text), c.shown) << '"' << c.text << '"';
}

TEST(ModelIndex, StepsWithinTheRange)
{
    struct Case {
        const char* text;
        int delta;
        const char* shown;
    };
    const Case cases[] = {
        {"abc", +1, "2"},          {"abc", -1, "1"},         {"1", -1, "1"},     {"250", +1, "100"},
        {"50", +1, "51"},          {"50", -1, "49"},         {"100", +1, "100"}, {"$A", +1, "11"},
        {"2147483647", +1, "100"}, {"-2147483648", -1, "1"}, {"-5", +1, "1"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StepModelIndex(c.text, c.delta), c.shown) << '"' << c.text << '"' << c.delta;
}

TEST(ModelIndex, FiltersTypedCharacters)
{
    struct Case {
        char key;
        char separator;
        KeyDecision decision;
    };
    const Case cases[] = {
        {'0', '.', KeyDecision::Accept},
        {'9', '.', KeyDecision::Accept},
        {'+', '.', KeyDecision::Accept},
        {'-', '.', KeyDecision::Accept},
        {'.', '.', KeyDecision::Accept},
        {',', ',', KeyDecision::Accept},
        {',', '.', KeyDecision::SwallowWithBeep},
        {'.', ',', KeyDecision::SwallowWithBeep},
        {'a', '.', KeyDecision::SwallowWithBeep},
        {' ', '.', KeyDecision::SwallowWithBeep},
        {'$', '.', KeyDecision::SwallowWithBeep},
        {'\x7f', '.', KeyDecision::SwallowWithBeep},
        {'\xe9', '.', KeyDecision::SwallowWithBeep},
        {'\b', '.', KeyDecision::Accept},
        {'\x16', '.', KeyDecision::Accept},  // Backspace, Ctrl+V
        {'\x03', '.', KeyDecision::Accept},
        {'\x1b', '.', KeyDecision::Accept},
        {'\r', '.', KeyDecision::Swallow},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DecideModelIndexKey(c.key, c.separator), c.decision)
            << static_cast<int>(static_cast<unsigned char>(c.key));
}

}  // namespace
