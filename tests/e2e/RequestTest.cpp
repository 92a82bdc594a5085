// The three requests as the converter receives them, their emptiness checks, and where the
// program looks for the converter.

#include "RequestTest.h"

#include "converter/ConverterLookup.h"
#include "tests/CaseName.h"

namespace {

// Drives the program through its window and checks what reaches the converter, or which notice
// appears when none may start. Table cases overlay a few field texts on a common set, click one
// button and compare the logged program and parameters with exact expectations. Where the progress
// bar matters, a priming conversion comes first, so the request under test is the second start in
// the log. Further tests empty one field at a time and expect a notice instead of a start. The
// last group varies PATH and the registry to see which converter copy is chosen.
const RequestCase RequestCases[] = {
    {"ConvertFile",
     IdButtonConvert,
     {},
     true,
     {L"/F", L"C:\\M\\a.mtr", L"1", L"T", L"C:\\P\\in.coo", L"C:\\P\\in.csv", L"F", WindowArgument}},
    {"ConvertFileNotReversed",
     IdButtonConvert,
     {},
     false,
     {L"/F", L"C:\\M\\a.mtr", L"1", L"F", L"C:\\P\\in.coo", L"C:\\P\\in.csv", L"F", WindowArgument}},
    {"EntitiesToKmz",
     IdButtonConvToKmz,
     {},
     true,
     {L"/D", L"C:\\M\\a.mtr", L"1", L"C:\\P\\e.coo", L"F", L"C:\\P\\e.kmz", L"F"}},
    {"EntitiesToEarth", IdButtonConvAndDrawGE, {}, true, {L"/D", L"C:\\M\\a.mtr", L"1", L"C:\\P\\e.coo", L"F"}},
    {"BlanksOnlyMember",
     IdButtonConvert,
     {{IdLabeledEditOutCsv, L"   "}},
     true,
     {L"/F", L"C:\\M\\a.mtr", L"1", L"T", L"C:\\P\\in.coo", L"   ", L"F", WindowArgument}},
    {"TrailingBackslash",
     IdButtonConvert,
     {{IdLabeledEditMtr, L"C:\\M\\"}},
     true,
     {L"/F", L"C:\\M\\", L"1", L"T", L"C:\\P\\in.coo", L"C:\\P\\in.csv", L"F", WindowArgument}},
    {"RelativePathStaysRelative",
     IdButtonConvToKmz,
     {{IdLabeledEditCooEnts, L"..\\e.coo"}},
     true,
     {L"/D", L"C:\\M\\a.mtr", L"1", L"..\\e.coo", L"F", L"C:\\P\\e.kmz", L"F"}},
    {"DoubleQuoteUnchanged",
     IdButtonConvAndDrawGE,
     {{IdLabeledEditCooEnts, L"C:\\P\\e\"x.coo"}},
     true,
     {L"/D", L"C:\\M\\a.mtr", L"1", L"C:\\P\\e\"x.coo", L"F"}},
    {"IndexNotANumber",
     IdButtonConvAndDrawGE,
     {{IdSpinEditMidx, L"abc"}},
     true,
     {L"/D", L"C:\\M\\a.mtr", L"1", L"C:\\P\\e.coo", L"F"}},
    {"IndexInHexadecimal",
     IdButtonConvAndDrawGE,
     {{IdSpinEditMidx, L"$1F"}},
     true,
     {L"/D", L"C:\\M\\a.mtr", L"31", L"C:\\P\\e.coo", L"F"}},
    {"IndexBeyond32Bits",
     IdButtonConvToKmz,
     {{IdSpinEditMidx, L"99999999999"}},
     true,
     {L"/D", L"C:\\M\\a.mtr", L"1", L"C:\\P\\e.coo", L"F", L"C:\\P\\e.kmz", L"F"}},
    {"KmzIgnoresCoordinateMembers",
     IdButtonConvToKmz,
     {{IdLabeledEditInp, L""}, {IdLabeledEditOutCsv, L""}},
     true,
     {L"/D", L"C:\\M\\a.mtr", L"1", L"C:\\P\\e.coo", L"F", L"C:\\P\\e.kmz", L"F"}},
    {"EarthIgnoresOutputAndCoordinateMembers",
     IdButtonConvAndDrawGE,
     {{IdLabeledEditInp, L""}, {IdLabeledEditOutCsv, L""}, {IdLabeledEditOutKmz, L""}},
     true,
     {L"/D", L"C:\\M\\a.mtr", L"1", L"C:\\P\\e.coo", L"F"}},
    {"ConvertIgnoresEntitiesMembers",
     IdButtonConvert,
     {{IdLabeledEditCooEnts, L""}, {IdLabeledEditOutKmz, L""}},
     true,
     {L"/F", L"C:\\M\\a.mtr", L"1", L"T", L"C:\\P\\in.coo", L"C:\\P\\in.csv", L"F", WindowArgument}},
};

}  // namespace

// The index rows show how the field text becomes an argument: "$1F" is read as hexadecimal and
// arrives as 31, while "abc" and 99999999999, which exceeds 32 bits, both arrive as 1. Texts are
// otherwise passed on unaltered, so three blanks count as a file name and a relative path is not
// resolved.
TEST_P(RequestArgumentsTest, ConverterReceivesExactlyTheseArguments)
{
    const RequestCase& c = GetParam();
    Start();
    // Priming leaves the bar at 40, a value that tells a cleared bar from an untouched one. It
    // also uses up the first log entry, hence the wait for two starts and the index 1 below.
    PrimeProgress(40);
    SetFields(c.changes);
    if (!c.reversed)
        SendMessageW(Control(IdCheckBoxUseReversed), BM_SETCHECK, BST_UNCHECKED, 0);
    app->Click(Control(c.button));

    ConverterLog log = WaitForConverter(2);
    ASSERT_EQ(log.starts.size(), 2u);
    // The table is built before any window exists, so its placeholder is swapped for the real
    // handle in a copy here. The "/D" rows have no placeholder and pass through unchanged.
    std::vector<std::wstring> arguments = c.arguments;
    for (std::wstring& argument : arguments)
        if (argument == WindowArgument)
            argument = HandleArgument(app->Window());
    EXPECT_EQ(log.starts[1].parameters, Quoted(arguments));
    EXPECT_EQ(log.starts[1].program, converterOnPath);
    // Only "Convert file" clears the bar before it starts the converter.
    EXPECT_EQ(app->Progress(), c.button == IdButtonConvert ? 0 : 40);
    EXPECT_TRUE(app->Dialogs().empty());
}

// The prefix is empty here; another instantiation of this suite needs a prefix of its own, since
// GoogleTest tells them apart by it.
INSTANTIATE_TEST_SUITE_P(, RequestArgumentsTest, ::testing::ValuesIn(RequestCases), CaseName());

// No field is set and nothing is primed, so this covers the texts the program fills in itself,
// with model index 1 and the reversed option on. The request is therefore the first log entry.
TEST_F(ConverterRequestTest, ConvertFileWithTheStartUpFields)
{
    Start();
    app->Click(Control(IdButtonConvert));
    ConverterLog log = WaitForConverter(1);
    ASSERT_EQ(log.starts.size(), 1u);
    EXPECT_EQ(log.starts[0].parameters, Quoted({L"/F", DefaultModelFile(), L"1", L"T", DefaultCoordInput(),
                                                DefaultCoordOutput(), L"F", HandleArgument(app->Window())}));
}

TEST_F(ConverterRequestTest, TwoQuickClicksStartTwoConvertersToldTheSameWindow)
{
    Start();
    app->Click(Control(IdButtonConvert));
    app->Click(Control(IdButtonConvert));
    ConverterLog log = WaitForConverter(2);
    ASSERT_EQ(log.starts.size(), 2u);
    EXPECT_EQ(log.starts[0].parameters, log.starts[1].parameters);
    // The handle is the last argument and is quoted like the others, so the end of the parameter
    // string is compared with the handle in its quotes. The equality above extends the result to
    // the second start.
    std::wstring handle = L"\"" + HandleArgument(app->Window()) + L"\"";
    EXPECT_EQ(log.starts[0].parameters.substr(log.starts[0].parameters.size() - handle.size()), handle);
}

struct MissingCase {
    const char* name;
    int button;
    int emptied;
};

class MissingFileTest : public ConverterRequestTest, public ::testing::WithParamInterface<MissingCase> {};

// Each case empties one field the clicked button depends on, leaves the others filled and expects
// the same notice. The second half repeats the click with complete fields, which shows that the
// refusal left nothing pending and the program still usable.
TEST_P(MissingFileTest, NoticeShowsOnceAndNothingStarts)
{
    const MissingCase& c = GetParam();
    Start();
    PrimeProgress(40);
    SetFields({{c.emptied, L""}});
    app->Click(Control(c.button));

    MessageBoxSeen box = app->WaitForMessageBox();
    ASSERT_NE(box.window, nullptr);
    EXPECT_EQ(box.caption, ApplicationTitle);
    EXPECT_EQ(box.text, MissingFileNotice);
    int screenCentreX = GetSystemMetrics(SM_CXSCREEN) / 2, screenCentreY = GetSystemMetrics(SM_CYSCREEN) / 2;
    // Halving whole pixels can lose one, hence the tolerance. On a screen 1920 wide the centre is
    // 960; a box 301 wide placed at 809 ends at 1110 and gives 959, while one placed at 810 gives
    // 960.
    EXPECT_NEAR((box.rect.left + box.rect.right) / 2, screenCentreX, 1);
    EXPECT_NEAR((box.rect.top + box.rect.bottom) / 2, screenCentreY, 1);
    // For "Convert file" the bar is 0 although nothing was started, so clearing comes before the
    // emptiness check. The other two buttons leave the primed 40 alone.
    EXPECT_EQ(app->Progress(), c.button == IdButtonConvert ? 0 : 40);
    ASSERT_TRUE(app->Answer(box.window, IDOK));

    // A complete request afterwards is the first thing started since the priming one.
    SetFields({});
    app->Click(Control(c.button));
    ConverterLog log = WaitForConverter(2);
    // One start is the priming one and one is the repeated click; a start from the refused click
    // would add an entry of its own.
    EXPECT_EQ(log.starts.size(), 2u);
    EXPECT_TRUE(app->Dialogs().empty()) << "the notice came back";
}

// Convert and KMZ each need a model, an input and an output, while Earth needs only a model and an
// input. A field that a button does not use belongs in the request table above, where emptying it
// must change nothing.
INSTANTIATE_TEST_SUITE_P(, MissingFileTest,
                         ::testing::Values(MissingCase{"ConvertModelFile", IdButtonConvert, IdLabeledEditMtr},
                                           MissingCase{"ConvertCoordInput", IdButtonConvert, IdLabeledEditInp},
                                           MissingCase{"ConvertCoordOutput", IdButtonConvert, IdLabeledEditOutCsv},
                                           MissingCase{"KmzModelFile", IdButtonConvToKmz, IdLabeledEditMtr},
                                           MissingCase{"KmzEntitiesInput", IdButtonConvToKmz, IdLabeledEditCooEnts},
                                           MissingCase{"KmzEntitiesOutput", IdButtonConvToKmz, IdLabeledEditOutKmz},
                                           MissingCase{"EarthModelFile", IdButtonConvAndDrawGE, IdLabeledEditMtr},
                                           MissingCase{"EarthEntitiesInput", IdButtonConvAndDrawGE,
                                                       IdLabeledEditCooEnts}),
                         CaseName());

// Where the program finds Velquor.exe: never in its current directory.
struct LookupCase {
    const char* name;
    const wchar_t* pathFolders;  // before the inherited PATH; "bin" stands for the folder of a copy
    bool registered;             // a copy registered under App Paths for the user
    const wchar_t* expected;     // folder of the copy that starts, below the scratch folder; null: none
};

class ProgramFindsConverterTest : public ProgramTest, public ::testing::WithParamInterface<LookupCase> {
protected:
    // The registration lives in the user's real registry, outside the scratch folder, so it must
    // not survive into the next case. A destructor also runs after a failed ASSERT. In cases that
    // registered nothing the call finds no key, and its result is ignored.
    ~ProgramFindsConverterTest() override { RegDeleteTreeW(HKEY_CURRENT_USER, ConverterAppPathsKey); }
};

// A copy is always placed under a\b\c, and no case expects that one, so starting it fails the test
// whichever row is running.
TEST_P(ProgramFindsConverterTest, OnlyTheInstalledConverterStarts)
{
    const LookupCase& c = GetParam();
    scratch.PlaceConverter(L"a\\b\\c");
    if (c.registered) {
        std::wstring registered = scratch.PlaceConverter(L"installed");
        // The null value name writes the key's default value, where App Paths keeps the full path
        // of the program. The size is in bytes and includes the terminating null: a path of 20
        // characters takes (20 + 1) * 2 = 42 bytes.
        ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, ConverterAppPathsKey, nullptr, REG_SZ, registered.c_str(),
                                  static_cast<DWORD>((registered.size() + 1) * sizeof(wchar_t))),
                  ERROR_SUCCESS);
    }
    std::wstring folders = c.pathFolders;
    // The scratch folder is known only at run time, so the table holds a marker for it. Other
    // texts go through as written, which keeps "." and ".\" relative for the program to deal with.
    if (folders == L"bin")
        folders = scratch.Path() + L"\\bin";
    Start(StartOptions(folders));
    app->Click(Control(IdButtonConvAndDrawGE));

    if (c.expected) {
        ConverterLog log = WaitForConverter(1);
        ASSERT_EQ(log.starts.size(), 1u);
        EXPECT_EQ(log.starts[0].program, scratch.Path() + L"\\" + c.expected + L"\\Velquor.exe");
        EXPECT_TRUE(app->Dialogs().empty());
    } else {
        MessageBoxSeen box = app->WaitForMessageBox();
        ASSERT_NE(box.window, nullptr);
        EXPECT_EQ(box.caption, ApplicationTitle);
        EXPECT_EQ(box.text, L"ERROR: Velquor.exe not found!");
        ASSERT_TRUE(app->Answer(box.window, IDOK));
        // The log is read directly because there is no start to wait for; the notice has already
        // been seen and answered by now.
        EXPECT_TRUE(ReadConverterLog(logPath).starts.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(, ProgramFindsConverterTest,
                         ::testing::Values(LookupCase{"NotInstalled", L"", false, nullptr},
                                           LookupCase{"RelativePathEntries", L".;.\\", false, nullptr},
                                           LookupCase{"OnPath", L"bin", false, L"bin"},
                                           LookupCase{"RegisteredForTheUser", L"", true, L"installed"}),
                         CaseName());
