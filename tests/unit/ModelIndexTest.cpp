/*
 * Follows the model index field from key press to number: characters are filtered as they are
 * typed, the text is read as a signed 32-bit integer, and the result is held to 1 through 100 when
 * the focus leaves or a step is taken. The reader accepts more than the range, so pinning and
 * stepping both have to apply the limits themselves.
 */
#include "job/ModelIndex.h"

#include <gtest/gtest.h>

namespace {

TEST(ModelIndex, ReadsSigned32BitIntegers)
{
    struct Case {
        const wchar_t* text;
        std::optional<std::int32_t> value;
    };
    // Leading blanks, one sign and a "$", "x" or "0x" prefix are allowed; a tab, a trailing blank
    // or a second sign is not. Hexadecimal gets no wrap-around: $7FFFFFFF is the largest, and
    // $80000000 is refused and not read as a negative number.
    const Case cases[] = {
        {L"1", 1},
        {L"007", 7},
        {L"0", 0},
        {L"  42", 42},
        {L"+7", 7},
        {L"-5", -5},
        {L"$1F", 31},
        {L"x10", 16},
        {L"X10", 16},
        {L"0x10", 16},
        {L"0X1f", 31},
        {L"-$10", -16},
        {L"2147483647", 2147483647},
        {L"-2147483648", -2147483647 - 1},
        {L"$7FFFFFFF", 2147483647},
        {L"2147483648", std::nullopt},
        {L"-2147483649", std::nullopt},
        {L"$80000000", std::nullopt},
        {L"99999999999999999999", std::nullopt},
        {L"", std::nullopt},
        {L" ", std::nullopt},
        {L"abc", std::nullopt},
        {L"1.5", std::nullopt},
        {L"1 ", std::nullopt},
        {L"\t1", std::nullopt},
        {L"+", std::nullopt},
        {L"--1", std::nullopt},
        {L"+-1", std::nullopt},
        {L"$", std::nullopt},
        {L"0x", std::nullopt},
        {L"$G", std::nullopt},
        {L"12a", std::nullopt},
        {L"\uFF11", std::nullopt},  // a full-width digit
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
        const wchar_t* text;
        // No value means the text stays as the user typed it.
        std::optional<std::wstring> shown;
    };
    // $FF reads as 255 and becomes "100", while $A is 10, within range, and is not rewritten as
    // decimal. Text that does not read as a number is left alone here, unlike in ReadModelIndex,
    // which turns it into 1.
    const Case cases[] = {
        {L"250", L"100"},      {L"0", L"1"},           {L"-5", L"1"},        {L"$FF", L"100"},
        {L"101", L"100"},      {L"100", std::nullopt}, {L"1", std::nullopt}, {L"+5", std::nullopt},
        {L"$A", std::nullopt}, {L"abc", std::nullopt}, {L"", std::nullopt},  {L"99999999999", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PinnedModelIndex(c.text), c.shown) << '"' << c.text << '"';
}

TEST(ModelIndex, StepsWithinTheRange)
{
    struct Case {
        const wchar_t* text;
        int delta;
        const wchar_t* shown;
    };
    // The step is added first and the sum is then limited: -5 + 1 is -4, shown as 1, where
    // limiting first would give 2. The sum can leave the 32-bit range, as 2147483647 + 1 does, so
    // it must not be computed in a plain 32-bit int. Unreadable text counts as 1, and the result
    // is decimal even after "$A".
    const Case cases[] = {
        {L"abc", +1, L"2"},          {L"abc", -1, L"1"},         {L"1", -1, L"1"},     {L"250", +1, L"100"},
        {L"50", +1, L"51"},          {L"50", -1, L"49"},         {L"100", +1, L"100"}, {L"$A", +1, L"11"},
        {L"2147483647", +1, L"100"}, {L"-2147483648", -1, L"1"}, {L"-5", +1, L"1"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StepModelIndex(c.text, c.delta), c.shown) << '"' << c.text << '"' << c.delta;
}

TEST(ModelIndex, FiltersTypedCharacters)
{
    struct Case {
        wchar_t key;
        // The decimal separator in force; only this one of '.' and ',' gets through.
        wchar_t separator;
        KeyDecision decision;
    };
    // Control characters pass, or Backspace and the clipboard keys would stop working. Return is
    // the exception and is dropped without a beep. '$' is refused when typed, though
    // ParseModelIndex reads it.
    const Case cases[] = {
        {L'0', L'.', KeyDecision::Accept},
        {L'9', L'.', KeyDecision::Accept},
        {L'+', L'.', KeyDecision::Accept},
        {L'-', L'.', KeyDecision::Accept},
        {L'.', L'.', KeyDecision::Accept},
        {L',', L',', KeyDecision::Accept},
        {L',', L'.', KeyDecision::SwallowWithBeep},
        {L'.', L',', KeyDecision::SwallowWithBeep},
        {L'a', L'.', KeyDecision::SwallowWithBeep},
        {L' ', L'.', KeyDecision::SwallowWithBeep},
        {L'$', L'.', KeyDecision::SwallowWithBeep},
        {L'\x7f', L'.', KeyDecision::SwallowWithBeep},
        {L'\xe9', L'.', KeyDecision::SwallowWithBeep},
        {L'\u0219', L'.', KeyDecision::SwallowWithBeep},
        {L'\u066B', L'\u066B', KeyDecision::Accept},  // a separator outside ASCII
        {L'\b', L'.', KeyDecision::Accept},
        {L'\x16', L'.', KeyDecision::Accept},  // Backspace, Ctrl+V
        {L'\x03', L'.', KeyDecision::Accept},
        {L'\x1b', L'.', KeyDecision::Accept},
        {L'\r', L'.', KeyDecision::Swallow},
    };
    // Shown as a number because several of the keys have no printable form.
    for (const Case& c : cases)
        EXPECT_EQ(DecideModelIndexKey(c.key, c.separator), c.decision) << static_cast<int>(c.key);
}

}  // namespace
