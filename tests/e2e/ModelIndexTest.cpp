// The model index field under real keyboard and mouse input.

#include "ProgramTest.h"

#include "tests/CaseName.h"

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

// Held down, a spin button steps at once, again after 400 ms, then every 100 ms. Tolerance:
// the first repeat within 350 to 550 ms of the press, later repeats 70 to 150 ms apart on average.
TEST_F(ModelIndexTest, HeldSpinButtonRepeatsAfter400msThenEvery100ms)
{
    StartWithFieldFocused();
    app->SetText(field, L"1");
    auto [up, point] = SpinButton(true);
    std::vector<std::pair<double, std::wstring>> changes;  // milliseconds after the press
    auto pressed = std::chrono::steady_clock::now();
    app->MouseDown(up, point);
    std::wstring last = L"1";
    while (std::chrono::steady_clock::now() - pressed < 1200ms) {
        std::wstring now = FieldText();
        if (now != last) {
            changes.emplace_back(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - pressed).count(), now);
            last = now;
        }
        Sleep(1);
    }
    app->MouseUp(up, point);

    ASSERT_GE(changes.size(), 5u) << "too few steps while held";
    EXPECT_EQ(changes[0].second, L"2");
    EXPECT_LT(changes[0].first, 150.0);
    EXPECT_EQ(changes[1].second, L"3");
    EXPECT_GE(changes[1].first, 350.0);
    EXPECT_LE(changes[1].first, 550.0);
    double average = (changes.back().first - changes[1].first) / static_cast<double>(changes.size() - 2);
    EXPECT_GE(average, 70.0);
    EXPECT_LE(average, 150.0);
    for (std::size_t i = 0; i < changes.size(); ++i)
        EXPECT_EQ(changes[i].second, std::to_wstring(i + 2)) << "one step per repeat";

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
