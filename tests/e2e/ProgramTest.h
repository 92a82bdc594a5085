#pragma once

// The common ground of the end-to-end tests: a scratch folder with a working directory three
// levels deep and the fake converter on PATH, and the program started in it.

#include "TestFiles.h"

#include "driver/AppDriver.h"
#include "platform/Environment.h"
#include "ui/ControlIds.h"

#include <gtest/gtest.h>

#include <concepts>
#include <filesystem>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

inline constexpr const wchar_t* ApplicationTitle = L"Vodava_velquor";
inline constexpr const wchar_t* MissingFileNotice = L"ERROR: One file missing!";

// The form's three path defaults, relative to the working directory.
inline constexpr std::wstring_view ModelFileDefault =
    L"..\\..\\_Models\\ETRS89 (phi,lambda,h) - Stereo '70 (N,E,H).mtr";
inline constexpr std::wstring_view CoordInputDefault = L"..\\..\\_Points\\TestFile.coo";
inline constexpr std::wstring_view EntitiesInputDefault = L"..\\..\\_Points\\GEdraw_Test.coo";

// A default as it reads expanded, with its "..\.." climbed to `above`.
inline std::wstring Climbed(const std::wstring& above, std::wstring_view relative)
{
    return above + std::wstring(relative.substr(std::wstring_view(L"..\\..").size()));
}

// The window handle as the converter's last argument: its unsigned 32-bit decimal.
inline std::wstring HandleArgument(HWND window)
{
    return std::to_wstring(static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(window)));
}

// The parameter text of a list of arguments: each in double quotes, one space between.
inline std::wstring Quoted(const std::vector<std::wstring>& arguments)
{
    std::wstring text;
    for (const std::wstring& argument : arguments)
        text += (text.empty() ? L"\"" : L" \"") + argument + L"\"";
    return text;
}

// A table's case, one with a name, prints as its name in the test output.
template <class Case>
concept NamedCase = std::convertible_to<decltype(Case::name), const char*>;

template <NamedCase Case>
std::ostream& operator<<(std::ostream& out, const Case& c)
{
    return out << c.name;
}

class ProgramTest : public ::testing::Test {
protected:
    // `above`: the folder two levels above the working directory, below the scratch folder.
    explicit ProgramTest(std::wstring above = L"a") : aboveName(std::move(above)) {}

    ScratchFolder scratch;
    std::wstring aboveName;
    std::wstring workDirectory = scratch.Folder(aboveName + L"\\b\\c");
    std::wstring converterOnPath = scratch.PlaceConverter(L"bin");
    std::wstring logPath = scratch.Path() + L"\\converter.log";
    std::wstring scriptPath = scratch.Path() + L"\\script.txt";
    std::unique_ptr<App> app;

    // The options of a start in the working directory, with `pathFolders` before the inherited
    // PATH.
    App::Options StartOptions(const std::wstring& pathFolders) const
    {
        std::wstring path = EnvironmentVariable(L"PATH");
        App::Options options;
        options.currentDirectory = workDirectory;
        options.environment = {{L"PATH", pathFolders.empty() ? path : pathFolders + L";" + path},
                               {FakeLogVariable, logPath},
                               {FakeScriptVariable, scriptPath}};
        return options;
    }

    // Starts the program; the test stops at once (by an exception) when its window does not come
    // up.
    void Start(int showCommand = SW_SHOWNORMAL)
    {
        App::Options options = StartOptions(scratch.Path() + L"\\bin");
        options.showCommand = showCommand;
        Start(options);
    }

    // An empty program in `options` means the one under test.
    void Start(App::Options options)
    {
        if (options.program.empty())
            options.program = ProgramUnderTest();
        app = std::make_unique<App>(options);
        if (app->Window())
            return;
        std::string state = !app->Started()  ? "not started, error " + std::to_string(app->StartError())
                            : app->Running() ? "still running"
                                             : "ended with exit code " + std::to_string(app->WaitForExit());
        throw std::runtime_error("the main window did not appear (" + state + ")");
    }

    // Lays out the reference converter in a folder of its own, the one to put first on PATH, and
    // the sample data two folders above the working directory, where the program's defaults point.
    void PlaceReferenceConverter()
    {
        referenceConverterFolder = scratch.Folder(L"velquor");
        ASSERT_TRUE(CopyFileW(ReferenceConverterProgram().c_str(),
                              (referenceConverterFolder + L"\\Velquor.exe").c_str(), FALSE));
        // PROJ's database goes with the converter, as in the release.
        const std::filesystem::path database =
            std::filesystem::path(ReferenceConverterProgram()).parent_path() / L"proj.db";
        ASSERT_TRUE(CopyFileW(database.c_str(), (referenceConverterFolder + L"\\proj.db").c_str(), FALSE));
        std::filesystem::copy(SampleData(), Above(), std::filesystem::copy_options::recursive);
    }
    std::wstring referenceConverterFolder;

    HWND Control(int id) const { return app->Control(id); }
    std::wstring Text(int id) const { return app->Text(Control(id)); }
    void SetText(int id, const std::wstring& text) const { app->SetText(Control(id), text); }

    // The log once it holds `starts` converter starts and `sends` answered notices.
    ConverterLog WaitForConverter(std::size_t starts, std::size_t sends = 0,
                                  std::chrono::milliseconds limit = WaitLimit) const
    {
        ConverterLog log;
        WaitUntil(
            [&] {
                log = ReadConverterLog(logPath);
                return log.starts.size() >= starts && log.sendResults.size() >= sends;
            },
            limit);
        return log;
    }

    // Moves the progress bar through a converter that "Convert file" starts; the script is
    // emptied again afterwards, so that later converters send nothing.
    void PrimeProgress(int position)
    {
        ConverterLog before = ReadConverterLog(logPath);
        WriteConverterScript(scriptPath, {TextNotice(static_cast<std::uint64_t>(position), L"PROG_BAR_POS")});
        app->Click(Control(IdButtonConvert));
        WaitForConverter(before.starts.size() + 1, before.sendResults.size() + 1);
        WriteConverterScript(scriptPath, {});
        ASSERT_EQ(app->Progress(), position);
    }

    // The defaults as they read after start-up: two folders above the working directory.
    std::wstring Above() const { return scratch.Path() + L"\\" + aboveName; }
    std::wstring DefaultModelFile() const { return Climbed(Above(), ModelFileDefault); }
    std::wstring DefaultCoordInput() const { return Climbed(Above(), CoordInputDefault); }
    std::wstring DefaultCoordOutput() const { return Above() + L"\\_Points\\TestFile.csv"; }
    std::wstring DefaultEntitiesInput() const { return Climbed(Above(), EntitiesInputDefault); }
    std::wstring DefaultEntitiesOutput() const { return Above() + L"\\_Points\\GEdraw_Test.kmz"; }
};
