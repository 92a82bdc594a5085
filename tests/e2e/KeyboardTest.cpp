// The window for keyboard and screen-reader users: what a screen reader names each field, where
// the focus is after each box, and the focused control kept in view at larger text sizes.

#include "FormLayout.h"
#include "ProgramTest.h"

#include "driver/Accessible.h"
#include "driver/UserSetting.h"
#include "tests/CaseName.h"

namespace {

const int TabOrder[] = {IdLabeledEditMtr,     IdButtonSelMtr,     IdSpinEditMidx,      IdCheckBoxUseReversed,
                        IdLabeledEditInp,     IdButtonSelCoo,     IdLabeledEditOutCsv, IdButtonConvert,
                        IdLabeledEditCooEnts, IdButtonSelCooEnts, IdLabeledEditOutKmz, IdButtonConvToKmz,
                        IdButtonConvAndDrawGE};

// Presses Tab (or Shift+Tab) and waits until the focus has moved.
void PressTab(const App& app, bool backwards = false)
{
    HWND before = app.Focus();
    app.Key(VK_TAB, backwards);
    WaitUntil([&] { return app.Focus() != before; });
}

}  // namespace

class AccessibleNameTest : public ProgramTest {};

TEST_F(AccessibleNameTest, EachFieldAndTheBarReadTheirNames)
{
    Start();
    const struct {
        int id;
        const wchar_t* name;
    } rows[] = {
        {IdLabeledEditMtr, L"Model File"},
        {IdSpinEditMidx, L"Model Index"},
        {IdLabeledEditInp, L"Coordinate Input File"},
        {IdLabeledEditOutCsv, L"Coordinate Output File"},
        {IdLabeledEditCooEnts, L"Entities Coordinate Input File"},
        {IdLabeledEditOutKmz, L"Entities Coordinate Output File"},
        {IdProgressBar1, L"Progress"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.id);
        std::optional<std::wstring> name = AccessibleName(Control(row.id));
        ASSERT_TRUE(name.has_value());
        EXPECT_EQ(*name, row.name);
    }
}

// One kind of box, opened by pressing a button with Space.
struct BoxCase {
    const char* name;
    int button;  // has the focus when the box opens
    const wchar_t* caption;
    const wchar_t* text;
    std::vector<Notice> notices;  // what the converter sends
    bool converterInstalled = true;
    bool emptyCoordOutput = false;
    bool dialogsMissing = false;  // the open dialog's library cannot be loaded
};

class BoxFocusTest : public ProgramTest, public ::testing::WithParamInterface<BoxCase> {};

TEST_P(BoxFocusTest, FocusIsBackOnTheButtonOnceTheBoxIsClosedWithTheKeyboard)
{
    const BoxCase& c = GetParam();
    std::optional<MissingLibrary> missing;
    if (c.dialogsMissing)
        missing.emplace(L"VodAva_Velquor.exe", L"comdlg32");
    WriteConverterScript(scriptPath, c.notices);
    Start(StartOptions(c.converterInstalled ? scratch.Path() + L"\\bin" : L""));
    if (c.emptyCoordOutput)
        SetText(IdLabeledEditOutCsv, L"");
    ASSERT_TRUE(WaitUntil([&] { return app->Focus() == Control(IdLabeledEditMtr); }));
    ASSERT_TRUE(app->Activate());
    for (int id : TabOrder) {
        if (id == c.button)
            break;
        PressTab(*app);
    }
    HWND button = Control(c.button);
    ASSERT_EQ(app->Focus(), button);

    app->Key(VK_SPACE);
    MessageBoxSeen box = app->WaitForMessageBox();
    ASSERT_NE(box.window, nullptr);
    EXPECT_EQ(box.caption, c.caption);
    EXPECT_EQ(box.text, c.text);
    SetForegroundWindow(box.window);
    ASSERT_TRUE(WaitUntil([&] { return GetForegroundWindow() == box.window; }));
    app->Key(VK_RETURN);
    ASSERT_TRUE(WaitUntil([&] { return !IsWindow(box.window); }));

    WaitUntil([&] { return app->ActiveWindow() == app->Window() && app->Focus() == button; });
    EXPECT_EQ(app->ActiveWindow(), app->Window());
    EXPECT_EQ(app->Focus(), button);
    EXPECT_TRUE(app->Dialogs().empty());
}

INSTANTIATE_TEST_SUITE_P(
    , BoxFocusTest,
    ::testing::Values(
        BoxCase{"MissingFile", IdButtonConvert, ApplicationTitle, MissingFileNotice, {}, true, true},
        BoxCase{"ConverterNotFound", IdButtonConvToKmz, ApplicationTitle, L"ERROR: Velquor.exe not found!", {}, false},
        BoxCase{"ConverterError", IdButtonConvert, L"Error", L"ERROR (5): disk full", {TextNotice(5, L"disk full")}},
        BoxCase{"Done", IdButtonConvert, ApplicationTitle, L"Velquor conversion done.", {TextNotice(0, L"CONV_DONE")}},
        BoxCase{"Exception",
                IdButtonSelMtr,
                ApplicationTitle,
                L"GetOpenFileNameW could not be loaded.",
                {},
                true,
                false,
                true}),
    CaseName());

struct DpiCase {
    const char* name;
    DWORD dpi;
};

class FocusInViewTest : public ProgramTest, public ::testing::WithParamInterface<DpiCase> {
protected:
    // The control as the user sees it: a labelled edit with its label.
    RECT Seen(int id) const
    {
        RECT place = app->Place(Control(id));
        if (HWND label = Control(id + LabelIdOffset)) {
            RECT labelPlace = app->Place(label);
            UnionRect(&place, &place, &labelPlace);
        }
        return place;
    }

    // Wholly inside the client area; one wider or higher than it shows its start and fills it.
    bool InView(const RECT& place) const
    {
        RECT client = app->ClientRect();
        auto along = [](LONG start, LONG end, LONG visible) {
            return end - start <= visible ? start >= 0 && end <= visible : start == 0;
        };
        return along(place.left, place.right, client.right) && along(place.top, place.bottom, client.bottom);
    }
};

TEST_P(FocusInViewTest, TabAndShiftTabKeepTheFocusedControlInView)
{
    ScreenDpi dpi(GetParam().dpi);
    ASSERT_TRUE(dpi.Set());
    Start();
    // The scaled form no longer fits: both scroll bars show.
    LONG style = app->Style(app->Window());
    ASSERT_TRUE((style & WS_HSCROLL) && (style & WS_VSCROLL)) << "client " << app->ClientRect();
    ASSERT_TRUE(WaitUntil([&] { return app->Focus() == Control(IdLabeledEditMtr); }));
    ASSERT_TRUE(app->Activate());
    const int count = static_cast<int>(std::size(TabOrder));
    for (bool backwards : {false, true}) {
        // How far the round scrolled: the first field's place is the scroll position's negative.
        RECT farthest = app->Place(Control(IdLabeledEditMtr));
        for (int step = 1; step <= count; ++step) {
            int expected = TabOrder[((backwards ? -step : step) % count + count) % count];
            SCOPED_TRACE(std::string(backwards ? "Shift+Tab " : "Tab ") + std::to_string(step));
            PressTab(*app, backwards);
            ASSERT_EQ(GetDlgCtrlID(app->Focus()), expected);
            WaitUntil([&] { return InView(Seen(expected)); });
            EXPECT_TRUE(InView(Seen(expected))) << "control " << Seen(expected) << ", client " << app->ClientRect();
            if (step < count) {
                RECT first = app->Place(Control(IdLabeledEditMtr));
                farthest.left = std::min(farthest.left, first.left);
                farthest.top = std::min(farthest.top, first.top);
            }
        }
        // Back on the first field, the window has scrolled back both ways.
        RECT first = app->Place(Control(IdLabeledEditMtr));
        EXPECT_GT(first.left, farthest.left);
        EXPECT_GT(first.top, farthest.top);
        // The bar stays directly under the lowest button. The window moves one control at a
        // time while it handles the key: once it has answered a message sent after the focus
        // moved, it has moved them all.
        Send(app->Window(), WM_NULL);
        EXPECT_EQ(app->Place(Control(IdProgressBar1)).top, app->Place(Control(IdButtonConvAndDrawGE)).bottom);
    }
}

INSTANTIATE_TEST_SUITE_P(, FocusInViewTest, ::testing::Values(DpiCase{"Dpi120", 120}, DpiCase{"Dpi144", 144}),
                         CaseName());
