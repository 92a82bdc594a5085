// The program and the reference converter when the machine misbehaves: a disk that fills up, a
// folder that is read-only, missing or in the output's place, a file held open by another
// program, an input that goes away, a converter ended half way. Whatever happens, an older output
// stays as it was, the converter leaves no part of its file and says what went wrong with the
// file's name and the error's number, and the program goes on working.

#include "ProgramTest.h"
#include "ReferenceOutput.h"

#include "platform/Environment.h"

#include <tlhelp32.h>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>

namespace {

constexpr auto ConverterLimit = 60s;
// The disks that fault-disks.sh mounts for these tests.
constexpr const wchar_t* SmallDisk = L"S:\\";
constexpr const wchar_t* ReadOnlyDisk = L"R:\\";
constexpr std::uint64_t SmallDiskBytes = 256 * 1024;
// Enough points and entities that either output, and a drawing, is larger than the small disk.
constexpr int ManyPoints = 10000;
constexpr int ManyEntities = 25000;
// How often a converter that got past the middle before it was ended is asked again.
constexpr int KillAttempts = 20;

// A file's size, 0 when there is none.
std::uint64_t SizeOf(const std::wstring& path)
{
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data))
        return 0;
    return (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

// The two jobs that write a file the user names: "Convert file" and "Convert and save as kmz
// Google Earth file".
enum class Job { Csv, Kmz };

struct JobOf {
    int button, inputField, outputField;
    const wchar_t* outputName;  // as the sample data names it
    const wchar_t* unreadable;
    const wchar_t* unwritable;
};

JobOf Of(Job job)
{
    if (job == Job::Csv)
        return {IdButtonConvert,
                IdLabeledEditInp,
                IdLabeledEditOutCsv,
                L"TestFile.csv",
                L"the coordinate file cannot be read.",
                L"the CSV file cannot be written."};
    return {IdButtonConvToKmz,
            IdLabeledEditCooEnts,
            IdLabeledEditOutKmz,
            L"GEdraw_Test.kmz",
            L"the entities file cannot be read.",
            L"the KMZ file cannot be written."};
}

const char* NameOf(Job job)
{
    return job == Job::Csv ? "Csv" : "Kmz";
}

void PrintTo(Job job, std::ostream* out)
{
    *out << NameOf(job);
}

// Points and entities spread over the model's area, their figures varied so that the KMZ
// archive does not shrink below the small disk: "name N E H" lines, an entity a POINT each.
std::string ManyItems(int count, bool entities)
{
    std::ostringstream text;
    text << (entities ? "" : "# N E H\n");
    for (long long i = 0; i < count; ++i) {
        text << (entities ? "POINT Place " : "P") << i << (entities ? "\n  " : " ");
        text << 300000 + (i * 7919) % 300000 << '.' << i % 997 << ' ' << 400000 + (i * 104729) % 300000 << '.'
             << i % 991 << ' ' << 50 + i % 500 << ".25\n";
    }
    return text.str();
}

// Every file below a folder by its size and a digest of its bytes (a folder by an empty entry),
// or nothing when there is no such folder: what must be the same after a failed conversion.
using Listing = std::map<std::wstring, std::string>;

std::optional<Listing> Contents(const std::wstring& folder)
{
    std::error_code error;
    if (!std::filesystem::is_directory(folder, error))
        return std::nullopt;
    Listing contents;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder, error)) {
        std::wstring name = std::filesystem::relative(entry.path(), folder).wstring();
        std::optional<std::string> bytes = entry.is_directory() ? std::nullopt : ReadBytes(entry.path().wstring());
        contents[name] = !bytes ? std::string()
                                : std::to_string(bytes->size()) + " bytes, digest " +
                                      std::to_string(std::hash<std::string>()(*bytes));
    }
    return contents;
}

// The process ids of the converters that a program has started so far.
std::vector<DWORD> ConvertersOf(DWORD programId)
{
    std::vector<DWORD> found;
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        return found;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry))
        if (entry.th32ParentProcessID == programId && _wcsicmp(entry.szExeFile, L"Velquor.exe") == 0)
            found.push_back(entry.th32ProcessID);
    CloseHandle(snapshot);
    return found;
}

// The converter of one request, found as soon as it has started; ended when it goes out of scope.
class Converter {
public:
    Converter(DWORD programId, const std::vector<DWORD>& earlier)
    {
        auto deadline = std::chrono::steady_clock::now() + StartLimit();
        while (!handle_ && std::chrono::steady_clock::now() < deadline) {
            for (DWORD id : ConvertersOf(programId))
                if (std::find(earlier.begin(), earlier.end(), id) == earlier.end())
                    Open(id);
            if (!handle_)
                Sleep(1);
        }
    }
    ~Converter()
    {
        if (!handle_)
            return;
        TerminateProcess(handle_, 1);
        CloseHandle(handle_);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    bool Found() const { return handle_ != nullptr; }
    bool Running() const { return WaitForSingleObject(handle_, 0) == WAIT_TIMEOUT; }
    DWORD Id() const { return id_; }
    // The exit code once it has ended, or STILL_ACTIVE when it did not end in time.
    DWORD WaitForExit() const
    {
        DWORD code = STILL_ACTIVE;
        if (WaitForSingleObject(handle_, static_cast<DWORD>(StartLimit().count())) == WAIT_OBJECT_0)
            GetExitCodeProcess(handle_, &code);
        return code;
    }
    bool Kill() const { return TerminateProcess(handle_, 1) && WaitForExit() == 1; }

private:
    void Open(DWORD id)
    {
        handle_ = OpenProcess(PROCESS_TERMINATE | PROCESS_QUERY_LIMITED_INFORMATION | SYNCHRONIZE, FALSE, id);
        id_ = id;
    }

    HANDLE handle_ = nullptr;
    DWORD id_ = 0;
};

// The job, what it is given and what it must answer.
struct Trouble {
    std::wstring input;
    std::wstring output;
    DWORD fault;               // the error's number
    std::wstring named;        // the file the error names
    std::wstring watched;      // the folder whose contents must stay as they were
    std::wstring held;         // a file that another program holds open while the job runs
    bool removeInput = false;  // the input goes as soon as the converter has started
    bool spreadsheet = false;  // the file is held as a spreadsheet holds it, not without sharing
};

class FaultTest : public ProgramTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(PlaceReferenceConverter());
        WriteBytes(manyPoints, ManyItems(ManyPoints, false));
        WriteBytes(manyEntities, ManyItems(ManyEntities, true));
        StartWithTheReferenceConverter();
    }

    void StartWithTheReferenceConverter()
    {
        App::Options options = StartOptions(referenceConverterFolder);
        options.environment[L"TMP"] = options.environment[L"TEMP"] = temp;
        Start(options);
    }

    std::wstring manyPoints = Above() + L"\\_Points\\many.coo";
    std::wstring manyEntities = Above() + L"\\_Points\\many-entities.coo";
    // The converter's temporary folder, where a drawing goes.
    std::wstring temp = scratch.Folder(L"temp");

    std::wstring Input(Job job) const { return job == Job::Csv ? DefaultCoordInput() : DefaultEntitiesInput(); }
    std::wstring ManyInput(Job job) const { return job == Job::Csv ? manyPoints : manyEntities; }

    // The request as the converter gets it, to work out what it writes.
    velquor::Request RequestFor(Job job, const std::wstring& input) const
    {
        return {.kind = job == Job::Csv ? velquor::RequestKind::ConvertFile : velquor::RequestKind::EntitiesToKmz,
                .modelFile = DefaultModelFile(),
                .modelIndex = 1,
                .reversed = true,
                .input = input,
                .output = L"out",
                .window = 0};
    }

    // The small disk as mounted for the test, or why it is not there.
    ::testing::AssertionResult SmallDiskMounted() const
    {
        ULARGE_INTEGER total{};
        if (GetDiskFreeSpaceExW(SmallDisk, nullptr, &total, nullptr) && total.QuadPart == SmallDiskBytes)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
               << "S: is not the 256 KiB disk of fault-disks.sh (" << total.QuadPart << " bytes): " << Refusal();
    }

    static std::string Refusal()
    {
        return ReadBytes(FromUnixPath(EnvironmentVariable(L"VODAVA_FAULT_DISKS")) + L"\\refused")
            .value_or("fault-disks.sh did not mount them, and says no reason");
    }

    // Starts the job and finds its converter.
    std::unique_ptr<Converter> Request(Job job, const std::wstring& input, const std::wstring& output)
    {
        SetText(Of(job).inputField, input);
        SetText(Of(job).outputField, output);
        std::vector<DWORD> earlier = ConvertersOf(app->Id());
        app->Click(Control(Of(job).button));
        return std::make_unique<Converter>(app->Id(), earlier);
    }

    // The box that says the job failed: the program's for "Convert file", the converter's own
    // for the KMZ file. Its text is "ERROR (n): file: problem"; it is closed here.
    void ExpectFailure(Job job, const Converter& converter, DWORD fault, const std::wstring& text)
    {
        DWORD owner = job == Job::Csv ? app->Id() : converter.Id();
        MessageBoxSeen box = WaitForMessageBoxOf(owner, ConverterLimit);
        ASSERT_TRUE(box.window) << "no box";
        EXPECT_EQ(box.caption, job == Job::Csv ? L"Error" : L"Velquor");
        EXPECT_EQ(box.text, L"ERROR (" + std::to_wstring(fault) + L"): " + text);
        PostMessageW(box.window, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        EXPECT_EQ(converter.WaitForExit(), fault);
        EXPECT_TRUE(WaitUntil([&] { return !IsWindow(box.window); }));
        EXPECT_EQ(app->Progress(), 0);
    }

    // Whether the job converted its input whole after all, as the converter does when it had
    // opened the input before the input went; the program's done box is closed here.
    bool ConvertedWhole(Job job, const Converter& converter)
    {
        if (job == Job::Csv) {
            MessageBoxSeen box = app->WaitForMessageBox(ConverterLimit);
            if (box.text != L"Velquor conversion done.")
                return false;
            EXPECT_TRUE(app->Answer(box.window, IDOK));
            return true;
        }
        WaitUntil([&] { return WaitForMessageBoxOf(converter.Id(), 0ms).window || !converter.Running(); },
                  ConverterLimit);
        return !converter.Running() && converter.WaitForExit() == 0;
    }

    // The program goes on working: the same job on the sample, into a fresh folder, succeeds.
    void ExpectAFollowingJobToSucceed(Job job)
    {
        std::wstring output = scratch.Folder(L"after") + L"\\" + Of(job).outputName;
        std::unique_ptr<Converter> converter = Request(job, Input(job), output);
        ASSERT_TRUE(converter->Found());
        if (job == Job::Csv) {
            MessageBoxSeen box = app->WaitForMessageBox(ConverterLimit);
            ASSERT_TRUE(box.window);
            EXPECT_EQ(box.text, L"Velquor conversion done.");
            ASSERT_TRUE(app->Answer(box.window, IDOK));
            EXPECT_EQ(app->Progress(), 0);
        }
        EXPECT_EQ(converter->WaitForExit(), 0u);
        EXPECT_EQ(ReadBytes(output), ExpectedOutput(RequestFor(job, Input(job))));
    }

    // The program that holds a file open, without sharing or as a spreadsheet holds it, once it
    // holds it.
    static std::unique_ptr<ChildProcess> Hold(const std::wstring& path, bool spreadsheet = false)
    {
        std::wstring arguments = L" \"" + path + L"\"" + (spreadsheet ? L" spreadsheet" : L"");
        auto holder = std::make_unique<ChildProcess>(ChildProcess::Options{.program = HoldFileProgram(),
                                                                           .arguments = arguments,
                                                                           .currentDirectory = L"",
                                                                           .showCommand = SW_HIDE,
                                                                           .environment = {}});
        // A spreadsheet's hold refuses writers alone.
        DWORD probe = spreadsheet ? GENERIC_WRITE : GENERIC_READ;
        bool held = WaitUntil(
            [&] {
                HANDLE file = CreateFileW(path.c_str(), probe, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                          nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
                if (file == INVALID_HANDLE_VALUE)
                    return GetLastError() == ERROR_SHARING_VIOLATION;
                CloseHandle(file);
                return false;
            },
            ConverterLimit);
        EXPECT_TRUE(held) << "the helper does not hold " << testing::PrintToString(path);
        return holder;
    }

    static std::wstring HoldFileProgram() { return FromUnixPath(L"" HOLD_FILE_PATH); }
};

class TroubleTest;

// Each trouble, made ready for a job.
struct Case {
    const char* name;
    Trouble (TroubleTest::*make)(Job job);
};

void PrintTo(const Case& c, std::ostream* out)
{
    *out << c.name;
}

class TroubleTest : public FaultTest, public ::testing::WithParamInterface<std::tuple<Case, Job>> {
public:
    // The small disk, an older output on it and an input whose output does not fit.
    Trouble FullDisk(Job job)
    {
        EXPECT_TRUE(SmallDiskMounted());
        std::wstring folder = SmallDisk + scratch.Path().substr(scratch.Path().rfind(L'\\') + 1);
        std::error_code error;
        std::filesystem::create_directories(folder, error);
        std::wstring output = folder + L"\\" + Of(job).outputName;
        WriteBytes(output, "older result\r\n");
        std::optional<std::string> whole = ExpectedOutput(RequestFor(job, ManyInput(job)));
        EXPECT_TRUE(whole && whole->size() > SmallDiskBytes) << "the output fits on the disk";
        return {ManyInput(job), output, 8, output, folder, {}, false};
    }

    Trouble ReadOnlyFolder(Job job)
    {
        std::wstring probe = std::wstring(ReadOnlyDisk) + L"probe";
        HANDLE file = CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        EXPECT_EQ(file, INVALID_HANDLE_VALUE) << "R: is not the read-only disk of fault-disks.sh: " << Refusal();
        if (file != INVALID_HANDLE_VALUE) {
            CloseHandle(file);
            DeleteFileW(probe.c_str());
        }
        std::wstring output = ReadOnlyDisk + std::wstring(Of(job).outputName);
        EXPECT_TRUE(ReadBytes(output)) << "the older output on R:";
        return {Input(job), output, 8, output, ReadOnlyDisk, {}, false};
    }

    Trouble MissingFolder(Job job)
    {
        std::wstring output = scratch.Path() + L"\\no such folder\\" + Of(job).outputName;
        return {Input(job), output, 8, output, scratch.Path() + L"\\no such folder", {}, false};
    }

    Trouble OutputIsAFolder(Job job)
    {
        std::wstring output = scratch.Folder(L"out\\" + std::wstring(Of(job).outputName));
        WriteBytes(output + L"\\inside.txt", "a file of the folder\r\n");
        return {Input(job), output, 8, output, scratch.Path() + L"\\out", {}, false};
    }

    Trouble OutputHeld(Job job)
    {
        std::wstring folder = scratch.Folder(L"held");
        std::wstring output = folder + L"\\" + Of(job).outputName;
        WriteBytes(output, "older result\r\n");
        return {Input(job), output, 8, output, folder, output, false};
    }

    // A spreadsheet shares reads, but not the deletion that replacing the file takes.
    Trouble OutputOpenInASpreadsheet(Job job)
    {
        Trouble trouble = OutputHeld(job);
        trouble.spreadsheet = true;
        return trouble;
    }

    Trouble InputHeld(Job job)
    {
        std::wstring folder = scratch.Folder(L"older");
        std::wstring output = folder + L"\\" + Of(job).outputName;
        WriteBytes(output, "older result\r\n");
        return {Input(job), output, 5, Input(job), folder, Input(job), false};
    }

    Trouble InputRemoved(Job job)
    {
        std::wstring folder = scratch.Folder(L"older");
        std::wstring output = folder + L"\\" + Of(job).outputName;
        WriteBytes(output, "older result\r\n");
        std::wstring input = Above() + L"\\_Points\\going.coo";
        std::filesystem::copy_file(Input(job), input);
        Trouble trouble{input, output, 5, input, folder, {}, false};
        trouble.removeInput = true;
        return trouble;
    }
};

TEST_P(TroubleTest, LeavesTheOlderOutputAndSaysWhy)
{
    auto [c, job] = GetParam();
    Trouble trouble = (this->*c.make)(job);
    ASSERT_FALSE(HasFailure()) << "the trouble could not be made";
    auto before = Contents(trouble.watched);
    std::optional<std::string> older = ReadBytes(trouble.output);
    std::unique_ptr<ChildProcess> holder = trouble.held.empty() ? nullptr : Hold(trouble.held, trouble.spreadsheet);
    ASSERT_FALSE(HasFailure()) << "the file could not be held";

    // What the converter writes when it has read the input before the input goes.
    std::optional<std::string> whole =
        trouble.removeInput ? ExpectedOutput(RequestFor(job, trouble.input)) : std::nullopt;
    std::unique_ptr<Converter> converter = Request(job, trouble.input, trouble.output);
    ASSERT_TRUE(converter->Found());
    if (trouble.removeInput) {
        ASSERT_TRUE(DeleteFileW(trouble.input.c_str()));
        if (ConvertedWhole(job, *converter)) {
            std::cout << "the converter had opened the input before it went\n";
            EXPECT_EQ(converter->WaitForExit(), 0u);
            EXPECT_EQ(ReadBytes(trouble.output), whole);
            EXPECT_EQ(Contents(trouble.watched)->size(), 1u) << "a part file beside the output";
            ExpectAFollowingJobToSucceed(job);
            return;
        }
    }
    std::wstring problem = trouble.fault == 5 ? Of(job).unreadable : Of(job).unwritable;
    ExpectFailure(job, *converter, trouble.fault, trouble.named + L": " + problem);
    holder.reset();
    EXPECT_EQ(ReadBytes(trouble.output), older) << "the older output changed";
    EXPECT_EQ(Contents(trouble.watched), before) << "the output's folder changed";

    ExpectAFollowingJobToSucceed(job);
    if (trouble.watched.starts_with(SmallDisk))
        std::filesystem::remove_all(trouble.watched);
}

const Case Troubles[] = {
    {"FullDisk", &TroubleTest::FullDisk},
    {"ReadOnlyFolder", &TroubleTest::ReadOnlyFolder},
    {"MissingFolder", &TroubleTest::MissingFolder},
    {"OutputIsAFolder", &TroubleTest::OutputIsAFolder},
    {"OutputHeld", &TroubleTest::OutputHeld},
    {"OutputOpenInASpreadsheet", &TroubleTest::OutputOpenInASpreadsheet},
    {"InputHeld", &TroubleTest::InputHeld},
    {"InputRemoved", &TroubleTest::InputRemoved},
};

INSTANTIATE_TEST_SUITE_P(Converter, TroubleTest,
                         ::testing::Combine(::testing::ValuesIn(Troubles), ::testing::Values(Job::Csv, Job::Kmz)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + NameOf(std::get<1>(info.param));
                         });

// The model and the input open in a spreadsheet, which holds them for reading and writing and
// shares reads alone: the job converts them all the same.
class OpenInASpreadsheetTest : public FaultTest, public ::testing::WithParamInterface<Job> {};

TEST_P(OpenInASpreadsheetTest, TheInputsConvert)
{
    Job job = GetParam();
    std::unique_ptr<ChildProcess> model = Hold(DefaultModelFile(), true);
    std::unique_ptr<ChildProcess> input = Hold(Input(job), true);
    ASSERT_FALSE(HasFailure()) << "the files could not be held";
    ExpectAFollowingJobToSucceed(job);
}

INSTANTIATE_TEST_SUITE_P(Converter, OpenInASpreadsheetTest, ::testing::Values(Job::Csv, Job::Kmz),
                         [](const auto& info) { return std::string(NameOf(info.param)); });

// Ended from outside half way, the converter leaves the older output as it was; beside it at most
// its own part file, "<output>.<process id>.part", which no one removes. The program hears
// nothing: its bar stays where the last notice put it until the next "Convert file".
class KilledTest : public FaultTest, public ::testing::WithParamInterface<Job> {};

TEST_P(KilledTest, LeavesTheOlderOutputAndAtMostItsPartFile)
{
    Job job = GetParam();
    std::wstring folder = scratch.Folder(L"older");
    std::wstring output = folder + L"\\" + Of(job).outputName;
    std::optional<std::string> whole = ExpectedOutput(RequestFor(job, ManyInput(job)));
    ASSERT_TRUE(whole);
    // The converter can get past the middle before it is ended, on a busy machine most of all:
    // then it has written the whole new file, and it is asked again.
    const std::string older = "older result\r\n";
    for (int attempt = 1; attempt <= KillAttempts; ++attempt) {
        WriteBytes(output, older);
        auto before = Contents(folder);
        std::unique_ptr<Converter> converter = Request(job, ManyInput(job), output);
        ASSERT_TRUE(converter->Found());
        std::wstring part = output + L"." + std::to_wstring(converter->Id()) + L".part";
        // Half way: the bar at half for the CSV; the KMZ request says nothing while it runs, and
        // its part file has bytes from its one write until it is renamed over the output.
        auto halfWay = [&] { return job == Job::Csv ? app->Progress() >= 50 : SizeOf(part) > 0; };
        ASSERT_TRUE(WaitUntil([&] { return halfWay() || !converter->Running(); }, ConverterLimit, 0ms))
            << "the converter neither got half way nor ended";
        bool ended = converter->Kill();
        int left = app->Progress();
        if (!ended || ReadBytes(output) != older) {
            EXPECT_EQ(ReadBytes(output), whole) << "neither the older output nor the new one";
            EXPECT_EQ(Contents(folder)->size(), 1u) << "a part file beside the whole output";
            std::cout << "attempt " << attempt << ": the converter had finished\n";
            ASSERT_FALSE(HasFailure());
            app.reset();
            StartWithTheReferenceConverter();
            continue;
        }
        std::cout << "attempt " << attempt << ": ended half way, the bar at " << left << " %\n";
        if (job == Job::Csv) {
            EXPECT_GE(left, 50);
        }
        auto after = Contents(folder);
        ASSERT_TRUE(after);
        EXPECT_EQ((*after)[Of(job).outputName], (*before)[Of(job).outputName]);
        after->erase(Of(job).outputName);
        for (const auto& [name, digest] : *after) {
            EXPECT_TRUE(name.starts_with(std::wstring(Of(job).outputName) + L".") && name.ends_with(L".part"))
                << testing::PrintToString(name);
            std::cout << "left: " << testing::PrintToString(name) << ", " << digest << "\n";
        }
        if (job == Job::Kmz) {
            EXPECT_GT(SizeOf(part), 0u) << "the part file seen half way is gone";
        }
        EXPECT_TRUE(app->Dialogs().empty()) << "the program says nothing of the ended converter";

        ExpectAFollowingJobToSucceed(job);
        return;
    }
    GTEST_SKIP() << "the converter finished each of " << KillAttempts << " times before it could be ended half way";
}

INSTANTIATE_TEST_SUITE_P(Converter, KilledTest, ::testing::Values(Job::Csv, Job::Kmz),
                         [](const auto& info) { return std::string(NameOf(info.param)); });

// A drawing that does not fit in the temporary folder leaves nothing there.
TEST_F(FaultTest, ADrawingThatCannotBeWrittenLeavesNoFile)
{
    ASSERT_TRUE(SmallDiskMounted());
    // A program's temporary folder on the small disk: the drawing does not fit there.
    std::wstring folder = SmallDisk + scratch.Path().substr(scratch.Path().rfind(L'\\') + 1);
    std::filesystem::create_directories(folder);
    app.reset();
    App::Options options = StartOptions(referenceConverterFolder);
    options.environment[L"TMP"] = options.environment[L"TEMP"] = folder;
    Start(options);

    SetText(IdLabeledEditCooEnts, manyEntities);
    std::vector<DWORD> earlier = ConvertersOf(app->Id());
    app->Click(Control(IdButtonConvAndDrawGE));
    Converter converter(app->Id(), earlier);
    ASSERT_TRUE(converter.Found());
    ExpectFailure(Job::Kmz, converter, 8, L"No KMZ file can be written in the temporary folder.");
    EXPECT_EQ(Contents(folder), Listing{});
    std::filesystem::remove_all(folder);
}

// Requests that once lost an input or called a wrong result done: an output naming an input in
// other letters, a read-only output, a result that is not a number, a name of megabytes. Each ends
// in its error and leaves every input and the older output as they were, with no part file.
struct Misuse {
    Job job;
    std::wstring model;  // the model field; the default when empty
    std::wstring input;
    std::wstring output;
    DWORD fault;
    std::wstring text;  // the box's text after "ERROR (n): "
};

class MisuseTest;

struct MisuseCase {
    const char* name;
    Misuse (MisuseTest::*make)();
};

void PrintTo(const MisuseCase& c, std::ostream* out)
{
    *out << c.name;
}

class MisuseTest : public FaultTest, public ::testing::WithParamInterface<MisuseCase> {
public:
    std::wstring folder = scratch.Folder(L"misuse");

    // A copy of the model or of the job's input in the folder as `name`, and the output
    // naming that copy by another path.
    Misuse OverAnInput(Job job, bool model, const wchar_t* name, const std::wstring& output)
    {
        std::wstring copy = folder + L"\\" + name;
        std::filesystem::copy_file(model ? DefaultModelFile() : Input(job), copy);
        const wchar_t* what = model             ? L"the model file"
                              : job == Job::Csv ? L"the coordinate file"
                                                : L"the entities file";
        return {job,
                model ? copy : L"",
                model ? Input(job) : copy,
                output,
                8,
                output + L": the output is one of the inputs: " + what + L"."};
    }

    Misuse KmzOverItsEntitiesFile() { return OverAnInput(Job::Kmz, false, L"e.coo", folder + L"\\E.COO"); }
    Misuse CsvOverTheModel() { return OverAnInput(Job::Csv, true, L"m.mtr", folder + L"\\.\\M.MTR"); }
    // Through "..", with a trailing dot, which the system drops.
    Misuse CsvOverItsInputWithATrailingDot()
    {
        return OverAnInput(Job::Csv, false, L"p.coo", folder + L"\\..\\misuse\\p.coo.");
    }
    Misuse KmzOverAHardLinkToTheModel()
    {
        Misuse misuse = OverAnInput(Job::Kmz, true, L"m.mtr", folder + L"\\link.kmz");
        EXPECT_TRUE(CreateHardLinkW(misuse.output.c_str(), misuse.model.c_str(), nullptr));
        return misuse;
    }

    Misuse ReadOnlyOutput(Job job)
    {
        std::wstring output = folder + L"\\" + Of(job).outputName;
        WriteBytes(output, "older result\r\n");
        EXPECT_TRUE(SetFileAttributesW(output.c_str(), FILE_ATTRIBUTE_READONLY));
        return {job, L"", Input(job), output, 8, output + L": " + Of(job).unwritable};
    }
    Misuse ReadOnlyCsv() { return ReadOnlyOutput(Job::Csv); }
    Misuse ReadOnlyKmz() { return ReadOnlyOutput(Job::Kmz); }

    // Reversed, a height near the largest double once came out as "nan".
    Misuse NotANumber()
    {
        std::wstring input = folder + L"\\high.coo";
        WriteBytes(input, "LOW 326000 587000 80\r\nHIGH 326000 587000 1.7e308\r\n");
        std::wstring output = folder + L"\\high.csv";
        WriteBytes(output, "older result\r\n");
        return {Job::Csv, L"", input,
                output,   7,   input + L", line 2: the point HIGH cannot be converted with this model."};
    }

    // The whole name in the notice once made it too large to be delivered: the converter waited
    // for ever.
    Misuse HugeName()
    {
        std::wstring input = folder + L"\\named.coo";
        WriteBytes(input, std::string(3 << 20, 'N') + " 1e9 1e9 0\r\n");
        std::wstring output = folder + L"\\named.csv";
        WriteBytes(output, "older result\r\n");
        return {Job::Csv,
                L"",
                input,
                output,
                7,
                input + L", line 1: the point " + std::wstring(40, L'N') + L"... cannot be converted with this model."};
    }
};

TEST_P(MisuseTest, RefusesAndLeavesEveryFileAsItWas)
{
    Misuse misuse = (this->*GetParam().make)();
    ASSERT_FALSE(HasFailure()) << "the request could not be made ready";
    std::wstring model = misuse.model.empty() ? DefaultModelFile() : misuse.model;
    std::map<std::wstring, std::optional<std::string>> before;
    for (const std::wstring& file : {model, misuse.input, misuse.output})
        before[file] = ReadBytes(file);
    DWORD attributes = GetFileAttributesW(misuse.output.c_str());
    auto folderBefore = Contents(folder);

    if (!misuse.model.empty())
        SetText(IdLabeledEditMtr, misuse.model);
    std::unique_ptr<Converter> converter = Request(misuse.job, misuse.input, misuse.output);
    ASSERT_TRUE(converter->Found());
    ExpectFailure(misuse.job, *converter, misuse.fault, misuse.text);
    for (const auto& [file, bytes] : before)
        EXPECT_EQ(ReadBytes(file), bytes) << testing::PrintToString(file) << " changed";
    EXPECT_EQ(GetFileAttributesW(misuse.output.c_str()), attributes);
    EXPECT_EQ(Contents(folder), folderBefore) << "a file was left or changed";
    SetFileAttributesW(misuse.output.c_str(), FILE_ATTRIBUTE_NORMAL);
}

const MisuseCase Misuses[] = {
    {"KmzOverItsEntitiesFile", &MisuseTest::KmzOverItsEntitiesFile},
    {"CsvOverTheModel", &MisuseTest::CsvOverTheModel},
    {"CsvOverItsInputWithATrailingDot", &MisuseTest::CsvOverItsInputWithATrailingDot},
    {"KmzOverAHardLinkToTheModel", &MisuseTest::KmzOverAHardLinkToTheModel},
    {"ReadOnlyCsv", &MisuseTest::ReadOnlyCsv},
    {"ReadOnlyKmz", &MisuseTest::ReadOnlyKmz},
    {"NotANumber", &MisuseTest::NotANumber},
    {"HugeName", &MisuseTest::HugeName},
};

INSTANTIATE_TEST_SUITE_P(Converter, MisuseTest, ::testing::ValuesIn(Misuses),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
