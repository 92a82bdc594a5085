// The window as it comes up: defaults, controls, places, focus, show commands, scrolling, exit.

#include "FormLayout.h"
#include "ProgramTest.h"

#include "tests/CaseName.h"

#include <algorithm>

// Starts the program anew for each test and inspects its window from outside: texts, places,
// styles, focus and exit code. Expected places are written as left, top, width and height, and
// come from a design size of 880 by 460. Focus, show state and layout may settle only after the
// call that caused them, so tests poll for the expected state first and then check it again for a
// clear failure message. Controls keep their design places when the window changes size, and only
// the progress bar follows the client area.
class StartupTest : public ProgramTest {};

TEST_F(StartupTest, WindowHasCaptionSizeAndCentredPlace)
{
    Start();
    EXPECT_EQ(app->Text(app->Window()), MainWindowCaption);
    RECT place = app->Place(app->Window());
    int screenWidth = GetSystemMetrics(SM_CXVIRTUALSCREEN);
    int screenHeight = GetSystemMetrics(SM_CYVIRTUALSCREEN);
    // Centring uses the virtual screen, which spans all monitors. At 1920 by 1080 the corner is
    // (1920 - 880) / 2 = 520 and (1080 - 460) / 2 = 310. On a screen 800 wide the result would be
    // -40, and the clamp to 0 keeps the left edge and the caption reachable.
    EXPECT_EQ(place, Rect(std::max(0, (screenWidth - 880) / 2), std::max(0, (screenHeight - 460) / 2), 880, 460));
    LONG style = app->Style(app->Window());
    EXPECT_TRUE(style & WS_THICKFRAME);
    EXPECT_TRUE(style & WS_SYSMENU);
    EXPECT_TRUE(style & WS_MINIMIZEBOX);
    EXPECT_TRUE(style & WS_MAXIMIZEBOX);
    EXPECT_EQ(GetMenu(app->Window()), nullptr);
}

TEST_F(StartupTest, ControlsHaveTheirKindPlaceSizeAndText)
{
    Start();
    // The five paths are passed in because they depend on where the test runs, unlike the rest of
    // the form.
    ExpectFormAsDesigned(*app, {DefaultModelFile(), DefaultCoordInput(), DefaultCoordOutput(), DefaultEntitiesInput(),
                                DefaultEntitiesOutput()});
}

TEST_F(StartupTest, LabelsSitThreePixelsAboveTheirEditsSizedToTheirText)
{
    Start();
    const struct {
        int editId;
        const wchar_t* caption;
    } labels[] = {
        {IdLabeledEditMtr, L"Model File"},
        {IdLabeledEditInp, L"Coordinate Input File"},
        {IdLabeledEditOutCsv, L"Coordinate Output File"},
        {IdLabeledEditCooEnts, L"Entities Coordinate Input File"},
        {IdLabeledEditOutKmz, L"Entities Coordinate Output File"},
    };
    for (const auto& label : labels) {
        SCOPED_TRACE(label.editId);
        // A label is a separate control whose identifier is its edit's plus a fixed offset, so the
        // edit's identifier is enough to find both.
        HWND control = Control(label.editId + LabelIdOffset);
        ASSERT_NE(control, nullptr);
        RECT edit = app->Place(Control(label.editId));
        SIZE size = TextExtent(label.caption, false);
        // The top is worked out upwards from the edit: for the model file edit at 56 and a text 13
        // high, 56 - 3 - 13 = 40, and the label then ends at 53, three pixels short of the edit.
        EXPECT_EQ(app->Place(control), Rect(edit.left, edit.top - 3 - size.cy, size.cx, size.cy));
        EXPECT_EQ(app->Text(control), label.caption);
    }
}

TEST_F(StartupTest, SpinButtonsSitInsideTheRightEdgeOfTheModelIndexField)
{
    Start();
    HWND field = Control(IdSpinEditMidx);
    // The buttons are looked up in the field, not in the main window, because they are its child.
    // Their place is therefore comparable with the field's own client rectangle, whose right edge
    // is also its width.
    HWND buttons = GetDlgItem(field, IdSpinButtons);
    ASSERT_NE(buttons, nullptr);
    EXPECT_EQ(GetAncestor(buttons, GA_PARENT), field);
    RECT client{};
    GetClientRect(field, &client);
    RECT place = app->Place(buttons);
    EXPECT_EQ(place.right, client.right);
    EXPECT_GE(place.left, client.right / 2);
    EXPECT_TRUE(IsWindowVisible(buttons));
}

TEST_F(StartupTest, ModelFileFieldHasTheFocusWithItsWholeTextSelected)
{
    Start();
    HWND field = Control(IdLabeledEditMtr);
    // The focus can arrive after the window is already visible, so it is awaited before the
    // selection is read.
    EXPECT_TRUE(WaitUntil([&] { return app->Focus() == field; }));
    EXPECT_EQ(app->Selection(field), std::make_pair(0, static_cast<int>(Text(IdLabeledEditMtr).size())));
}

// Walks the whole ring once forwards and once backwards. The thirteenth Tab returns to the model
// file field, which is where the backward round has to begin. A control added to the form's tab
// order needs its place in this list.
TEST_F(StartupTest, TabAndShiftTabFollowTheTabOrder)
{
    Start();
    const int order[] = {IdLabeledEditMtr,     IdButtonSelMtr,     IdSpinEditMidx,      IdCheckBoxUseReversed,
                         IdLabeledEditInp,     IdButtonSelCoo,     IdLabeledEditOutCsv, IdButtonConvert,
                         IdLabeledEditCooEnts, IdButtonSelCooEnts, IdLabeledEditOutKmz, IdButtonConvToKmz,
                         IdButtonConvAndDrawGE};
    const int count = static_cast<int>(std::size(order));
    ASSERT_TRUE(WaitUntil([&] { return app->Focus() == Control(IdLabeledEditMtr); }));
    ASSERT_TRUE(app->Activate());
    for (bool backwards : {false, true}) {
        for (int step = 1; step <= count; ++step) {
            // In C++ the remainder of a negative number is negative or zero, so count is added
            // before the second remainder. With 13 controls, step 1 backwards gives -1, then 12,
            // the last entry; step 13 gives 0 in either direction.
            int expected = order[((backwards ? -step : step) % count + count) % count];
            SCOPED_TRACE(std::string(backwards ? "Shift+Tab " : "Tab ") + std::to_string(step));
            HWND before = app->Focus();
            app->Key(VK_TAB, backwards);
            // The result is ignored on purpose: if the focus never moves, the check below fails
            // and names the step.
            WaitUntil([&] { return app->Focus() != before; });
            HWND focus = app->Focus();
            EXPECT_EQ(GetDlgCtrlID(focus), expected);
            wchar_t kind[16] = {};
            GetClassNameW(focus, kind, 16);
            // Only edits have a selection to check; reaching one by keyboard must select its whole
            // text, as at start-up. A class name too long for the buffer is cut short and still
            // differs from "Edit".
            if (std::wstring(kind) == L"Edit") {
                EXPECT_EQ(app->Selection(focus), std::make_pair(0, static_cast<int>(app->Text(focus).size())));
            }
        }
    }
}

struct ShowCase {
    const char* name;
    int showCommand;
    bool maximised;
    bool minimised;
};

class ShowCommandTest : public ProgramTest, public ::testing::WithParamInterface<ShowCase> {};

// Of the commands tried, 3 and 7 change how the window comes up; 0, 2 and 6 must leave it neither
// maximised nor minimised, just like 1.
TEST_P(ShowCommandTest, OnlyMaximisedAndMinimisedWithoutActivationAreTaken)
{
    const ShowCase& c = GetParam();
    Start(c.showCommand);
    HWND window = app->Window();
    EXPECT_TRUE(WaitUntil([&] { return IsZoomed(window) == c.maximised && IsIconic(window) == c.minimised; }));
    EXPECT_EQ(IsZoomed(window) != FALSE, c.maximised);
    EXPECT_EQ(IsIconic(window) != FALSE, c.minimised);
    if (c.minimised) {
        EXPECT_NE(GetForegroundWindow(), window);
        // Restoring shows that the design size was kept while the window was minimised.
        // SendMessageW returns only after the window has handled the command, so the state is read
        // without polling.
        SendMessageW(window, WM_SYSCOMMAND, SC_RESTORE, 0);
        EXPECT_FALSE(IsIconic(window));
        RECT place = app->Place(window);
        EXPECT_EQ(place.right - place.left, 880);
        EXPECT_EQ(place.bottom - place.top, 460);
    }
    if (c.maximised) {
        // The window reads as maximised before it has handled its new size.
        WaitUntil([&] { return app->Place(Control(IdProgressBar1)) == ExpectedBarPlace(app->ClientRect()); });
        // A larger window does not stretch or move the button and the field; these are their
        // design places, and only the bar is measured against the new client area.
        EXPECT_EQ(app->Place(Control(IdButtonConvert)), Rect(708, 190, 153, 25));
        EXPECT_EQ(app->Place(Control(IdLabeledEditOutKmz)), Rect(12, 304, 685, 21));
        EXPECT_EQ(app->Place(Control(IdProgressBar1)), ExpectedBarPlace(app->ClientRect()));
    }
}

INSTANTIATE_TEST_SUITE_P(, ShowCommandTest,
                         ::testing::Values(ShowCase{"Normal1", SW_SHOWNORMAL, false, false},
                                           ShowCase{"Maximised3", SW_MAXIMIZE, true, false},
                                           ShowCase{"MinimisedWithoutActivation7", SW_SHOWMINNOACTIVE, false, true},
                                           ShowCase{"Hide0", SW_HIDE, false, false},
                                           ShowCase{"Minimised2", SW_SHOWMINIMIZED, false, false},
                                           ShowCase{"Minimise6", SW_MINIMIZE, false, false}),
                         CaseName());

struct SizeCase {
    const char* name;
    int width;
    int height;
};

class WindowSizeTest : public ProgramTest, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(WindowSizeTest, ScrollBarsAndProgressBarFollowTheClientArea)
{
    Start();
    HWND window = app->Window();
    // The size given is that of the whole window, frame and caption included, so the client area
    // is smaller and is read back rather than calculated.
    SetWindowPos(window, nullptr, 0, 0, GetParam().width, GetParam().height,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    RECT place = app->Place(window);
    ASSERT_EQ(place.right - place.left, GetParam().width);
    ASSERT_EQ(place.bottom - place.top, GetParam().height);
    // The scroll bars take client area, so wait until the window has settled on its answer.
    auto settled = [&] {
        // The client area is read afresh on each poll because one scroll bar can bring about the
        // other: a vertical bar takes width, which may push the client area below ScrollWidth.
        RECT client = app->ClientRect();
        LONG style = app->Style(window);
        return ((style & WS_VSCROLL) != 0) == (client.bottom < ScrollHeight) &&
               ((style & WS_HSCROLL) != 0) == (client.right < ScrollWidth) &&
               app->Place(Control(IdProgressBar1)) == ExpectedBarPlace(client);
    };
    WaitUntil(settled);
    RECT client = app->ClientRect();
    LONG style = app->Style(window);
    EXPECT_EQ((style & WS_VSCROLL) != 0, client.bottom < ScrollHeight) << "client " << client;
    EXPECT_EQ((style & WS_HSCROLL) != 0, client.right < ScrollWidth) << "client " << client;
    RECT bar = app->Place(Control(IdProgressBar1));
    EXPECT_EQ(bar, ExpectedBarPlace(client)) << "client " << client;
    if (client.bottom < ScrollHeight) {
        // When the height does not suffice, the bar stops rising and sits right under the lowest
        // button: 354 + 35 = 389, before any scrolling.
        EXPECT_EQ(bar.top, app->Place(Control(IdButtonConvAndDrawGE)).bottom);
    }
    EXPECT_EQ(app->Place(Control(IdButtonConvAndDrawGE)), Rect(708, 354, 153, 35));
    EXPECT_EQ(app->Place(Control(IdLabeledEditMtr)), Rect(12, 56, 685, 21));

    // Scrolled to the end of both bars, the scrollable area's far corner, where the progress
    // bar ends, meets the client area's.
    SendMessageW(window, WM_VSCROLL, SB_BOTTOM, 0);
    // If a direction needs no scrolling, the bar already ends at that client edge, so the checks
    // below hold for every size. Scrolling moves the contents but not the client area, so the
    // earlier rectangle still applies.
    SendMessageW(window, WM_HSCROLL, SB_RIGHT, 0);
    bar = app->Place(Control(IdProgressBar1));
    EXPECT_EQ(bar.bottom, client.bottom) << "client " << client << ", bar " << bar;
    EXPECT_EQ(bar.right, client.right) << "client " << client << ", bar " << bar;
    EXPECT_EQ(bar.bottom - bar.top, BarHeight);
}

// Low reduces only the height and Narrow only the width, so each direction is tried on its own
// before Small reduces both.
INSTANTIATE_TEST_SUITE_P(, WindowSizeTest,
                         ::testing::Values(SizeCase{"Design", 880, 460}, SizeCase{"Low", 880, 400},
                                           SizeCase{"Narrow", 800, 460}, SizeCase{"Small", 600, 300},
                                           SizeCase{"Large", 1100, 700}),
                         CaseName());

TEST_F(StartupTest, ClosingTheWindowEndsTheProgramWithExitCodeZero)
{
    Start();
    // Close yields the exit code of the process, so this checks both that the program ended and
    // that it reported success.
    EXPECT_EQ(app->Close(), 0u);
    EXPECT_FALSE(app->Running());
}
