/*
 * Checks UTF-8 validation, on a whole text and fed in blocks, and the widening of UTF-8 to wide
 * strings on platforms with either size of wchar_t.
 */
#include "velquor/files/Utf8.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

using namespace velquor;

namespace {

TEST(Utf8, AFileIsValidWhateverItsBlocks)
{
    struct Case {
        const char* what;
        std::string text;
        bool valid;
    } cases[] = {
        {"ASCII", "P1 1 2\n", true},
        {"two, three and four bytes", "Ploie\xC8\x99ti \xE2\x82\xAC \xF0\x9F\x97\xBA", true},
        {"code page 1250",
         "P\xE3"
         "dure",
         false},
        {"cut short at the end", "ab\xC8", false},
        {"a lone continuation byte", "a\x80", false},
        {"overlong", "\xC0\xAF", false},
        {"a surrogate", "\xED\xA0\x80", false},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsUtf8(c.text), c.valid) << c.what;
        // Blocks of one byte split every multi-byte sequence, so the check has to carry its state
        // from one Add to the next.
        for (std::size_t block = 1; block <= 4; ++block) {
            Utf8Check check;
            for (std::size_t at = 0; at < c.text.size(); at += block)
                check.Add(std::string_view(c.text).substr(at, block));
            EXPECT_EQ(check.Valid(), c.valid) << c.what << ", blocks of " << block;
        }
    }
}

TEST(Utf8, WidensToUtf16OrUtf32)
{
    // With 16-bit units U+1F5FA becomes a surrogate pair: 0xF5FA remains after taking off 0x10000,
    // its upper bits 0x3D give D83D and its low ten bits 0x1FA give DDFA.
    std::wstring map =
        sizeof(wchar_t) == 2 ? std::wstring{wchar_t(0xD83D), wchar_t(0xDDFA)} : std::wstring{wchar_t(0x1F5FA)};
    // The literal is split because the d of "dure" would otherwise be read as another digit of the
    // hex escape.
    EXPECT_EQ(WidenUtf8("P\xC4\x83"
                        "dure \xF0\x9F\x97\xBA"),
              L"P\u0103dure " + map);
    EXPECT_EQ(WidenUtf8("a\xFF"
                        "b"),
              L"a\uFFFDb");
}

}  // namespace
