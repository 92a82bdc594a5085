// The 32-bit release as it is packaged, driven by this 64-bit driver: the program unpacked from
// the ZIP and started in its own folder, with the package's converter, and with converters of
// the other bitness. Under CPU emulation each 32-bit start takes about a minute, so the tests
// of the release program share one start of it, and each converter is started once per job.

#include "FormLayout.h"
#include "ProgramTest.h"
#include "ReferenceOutput.h"

#include "converter/ConverterLookup.h"
#include "platform/Environment.h"
#include "velquor/Request.h"

#include <filesystem>

namespace {

// The unpacked package, and the 32-bit fake converter, as the 32-bit stage names them.
std::wstring Package()
{
    return FromUnixPath(EnvironmentVariable(L"VODAVA_RELEASE_PACKAGE"));
}
std::wstring ReleaseFakeConverter()
{
    return FromUnixPath(EnvironmentVariable(L"VODAVA_RELEASE_FAKE_CONVERTER"));
}
std::wstring PackagedConverter()
{
    return Package() + L"\\bin\\win32\\Velquor.exe";
}

// The converter the programs find: the user's App Paths entry, which they read at each click.
void RegisterConverter(const std::wstring& path)
{
    RegSetKeyValueW(HKEY_CURRENT_USER, ConverterAppPathsKey, nullptr, REG_SZ, path.c_str(),
                    static_cast<DWORD>((path.size() + 1) * sizeof(wchar_t)));
}

void UnregisterConverter()
{
    RegDeleteTreeW(HKEY_CURRENT_USER, ConverterAppPathsKey);
}

std::wstring RegisteredConverter()
{
    wchar_t value[MAX_PATH] = {};
    DWORD size = sizeof value;
    if (RegGetValueW(HKEY_CURRENT_USER, ConverterAppPathsKey, nullptr, RRF_RT_REG_SZ, nullptr, value, &size) !=
        ERROR_SUCCESS)
        return {};
    return value;
}

std::chrono::milliseconds ConverterLimit()
{
    return StartLimit() + 60s;
}

// The fake's script for every pairing: a progress figure, an error with an empty block and
// number -1, an error with a text, and the done notice.
std::vector<Notice> EveryKindOfNotice()
{
    return {TextNotice(40, L"PROG_BAR_POS"), Notice{static_cast<std::uint64_t>(-1), 0, {}},
            TextNotice(7, L"a line is broken"), TextNotice(0, L"CONV_DONE")};
}

struct BoxSeen {
    std::wstring caption;
    std::wstring text;
    int progress;  // the bar while the box was open
};

bool operator==(const BoxSeen& a, const BoxSeen& b)
{
    return a.caption == b.caption && a.text == b.text && a.progress == b.progress;
}

std::ostream& operator<<(std::ostream& out, const BoxSeen& box)
{
    return out << testing::PrintToString(box.caption) << ": " << testing::PrintToString(box.text) << " at "
               << box.progress;
}

// One job of a scripted fake: "Convert file", then every box it brings answered, until the
// fake has had all its notices answered.
class NoticeRun {
public:
    NoticeRun(const App& app, const std::wstring& logPath, std::size_t notices)
    {
        ConverterLog before = ReadConverterLog(logPath);
        app.Click(app.Control(IdButtonConvert));
        WaitUntil(
            [&] {
                if (MessageBoxSeen box = app.WaitForMessageBox(0ms); box.window) {
                    boxes.push_back({box.caption, box.text, app.Progress()});
                    app.Answer(box.window, IDOK);
                }
                log = ReadConverterLog(logPath);
                return log.sendResults.size() >= before.sendResults.size() + notices;
            },
            ConverterLimit());
        starts.assign(log.starts.begin() + static_cast<std::ptrdiff_t>(before.starts.size()), log.starts.end());
        sent = log.sendResults.size() - before.sendResults.size();
    }

    std::vector<BoxSeen> boxes;
    std::vector<ConverterStart> starts;
    std::size_t sent = 0;

private:
    ConverterLog log;
};

// The boxes of that script, with the bar as each finds it: the progress figure until an error
// box has been closed.
const std::vector<BoxSeen> EveryBox{{L"Error", L"ERROR (-1): ", 40},
                                    {L"Error", L"ERROR (7): a line is broken", 0},
                                    {ApplicationTitle, L"Velquor conversion done.", 0}};
const std::vector<BoxSeen> BoxesWithoutTheEmptyOne{{L"Error", L"ERROR (7): a line is broken", 40},
                                                   {ApplicationTitle, L"Velquor conversion done.", 0}};

// The release program, started once for the suite from the package's program folder, where
// the package's converter lies beside it.
class ReleaseProgramTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        UnregisterConverter();
        scratch = new ScratchFolder;
        App::Options options;
        options.program = Package() + L"\\bin\\win32\\VodAva_Velquor.exe";
        options.currentDirectory = Package() + L"\\bin\\win32";
        options.environment = {{FakeLogVariable, LogPath()}, {FakeScriptVariable, ScriptPath()}};
        app = new App(options);
    }

    static void TearDownTestSuite()
    {
        delete app;
        delete scratch;
        UnregisterConverter();
    }

    void SetUp() override
    {
        ASSERT_TRUE(app->Window()) << "the release program's window did not appear";
        ASSERT_TRUE(app->Running());
    }

    static std::wstring LogPath() { return scratch->Path() + L"\\converter.log"; }
    static std::wstring ScriptPath() { return scratch->Path() + L"\\script.txt"; }
    static std::wstring Points() { return Package() + L"\\_Points"; }
    static HWND Control(int id) { return app->Control(id); }

    static velquor::Request DefaultRequest(velquor::RequestKind kind)
    {
        bool file = kind == velquor::RequestKind::ConvertFile;
        return {.kind = kind,
                .modelFile = Package() + L"\\_Models\\ETRS89 (phi,lambda,h) - Stereo '70 (N,E,H).mtr",
                .modelIndex = 1,
                .reversed = true,
                .input = Points() + (file ? L"\\TestFile.coo" : L"\\GEdraw_Test.coo"),
                .output = Points() + (file ? L"\\TestFile.csv" : L"\\GEdraw_Test.kmz"),
                .window = 0};
    }

    // "Convert file" into `output`, ending with the done notice; the CSV it wrote.
    static std::optional<std::string> ConvertInto(const std::wstring& output)
    {
        app->SetText(Control(IdLabeledEditOutCsv), output);
        app->Click(Control(IdButtonConvert));
        MessageBoxSeen box = app->WaitForMessageBox(ConverterLimit());
        EXPECT_EQ(box.caption, ApplicationTitle);
        EXPECT_EQ(box.text, L"Velquor conversion done.");
        EXPECT_EQ(app->Progress(), 100) << "the converter's last figure before its done notice";
        EXPECT_TRUE(box.window && app->Answer(box.window, IDOK));
        EXPECT_EQ(app->Progress(), 0);
        app->SetText(Control(IdLabeledEditOutCsv), DefaultRequest(velquor::RequestKind::ConvertFile).output);
        return ReadBytes(output);
    }

    // The tests share one start and build on each other's state (no converter registered before
    // the package registers its own; the window closed last), so each is a step of one run, taken
    // in the order written: a filter or a shuffle that breaks the order fails here, not silently.
    static void Step(int step)
    {
        ASSERT_EQ(step, stepsTaken + 1) << "the release program's tests run whole, in the order written";
        stepsTaken = step;
    }

    static inline ScratchFolder* scratch = nullptr;
    static inline App* app = nullptr;
    static inline int stepsTaken = 0;
};

TEST_F(ReleaseProgramTest, ComesUpWithItsControlsInPlaceAndItsDefaults)
{
    ASSERT_NO_FATAL_FAILURE(Step(1));
    EXPECT_EQ(app->Text(app->Window()), MainWindowCaption);
    velquor::Request file = DefaultRequest(velquor::RequestKind::ConvertFile);
    velquor::Request entities = DefaultRequest(velquor::RequestKind::EntitiesToKmz);
    ExpectFormAsDesigned(*app, {file.modelFile, file.input, file.output, entities.input, entities.output});
    EXPECT_EQ(app->Focus(), Control(IdLabeledEditMtr));
}

TEST_F(ReleaseProgramTest, TheConverterInItsFolderIsNotTaken)
{
    ASSERT_NO_FATAL_FAILURE(Step(2));
    ASSERT_TRUE(std::filesystem::exists(PackagedConverter()));
    app->Click(Control(IdButtonConvert));
    MessageBoxSeen box = app->WaitForMessageBox();
    EXPECT_EQ(box.caption, ApplicationTitle);
    EXPECT_EQ(box.text, L"ERROR: Velquor.exe not found!");
    ASSERT_TRUE(box.window && app->Answer(box.window, IDOK));
    EXPECT_FALSE(std::filesystem::exists(Points() + L"\\TestFile.csv"));
}

TEST_F(ReleaseProgramTest, AnEmptyFieldIsRefused)
{
    ASSERT_NO_FATAL_FAILURE(Step(3));
    app->SetText(Control(IdLabeledEditOutCsv), L"");
    app->Click(Control(IdButtonConvert));
    MessageBoxSeen box = app->WaitForMessageBox();
    EXPECT_EQ(box.caption, ApplicationTitle);
    EXPECT_EQ(box.text, MissingFileNotice);
    ASSERT_TRUE(box.window && app->Answer(box.window, IDOK));
    app->SetText(Control(IdLabeledEditOutCsv), DefaultRequest(velquor::RequestKind::ConvertFile).output);
}

// The package's own registration, then the packaged converter; the CSV is the one the
// converter's logic writes, which is what the 64-bit pair is held to, and the 64-bit converter
// writes the same for the 32-bit program.
TEST_F(ReleaseProgramTest, ConvertsTheSampleWithThePackagedConverterAndWithThe64BitOne)
{
    ASSERT_NO_FATAL_FAILURE(Step(4));
    ChildProcess registration({.program = L"C:\\windows\\system32\\cmd.exe",
                               .arguments = L" /c \"" + Package() + L"\\register-converter.cmd\"",
                               .currentDirectory = Package(),
                               .showCommand = SW_HIDE,
                               .environment = {}});
    ASSERT_EQ(registration.WaitForExit(), 0u);
    ASSERT_EQ(RegisteredConverter(), PackagedConverter());

    std::optional<std::string> expected = ExpectedOutput(DefaultRequest(velquor::RequestKind::ConvertFile));
    ASSERT_TRUE(expected);
    std::optional<std::string> packaged = ConvertInto(Points() + L"\\TestFile.csv");
    EXPECT_EQ(packaged, expected);
    // Into a folder named with letters that the ANSI code page lacks, as a Romanian user's are.
    std::wstring romanian = Points() + L"\\Ie\u0219iri \u0218\u021A";
    std::filesystem::create_directories(romanian);
    EXPECT_EQ(ConvertInto(romanian + L"\\TestFile.csv"), expected);

    RegisterConverter(ReferenceConverterProgram());
    std::optional<std::string> other = ConvertInto(Points() + L"\\TestFile-x64.csv");
    EXPECT_EQ(other, expected);
}

TEST_F(ReleaseProgramTest, SavesTheEntitiesAsKmzWithThePackagedConverter)
{
    ASSERT_NO_FATAL_FAILURE(Step(5));
    RegisterConverter(PackagedConverter());
    std::wstring output = DefaultRequest(velquor::RequestKind::EntitiesToKmz).output;
    app->Click(Control(IdButtonConvToKmz));
    std::optional<std::string> kmz;
    ASSERT_TRUE(WaitUntil([&] { return (kmz = ReadBytes(output)) && !kmz->empty(); }, ConverterLimit()));
    EXPECT_EQ(kmz, ExpectedOutput(DefaultRequest(velquor::RequestKind::EntitiesToKmz)));
}

TEST_F(ReleaseProgramTest, TheErrorOfThe64BitConverterShowsInTheErrorBox)
{
    ASSERT_NO_FATAL_FAILURE(Step(6));
    RegisterConverter(ReferenceConverterProgram());
    std::wstring input = Points() + L"\\broken.coo";
    WriteBytes(input, "# N E H\nP1 326186.828 587768.179 70.769\nP2 323719.303 x 68.128\n");
    app->SetText(Control(IdLabeledEditInp), input);
    app->Click(Control(IdButtonConvert));
    MessageBoxSeen box = app->WaitForMessageBox(ConverterLimit());
    EXPECT_EQ(box.caption, L"Error");
    std::wstring start = L"ERROR (6): " + input + L", line 3: ";
    EXPECT_EQ(box.text.substr(0, start.size()), start) << testing::PrintToString(box.text);
    ASSERT_TRUE(box.window && app->Answer(box.window, IDOK));
    EXPECT_EQ(app->Progress(), 0);
    app->SetText(Control(IdLabeledEditInp), DefaultRequest(velquor::RequestKind::ConvertFile).input);
}

// Every kind of notice from a converter of the program's bitness and of the other one. Under
// Wine 8.0 a 64-bit sender's number that does not fit in 32 bits reaches a 32-bit window as 0:
// the empty -1 notice then reads as number 0 with no text and is dropped, while 7 arrives as
// sent (docs/windows-and-wine.md). Windows passes the low 32 bits, and shows the box.
TEST_F(ReleaseProgramTest, NoticesOfConvertersOfEitherBitnessArrive)
{
    ASSERT_NO_FATAL_FAILURE(Step(7));
    struct Case {
        const char* name;
        std::wstring converter;
        std::vector<BoxSeen> boxes;
    } cases[] = {
        {"32-bit converter", ReleaseFakeConverter(), EveryBox},
        {"64-bit converter (Wine)", FakeConverterProgram(), BoxesWithoutTheEmptyOne},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RegisterConverter(c.converter);
        WriteConverterScript(ScriptPath(), EveryKindOfNotice());
        NoticeRun run(*app, LogPath(), EveryKindOfNotice().size());
        WriteConverterScript(ScriptPath(), {});
        EXPECT_EQ(run.sent, EveryKindOfNotice().size());
        ASSERT_EQ(run.starts.size(), 1u);
        EXPECT_EQ(run.starts[0].program, c.converter);
        EXPECT_TRUE(run.starts[0].parameters.ends_with(L"\"" + HandleArgument(app->Window()) + L"\""))
            << testing::PrintToString(run.starts[0].parameters);
        EXPECT_EQ(run.boxes, c.boxes);
        EXPECT_EQ(app->Progress(), 0);
    }
}

TEST_F(ReleaseProgramTest, ClosingTheWindowEndsTheProgramWithExitCodeZero)
{
    ASSERT_NO_FATAL_FAILURE(Step(8));
    EXPECT_EQ(app->Close(), 0u);
    EXPECT_FALSE(app->Running());
}

// The 64-bit program with the 32-bit converter: the handle it passes and every notice back.
TEST(ReleaseConverterTest, The64BitProgramHearsEveryNoticeOfThe32BitConverter)
{
    ScratchFolder scratch;
    std::wstring log = scratch.Path() + L"\\converter.log";
    std::wstring script = scratch.Path() + L"\\script.txt";
    WriteConverterScript(script, EveryKindOfNotice());
    RegisterConverter(ReleaseFakeConverter());
    App app({.program = ProgramUnderTest(),
             .arguments = L"",
             .currentDirectory = scratch.Folder(L"a\\b"),
             .showCommand = SW_SHOWNORMAL,
             .environment = {{FakeLogVariable, log}, {FakeScriptVariable, script}}});
    ASSERT_TRUE(app.Window());
    NoticeRun run(app, log, EveryKindOfNotice().size());
    UnregisterConverter();
    EXPECT_EQ(run.sent, EveryKindOfNotice().size());
    ASSERT_EQ(run.starts.size(), 1u);
    EXPECT_TRUE(run.starts[0].parameters.ends_with(L"\"" + HandleArgument(app.Window()) + L"\""))
        << testing::PrintToString(run.starts[0].parameters);
    EXPECT_EQ(run.boxes, EveryBox);
    EXPECT_EQ(app.Close(), 0u);
}

}  // namespace
