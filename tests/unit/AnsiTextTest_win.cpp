/*
 * Converts text both ways under a US English and then a Japanese thread locale. Each expectation
 * depends on the SetThreadLocale call before it.
 */
#include "platform/AnsiText.h"

#include <windows.h>

#include <gtest/gtest.h>

namespace {

TEST(AnsiText, ConvertsWithTheThreadsCodePage)
{
    LCID saved = GetThreadLocale();
    ASSERT_TRUE(SetThreadLocale(MAKELCID(MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), SORT_DEFAULT)));
    EXPECT_EQ(AnsiToWide("C:\\\xE9t\xE9 \x80"), L"C:\\\u00E9t\u00E9 \u20AC");
    EXPECT_EQ(WideToAnsi(L"CONV_DONE \u00E9"), "CONV_DONE \xE9");
    EXPECT_EQ(WideToAnsi(L"\u0416"), "?");

    ASSERT_TRUE(SetThreadLocale(MAKELCID(MAKELANGID(LANG_JAPANESE, SUBLANG_DEFAULT), SORT_DEFAULT)));
    // The trail byte 0x5C alone is a backslash, so both bytes must be read as one letter.
    EXPECT_EQ(AnsiToWide("\x95\x5C"), L"\u8868");
    EXPECT_EQ(WideToAnsi(L"\u8868"), "\x95\x5C");
    SetThreadLocale(saved);
}

}  // namespace
