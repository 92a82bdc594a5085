/*
 * Follows a notice from the converter through its stages: a block of bytes becomes text, a
 * pointer-sized value becomes a signed number, and the two together select an action. The last
 * stage words the message for an error. Each function is tested alone with literal input, so the
 * tests share no state and need no window.
 */
#include "converter/ConverterNotice.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A block of UTF-16 units, little-endian, cut or padded to `size` bytes.
std::vector<unsigned char> Block(std::u16string_view units, std::size_t size)
{
    std::vector<unsigned char> bytes;
    for (char16_t unit : units) {
        // Low byte first, so 'P' (0x50) becomes 50 00.
        bytes.push_back(static_cast<unsigned char>(unit & 0xFF));
        bytes.push_back(static_cast<unsigned char>(unit >> 8));
    }
    // The padding is not zero, so it cannot pass for a terminating NUL.
    bytes.resize(size, 0xEE);
    return bytes;
}

TEST(NoticeText, ReadsUnitsUpToTheFirstNulOrTheEndOfTheBlock)
{
    struct Case {
        const char* what;
        std::u16string units;
        // Counts bytes, not units: 8 bytes hold four units, which is why "CONV_DONE" is cut to
        // "CONV".
        std::uint32_t size;  // bytes handed over
        std::wstring text;
    };
    using namespace std::string_literals;
    const Case cases[] = {
        {"letters and a NUL, 26 bytes", u"PROG_BAR_POS\0"s, 26, L"PROG_BAR_POS"},
        {"letters without a NUL, 24 bytes", u"PROG_BAR_POS", 24, L"PROG_BAR_POS"},
        {"odd size: the last byte is ignored", u"PROG_BAR_POS\x4141"s, 25, L"PROG_BAR_POS"},
        {"a NUL in the middle", u"CONV_DONE\0more"s, 28, L"CONV_DONE"},
        {"shorter than its text", u"CONV_DONE", 8, L"CONV"},
        {"empty block", u"CONV_DONE", 0, L""},
        {"one byte", u"C", 1, L""},
        {"outside the code page", u"\u0416\u20AC", 4, L"\u0416\u20AC"},
    };
    for (const Case& c : cases) {
        // The block is exactly `size` bytes long, so a read beyond it shows under ASan.
        std::vector<unsigned char> block = Block(c.units, c.size);
        // An empty vector's data() may or may not be null, so the null is passed explicitly for
        // the empty block.
        EXPECT_EQ(NoticeText(block.empty() ? nullptr : block.data(), c.size), c.text) << c.what;
    }
    // A null block gives empty text even when the size claims 26 bytes.
    EXPECT_EQ(NoticeText(nullptr, 26), L"");
}

TEST(NoticeNumber, IsTheLow32BitsSigned)
{
    EXPECT_EQ(NoticeNumber(40), 40);
    EXPECT_EQ(NoticeNumber(0xFFFFFFFFu), -1);
    // Written as a subtraction because 2147483648 does not fit an int, so the minimum cannot be
    // written as one int literal.
    EXPECT_EQ(NoticeNumber(0x80000000u), -2147483647 - 1);
    // In a 64-bit build the upper half is all ones here and must be dropped without changing the
    // sign.
    EXPECT_EQ(NoticeNumber(static_cast<std::uintptr_t>(-3)), -3);
}

TEST(DecodeNotice, FirstMatchingRowDecides)
{
    struct Case {
        std::int32_t number;
        const char* keyword;
        NoticeAction::Kind kind;
    };
    // The progress keyword wins whatever the number, even -3. After it, CONV_DONE with 0 means
    // done, any other nonzero number is an error, and zero with an unknown keyword is ignored.
    // Keywords must match exactly, including case and trailing blanks.
    const Case cases[] = {
        {0, "PROG_BAR_POS", NoticeAction::SetProgress},
        {40, "PROG_BAR_POS", NoticeAction::SetProgress},
        {150, "PROG_BAR_POS", NoticeAction::SetProgress},
        {-3, "PROG_BAR_POS", NoticeAction::SetProgress},
        {0, "CONV_DONE", NoticeAction::ShowDone},
        {5, "CONV_DONE", NoticeAction::ShowError},
        {40, "prog_bar_pos", NoticeAction::ShowError},
        {-1, "", NoticeAction::ShowError},
        {0, "", NoticeAction::Ignore},
        {0, "conv_done", NoticeAction::Ignore},
        {0, "CONV_DONE ", NoticeAction::Ignore},
        {0, "PROG_BAR_POS?", NoticeAction::Ignore},
    };
    for (const Case& c : cases) {
        NoticeAction action = DecodeNotice(c.number, L"text as sent", c.keyword);
        EXPECT_EQ(action.kind, c.kind) << c.number << ' ' << c.keyword;
        // Only these two kinds use the number; for the others it must stay 0, and the text is
        // filled for errors alone.
        bool carriesNumber = c.kind == NoticeAction::SetProgress || c.kind == NoticeAction::ShowError;
        EXPECT_EQ(action.number, carriesNumber ? c.number : 0);
        EXPECT_EQ(action.text, c.kind == NoticeAction::ShowError ? L"text as sent" : L"");
    }
}

TEST(ErrorMessage, ShowsTheNumberAndTheTextAsSent)
{
    EXPECT_EQ(ErrorMessage(5, L"CONV_DONE"), L"ERROR (5): CONV_DONE");
    EXPECT_EQ(ErrorMessage(-1, L""), L"ERROR (-1): ");
    EXPECT_EQ(ErrorMessage(-2147483647 - 1, L"x"), L"ERROR (-2147483648): x");
    EXPECT_EQ(ErrorMessage(1234567, L"\u0416"), L"ERROR (1234567): \u0416");
}

}  // namespace
