/*
 * Writes long long values as decimal text, from single digits to both ends of the type, and
 * compares each with a literal.
 */
#include "platform/DecimalText.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace {

TEST(DecimalText, WritesEveryLongLongInFull)
{
    struct Case {
        long long value;
        const wchar_t* text;
    };
    // 4294967295 would come out as -1 if the value passed through a signed 32-bit type.
    const Case cases[] = {
        {0, L"0"},
        {7, L"7"},
        {-7, L"-7"},
        {10, L"10"},
        {-100, L"-100"},
        {std::numeric_limits<std::uint32_t>::max(), L"4294967295"},
        {std::numeric_limits<long long>::max(), L"9223372036854775807"},
        // The one value whose magnitude does not fit its own type.
        {std::numeric_limits<long long>::min(), L"-9223372036854775808"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DecimalText(c.value), c.text) << c.value;
}

}  // namespace
