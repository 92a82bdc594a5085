/*
 * Looks for Velquor.exe through a PATH and a per-user registry entry that the tests set up
 * themselves, with files in a temporary folder. Both settings outlive a single test, so the
 * fixture puts them back after each one.
 */
#include "TempFolder_win.h"

#include "converter/ConverterLookup.h"
#include "converter/Launch.h"
#include "platform/Environment.h"

#include <gtest/gtest.h>

namespace {

class ConverterLaunchTest : public TempFolder {
protected:
    void SetUp() override
    {
        TempFolder::SetUp();
        savedPath_ = EnvironmentVariable(L"PATH");
    }
    void TearDown() override
    {
        // PATH belongs to the whole process and the key to the user's registry, so leaving either
        // would change what later tests find.
        SetEnvironmentVariableW(L"PATH", savedPath_.c_str());
        RegDeleteTreeW(HKEY_CURRENT_USER, ConverterAppPathsKey);
        TempFolder::TearDown();
    }
    std::wstring savedPath_;
};

TEST_F(ConverterLaunchTest, LeavesTheCurrentDirectoryOut)
{
    fs::create_directories(root_ / "data");
    fs::create_directories(root_ / "bin");
    Touch(root_ / "data" / "Velquor.exe");
    fs::current_path(root_ / "data");

    // The current directory holds a Velquor.exe, but "." must not lead to it.
    SetEnvironmentVariableW(L"PATH", L".;data");
    EXPECT_EQ(FindConverter(), std::nullopt);
    EXPECT_FALSE(LaunchConverter(nullptr, L"\"/D\""));

    Touch(root_ / "bin" / "Velquor.exe");
    std::wstring bin = (root_ / "bin").wstring();
    SetEnvironmentVariableW(L"PATH", (L".;" + bin).c_str());
    EXPECT_EQ(FindConverter(), bin + L"\\Velquor.exe");
}

TEST_F(ConverterLaunchTest, FallsBackToTheAppPathsRegistration)
{
    fs::create_directories(root_ / "Program Files");
    fs::path installed = root_ / "Program Files" / "Velquor.exe";
    Touch(installed);
    SetEnvironmentVariableW(L"PATH", L"");
    // With PATH empty and nothing registered there is no result, so the later hit can only come
    // from the registration.
    EXPECT_EQ(FindConverter(), std::nullopt);

    // Registered with quotes, returned without them.
    std::wstring value = L"\"" + installed.wstring() + L"\"";
    // The byte count of a REG_SZ value includes the terminating NUL, hence the one added.
    ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, ConverterAppPathsKey, nullptr, REG_SZ, value.c_str(),
                              static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t))),
              ERROR_SUCCESS);
    EXPECT_EQ(FindConverter(), installed.wstring());
}

}  // namespace
