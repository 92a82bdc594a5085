#include "converter/Launch.h"
#include "job/AnsiText.h"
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
    fs::create_directories(root_ / "A" / "B" / "C");
    fs::current_path(root_ / "A" / "B" / "C");
    std::string a = ExpandPath((root_ / "A").string()).value();

    JobFields fields;
    NormaliseAtStartUp(fields, ExpandPath, AnsiLeadBytes());
    EXPECT_EQ(fields.ModelFile, a + "\\_Models\\ETRS89 (phi,lambda,h) - Stereo '70 (N,E,H).mtr");
    EXPECT_EQ(fields.CoordInput, a + "\\_Points\\TestFile.coo");
    EXPECT_EQ(fields.CoordOutput, a + "\\_Points\\TestFile.csv");
    EXPECT_EQ(fields.EntitiesInput, a + "\\_Points\\GEdraw_Test.coo");
    EXPECT_EQ(fields.EntitiesOutput, a + "\\_Points\\GEdraw_Test.kmz");
}

TEST_F(ExpandPathTest, TakesNoResultThatDoesNotFitTheBuffer)
{
    fs::path deep = root_;
    while (deep.string().size() < 200)
        deep /= "deep-folder";
    fs::create_directories(deep);
    fs::current_path(deep);
    std::string cwd = ExpandPath(".").value();
    auto relative = [&](std::size_t total) { return std::string(total - cwd.size() - 1, 'x'); };

    EXPECT_EQ(ExpandPath(relative(259)), cwd + "\\" + relative(259));
    EXPECT_EQ(ExpandPath(relative(260)), std::nullopt);
    EXPECT_EQ(ExpandPath(relative(300)), std::nullopt);

    JobFields fields;
    fields.CoordInput = relative(300) + ".coo";
    NormaliseAtStartUp(fields, ExpandPath, AnsiLeadBytes());
    EXPECT_EQ(fields.CoordInput, relative(300) + ".coo");
    EXPECT_EQ(fields.CoordOutput, relative(300) + ".csv");
}

TEST(AnsiText, ConvertsWithTheThreadsCodePage)
{
    LCID saved = GetThreadLocale();
    ASSERT_TRUE(SetThreadLocale(MAKELCID(MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), SORT_DEFAULT)));
    EXPECT_EQ(AnsiToWide("C:\\\xE9t\xE9 \x80"), L"C:\\\u00E9t\u00E9 \u20AC");
    EXPECT_EQ(WideToAnsi(L"CONV_DONE \u00E9"), "CONV_DONE \xE9");
    EXPECT_EQ(WideToAnsi(L"\u0416"), "?");
    EXPECT_FALSE(AnsiLeadBytes()(0x95));

    ASSERT_TRUE(SetThreadLocale(MAKELCID(MAKELANGID(LANG_JAPANESE, SUBLANG_DEFAULT), SORT_DEFAULT)));
    EXPECT_EQ(AnsiToWide("\x95\x5C"), L"\u8868");
    EXPECT_EQ(WideToAnsi(L"\u8868"), "\x95\x5C");
    LeadBytes lead = AnsiLeadBytes();
    EXPECT_TRUE(lead(0x81));
    EXPECT_TRUE(lead(0x95));
    EXPECT_TRUE(lead(0xFC));
    EXPECT_FALSE(lead(0x5C));
    EXPECT_FALSE(lead(0xA0));
    SetThreadLocale(saved);
}

class ConverterLookupTest : public TempFolder {
protected:
    void SetUp() override
    {
        TempFolder::SetUp();
        wchar_t path[32767];
        DWORD length = GetEnvironmentVariableW(L"PATH", path, 32767);
        savedPath_.assign(path, length);
    }
    void TearDown() override
    {
        SetEnvironmentVariableW(L"PATH", savedPath_.c_str());
        RegDeleteTreeW(HKEY_CURRENT_USER, AppPathsKey);
        TempFolder::TearDown();
    }
    static constexpr const wchar_t* AppPathsKey =
        L"Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\Velquor.exe";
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
    EXPECT_FALSE(LaunchConverter(nullptr, "\"/D\""));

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
    ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, AppPathsKey, nullptr, REG_SZ, value.c_str(),
                              static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t))),
              ERROR_SUCCESS);
    EXPECT_EQ(FindConverter(), installed.wstring());
}

}  // namespace
