// The installer end to end under Wine: msiexec installs, upgrades, refuses and uninstalls the
// packages of this build, for the user alone, and the installed program converts the installed
// sample with the installed converter and draws the entities with the registered KMZ handler.
// The runner (run-installer-tests.sh) gives the packages and the staged files the ZIP holds in
// environment variables, as Windows paths.

#include "Machine.h"

#include "converter/ConverterLookup.h"
#include "driver/AppDriver.h"
#include "platform/Environment.h"
#include "tests/e2e/ReferenceOutput.h"
#include "tests/e2e/TestFiles.h"
#include "ui/ControlIds.h"
#include "velquor/files/ZipFile.h"

#include <gtest/gtest.h>

#include <msidefs.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <sstream>
#include <utility>

namespace {

constexpr const wchar_t* ProductName = L"VodAva_Velquor";
constexpr const wchar_t* DowngradeMessage =
    L"A newer version of VodAva_Velquor is already installed. Uninstall it first to install this "
    L"older one.";
constexpr const wchar_t* AllUsersMessage =
    L"VodAva_Velquor installs for the user who runs its installer, into that user's own folders. Install it "
    L"without ALLUSERS, as each user who works with it.";
// The ZIP's own way to register the converter; the installer registers it itself.
constexpr const wchar_t* ZipOnlyFile = L"register-converter.cmd";

// A start of msiexec with these arguments.
ChildProcess::Options MsiexecStart(const std::wstring& arguments)
{
    ChildProcess::Options options;
    options.program = KnownFolder(FOLDERID_System) + L"\\msiexec.exe";
    options.arguments = L" " + arguments;
    return options;
}

// The user's own programs folder, which the package makes and removes.
std::wstring UserProgramsFolder()
{
    return KnownFolder(FOLDERID_LocalAppData) + L"\\Programs";
}
std::wstring InstallFolder()
{
    return UserProgramsFolder() + L"\\VodAva_Velquor";
}
std::wstring ProgramFolder()
{
    return InstallFolder() + L"\\bin\\win32";
}

std::set<std::wstring> Names(const std::map<std::wstring, std::string>& files)
{
    std::set<std::wstring> names;
    for (const auto& [name, bytes] : files)
        names.insert(name);
    return names;
}

// How two snapshots differ: "+ " before what `after` has alone, "- " before what `before` has
// alone.
std::set<std::wstring> Changes(const std::set<std::wstring>& before, const std::set<std::wstring>& after)
{
    std::set<std::wstring> added, removed, changes;
    std::set_difference(after.begin(), after.end(), before.begin(), before.end(), std::inserter(added, added.end()));
    std::set_difference(before.begin(), before.end(), after.begin(), after.end(),
                        std::inserter(removed, removed.end()));
    for (const std::wstring& line : added)
        changes.insert(L"+ " + line);
    for (const std::wstring& line : removed)
        changes.insert(L"- " + line);
    return changes;
}

const std::set<std::wstring> NoChange;

class InstallerTest : public ::testing::Test {
protected:
    // This build's package, the same version built again, and the next version.
    Package package = ReadPackage(EnvironmentVariable(L"VODAVA_INSTALLER_PACKAGE"));
    Package rebuilt = ReadPackage(EnvironmentVariable(L"VODAVA_INSTALLER_REBUILT_PACKAGE"));
    Package next = ReadPackage(EnvironmentVariable(L"VODAVA_INSTALLER_NEXT_PACKAGE"));
    std::wstring logs = EnvironmentVariable(L"VODAVA_INSTALLER_LOGS");

    void SetUp() override
    {
        for (const Package* each : {&package, &rebuilt, &next})
            ASSERT_FALSE(each->productCode.empty()) << "no package could be read at \"" << each->path << "\"";
        ASSERT_TRUE(RelatedProducts(package.upgradeCode).empty()) << "the prefix already has the product installed";
    }

    // A failed test leaves no product behind for the next one, nor the user's files.
    void TearDown() override
    {
        for (const std::wstring& product : RelatedProducts(package.upgradeCode))
            Msiexec(L"/x " + product + L" /qn", L"cleanup");
        std::error_code error;
        std::filesystem::remove_all(InstallFolder(), error);
        std::filesystem::remove(UserProgramsFolder(), error);  // when empty
    }

    std::wstring LogPath(const std::wstring& name) const { return logs + L"\\" + name + L".log"; }

    // msiexec's exit code, or STILL_ACTIVE when it did not end in time; the log goes to `logName`.
    DWORD Msiexec(const std::wstring& arguments, const std::wstring& logName) const
    {
        return ChildProcess(MsiexecStart(arguments + L" /l*v \"" + LogPath(logName) + L"\"")).WaitForExit();
    }

    DWORD Install(const Package& which, const std::wstring& logName) const
    {
        return Msiexec(L"/i \"" + which.path + L"\" /qn", logName);
    }

    DWORD Uninstall(const Package& which, const std::wstring& logName) const
    {
        return Msiexec(L"/x " + which.productCode + L" /qn", logName);
    }

    // With its basic interface, msiexec tells the user why it refuses `arguments`: the box's text,
    // once answered, and msiexec's exit code.
    std::pair<std::wstring, DWORD> RefusalShown(const std::wstring& arguments) const
    {
        ChildProcess msiexec(MsiexecStart(arguments + L" /qb"));
        MessageBoxSeen box;
        WaitUntil(
            [&] {
                box = WaitForMessageBoxOf(msiexec.Id(), 0ms);
                return box.window || !msiexec.Running();
            },
            60s);
        PostMessageW(box.window, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        return {box.text, msiexec.WaitForExit()};
    }

    // `which` is the one product installed, with all that it brings: the staged files but the
    // ZIP's own, beside those that the user made.
    void ExpectInstalled(const Package& which, const std::map<std::wstring, std::string>& userFiles = {}) const
    {
        EXPECT_EQ(RelatedProducts(package.upgradeCode), std::vector<std::wstring>{which.productCode});
        EXPECT_EQ(InstalledVersion(which.productCode, MSIINSTALLCONTEXT_USERUNMANAGED), which.version);
        EXPECT_EQ(InstalledVersion(which.productCode, MSIINSTALLCONTEXT_MACHINE), L"") << "installed for the machine";
        EXPECT_EQ(UninstallEntries(ProductName),
                  (std::map<std::wstring, std::wstring>{{which.productCode, which.version}}));
        for (const std::wstring& component : which.componentIds)
            EXPECT_TRUE(InstalledComponentPath(which.productCode, component)) << "component " << component;

        EXPECT_EQ(RegistryText(HKEY_CURRENT_USER, ConverterAppPathsKey, L"", 0), ProgramFolder() + L"\\Velquor.exe");
        for (REGSAM view : {KEY_WOW64_32KEY, KEY_WOW64_64KEY})
            EXPECT_FALSE(RegistryKeyExists(HKEY_LOCAL_MACHINE, ConverterAppPathsKey, view))
                << "registered for the machine";
        std::vector<Shortcut> shortcuts = StartMenuShortcuts(ProductName);
        EXPECT_EQ(shortcuts.size(), 1u);
        for (const Shortcut& shortcut : shortcuts) {
            EXPECT_EQ(shortcut.path, KnownFolder(FOLDERID_Programs) + L"\\VodAva_Velquor.lnk")
                << "the user's Start menu";
            EXPECT_EQ(shortcut.target, ProgramFolder() + L"\\VodAva_Velquor.exe");
            EXPECT_EQ(shortcut.workingDirectory, ProgramFolder() + L"\\") << "Windows Installer ends folders so";
        }

        std::map<std::wstring, std::string> installed = FilesBelow(InstallFolder());
        std::map<std::wstring, std::string> expected = FilesBelow(EnvironmentVariable(L"VODAVA_INSTALLER_STAGE"));
        expected.erase(ZipOnlyFile);
        expected.insert(userFiles.begin(), userFiles.end());
        ASSERT_EQ(Names(installed), Names(expected));
        for (const auto& [name, bytes] : expected)
            EXPECT_TRUE(installed[name] == bytes) << name << " differs from the built one";
    }
};

TEST_F(InstallerTest, EachBuildIsAProductOfItsOwnUnderOneUpgradeCodeAndRunsNothing)
{
    std::wstring stagedProgram = EnvironmentVariable(L"VODAVA_INSTALLER_STAGE") + L"\\bin\\win32\\VodAva_Velquor.exe";
    EXPECT_EQ(package.version, FileVersion(stagedProgram)) << "the package and the version record differ";
    EXPECT_EQ(rebuilt.version, package.version);
    EXPECT_NE(next.version, package.version);
    std::set<std::wstring> productCodes;
    for (const Package* each : {&package, &rebuilt, &next}) {
        EXPECT_EQ(each->upgradeCode, package.upgradeCode) << each->path;
        EXPECT_EQ(each->customActions, 0u) << each->path;
        // Windows asks for no administrator, and installs for the user alone.
        EXPECT_NE(each->wordCount & msidbSumInfoSourceTypeLUAPackage, 0) << each->path << ": " << each->wordCount;
        EXPECT_EQ(each->allUsers, L"") << each->path;
        productCodes.insert(each->productCode);
    }
    EXPECT_EQ(productCodes.size(), 3u);
}

TEST_F(InstallerTest, InstallsConvertsAndDrawsWithTheRegisteredConverterAndUninstallsAllButTheUsersFiles)
{
    std::set<std::wstring> before = MachineSnapshot();
    ASSERT_EQ(Install(package, L"install"), static_cast<DWORD>(ERROR_SUCCESS)) << LogPath(L"install");
    ExpectInstalled(package);
    if (HasFatalFailure())
        return;

    // Only the registration leads to the converter: none lies where the program looks first.
    std::vector<std::wstring> searched{KnownFolder(FOLDERID_Windows), KnownFolder(FOLDERID_SystemX86)};
    std::wstringstream path(EnvironmentVariable(L"PATH"));
    for (std::wstring entry; std::getline(path, entry, L';');)
        searched.push_back(entry);
    for (const std::wstring& each : searched)
        EXPECT_FALSE(std::filesystem::exists(each + L"\\Velquor.exe")) << each;

    // The user's CSV, and the drawing of the installed entities opened by the handler of KMZ
    // files, which is registered while the program runs.
    std::wstring csv = InstallFolder() + L"\\_Points\\TestFile.csv";
    std::string converted;
    {
        std::vector<Shortcut> shortcuts = StartMenuShortcuts(ProductName);
        ASSERT_EQ(shortcuts.size(), 1u);
        const Shortcut& shortcut = shortcuts.front();
        App::Options start;
        start.program = shortcut.target;
        start.currentDirectory = shortcut.workingDirectory;
        std::wstring earthLog = logs + L"\\earth.log";
        start.environment[FakeEarthLogVariable] = earthLog;
        KmzHandler handler{FakeEarthProgram()};
        App app(start);
        ASSERT_TRUE(app.Window()) << "the installed program's window did not appear (start error " << app.StartError()
                                  << ")";
        EXPECT_EQ(app.Text(app.Control(IdLabeledEditOutCsv)), csv);
        app.Click(app.Control(IdButtonConvert));
        MessageBoxSeen box = app.WaitForMessageBox(StartLimit() + 60s);
        EXPECT_EQ(box.text, L"Velquor conversion done.");
        app.Answer(box.window, IDOK);
        converted = ReadBytes(csv).value_or("");
        EXPECT_NE(converted.find("BUCURESTI_01"), std::string::npos) << "no converted points in the CSV";

        app.Click(app.Control(IdButtonConvAndDrawGE));
        std::optional<std::string> opened;
        EXPECT_TRUE(WaitUntil([&] { return (opened = ReadBytes(earthLog)) && !opened->empty(); }, StartLimit() + 60s));
        EXPECT_TRUE(app.Dialogs().empty()) << "the drawing request has no box of the program's";
        EXPECT_EQ(app.Close(), 0u);
        ASSERT_TRUE(opened) << "the KMZ handler was not started";
        std::filesystem::path drawing(
            std::wstring(reinterpret_cast<const wchar_t*>(opened->data()), opened->size() / sizeof(wchar_t)));
        std::string copy = ReadBytes(earthLog + L".kmz").value_or("");
        std::filesystem::remove(drawing);
        EXPECT_EQ(drawing.extension(), L".kmz");
        std::optional<std::string> kml = velquor::ReadZipEntry(copy, "doc.kml");
        ASSERT_TRUE(kml) << "the handler was given no KMZ: " << drawing;
        EXPECT_NE(kml->find("<Placemark>"), std::string::npos) << *kml;
    }
    ASSERT_FALSE(converted.empty());

    // A sample that the user changed is still one that the installer put there.
    std::wstring sample = InstallFolder() + L"\\_Points\\TestFile.coo";
    WriteBytes(sample, ReadBytes(sample).value_or("") + "CHANGED 1.0 2.0 3.0\r\n");

    ASSERT_EQ(Uninstall(package, L"uninstall"), static_cast<DWORD>(ERROR_SUCCESS)) << LogPath(L"uninstall");
    EXPECT_EQ(Changes(before, MachineSnapshot()),
              (std::set<std::wstring>{L"+ folder " + UserProgramsFolder(), L"+ folder " + InstallFolder(),
                                      L"+ folder " + InstallFolder() + L"\\_Points", L"+ file " + csv}));
    EXPECT_EQ(FilesBelow(InstallFolder()),
              (std::map<std::wstring, std::string>{{L"_Points\\TestFile.csv", converted}}));
    EXPECT_FALSE(RegistryKeyExists(HKEY_CURRENT_USER, ConverterAppPathsKey, 0));
    EXPECT_EQ(RelatedProducts(package.upgradeCode), std::vector<std::wstring>{});
}

TEST_F(InstallerTest, ANewerBuildReplacesTheInstalledOneAndAnOlderOneIsRefused)
{
    std::set<std::wstring> before = MachineSnapshot();
    ASSERT_EQ(Install(package, L"upgrade-1-install"), static_cast<DWORD>(ERROR_SUCCESS));
    // A changed sample goes with the version that installed it; a file of the user's stays.
    std::wstring sample = InstallFolder() + L"\\_Points\\TestFile.coo";
    WriteBytes(sample, ReadBytes(sample).value_or("") + "CHANGED 1.0 2.0 3.0\r\n");
    const std::map<std::wstring, std::string> userFiles{{L"_Points\\Mine.coo", "MINE 1.0 2.0 3.0\r\n"}};
    for (const auto& [name, bytes] : userFiles)
        WriteBytes(InstallFolder() + L"\\" + name, bytes);
    for (const Package* newer : {&rebuilt, &next}) {
        std::wstring log = L"upgrade-2-to-" + newer->version;
        ASSERT_EQ(Install(*newer, log), static_cast<DWORD>(ERROR_SUCCESS)) << LogPath(log);
        ExpectInstalled(*newer, userFiles);
    }

    std::set<std::wstring> upgraded = MachineSnapshot();
    EXPECT_EQ(Install(package, L"upgrade-3-older"), static_cast<DWORD>(ERROR_INSTALL_FAILURE));
    EXPECT_EQ(Changes(upgraded, MachineSnapshot()), NoChange);

    EXPECT_EQ(RefusalShown(L"/i \"" + package.path + L"\""),
              std::make_pair(std::wstring(DowngradeMessage), static_cast<DWORD>(ERROR_INSTALL_FAILURE)));
    EXPECT_EQ(Changes(upgraded, MachineSnapshot()), NoChange);
    ExpectInstalled(next, userFiles);

    // With the user's file gone, uninstalling leaves nothing at all.
    for (const auto& [name, bytes] : userFiles)
        std::filesystem::remove(InstallFolder() + L"\\" + name);
    ASSERT_EQ(Uninstall(next, L"upgrade-4-uninstall"), static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_EQ(Changes(before, MachineSnapshot()), NoChange);
}

// Installed for all users, the files and the registration would go to the installing user's
// profile alone, and every user's shortcut would lead there: the package refuses it.
TEST_F(InstallerTest, AnInstallForAllUsersIsRefusedAndInstallsNothing)
{
    std::set<std::wstring> before = MachineSnapshot();
    for (const wchar_t* allUsers : {L"1", L"2"}) {
        std::wstring log = std::wstring(L"all-users-") + allUsers;
        EXPECT_EQ(Msiexec(L"/i \"" + package.path + L"\" ALLUSERS=" + allUsers + L" /qn", log),
                  static_cast<DWORD>(ERROR_INSTALL_FAILURE))
            << LogPath(log);
        EXPECT_EQ(Changes(before, MachineSnapshot()), NoChange) << "ALLUSERS=" << allUsers;
    }
    EXPECT_EQ(RefusalShown(L"/i \"" + package.path + L"\" ALLUSERS=1"),
              std::make_pair(std::wstring(AllUsersMessage), static_cast<DWORD>(ERROR_INSTALL_FAILURE)));
    EXPECT_EQ(Changes(before, MachineSnapshot()), NoChange);
}

TEST_F(InstallerTest, ATruncatedPackageFailsAndInstallsNothing)
{
    std::string bytes = ReadBytes(package.path).value_or("");
    std::wstring truncated = logs + L"\\truncated.msi";
    WriteBytes(truncated, bytes.substr(0, bytes.size() / 2));
    std::set<std::wstring> before = MachineSnapshot();
    DWORD code = Msiexec(L"/i \"" + truncated + L"\" /qn", L"truncated");
    EXPECT_NE(code, static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_NE(code, static_cast<DWORD>(STILL_ACTIVE));
    EXPECT_EQ(Changes(before, MachineSnapshot()), NoChange);
}

}  // namespace
