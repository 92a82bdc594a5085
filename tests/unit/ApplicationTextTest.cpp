/*
 * Pins down two text rules: a title stem drops the folders first and then everything from the
 * first dot, and an exception message may gain a full stop, depending on its last character.
 */
#include "ui/ApplicationText.h"

#include <gtest/gtest.h>

namespace {

TEST(ApplicationText, TitleIsTheFileNameCutAtItsFirstDot)
{
    EXPECT_EQ(TitleStem("C:\\Program Files\\VodAva\\VodAva_Velquor.exe"), "VodAva_Velquor");
    EXPECT_EQ(TitleStem("C:\\x.y\\tool.v2.exe"), "tool");
    EXPECT_EQ(TitleStem("C:\\x.y\\tool"), "tool");
    EXPECT_EQ(TitleStem("tool.exe"), "tool");
}

TEST(ApplicationText, ExceptionTextGetsAFullStopAfterCharactersSortingAfterIt)
{
    struct Case {
        const char* message;
        const char* shown;
    };
    // '/' (0x2F) lies just above '.' (0x2E) and gets the stop; '-' (0x2D) does not. 0xE9 must
    // compare as unsigned.
    const Case cases[] = {
        {"Access violation", "Access violation."},
        {"Done.", "Done."},
        {"What?", "What?."},
        {"Stop!", "Stop!"},
        {"(3)", "(3)"},
        {"a/", "a/."},
        {"Trailing -", "Trailing -"},
        {"caf\xE9", "caf\xE9."},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ExceptionBoxText(c.message), c.shown) << c.message;
}

}  // namespace
