// The model index field under real keyboard and mouse input.

#include "ProgramTest.h"

#include "tests/CaseName.h"

#include <algorithm>

class ModelIndexTest : public ProgramTest {
protected:
    HWND field = nullptr;
    HWND next = nullptr;  // the control after the field in tab order

    // The program started, and the field focused by a mouse click into its text part.
    void StartWithFieldFocused()
    {
        Start();
        field = Control(IdSpinEditMidx);
        next = Control(IdCheckBoxUseReversed);
        ASSERT_TRUE(app->Activate());
        RECT client{};
        GetClientRect(field, &client);
        app->MouseClick(field, {3, client.bottom / 2});
        ASSERT_TRUE(WaitUntil([&] { return app->Focus() == field; }));
    }

    // Tab away, and wait for it: all input sent before has then been handled.
    void LeaveField() const
    {
        app->Key(VK_TAB);
        ASSERT_TRUE(WaitUntil([&] { return app->Focus() == next; }));
    }

    std::wstring FieldText() const { return app->Text(field); }

    std::wstring WaitForText(const std::wstring& expected) const
    {
        WaitUntil([&] { return FieldText() == expected; });
        return FieldText();
    }

    // A point in the upper (up) or lower (down) spin button, in the buttons' client area.
    std::pair<HWND, POINT> SpinButton(bool up) const
    {
        HWND buttons = GetDlgItem(field, IdSpinButtons);
        RECT client{};
        GetClientRect(buttons, &client);
        return {buttons, {client.right / 2, up ? client.bottom / 4 : client.bottom * 3 / 4}};
    }
};

TEST_F(ModelIndexTest, TypedCharactersOtherThanDigitsSignsAndDecimalSeparatorAreRefused)
{
    StartWithFieldFocused();
    app->SetText(field, L"");
    app->Type(L"a1b+c-d.e5");
    EXPECT_EQ(WaitForText(L"1+-.5"), L"1+-.5");
    LeaveField();
    EXPECT_EQ(FieldText(), L"1+-.5") << "a text that does not read as a number is left as it is";
}

struct FocusLossCase {
    const char* name;
    const wchar_t* text;
    const wchar_t* shown;
};

class ModelIndexFocusLossTest : public ModelIndexTest, public ::testing::WithParamInterface<FocusLossCase> {};

TEST_P(ModelIndexFocusLossTest, LeavingTheFieldPinsTheValue)
{
    StartWithFieldFocused();
    app->SetText(field, GetParam().text);
    LeaveField();
    EXPECT_EQ(WaitForText(GetParam().shown), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(, ModelIndexFocusLossTest,
                         ::testing::Values(FocusLossCase{"Above", L"250", L"100"}, FocusLossCase{"Zero", L"0", L"1"},
                                           FocusLossCase{"Negative", L"-5", L"1"},
                                           FocusLossCase{"HexAbove", L"$FF", L"100"},
                                           FocusLossCase{"InRangeKept", L"0x10", L"0x10"},
                                           FocusLossCase{"Beyond32BitsKept", L"99999999999", L"99999999999"},
                                           FocusLossCase{"LettersKept", L"abc", L"abc"}),
                         CaseName());

struct StepCase {
    const char* name;
    const wchar_t* text;
    WORD key;
    const wchar_t* shown;
};

class ModelIndexStepTest : public ModelIndexTest, public ::testing::WithParamInterface<StepCase> {};

TEST_P(ModelIndexStepTest, ArrowKeysStepWithinTheRange)
{
    const StepCase& c = GetParam();
    StartWithFieldFocused();
    app->SetText(field, c.text);
    app->Key(c.key);
    LeaveField();
    EXPECT_EQ(FieldText(), c.shown);
}

INSTANTIATE_TEST_SUITE_P(
    , ModelIndexStepTest,
    ::testing::Values(StepCase{"UpFromLetters", L"abc", VK_UP, L"2"}, StepCase{"DownAtMinimum", L"1", VK_DOWN, L"1"},
                      StepCase{"UpAtMaximum", L"100", VK_UP, L"100"}, StepCase{"UpFromAbove", L"250", VK_UP, L"100"},
                      StepCase{"DownFromLetters", L"x", VK_DOWN, L"1"}, StepCase{"Down", L"7", VK_DOWN, L"6"},
                      StepCase{"UpFromHex", L"0x10", VK_UP, L"17"}),
    CaseName());

TEST_F(ModelIndexTest, SpinButtonsStepUpAndDown)
{
    StartWithFieldFocused();
    app->SetText(field, L"5");
    auto [up, upPoint] = SpinButton(true);
    app->MouseClick(up, upPoint);
    EXPECT_EQ(WaitForText(L"6"), L"6");
    auto [down, downPoint] = SpinButton(false);
    app->MouseClick(down, downPoint);
    app->MouseClick(down, downPoint);
    EXPECT_EQ(WaitForText(L"4"), L"4");
}

// Held down, a spin button steps at once, again after 400 ms, then every 100 ms. A step never
// comes before its time: the nth repeat no sooner than 400 + (n - 1) * 100 ms after the press,
// less 50 ms for the first and 30 ms for each later one, the timers' grain. A late step may be
// the machine's, so how late one may be is only what a machine ten times slower still meets:
// the first step within 1.5 s, the first repeat within 5.5 s, later ones 1.5 s apart on average.
TEST_F(ModelIndexTest, HeldSpinButtonRepeatsAfter400msThenEvery100ms)
{
    constexpr int Last = 8;  // the value held for: six repeats
    StartWithFieldFocused();
    app->SetText(field, L"1");
    auto [up, point] = SpinButton(true);
    std::vector<std::pair<int, double>> steps;  // each value seen and its milliseconds after the press
    auto pressed = Clock::now();
    app->MouseDown(up, point);
    WaitUntil(
        [&] {
            int value = _wtoi(FieldText().c_str());
            if (steps.empty() ? value != 1 : value != steps.back().first)
                steps.emplace_back(value, SecondsSince(pressed) * 1000);
            return value >= Last;
        },
        60s, 1ms);
    app->MouseUp(up, point);

    ASSERT_FALSE(steps.empty()) << "no step while held";
    ASSERT_GE(steps.back().first, Last) << "too few steps while held";
    EXPECT_EQ(steps[0].first, 2) << "no step at once";
    EXPECT_LE(steps[0].second, 1500.0);
    for (std::size_t i = 1; i < steps.size(); ++i) {
        auto [value, ms] = steps[i];
        EXPECT_GT(value, steps[i - 1].first) << "a step down while the up button is held";
        EXPECT_GE(ms, 350.0 + (value - 3) * 70.0) << "the value " << value << " came before its time";
    }
    auto third = std::find_if(steps.begin(), steps.end(), [](const auto& step) { return step.first >= 3; });
    ASSERT_NE(third, steps.end());
    EXPECT_LE(third->second, 5500.0) << "the first repeat";
    if (steps.back().first > third->first) {
        EXPECT_LE((steps.back().second - third->second) / (steps.back().first - third->first), 1500.0);
    }

    // Released, it stops: one step may still have been on its way when the button came up.
    LeaveField();
    std::wstring released = FieldText();
    Sleep(300);
    EXPECT_EQ(FieldText(), released);
}

// A repeat tick that was already queued when the button came up steps nothing: the field keeps
// a text that is no decimal number.
TEST_F(ModelIndexTest, ATickAfterTheButtonIsReleasedLeavesTheText)
{
    StartWithFieldFocused();
    for (const wchar_t* text : {L"0x10", L"abc"}) {
        app->SetText(field, text);
        auto [up, point] = SpinButton(true);
        SendMessageW(up, WM_TIMER, 1, 0);
        EXPECT_EQ(FieldText(), text);
    }
}
