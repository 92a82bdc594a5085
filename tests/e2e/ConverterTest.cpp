// The program and the reference converter together, on the sample data laid out where the
// program's defaults point.

#include "ProgramTest.h"
#include "ReferenceOutput.h"

#include "velquor/files/EntitiesFile.h"
#include "velquor/files/ZipFile.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <iterator>

namespace {

constexpr auto ConverterLimit = 60s;

// The files in a folder whose names end as given.
std::vector<std::wstring> FilesEndingIn(const std::wstring& folder, std::wstring_view ending)
{
    std::vector<std::wstring> found;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        std::wstring name = entry.path().filename().wstring();
        if (name.size() >= ending.size() && name.compare(name.size() - ending.size(), ending.size(), ending) == 0)
            found.push_back(name);
    }
    return found;
}

class ReferenceConverterTest : public ProgramTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(PlaceReferenceConverter());
        App::Options options = StartOptions(referenceConverterFolder);
        options.environment[FakeEarthLogVariable] = earthLog;
        Start(options);
    }

    // Where a program registered for KMZ files, the stand-in, says what it was given.
    std::wstring earthLog = scratch.Path() + L"\\earth.log";

    velquor::Request DefaultRequest(velquor::RequestKind kind) const
    {
        bool file = kind == velquor::RequestKind::ConvertFile;
        return {.kind = kind,
                .modelFile = DefaultModelFile(),
                .modelIndex = 1,
                .reversed = true,  // "Use reversed" starts checked
                .input = file ? DefaultCoordInput() : DefaultEntitiesInput(),
                .output = file ? DefaultCoordOutput() : DefaultEntitiesOutput(),
                .window = 0};
    }
};

TEST_F(ReferenceConverterTest, ConvertFileWritesTheCsvAndSaysDone)
{
    app->Click(Control(IdButtonConvert));
    MessageBoxSeen box = app->WaitForMessageBox(ConverterLimit);
    ASSERT_TRUE(box.window);
    EXPECT_EQ(box.caption, ApplicationTitle);
    EXPECT_EQ(box.text, L"Velquor conversion done.");
    EXPECT_EQ(app->Progress(), 100) << "the converter's last figure before its done notice";
    ASSERT_TRUE(app->Answer(box.window, IDOK));
    EXPECT_EQ(app->Progress(), 0);

    std::optional<std::string> csv = ReadBytes(DefaultCoordOutput());
    ASSERT_TRUE(csv);
    std::optional<std::string> expected = ExpectedOutput(DefaultRequest(velquor::RequestKind::ConvertFile));
    ASSERT_TRUE(expected);
    EXPECT_EQ(*csv, *expected);
    EXPECT_EQ(csv->rfind("Name,phi,lambda,h\r\n", 0), 0u) << *csv;
    EXPECT_TRUE(FilesEndingIn(Above() + L"\\_Points", L".part").empty());
}

TEST_F(ReferenceConverterTest, ABrokenLineEndsInTheErrorBoxAndLeavesNoFile)
{
    std::wstring input = Above() + L"\\_Points\\broken.coo";
    WriteBytes(input, "# N E H\nP1 326186.828 587768.179 70.769\nP2 329054.392 586303.087 87.353\n"
                      "P3 323719.303 x 68.128\nP4 586273.005 394898.618 340.484\n");
    SetText(IdLabeledEditInp, input);
    struct Case {
        const char* name;
        const wchar_t* output;
        std::optional<std::string> before;
    } cases[] = {
        {"no output yet", L"\\_Points\\new.csv", std::nullopt},
        {"an older output", L"\\_Points\\old.csv", "older result\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::wstring output = Above() + c.output;
        if (c.before)
            WriteBytes(output, *c.before);
        SetText(IdLabeledEditOutCsv, output);
        app->Click(Control(IdButtonConvert));
        MessageBoxSeen box = app->WaitForMessageBox(ConverterLimit);
        ASSERT_TRUE(box.window);
        EXPECT_EQ(box.caption, L"Error");
        std::wstring start = L"ERROR (6): " + input + L", line 4: ";
        EXPECT_EQ(box.text.substr(0, start.size()), start) << testing::PrintToString(box.text);
        EXPECT_NE(box.text.find(L"'x'"), std::wstring::npos) << testing::PrintToString(box.text);
        ASSERT_TRUE(app->Answer(box.window, IDOK));
        EXPECT_EQ(ReadBytes(output), c.before);
    }
    EXPECT_TRUE(FilesEndingIn(Above() + L"\\_Points", L".part").empty());
}

// A file of more than 1 MiB is converted on the converter's threads: the CSV is the bytes of
// one thread, and a fault on its last line is reported at that line with nothing written.
TEST_F(ReferenceConverterTest, ALargeFileConvertsOnThreadsAsOnOne)
{
    // Points whose latitude lies a hair from a half of the 9th decimal, so that it is rounded
    // one way or the other by the last bits of the computation: on a thread whose x87
    // precision was not the main thread's, each came out one digit off. They are spread over
    // the file, so that every thread gets some.
    const char* const ties[] = {
        "536774.686 200390.331 2444.022", "533677.507 651979.453 2260.889", "620909.435 762540.979 1219.639",
        "642513.647 280752.387 711.882",  "262998.988 812356.690 2127.686", "679739.353 557964.046 92.779",
        "281496.824 199150.222 1226.254", "554510.718 503894.769 2049.654",
    };
    std::string points;
    for (long long i = 1; i <= 40000; ++i) {
        char line[80];
        if (i % 97 == 0)
            std::snprintf(line, sizeof line, "P%lld %s\n", i, ties[i / 97 % std::size(ties)]);
        else
            std::snprintf(line, sizeof line, "P%lld %.3f %.3f %.3f\n", i,
                          250000.125 + static_cast<double>(i * 7919 % 500000),
                          150000.5 + static_cast<double>(i * 104729 % 700000), 0.25 + static_cast<double>(i % 2500));
        points += line;
    }
    ASSERT_GT(points.size(), std::size_t{1} << 20);
    struct Case {
        const char* name;
        std::string input;
        const wchar_t* box;
    } cases[] = {
        {"every line a point", points, nullptr},
        {"the last line faulty", points + "P40001 326186.828 587768.x 70.769\n", L"line 40001: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::wstring input = Above() + L"\\_Points\\large.coo";
        std::wstring output = Above() + L"\\_Points\\large.csv";
        WriteBytes(input, c.input);
        std::filesystem::remove(output);
        SetText(IdLabeledEditInp, input);
        SetText(IdLabeledEditOutCsv, output);
        app->Click(Control(IdButtonConvert));
        MessageBoxSeen box = app->WaitForMessageBox(ConverterLimit);
        ASSERT_TRUE(box.window);
        if (c.box) {
            EXPECT_EQ(box.text.rfind(L"ERROR (6): " + input + L", " + c.box, 0), 0u)
                << testing::PrintToString(box.text);
            ASSERT_TRUE(app->Answer(box.window, IDOK));
            EXPECT_FALSE(ReadBytes(output));
        } else {
            EXPECT_EQ(box.text, L"Velquor conversion done.");
            ASSERT_TRUE(app->Answer(box.window, IDOK));
            velquor::Request request = DefaultRequest(velquor::RequestKind::ConvertFile);
            request.input = input;
            request.output = output;
            std::optional<std::string> expected = ExpectedOutput(request);
            ASSERT_TRUE(expected);
            std::optional<std::string> csv = ReadBytes(output);
            ASSERT_TRUE(csv);
            // Compared whole, shown from the first difference: a diff of two such files takes long.
            const auto [mine, theirs] = std::mismatch(csv->begin(), csv->end(), expected->begin(), expected->end());
            EXPECT_TRUE(*csv == *expected)
                << "from byte " << (mine - csv->begin()) << ": " << std::string(mine, std::min(mine + 200, csv->end()))
                << "\nexpected: " << std::string(theirs, std::min(theirs + 200, expected->end()));
        }
    }
    EXPECT_TRUE(FilesEndingIn(Above() + L"\\_Points", L".part").empty());
}

TEST_F(ReferenceConverterTest, SaveAsKmzWritesTheEntitiesAsKml)
{
    app->Click(Control(IdButtonConvToKmz));
    std::optional<std::string> kmz;
    ASSERT_TRUE(WaitUntil([&] { return (kmz = ReadBytes(DefaultEntitiesOutput())) && !kmz->empty(); }, ConverterLimit));
    EXPECT_TRUE(app->Dialogs().empty()) << "the KMZ request has no box of the program's";

    std::optional<std::string> kml = velquor::ReadZipEntry(*kmz, "doc.kml");
    ASSERT_TRUE(kml);
    std::optional<std::string> expected = ExpectedOutput(DefaultRequest(velquor::RequestKind::EntitiesToKmz));
    ASSERT_TRUE(expected);
    EXPECT_EQ(kml, velquor::ReadZipEntry(*expected, "doc.kml"));

    auto entities = velquor::ParseEntities(*ReadBytes(DefaultEntitiesInput()));
    ASSERT_TRUE(std::holds_alternative<std::vector<velquor::Entity>>(entities));
    for (const velquor::Entity& entity : std::get<std::vector<velquor::Entity>>(entities))
        EXPECT_NE(kml->find("<name>" + entity.name + "</name>"), std::string::npos) << entity.name;
}

// A folder below `folder` whose path is more than `letters` long, made by its extended-length
// path, as Windows makes no longer folder by any other; returned as the user would type it.
std::wstring DeepFolder(const std::wstring& folder, std::size_t letters)
{
    std::wstring deep = folder;
    for (int level = 1; deep.size() <= letters; ++level) {
        // A name of 200 letters: within what every file system takes for one name.
        deep += L"\\" + std::to_wstring(level) + L" synchronised project folder " + std::wstring(170, L'p');
        CreateDirectoryW((L"\\\\?\\" + deep).c_str(), nullptr);
    }
    return deep;
}

// The length of the path by which the file system knows a folder, without its drive (Wine's
// GetFinalPathNameByHandleW gives up beyond MAX_PATH), or 0 when it does not know it.
std::size_t KnownLength(const std::wstring& folder)
{
    HANDLE handle =
        CreateFileW((L"\\\\?\\" + folder).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return 0;
    std::vector<DWORD> information(16384);
    const bool known = GetFileInformationByHandleEx(handle, FileNameInfo, information.data(),
                                                    static_cast<DWORD>(information.size() * sizeof(DWORD)));
    CloseHandle(handle);
    return known ? reinterpret_cast<const FILE_NAME_INFO*>(information.data())->FileNameLength / sizeof(wchar_t) : 0;
}

// The model, the input and the output in a folder of more than 1,000 letters, as synchronised
// project folders make them: longer than Windows opens unless the converter asks by the
// extended-length form. The texts name the files as the user gave them.
TEST_F(ReferenceConverterTest, ConvertsInAFolderOfMoreThanAThousandLetters)
{
    std::wstring folder = DeepFolder(Above(), 1000);
    ASSERT_GT(KnownLength(folder), 1000u) << "the folder is not that long";
    std::wstring model = folder + L"\\model.mtr";
    std::wstring input = folder + L"\\points.coo";
    std::wstring output = folder + L"\\points.csv";
    ASSERT_TRUE(CopyFileW((L"\\\\?\\" + DefaultModelFile()).c_str(), (L"\\\\?\\" + model).c_str(), TRUE));
    ASSERT_TRUE(CopyFileW((L"\\\\?\\" + DefaultCoordInput()).c_str(), (L"\\\\?\\" + input).c_str(), TRUE));
    SetText(IdLabeledEditMtr, model);
    SetText(IdLabeledEditInp, input);
    SetText(IdLabeledEditOutCsv, output);

    app->Click(Control(IdButtonConvert));
    MessageBoxSeen box = app->WaitForMessageBox(ConverterLimit);
    ASSERT_TRUE(box.window);
    EXPECT_EQ(box.text, L"Velquor conversion done.");
    ASSERT_TRUE(app->Answer(box.window, IDOK));
    EXPECT_EQ(ReadBytes(L"\\\\?\\" + output), ExpectedOutput(DefaultRequest(velquor::RequestKind::ConvertFile)));
    EXPECT_TRUE(FilesEndingIn(L"\\\\?\\" + folder, L".part").empty());

    // A refusal names the file as the user gave it.
    std::wstring missing = folder + L"\\missing.coo";
    SetText(IdLabeledEditInp, missing);
    app->Click(Control(IdButtonConvert));
    box = app->WaitForMessageBox(ConverterLimit);
    ASSERT_TRUE(box.window);
    EXPECT_EQ(box.text, L"ERROR (5): " + missing + L": the coordinate file cannot be read.");
    ASSERT_TRUE(app->Answer(box.window, IDOK));
}

class DrawingTest : public ReferenceConverterTest {
protected:
    KmzHandler handler{FakeEarthProgram()};
};

// The drawing goes to the program registered for KMZ files: written whole into the temporary
// folder under the converter's name for it, then opened.
TEST_F(DrawingTest, TheRegisteredProgramOpensTheWholeDrawing)
{
    app->Click(Control(IdButtonConvAndDrawGE));
    std::optional<std::string> opened;
    ASSERT_TRUE(WaitUntil([&] { return (opened = ReadBytes(earthLog)) && !opened->empty(); }, ConverterLimit));
    std::wstring path(reinterpret_cast<const wchar_t*>(opened->data()), opened->size() / sizeof(wchar_t));
    EXPECT_TRUE(app->Dialogs().empty()) << "the drawing request has no box of the program's";

    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    std::filesystem::path drawing(path);
    std::wstring folder = std::filesystem::path(temp).parent_path().wstring();  // without its last "\\"
    EXPECT_EQ(_wcsicmp(drawing.parent_path().c_str(), folder.c_str()), 0) << drawing << " in " << temp;
    std::wstring name = drawing.filename().wstring();
    EXPECT_EQ(name.find(L"Velquor drawing "), 0u) << drawing;
    EXPECT_TRUE(name.ends_with(L".kmz")) << drawing;

    std::optional<std::string> copy = ReadBytes(earthLog + L".kmz");
    ASSERT_TRUE(copy) << "the handler's copy of what it was given";
    EXPECT_EQ(copy, ReadBytes(path));
    std::optional<std::string> kml = velquor::ReadZipEntry(*copy, "doc.kml");
    ASSERT_TRUE(kml);
    EXPECT_EQ(copy, ExpectedOutput(DefaultRequest(velquor::RequestKind::EntitiesToEarth)));
    auto entities = velquor::ParseEntities(*ReadBytes(DefaultEntitiesInput()));
    ASSERT_TRUE(std::holds_alternative<std::vector<velquor::Entity>>(entities));
    for (const velquor::Entity& entity : std::get<std::vector<velquor::Entity>>(entities))
        EXPECT_NE(kml->find("<name>" + entity.name + "</name>"), std::string::npos) << entity.name;
    std::filesystem::remove(drawing);
}

}  // namespace

namespace {

// The converter started by hand: what it refuses, and what it says when it cannot do its job,
// in its own box; its exit code is the error's number.
TEST(ReferenceConverterAloneTest, RefusalsAndFailuresShowItsOwnBox)
{
    ScratchFolder scratch;
    std::filesystem::copy(SampleData(), scratch.Path(), std::filesystem::copy_options::recursive);
    std::wstring model = L"\"" + scratch.Path() + L"\\_Models\\ETRS89 (phi,lambda,h) - Stereo '70 (N,E,H).mtr\"";
    std::wstring entities = L"\"" + scratch.Path() + L"\\_Points\\GEdraw_Test.coo\"";
    struct Case {
        const char* name;
        std::wstring arguments;
        const wchar_t* text;  // a part of the box's text
        DWORD exitCode;
    } cases[] = {
        {"no arguments", L"", L"These arguments ask for nothing Velquor.exe does.", 1},
        {"an open quote", L"\"/F\" \"m.mtr", L"A double quote in the command line is not closed.", 1},
        {"index 0", L"\"/D\" " + model + L" \"0\" " + entities + L" \"F\"", L"Argument 3 is \"0\"", 1},
        {"no such window", L"\"/F\" " + model + L" \"1\" \"T\" \"a.coo\" \"a.csv\" \"F\" \"4294967295\"",
         L"There is no window 4294967295 to report to.", 1},
        {"no model file", L"\"/D\" \"missing.mtr\" \"1\" " + entities + L" \"F\" \"e.kmz\" \"F\"",
         L"missing.mtr: the model file cannot be read.", 2},
        {"no model there", L"\"/D\" " + model + L" \"3\" " + entities + L" \"F\" \"e.kmz\" \"F\"",
         L"model 3 asked for, but the file holds 1 model", 4},
        {"nothing opens KMZ files", L"\"/D\" " + model + L" \"1\" " + entities + L" \"F\"",
         L"no program is registered to open KMZ files", 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ChildProcess converter({.program = ReferenceConverterProgram(),
                                .arguments = c.arguments,
                                .currentDirectory = scratch.Path(),
                                .showCommand = SW_SHOWNORMAL,
                                .environment = {}});
        ASSERT_TRUE(converter.Started());
        MessageBoxSeen box = WaitForMessageBoxOf(converter.Id(), ConverterLimit);
        ASSERT_TRUE(box.window);
        EXPECT_EQ(box.caption, L"Velquor");
        EXPECT_NE(box.text.find(c.text), std::wstring::npos) << testing::PrintToString(box.text);
        PostMessageW(box.window, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        EXPECT_EQ(converter.WaitForExit(), c.exitCode);
    }
}

}  // namespace
