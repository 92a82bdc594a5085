#include "converter/ConverterLookup.h"
#include "converter/Launch.h"
#include "platform/AnsiText.h"
#include "platform/Environment.h"
#include "platform/ExpandPath.h"
#include "job/Job.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

// A fresh folder of this test's own, removed afterwards; the current directory is restored.
class TempFolder : public testing::Test {
protected:
    void SetUp() override
    {
        saved_ = fs::current_path();
        root_ = fs::temp_directory_path() / ("vodava-" + std::to_string(GetCurrentProcessId()));
        fs::create_directories(root_);
    }
    void TearDown() override
    {
        fs::current_path(saved_);
        fs::remove_all(root_);
    }
    static void Touch(const fs::path& file) { std::ofstream(file).put('x'); }

    fs::path saved_, root_;
};

using ExpandPathTest = TempFolder;

TEST_F(ExpandPathTest, ExpandsTheDefaultsAgainstTheCurrentDirectory)
{
    // A folder with letters that no 8-bit code page of the users' holds all of.
    for (const wchar_t* above : {L"A", L"M\u0103sur\u0103tori \u0218\u021B\u0219\u021A \u8868"}) {
        fs::create_directories(root_ / above / "B" / "C");
        fs::current_path(root_ / above / "B" / "C");
        std::wstring a = ExpandPath((root_ / above).wstring()).value();

        JobFields fields;
        NormaliseAtStartUp(fields, ExpandPath);
        EXPECT_EQ(fields.ModelFile, a + L"\\_Models\\ETRS89 (phi,lambda,h) - Stereo '70 (N,E,H).mtr");
        EXPECT_EQ(fields.CoordInput, a + L"\\_Points\\TestFile.coo");
        EXPECT_EQ(fields.CoordOutput, a + L"\\_Points\\TestFile.csv");
        EXPECT_EQ(fields.EntitiesInput, a + L"\\_Points\\GEdraw_Test.coo");
        EXPECT_EQ(fields.EntitiesOutput, a + L"\\_Points\\GEdraw_Test.kmz");
    }
}

// The buffer holds 260 UTF-16 units, whatever the letters: a letter that takes two bytes in a
// double-byte code page or in UTF-8 counts once.
TEST_F(ExpandPathTest, TakesNoResultThatDoesNotFitTheBuffer)
{
    fs::path deep = root_;
    while (deep.wstring().size() < 200)
        deep /= L"deep-\u0219\u8868";
    fs::create_directories(deep);
    fs::current_path(deep);
    std::wstring cwd = ExpandPath(L".").value();
    auto relative = [&](std::size_t total) { return std::wstring(total - cwd.size() - 1, L'\u021B'); };

    EXPECT_EQ(ExpandPath(relative(259)), cwd + L"\\" + relative(259));
    EXPECT_EQ(ExpandPath(relative(260)), std::nullopt);
    EXPECT_EQ(ExpandPath(relative(300)), std::nullopt);

    JobFields fields;
    fields.CoordInput = relative(300) + L".coo";
    NormaliseAtStartUp(fields, ExpandPath);
    EXPECT_EQ(fields.CoordInput, relative(300) + L".coo");
    EXPECT_EQ(fields.CoordOutput, relative(300) + L".csv");
}

TEST(AnsiText, ConvertsWithTheThreadsCodePage)
{
    LCID saved = GetThreadLocale();
    ASSERT_TRUE(SetThreadLocale(MAKELCID(MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), SORT_DEFAULT)));
    EXPECT_EQ(AnsiToWide("C:\\\xE9t\xE9 \x80"), L"C:\\\u00E9t\u00E9 \u20AC");
    EXPECT_EQ(WideToAnsi(L"CONV_DONE \u00E9"), "CONV_DONE \xE9");
    EXPECT_EQ(WideToAnsi(L"\u0416"), "?");

    ASSERT_TRUE(SetThreadLocale(MAKELCID(MAKELANGID(LANG_JAPANESE, SUBLANG_DEFAULT), SORT_DEFAULT)));
    EXPECT_EQ(AnsiToWide("\x95\x5C"), L"\u8868");
    EXPECT_EQ(WideToAnsi(L"\u8868"), "\x95\x5C");
    SetThreadLocale(saved);
}

class ConverterLookupTest : public TempFolder {
protected:
    void SetUp() override
    {
        TempFolder::SetUp();
        savedPath_ = EnvironmentVariable(L"PATH");
    }
    void TearDown() override
    {
        SetEnvironmentVariableW(L"PATH", savedPath_.c_str());
        RegDeleteTreeW(HKEY_CURRENT_USER, ConverterAppPathsKey);
        TempFolder::TearDown();
    }
    std::wstring savedPath_;
};

TEST_F(ConverterLookupTest, LeavesTheCurrentDirectoryOut)
{
    fs::create_directories(root_ / "data");
    fs::create_directories(root_ / "bin");
    Touch(root_ / "data" / "Velquor.exe");
    fs::current_path(root_ / "data");

    SetEnvironmentVariableW(L"PATH", L".;data");
    EXPECT_EQ(FindConverter(), std::nullopt);
    EXPECT_FALSE(LaunchConverter(nullptr, L"\"/D\""));

    Touch(root_ / "bin" / "Velquor.exe");
    std::wstring bin = (root_ / "bin").wstring();
    SetEnvironmentVariableW(L"PATH", (L".;" + bin).c_str());
    EXPECT_EQ(FindConverter(), bin + L"\\Velquor.exe");
}

TEST_F(ConverterLookupTest, FallsBackToTheAppPathsRegistration)
{
    fs::create_directories(root_ / "Program Files");
    fs::path installed = root_ / "Program Files" / "Velquor.exe";
    Touch(installed);
    SetEnvironmentVariableW(L"PATH", L"");
    EXPECT_EQ(FindConverter(), std::nullopt);

    std::wstring value = L"\"" + installed.wstring() + L"\"";
    ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, ConverterAppPathsKey, nullptr, REG_SZ, value.c_str(),
                              static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t))),
              ERROR_SUCCESS);
    EXPECT_EQ(FindConverter(), installed.wstring());
}

}  // namespace
