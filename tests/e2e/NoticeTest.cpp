// The converter's WM_COPYDATA notices, sent by the fake converter that "Convert file" starts.

#include "NoticeTest.h"

#include "tests/CaseName.h"

namespace {

// Longer than any fixed line buffer of a script reader: the box shows it whole.
const std::wstring LongText = std::wstring(1500, L'\u0219') + L" end";
// It lives at namespace scope and stands before the table because the "LongTextWhole" case keeps
// only its c_str() pointer, and objects in one source file are initialised in the order written.
const std::wstring LongMessage = L"ERROR (9): " + LongText;

// After an error or done box the bar is expected at 0, and after an ignored notice still at
// Primed. Sizes are in bytes at two per character: 24 hold the 12 letters of PROG_BAR_POS, while
// 23 leave 11 whole ones, so the text is PROG_BAR_PO and counts as an error. The number
// 0x100000028 keeps its low half, 0x28, which is 40. Texts with a NUL inside are given their
// length, since a plain literal would end at the NUL.
const NoticeCase NoticeCases[] = {
    {"ProgressZero", TextNotice(0, L"PROG_BAR_POS"), 0, nullptr, nullptr},
    {"Progress40", TextNotice(40, L"PROG_BAR_POS"), 40, nullptr, nullptr},
    {"Progress150IsFull", TextNotice(150, L"PROG_BAR_POS"), 100, nullptr, nullptr},
    {"ProgressMinus3IsEmpty", TextNotice(static_cast<std::uint64_t>(-3), L"PROG_BAR_POS"), 0, nullptr, nullptr},
    {"NumberIsTheLow32Bits", TextNotice(0x100000028ull, L"PROG_BAR_POS"), 40, nullptr, nullptr},
    {"Block26BytesWithNul", TextNotice(70, L"PROG_BAR_POS", 26), 70, nullptr, nullptr},
    {"Block24BytesWithoutNul", TextNotice(70, L"PROG_BAR_POS", 24), 70, nullptr, nullptr},
    {"Block25BytesOddByteIgnored", TextNotice(70, L"PROG_BAR_POS", 25), 70, nullptr, nullptr},
    {"Block23BytesIsNotTheKeyword", TextNotice(70, L"PROG_BAR_POS", 23), 0, L"Error", L"ERROR (70): PROG_BAR_PO"},
    {"NulInTheMiddle", TextNotice(70, std::wstring(L"PROG_BAR_POS\0junk", 17)), 70, nullptr, nullptr},
    {"Done", TextNotice(0, L"CONV_DONE"), 0, ApplicationTitle, L"Velquor conversion done."},
    {"DoneBeforeNul", TextNotice(0, std::wstring(L"CONV_DONE\0xyz", 13)), 0, ApplicationTitle,
     L"Velquor conversion done."},
    {"DoneWithNumberIsError", TextNotice(5, L"CONV_DONE"), 0, L"Error", L"ERROR (5): CONV_DONE"},
    {"LowerCaseKeywordIsError", TextNotice(40, L"prog_bar_pos"), 0, L"Error", L"ERROR (40): prog_bar_pos"},
    {"KeywordWithTrailingBlankIsError", TextNotice(40, L"PROG_BAR_POS "), 0, L"Error", L"ERROR (40): PROG_BAR_POS "},
    {"EmptyBlockMinusOne", TextNotice(static_cast<std::uint64_t>(-1), L"", 0), 0, L"Error", L"ERROR (-1): "},
    {"All32BitsSet", TextNotice(0xFFFFFFFFull, L"x"), 0, L"Error", L"ERROR (-1): x"},
    {"SmallestNumber", TextNotice(0x80000000ull, L"x"), 0, L"Error", L"ERROR (-2147483648): x"},
    {"TextOutsideTheCodePage", TextNotice(3, L"\u03a9mega \u00fc \u4e2d"), 0, L"Error",
     L"ERROR (3): \u03a9mega \u00fc \u4e2d"},
    {"LongTextWhole", TextNotice(9, LongText), 0, L"Error", LongMessage.c_str()},
    {"EmptyBlockZeroIgnored", TextNotice(0, L"", 0), Primed, nullptr, nullptr},
    {"OtherTextZeroIgnored", TextNotice(0, L"hello"), Primed, nullptr, nullptr},
    {"LowerCaseDoneIgnored", TextNotice(0, L"conv_done"), Primed, nullptr, nullptr},
};

}  // namespace

TEST_P(NoticeTest, NoticeActsAsDecoded)
{
    const NoticeCase& c = GetParam();
    Start();
    // The first notice moves the bar to 55, a position no handled case ends on, so a notice that
    // was ignored can be told from one that set the bar to 0.
    WriteConverterScript(scriptPath, {TextNotice(Primed, L"PROG_BAR_POS"), c.notice});
    app->Click(Control(IdButtonConvert));

    if (c.caption) {
        MessageBoxSeen box = app->WaitForMessageBox();
        ASSERT_NE(box.window, nullptr);
        EXPECT_EQ(box.caption, c.caption);
        EXPECT_EQ(box.text, c.text);
        // Ownership by the main window is checked for error boxes alone; a done box passes
        // whatever its owner.
        if (std::wstring(c.caption) == L"Error") {
            EXPECT_EQ(GetWindow(box.window, GW_OWNER), app->Window());
        }
        EXPECT_EQ(app->Progress(), Primed) << "the bar is cleared only once the box is closed";
        ASSERT_TRUE(app->Answer(box.window, IDOK));
    }
    // The wait returns whatever the log holds when its time is up, so the size is asserted before
    // the results are indexed.
    ConverterLog log = WaitForConverter(1, 2);
    ASSERT_EQ(log.sendResults.size(), 2u);
    EXPECT_EQ(log.sendResults[0], 0);
    EXPECT_EQ(log.sendResults[1], 0);
    EXPECT_EQ(app->Progress(), c.progress);
    // For cases without a caption this is the check that no box came up, made once both notices
    // have been answered.
    EXPECT_TRUE(app->Dialogs().empty());
    EXPECT_TRUE(app->Running());
}

INSTANTIATE_TEST_SUITE_P(, NoticeTest, ::testing::ValuesIn(NoticeCases), CaseName());

class TwoConvertersTest : public ProgramTest {};

// The first converter's error box stays open while a second converter sends its figure to the same
// window. The bar must follow to 30 at once, and closing the box must still clear it.
TEST_F(TwoConvertersTest, SecondConverterMovesTheBarWhileAnErrorBoxIsOpen)
{
    Start();
    WriteConverterScript(scriptPath, {TextNotice(5, L"disk full")});
    app->Click(Control(IdButtonConvert));
    MessageBoxSeen box = app->WaitForMessageBox();
    ASSERT_NE(box.window, nullptr);

    std::wstring secondScript = scratch.Path() + L"\\second.txt";
    WriteConverterScript(secondScript, {TextNotice(30, L"PROG_BAR_POS")});
    // Started by the test itself, with the window handle as its argument. It has a script of its
    // own but shares the log, so the counts of both converters add up there.
    ChildProcess second({FakeConverterProgram(),
                         L" \"" + HandleArgument(app->Window()) + L"\"",
                         workDirectory,
                         SW_SHOWNORMAL,
                         {{FakeLogVariable, logPath}, {FakeScriptVariable, secondScript}}});
    ASSERT_TRUE(second.Started());
    // The box has not been answered yet, so this exit must not depend on its being closed.
    EXPECT_EQ(second.WaitForExit(), 0u);
    EXPECT_EQ(app->Progress(), 30);

    ASSERT_TRUE(app->Answer(box.window, IDOK));
    // Two starts and two answered notices: one of each per converter.
    WaitForConverter(2, 2);
    EXPECT_EQ(app->Progress(), 0);
}
