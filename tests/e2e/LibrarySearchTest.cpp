// The program loads the system's libraries alone: a file named as one of the libraries it loads
// as it runs, lying beside it (a Downloads folder may hold anything), is never loaded, on any
// road that loads them. Each such library stands there as a marker that says when it is loaded,
// and Wine is told to take it before its own (its per-program DllOverrides), as Windows looks for
// a library that is not a KnownDLL.

#include "PickerTest.h"

#include "driver/Accessible.h"
#include "driver/UserSetting.h"

#include <filesystem>
#include <functional>
#include <list>
#include <sstream>

namespace {

std::vector<std::wstring> MarkedLibraries()
{
    std::wistringstream names(L"" MARKED_LIBRARIES);
    std::vector<std::wstring> libraries;
    for (std::wstring name; names >> name;)
        libraries.push_back(name);
    return libraries;
}

class LibrarySearchTest : public PickerTest {
protected:
    void SetUp() override
    {
        std::wstring program = planted + L"\\VodAva_Velquor.exe";
        for (const std::wstring& library : MarkedLibraries()) {
            std::wstring name = library + L".dll";
            ASSERT_TRUE(
                CopyFileW((MarkerLibraryFolder() + L"\\" + name).c_str(), (planted + L"\\" + name).c_str(), FALSE));
            ASSERT_TRUE(nativeFirst.emplace_back(L"VodAva_Velquor.exe", library).Set());
        }
        ASSERT_TRUE(CopyFileW(ProgramUnderTest().c_str(), program.c_str(), FALSE));
        App::Options options = StartOptions(scratch.Path() + L"\\bin");
        options.program = program;
        Start(options);
    }

    // The markers that were loaded, by their libraries' names.
    std::vector<std::wstring> LoadedMarkers() const
    {
        std::vector<std::wstring> loaded;
        for (const auto& entry : std::filesystem::directory_iterator(planted))
            if (entry.path().extension() == L".loaded")
                loaded.push_back(entry.path().stem().wstring());
        return loaded;
    }

    std::wstring planted = scratch.Folder(L"downloads");
    std::list<NativeFirstLibrary> nativeFirst;
};

TEST_F(LibrarySearchTest, NoRoadLoadsALibraryFromTheProgramsFolder)
{
    struct Road {
        const char* name;
        std::function<void()> drive;
    } roads[] = {
        {"a screen reader asks for the bar's object",
         [&] { EXPECT_TRUE(AccessibleName(Control(IdProgressBar1))) << "the bar has no object"; }},
        {"a picker opens",
         [&] {
             HWND dialog = OpenPicker(IdButtonSelCoo);
             ASSERT_TRUE(dialog) << "no open dialog";
             ASSERT_TRUE(app->Answer(dialog, IDCANCEL));
         }},
        {"the converter is started",
         [&] {
             app->Click(Control(IdButtonConvert));
             EXPECT_EQ(WaitForConverter(1).starts.size(), 1u) << "the converter did not start";
         }},
    };
    for (const Road& road : roads) {
        SCOPED_TRACE(road.name);
        road.drive();
        EXPECT_EQ(LoadedMarkers(), std::vector<std::wstring>{});
        EXPECT_TRUE(app->Running());
    }
}

}  // namespace
