// The three "Select file" buttons with Wine's open dialog: what a pick or a cancel changes.

#include "PickerTest.h"

#include "tests/CaseName.h"

// One pick. Fields missing from `changed` are expected to keep their start-up text, so a case
// lists just the member and, where there is one, its derived output.
struct PickCase {
    const char* name;
    int button;
    const wchar_t* typed;                 // below the scratch folder
    std::map<int, std::wstring> changed;  // the fields that change, below the scratch folder
};

class PickTest : public PickerTest, public ::testing::WithParamInterface<PickCase> {};

TEST_P(PickTest, PickSetsTheMemberAndDerivesItsOutput)
{
    const PickCase& c = GetParam();
    // Both folders exist before the dialog is used, and model.mtr is the one file in them. The
    // other cases name files that do not exist, which the dialog must accept as typed.
    scratch.Folder(L"x");
    scratch.Folder(L"x.y");
    scratch.File(L"x\\model.mtr");
    Start();
    // The expectation starts from the texts after start-up and is then overlaid with the case's
    // changes, so a pick that touches an unrelated field fails too.
    std::map<int, std::wstring> expected = PathTexts();
    for (const auto& [id, text] : c.changed)
        expected[id] = scratch.Path() + L"\\" + text;

    HWND dialog = OpenPicker(c.button);
    ASSERT_NE(dialog, nullptr);
    Choose(dialog, scratch.Path() + L"\\" + c.typed);
    // The fields may be filled in a moment after the dialog is answered, hence the wait. The loop
    // below then compares them one by one, so that a failure names the field.
    EXPECT_TRUE(WaitUntil([&] { return PathTexts() == expected; }));
    for (int id : PathFields)
        EXPECT_EQ(Text(id), expected[id]) << "field " << id;
}

// The output takes the input's name with its last extension replaced: pts.txt gives pts.csv and
// pts.csv.bak gives pts.csv.csv. An input that already ends in .csv, in either case, gets " (1)"
// so that the output does not name the input. A dot in the folder name is no extension: x.y\pts
// gives x.y\pts.csv. A model has no output to derive.
INSTANTIATE_TEST_SUITE_P(
    , PickTest,
    ::testing::Values(PickCase{"UpperCaseCsv",
                               IdButtonSelCoo,
                               L"x\\pts.CSV",
                               {{IdLabeledEditInp, L"x\\pts.CSV"}, {IdLabeledEditOutCsv, L"x\\pts (1).csv"}}},
                      PickCase{"LowerCaseCsv",
                               IdButtonSelCoo,
                               L"x\\pts.csv",
                               {{IdLabeledEditInp, L"x\\pts.csv"}, {IdLabeledEditOutCsv, L"x\\pts (1).csv"}}},
                      PickCase{"Txt",
                               IdButtonSelCoo,
                               L"x\\pts.txt",
                               {{IdLabeledEditInp, L"x\\pts.txt"}, {IdLabeledEditOutCsv, L"x\\pts.csv"}}},
                      PickCase{"CsvBak",
                               IdButtonSelCoo,
                               L"x\\pts.csv.bak",
                               {{IdLabeledEditInp, L"x\\pts.csv.bak"}, {IdLabeledEditOutCsv, L"x\\pts.csv.csv"}}},
                      PickCase{"DotInFolderName",
                               IdButtonSelCoo,
                               L"x.y\\pts",
                               {{IdLabeledEditInp, L"x.y\\pts"}, {IdLabeledEditOutCsv, L"x.y\\pts.csv"}}},
                      PickCase{"Entities",
                               IdButtonSelCooEnts,
                               L"x\\e.coo",
                               {{IdLabeledEditCooEnts, L"x\\e.coo"}, {IdLabeledEditOutKmz, L"x\\e.kmz"}}},
                      PickCase{"Model", IdButtonSelMtr, L"x\\m.mtrs", {{IdLabeledEditMtr, L"x\\m.mtrs"}}},
                      // Wine adds the default extension only when a file of that name exists.
                      PickCase{
                          "ModelDefaultExtension", IdButtonSelMtr, L"x\\model", {{IdLabeledEditMtr, L"x\\model.mtr"}}}),
    CaseName());

// All three buttons are tried in one run of the program, so each cancel must also leave the next
// dialog able to open.
TEST_F(PickerTest, CancelChangesNothing)
{
    Start();
    for (int button : {IdButtonSelMtr, IdButtonSelCoo, IdButtonSelCooEnts}) {
        SCOPED_TRACE(button);
        std::map<int, std::wstring> before = PathTexts();
        HWND dialog = OpenPicker(button);
        ASSERT_NE(dialog, nullptr);
        // A name is typed before cancelling, so that there is something the program could wrongly
        // take over.
        app->SetText(GetDlgItem(dialog, cmb13), scratch.Path() + L"\\other.csv");
        ASSERT_TRUE(app->Answer(dialog, IDCANCEL));
        EXPECT_EQ(PathTexts(), before);
        EXPECT_TRUE(app->Dialogs().empty());
    }
}

TEST_F(PickerTest, DialogOpensInTheMembersFolderWithItsName)
{
    std::wstring folder = scratch.Folder(L"x");
    Start();
    // Set after the start, because the form comes up with its own defaults in these fields.
    SetText(IdLabeledEditInp, folder + L"\\pts.coo");
    HWND dialog = OpenPicker(IdButtonSelCoo);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(app->Text(GetDlgItem(dialog, cmb13)), L"pts.coo");
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(dialog, chx1))) << "the read-only box is hidden";
    // Accepting the offered name alone gives it back in the offered folder.
    ASSERT_TRUE(app->Answer(dialog, IDOK));
    // The output field is the one to wait for: the input field reads the same before and after
    // this pick, so it could not show that the pick has been handled.
    EXPECT_TRUE(WaitUntil([&] { return Text(IdLabeledEditOutCsv) == folder + L"\\pts.csv"; }));
    EXPECT_EQ(Text(IdLabeledEditInp), folder + L"\\pts.coo");
    EXPECT_EQ(Text(IdLabeledEditOutCsv), folder + L"\\pts.csv");
}

// With no folder in the field there is just a name to offer, and cancelling must not expand it to
// a full path.
TEST_F(PickerTest, MemberWithoutFolderOffersItsName)
{
    Start();
    SetText(IdLabeledEditCooEnts, L"pts.coo");
    HWND dialog = OpenPicker(IdButtonSelCooEnts);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(app->Text(GetDlgItem(dialog, cmb13)), L"pts.coo");
    ASSERT_TRUE(app->Answer(dialog, IDCANCEL));
    EXPECT_EQ(Text(IdLabeledEditCooEnts), L"pts.coo");
}

// The model button offers three filters with the first, index 0, selected. Both coordinate buttons
// offer the same single one.
TEST_F(PickerTest, DialogsOfferTheirFilters)
{
    Start();
    HWND dialog = OpenPicker(IdButtonSelMtr);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(SendMessageW(GetDlgItem(dialog, cmb1), CB_GETCOUNT, 0, 0), 3);
    EXPECT_EQ(FilterEntry(dialog, 0), L"All model files (*.mtr, *.mtrs)");
    EXPECT_EQ(FilterEntry(dialog, 1), L"Model file (*.mtr)");
    EXPECT_EQ(FilterEntry(dialog, 2), L"Models file (*.mtrs)");
    EXPECT_EQ(SendMessageW(GetDlgItem(dialog, cmb1), CB_GETCURSEL, 0, 0), 0);
    ASSERT_TRUE(app->Answer(dialog, IDCANCEL));

    for (int button : {IdButtonSelCoo, IdButtonSelCooEnts}) {
        dialog = OpenPicker(button);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(SendMessageW(GetDlgItem(dialog, cmb1), CB_GETCOUNT, 0, 0), 1);
        EXPECT_EQ(FilterEntry(dialog, 0), L"All coordinates file (*.txt, *.coo, *.csv, *.xyz, *.geo)");
        ASSERT_TRUE(app->Answer(dialog, IDCANCEL));
    }
}

// Three openings in one run: entry 1 is chosen and accepted, entry 2 is chosen and cancelled, and
// the third opening must still show entry 1. Indexes count from 0, so entry 1 is "Model file
// (*.mtr)".
TEST_F(PickerTest, FilterEntryIsRememberedAfterAPickNotAfterACancel)
{
    std::wstring folder = scratch.Folder(L"x");
    Start();
    HWND dialog = OpenPicker(IdButtonSelMtr);
    ASSERT_NE(dialog, nullptr);
    SelectFilter(dialog, 1);
    Choose(dialog, folder + L"\\m.mtr");

    dialog = OpenPicker(IdButtonSelMtr);
    ASSERT_NE(dialog, nullptr);
    // Shows that the accepted entry was kept; entry 2 is then selected only to be dropped by the
    // cancel.
    EXPECT_EQ(SendMessageW(GetDlgItem(dialog, cmb1), CB_GETCURSEL, 0, 0), 1);
    SelectFilter(dialog, 2);
    ASSERT_TRUE(app->Answer(dialog, IDCANCEL));

    dialog = OpenPicker(IdButtonSelMtr);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(SendMessageW(GetDlgItem(dialog, cmb1), CB_GETCURSEL, 0, 0), 1);
    ASSERT_TRUE(app->Answer(dialog, IDCANCEL));
}
