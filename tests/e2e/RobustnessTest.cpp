// Input at and beyond its usual bounds: malformed and numerous notices, paths around the
// 260-character buffers, and very long path fields.

#include "NoticeTest.h"
#include "PickerTest.h"
#include "RequestTest.h"

#include "tests/CaseName.h"

#include <algorithm>

namespace {

// The same notice with another cbData; the bytes stay, so a smaller size leaves a pointer
// to more bytes than it counts, and a larger one repeats them.
Notice Resized(Notice notice, std::uint32_t size)
{
    notice.size = size;
    return notice;
}

constexpr std::uint32_t MiB = 1u << 20;
const std::wstring MiBOfLetters(MiB / 2, L'x');
const std::wstring MiBOfLettersError = L"ERROR (7): " + MiBOfLetters;

// A null second parameter cannot be sent under Wine (its sender refuses it), so it is not
// tested here. A null pointer with a non-zero size is sent, and Wine passes no bytes for it.
const NoticeCase MalformedNotices[] = {
    {"ZeroSizeWithPointer", Resized(TextNotice(70, L"PROG_BAR_POS"), 0), 0, L"Error", L"ERROR (70): "},
    {"ZeroSizeWithPointerZeroIgnored", Resized(TextNotice(0, L"CONV_DONE"), 0), Primed, nullptr, nullptr},
    {"OneByte", TextNotice(70, L"PROG_BAR_POS", 1), 0, L"Error", L"ERROR (70): "},
    {"ThreeBytes", TextNotice(70, L"PROG_BAR_POS", 3), 0, L"Error", L"ERROR (70): P"},
    {"OddByteAfterDoneIgnored", TextNotice(0, L"CONV_DONEx", 19), 0, ApplicationTitle, L"Velquor conversion done."},
    {"MiBOfLettersZeroIgnored", Resized(TextNotice(0, L"x", 2), MiB), Primed, nullptr, nullptr},
    {"MiBOfLettersIsError", Resized(TextNotice(7, L"x", 2), MiB), 0, L"Error", MiBOfLettersError.c_str()},
    {"NullPointerWithSize", Notice{70, 26, {}}, 0, L"Error", L"ERROR (70): "},
    {"MiBAndAnOddByte", Resized(TextNotice(7, L"x", 2), MiB + 1), 0, L"Error", MiBOfLettersError.c_str()},
};

}  // namespace

INSTANTIATE_TEST_SUITE_P(Malformed, NoticeTest, ::testing::ValuesIn(MalformedNotices), CaseName());

class NoticeFloodTest : public ProgramTest {};

TEST_F(NoticeFloodTest, WindowStillAnswersAfterAHundredThousandProgressNotices)
{
    constexpr int Count = 100000;
    constexpr int Last = 72;
    // Rising slowly, as from a long conversion: the bar moves about every 1,400 notices.
    std::vector<Notice> notices;
    for (long long i = 0; i < Count; ++i)
        notices.push_back(TextNotice(static_cast<std::uint64_t>(i * (Last + 1) / Count), L"PROG_BAR_POS"));
    Start();
    WriteConverterScript(scriptPath, notices);
    app->Click(Control(IdButtonConvert));

    // One to two minutes here under Wine: ten times that, within the test's own limit in CMakeLists.txt.
    constexpr auto FloodLimit = 1200s;
    EXPECT_TRUE(WaitUntil([&] { return app->Progress() == Last; }, FloodLimit));
    ConverterLog log = WaitForConverter(1, Count);
    ASSERT_EQ(log.sendResults.size(), static_cast<std::size_t>(Count));
    EXPECT_EQ(std::count(log.sendResults.begin(), log.sendResults.end(), 0), Count);
    DWORD_PTR result = 0;
    EXPECT_NE(SendMessageTimeoutW(app->Window(), WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 30000, &result), 0);
    EXPECT_EQ(app->Progress(), Last);
    EXPECT_TRUE(app->Dialogs().empty());
}

// The current directory itself must stay below MAX_PATH, and the defaults climb two folders
// from it, so each case names the default whose absolute form reaches the length; the folder
// two levels up gets the name that makes it so, and every default is checked against its own.
struct LongStartCase {
    const char* name;
    std::wstring_view relative;
    std::size_t length;
};

class LongStartTest : public ProgramTest, public ::testing::WithParamInterface<LongStartCase> {};

TEST_P(LongStartTest, DefaultThatDoesNotFitStaysRelative)
{
    const LongStartCase& c = GetParam();
    std::size_t nameLength = c.length - Climbed(scratch.Path() + L"\\", c.relative).size();
    ASSERT_LE(nameLength, 255u);
    std::wstring name(nameLength, L'r');
    std::wstring above = scratch.Folder(name);
    App::Options options = StartOptions(scratch.Path() + L"\\bin");
    options.currentDirectory = scratch.Folder(name + L"\\a\\b");
    Start(options);

    const struct {
        int input;
        std::wstring_view relative;
        int output;  // 0: none
        const wchar_t* extension;
    } defaults[] = {{IdLabeledEditMtr, ModelFileDefault, 0, nullptr},
                    {IdLabeledEditInp, CoordInputDefault, IdLabeledEditOutCsv, L".csv"},
                    {IdLabeledEditCooEnts, EntitiesInputDefault, IdLabeledEditOutKmz, L".kmz"}};
    for (const auto& d : defaults) {
        std::wstring absolute = Climbed(above, d.relative);
        SCOPED_TRACE(absolute.size());
        std::wstring expected = absolute.size() < MAX_PATH ? absolute : std::wstring(d.relative);
        EXPECT_EQ(Text(d.input), expected);
        if (d.output) {
            EXPECT_EQ(Text(d.output), expected.substr(0, expected.size() - 4) + d.extension);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(, LongStartTest,
                         ::testing::Values(LongStartCase{"CoordInput259", CoordInputDefault, 259},
                                           LongStartCase{"CoordInput260", CoordInputDefault, 260},
                                           LongStartCase{"EntitiesInput260", EntitiesInputDefault, 260},
                                           LongStartCase{"ModelFile259", ModelFileDefault, 259},
                                           LongStartCase{"ModelFile300", ModelFileDefault, 300}),
                         CaseName());

// Longer choices are not tried: Wine's own dialog copies the typed name into a buffer of
// MAX_PATH characters without a check, and a name well beyond it crashes the process.
struct LongPickCase {
    const char* name;
    std::size_t length;  // of the chosen full path
    bool fits;
};

class LongPickTest : public PickerTest, public ::testing::WithParamInterface<LongPickCase> {};

TEST_P(LongPickTest, ChoiceTooLongForTheBufferIsACancel)
{
    const LongPickCase& c = GetParam();
    std::wstring folder = scratch.Folder(std::wstring(200 - scratch.Path().size() - 1, L'f'));
    std::wstring chosen = folder + L"\\" + std::wstring(c.length - folder.size() - 5, L'p') + L".txt";
    ASSERT_EQ(chosen.size(), c.length);
    Start();
    std::map<int, std::wstring> expected = PathTexts();
    if (c.fits) {
        expected[IdLabeledEditInp] = chosen;
        expected[IdLabeledEditOutCsv] = chosen.substr(0, chosen.size() - 4) + L".csv";
    }

    HWND dialog = OpenPicker(IdButtonSelCoo);
    ASSERT_NE(dialog, nullptr);
    Choose(dialog, chosen);
    // Reading the fields waits for the click handler to return.
    EXPECT_EQ(PathTexts(), expected);
    EXPECT_TRUE(app->Dialogs().empty());
    EXPECT_TRUE(app->Running());
}

INSTANTIATE_TEST_SUITE_P(, LongPickTest,
                         ::testing::Values(LongPickCase{"Fits259", 259, true}, LongPickCase{"TooLong260", 260, false}),
                         CaseName());

namespace {

// The path fields have no length limit of their own: 5,000 characters each, different in each.
std::wstring LongPath(wchar_t letter)
{
    return L"C:\\" + std::wstring(4997, letter);
}
const std::wstring LongModel = LongPath(L'm'), LongInput = LongPath(L'i'), LongOutput = LongPath(L'o'),
                   LongEntities = LongPath(L'e'), LongKmz = LongPath(L'k');
const std::map<int, std::wstring> LongFields = {
    {IdLabeledEditMtr, LongModel},        {IdLabeledEditInp, LongInput},  {IdLabeledEditOutCsv, LongOutput},
    {IdLabeledEditCooEnts, LongEntities}, {IdLabeledEditOutKmz, LongKmz},
};

const RequestCase LongPathRequests[] = {
    {"ConvertFile",
     IdButtonConvert,
     LongFields,
     true,
     {L"/F", LongModel, L"1", L"T", LongInput, LongOutput, L"F", WindowArgument}},
    {"EntitiesToKmz", IdButtonConvToKmz, LongFields, true, {L"/D", LongModel, L"1", LongEntities, L"F", LongKmz, L"F"}},
    {"EntitiesToEarth", IdButtonConvAndDrawGE, LongFields, true, {L"/D", LongModel, L"1", LongEntities, L"F"}},
};

}  // namespace

INSTANTIATE_TEST_SUITE_P(LongPaths, RequestArgumentsTest, ::testing::ValuesIn(LongPathRequests), CaseName());
