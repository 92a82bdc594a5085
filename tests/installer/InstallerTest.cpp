// The installer end to end under Wine: msiexec installs, upgrades, refuses and uninstalls the
// packages of this build, for the user alone, and the installed program converts the installed
// sample with the installed converter and draws the entities with the registered KMZ handler.
// Over a Velquor.exe that the user or the machine has registered, the package and the ZIP's
// register-converter.cmd leave it as it was. The runner (run-installer-tests.sh) runs each test
// in a fresh copy of a prefix, and gives the packages and the staged files the ZIP holds in
// environment variables, as Windows paths.

#include "Machine.h"

#include "converter/ConverterLookup.h"
#include "driver/AppDriver.h"
#include "platform/AnsiText.h"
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

// Velquor.exe's App Paths registrations: this user's, and the machine's as a 32-bit and a 64-bit
// program read it. (Wine, as Windows since 7, keeps one machine's App Paths for both views.)
struct Registrations {
    std::optional<std::wstring> user;
    std::optional<std::wstring> machine32;
    std::optional<std::wstring> machine64;
    bool operator==(const Registrations&) const = default;
};

void PrintTo(const Registrations& registrations, std::ostream* out)
{
    auto text = [](const std::optional<std::wstring>& value) { return value ? WideToUtf8(*value) : "none"; };
    *out << "{user " << text(registrations.user) << ", machine (32-bit view) " << text(registrations.machine32)
         << ", machine (64-bit view) " << text(registrations.machine64) << "}";
}

Registrations ReadRegistrations()
{
    return {RegistryText(HKEY_CURRENT_USER, ConverterAppPathsKey, L"", 0),
            RegistryText(HKEY_LOCAL_MACHINE, ConverterAppPathsKey, L"", KEY_WOW64_32KEY),
            RegistryText(HKEY_LOCAL_MACHINE, ConverterAppPathsKey, L"", KEY_WOW64_64KEY)};
}

// Writes the registrations given, each through its own view.
bool WriteRegistrations(const Registrations& registrations)
{
    bool written = true;
    if (registrations.user)
        written &= SetRegistryText(HKEY_CURRENT_USER, ConverterAppPathsKey, L"", 0, *registrations.user);
    if (registrations.machine32)
        written &=
            SetRegistryText(HKEY_LOCAL_MACHINE, ConverterAppPathsKey, L"", KEY_WOW64_32KEY, *registrations.machine32);
    if (registrations.machine64)
        written &=
            SetRegistryText(HKEY_LOCAL_MACHINE, ConverterAppPathsKey, L"", KEY_WOW64_64KEY, *registrations.machine64);
    return written;
}

// A converter installed for the machine, as a 32-bit installer registers it, and a user's own
// build of one.
constexpr const wchar_t* MachineConverter = L"C:\\Velquor30\\Velquor.exe";
constexpr const wchar_t* UsersConverter = L"C:\\MyBuild\\Velquor.exe";

// The package's own converter, as it registers it.
std::wstring OwnConverter()
{
    return ProgramFolder() + L"\\Velquor.exe";
}

class InstallerTest : public ::testing::Test {
protected:
    // This build's package, the same version built again, and the next version.
    Package package = ReadPackage(EnvironmentVariable(L"VODAVA_INSTALLER_PACKAGE"));
    Package rebuilt = ReadPackage(EnvironmentVariable(L"VODAVA_INSTALLER_REBUILT_PACKAGE"));
    Package next = ReadPackage(EnvironmentVariable(L"VODAVA_INSTALLER_NEXT_PACKAGE"));
    // The release before this one as its package was: a lower version without PROJ's database,
    // which registers the converter whatever the user has.
    Package earlier = ReadPackage(EnvironmentVariable(L"VODAVA_INSTALLER_EARLIER_PACKAGE"));
    std::wstring logs = EnvironmentVariable(L"VODAVA_INSTALLER_LOGS");

    void SetUp() override
    {
        for (const Package* each : {&package, &rebuilt, &next, &earlier})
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

    // The files that `which` lays out, as staged for it, with the ZIP's own.
    std::map<std::wstring, std::string> StagedFiles(const Package& which) const
    {
        return FilesBelow(
            EnvironmentVariable(&which == &earlier ? L"VODAVA_INSTALLER_EARLIER_STAGE" : L"VODAVA_INSTALLER_STAGE"));
    }

    // `which` is the one product installed, with all that it brings: the staged files but the
    // ZIP's own, beside those that the user made, and the registrations expected (by default the
    // package's own alone).
    void ExpectInstalled(const Package& which, const std::map<std::wstring, std::string>& userFiles = {},
                         const std::optional<Registrations>& registrations = std::nullopt) const
    {
        Registrations expectedRegistrations = registrations.value_or(Registrations{OwnConverter(), {}, {}});
        EXPECT_EQ(RelatedProducts(package.upgradeCode), std::vector<std::wstring>{which.productCode});
        EXPECT_EQ(InstalledVersion(which.productCode, MSIINSTALLCONTEXT_USERUNMANAGED), which.version);
        EXPECT_EQ(InstalledVersion(which.productCode, MSIINSTALLCONTEXT_MACHINE), L"") << "installed for the machine";
        EXPECT_EQ(UninstallEntries(ProductName),
                  (std::map<std::wstring, std::wstring>{{which.productCode, which.version}}));
        // Wine records the registration's component among the product's even where its condition
        // left it out, which Windows does not: there the value itself tells (below).
        bool registered = expectedRegistrations.user == OwnConverter();
        for (const std::wstring& component : which.componentIds) {
            if (registered || component != which.registrationComponentId) {
                EXPECT_TRUE(InstalledComponentPath(which.productCode, component)) << "component " << component;
            }
        }

        EXPECT_EQ(ReadRegistrations(), expectedRegistrations);
        if (!expectedRegistrations.machine32 && !expectedRegistrations.machine64) {
            for (REGSAM view : {KEY_WOW64_32KEY, KEY_WOW64_64KEY})
                EXPECT_FALSE(RegistryKeyExists(HKEY_LOCAL_MACHINE, ConverterAppPathsKey, view))
                    << "registered for the machine";
        }
        std::vector<Shortcut> shortcuts = StartMenuShortcuts(ProductName);
        EXPECT_EQ(shortcuts.size(), 1u);
        for (const Shortcut& shortcut : shortcuts) {
            EXPECT_EQ(shortcut.path, KnownFolder(FOLDERID_Programs) + L"\\VodAva_Velquor.lnk")
                << "the user's Start menu";
            EXPECT_EQ(shortcut.target, ProgramFolder() + L"\\VodAva_Velquor.exe");
            EXPECT_EQ(shortcut.workingDirectory, ProgramFolder() + L"\\") << "Windows Installer ends folders so";
        }

        std::map<std::wstring, std::string> installed = FilesBelow(InstallFolder());
        std::map<std::wstring, std::string> expected = StagedFiles(which);
        expected.erase(ZipOnlyFile);
        expected.insert(userFiles.begin(), userFiles.end());
        ASSERT_EQ(Names(installed), Names(expected));
        for (const auto& [name, bytes] : expected)
            EXPECT_TRUE(installed[name] == bytes) << name << " differs from the built one";
    }
};

TEST_F(InstallerTest, EachBuildIsAProductOfItsOwnUnderOneUpgradeCodeAndRunsNothing)
{
    for (const wchar_t* program : {L"VodAva_Velquor.exe", L"Velquor.exe"}) {
        std::wstring staged = EnvironmentVariable(L"VODAVA_INSTALLER_STAGE") + L"\\bin\\win32\\" + program;
        EXPECT_EQ(package.version, FileVersion(staged))
            << "the package and the version record of " << program << " differ";
    }
    EXPECT_EQ(rebuilt.version, package.version);
    EXPECT_NE(next.version, package.version);
    EXPECT_NE(earlier.version, package.version);
    std::set<std::wstring> productCodes;
    for (const Package* each : {&package, &rebuilt, &next, &earlier}) {
        EXPECT_EQ(each->upgradeCode, package.upgradeCode) << each->path;
        EXPECT_EQ(each->customActions, 0u) << each->path;
        // Windows asks for no administrator, and installs for the user alone.
        EXPECT_NE(each->wordCount & msidbSumInfoSourceTypeLUAPackage, 0) << each->path << ": " << each->wordCount;
        EXPECT_EQ(each->allUsers, L"") << each->path;
        productCodes.insert(each->productCode);
    }
    EXPECT_EQ(productCodes.size(), 4u);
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

// The release before this one, which had no PROJ database, is replaced in place: one product,
// every file this build's, the database added, the converter still registered; removed, it
// leaves nothing.
TEST_F(InstallerTest, TheEarlierReleaseIsReplacedInPlaceAndRemovedWhole)
{
    const std::wstring readme = L"README.txt", database = L"bin\\win32\\proj.db";
    std::map<std::wstring, std::string> earlierFiles = StagedFiles(earlier), files = StagedFiles(package);
    ASSERT_EQ(earlierFiles.count(database), 0u);
    ASSERT_EQ(files.count(database), 1u);
    ASSERT_NE(earlierFiles[readme], files[readme]) << "nothing tells the two releases' files apart";

    std::set<std::wstring> before = MachineSnapshot();
    ASSERT_EQ(Install(earlier, L"release-1-earlier"), static_cast<DWORD>(ERROR_SUCCESS))
        << LogPath(L"release-1-earlier");
    ExpectInstalled(earlier);
    const std::map<std::wstring, std::string> userFiles{{L"_Points\\Mine.coo", "MINE 1.0 2.0 3.0\r\n"}};
    for (const auto& [name, bytes] : userFiles)
        WriteBytes(InstallFolder() + L"\\" + name, bytes);

    ASSERT_EQ(Install(package, L"release-2-upgrade"), static_cast<DWORD>(ERROR_SUCCESS))
        << LogPath(L"release-2-upgrade");
    ExpectInstalled(package, userFiles);

    for (const auto& [name, bytes] : userFiles)
        std::filesystem::remove(InstallFolder() + L"\\" + name);
    ASSERT_EQ(Uninstall(package, L"release-3-uninstall"), static_cast<DWORD>(ERROR_SUCCESS))
        << LogPath(L"release-3-uninstall");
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

// What is installed: this build, the next version over this build, or this build over the
// earlier release, which registered its converter whatever the user had.
enum class Installs { ThisBuild, ThisThenNext, EarlierThenThis };
enum class UserValue { AsBefore, Own };
// A prefix's registrations, then the package installed (and upgraded), repaired and removed.
struct RegistrationCase {
    const char* name;
    Registrations prefix;
    Installs installs;
    const wchar_t* properties;  // of the first install
    UserValue afterInstall;     // the user's value once installed, and after a repair
    bool drive;                 // the installed program started: which converter it runs
};

void PrintTo(const RegistrationCase& row, std::ostream* out)
{
    *out << row.name;
}

class RegistrationTest : public InstallerTest, public ::testing::WithParamInterface<RegistrationCase> {};

// The installed program, started from its shortcut, runs "Convert file": the program that it
// started, as the fake converter logs it (the reference converter logs nothing).
std::vector<ConverterStart> ConverterStartedFromTheShortcut(const std::wstring& logs)
{
    std::wstring log = logs + L"\\converter.log", script = logs + L"\\converter-script.txt";
    WriteConverterScript(script, {TextNotice(0, L"CONV_DONE")});
    std::vector<Shortcut> shortcuts = StartMenuShortcuts(ProductName);
    if (shortcuts.size() != 1) {
        ADD_FAILURE() << shortcuts.size() << " shortcuts";
        return {};
    }
    App::Options start;
    start.program = shortcuts.front().target;
    start.currentDirectory = shortcuts.front().workingDirectory;
    start.environment = {{FakeLogVariable, log}, {FakeScriptVariable, script}};
    App app(start);
    if (!app.Window()) {
        ADD_FAILURE() << "the installed program's window did not appear (start error " << app.StartError() << ")";
        return {};
    }
    app.Click(app.Control(IdButtonConvert));
    MessageBoxSeen box = app.WaitForMessageBox(StartLimit() + 60s);
    EXPECT_EQ(box.text, L"Velquor conversion done.");
    app.Answer(box.window, IDOK);
    EXPECT_EQ(app.Close(), 0u);
    return ReadConverterLog(log).starts;
}

TEST_P(RegistrationTest, TheUsersAndTheMachinesRegistrationsStayAsTheyWere)
{
    const RegistrationCase& row = GetParam();
    if (row.prefix.machine32 || row.prefix.machine64) {
        std::filesystem::create_directories(std::filesystem::path(MachineConverter).parent_path());
        ASSERT_TRUE(CopyFileW(FakeConverterProgram().c_str(), MachineConverter, FALSE));
    }
    ASSERT_TRUE(WriteRegistrations(row.prefix));
    Registrations before = ReadRegistrations();
    Registrations installed = before;
    if (row.afterInstall == UserValue::Own)
        installed.user = OwnConverter();

    std::wstring log = std::wstring(L"registration-") + AnsiToWide(row.name);
    const Package& first = row.installs == Installs::EarlierThenThis ? earlier : package;
    ASSERT_EQ(Msiexec(L"/i \"" + first.path + L"\" " + row.properties + L" /qn", log + L"-1-install"),
              static_cast<DWORD>(ERROR_SUCCESS))
        << LogPath(log + L"-1-install");
    const Package& last = row.installs == Installs::ThisThenNext ? next : package;
    if (&last != &first) {
        ASSERT_EQ(Install(last, log + L"-2-upgrade"), static_cast<DWORD>(ERROR_SUCCESS))
            << LogPath(log + L"-2-upgrade");
    }
    ExpectInstalled(last, {}, installed);

    if (row.drive) {
        std::vector<ConverterStart> starts = ConverterStartedFromTheShortcut(logs);
        ASSERT_EQ(starts.size(), 1u) << "the machine's converter was not started";
        EXPECT_EQ(starts.front().program, MachineConverter);
    }

    // A repair as Apps and features makes it writes the user's registry values anew, and no
    // value of another's: where no other converter is registered, the package's own
    // registration, taken away, comes back. (Wine's msiexec has no /f: the same by properties.
    // Wine weighs the registration's condition again at a repair, and so does not bring it back
    // over a machine's; Windows need not.)
    if (installed == Registrations{OwnConverter(), {}, {}}) {
        ASSERT_EQ(RegDeleteKeyValueW(HKEY_CURRENT_USER, ConverterAppPathsKey, nullptr), ERROR_SUCCESS);
    }
    ASSERT_EQ(Msiexec(L"/i \"" + last.path + L"\" REINSTALL=ALL REINSTALLMODE=omus /qn", log + L"-3-repair"),
              static_cast<DWORD>(ERROR_SUCCESS))
        << LogPath(log + L"-3-repair");
    EXPECT_EQ(ReadRegistrations(), installed) << "after a repair";
    ASSERT_EQ(Uninstall(last, log + L"-4-uninstall"), static_cast<DWORD>(ERROR_SUCCESS))
        << LogPath(log + L"-4-uninstall");
    EXPECT_EQ(ReadRegistrations(), before) << "after removal";
}

// The property that asks for the registration whatever the machine has.
constexpr const wchar_t* AskedFor = L"REGISTER_CONVERTER=1";
const RegistrationCase RegistrationCases[] = {
    {"NothingRegistered", {}, Installs::ThisBuild, L"", UserValue::Own, false},
    {"MachinesIn32BitView", {{}, MachineConverter, {}}, Installs::ThisBuild, L"", UserValue::AsBefore, true},
    {"MachinesIn64BitView", {{}, {}, MachineConverter}, Installs::ThisBuild, L"", UserValue::AsBefore, false},
    {"UsersOwn", {UsersConverter, {}, {}}, Installs::ThisBuild, L"", UserValue::AsBefore, false},
    {"UsersOwnAndAskedFor", {UsersConverter, {}, {}}, Installs::ThisBuild, AskedFor, UserValue::AsBefore, false},
    {"MachinesAndAskedFor", {{}, MachineConverter, {}}, Installs::ThisBuild, AskedFor, UserValue::Own, false},
    // The earlier release registered its converter over the machine's: an upgrade keeps that.
    {"UpgradeOverItsRegistration", {{}, MachineConverter, {}}, Installs::EarlierThenThis, L"", UserValue::Own, false},
    {"UpgradeOverNoRegistration", {{}, MachineConverter, {}}, Installs::ThisThenNext, L"", UserValue::AsBefore, false},
};
INSTANTIATE_TEST_SUITE_P(Prefixes, RegistrationTest, ::testing::ValuesIn(RegistrationCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A user of the installed package points the window at their own converter and back, as
// docs/packages-and-installer.md says: the package's registration taken away as a feature, the
// user's own kept through an upgrade and the package's put back, with the rest installed all
// along.
TEST_F(InstallerTest, TheUserPointsTheWindowAtTheirOwnConverterAndBack)
{
    ASSERT_EQ(Install(package, L"own-1-install"), static_cast<DWORD>(ERROR_SUCCESS));
    ASSERT_EQ(Msiexec(L"/i \"" + package.path + L"\" REMOVE=ConverterRegistration /qn", L"own-2-remove"),
              static_cast<DWORD>(ERROR_SUCCESS))
        << LogPath(L"own-2-remove");
    ExpectInstalled(package, {}, Registrations{});
    ASSERT_TRUE(WriteRegistrations({UsersConverter, {}, {}}));
    ASSERT_EQ(Install(next, L"own-3-upgrade"), static_cast<DWORD>(ERROR_SUCCESS)) << LogPath(L"own-3-upgrade");
    ExpectInstalled(next, {}, Registrations{UsersConverter, {}, {}});

    ASSERT_EQ(RegDeleteKeyValueW(HKEY_CURRENT_USER, ConverterAppPathsKey, nullptr), ERROR_SUCCESS);
    ASSERT_EQ(Msiexec(L"/i \"" + next.path + L"\" ADDLOCAL=ConverterRegistration /qn", L"own-4-add"),
              static_cast<DWORD>(ERROR_SUCCESS))
        << LogPath(L"own-4-add");
    ExpectInstalled(next);
    ASSERT_EQ(Uninstall(next, L"own-5-uninstall"), static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_EQ(ReadRegistrations(), Registrations{});
}

// The ZIP's register-converter.cmd, as staged beside the converter it registers, run by cmd.exe
// over a prefix's registrations: the user's value after it, its exit code, and the program that
// its output must name.
enum class UserEntry { None, Others, Beside };
struct ScriptCase {
    const char* name;
    UserEntry user;
    bool machine;
    const wchar_t* argument;
    UserEntry userAfter;
    DWORD exitCode;
    UserEntry named;  // None: the machine's
};

void PrintTo(const ScriptCase& row, std::ostream* out)
{
    *out << row.name;
}

class ScriptTest : public ::testing::TestWithParam<ScriptCase> {
protected:
    std::wstring stage = EnvironmentVariable(L"VODAVA_INSTALLER_STAGE");
    std::wstring logs = EnvironmentVariable(L"VODAVA_INSTALLER_LOGS");

    std::optional<std::wstring> Path(UserEntry entry) const
    {
        switch (entry) {
        case UserEntry::Others:
            return UsersConverter;
        case UserEntry::Beside:
            return stage + L"\\bin\\win32\\Velquor.exe";
        case UserEntry::None:
            break;
        }
        return std::nullopt;
    }
};

TEST_P(ScriptTest, RegistersOnlyWhereNoneIsOrWhenAskedTo)
{
    const ScriptCase& row = GetParam();
    Registrations before{Path(row.user), row.machine ? MachineConverter : std::optional<std::wstring>(), {}};
    ASSERT_TRUE(WriteRegistrations(before));
    before = ReadRegistrations();

    std::wstring output = logs + L"\\script-" + AnsiToWide(row.name) + L".txt";
    ChildProcess::Options options;
    options.program = KnownFolder(FOLDERID_System) + L"\\cmd.exe";
    options.arguments =
        L" /s /c \"\"" + stage + L"\\register-converter.cmd\" " + row.argument + L" > \"" + output + L"\" 2>&1\"";
    EXPECT_EQ(ChildProcess(options).WaitForExit(), row.exitCode);
    std::wstring printed = AnsiToWide(ReadBytes(output).value_or(""));

    Registrations expected = before;
    expected.user = Path(row.userAfter);
    EXPECT_EQ(ReadRegistrations(), expected);
    std::wstring named = row.named == UserEntry::None ? std::wstring(MachineConverter) : *Path(row.named);
    EXPECT_NE(printed.find(named), std::wstring::npos) << WideToUtf8(printed);
}

const ScriptCase ScriptCases[] = {
    {"NothingRegistered", UserEntry::None, false, L"", UserEntry::Beside, 0, UserEntry::Beside},
    {"OverTheMachines", UserEntry::None, true, L"", UserEntry::None, 1, UserEntry::None},
    {"OverTheUsers", UserEntry::Others, false, L"", UserEntry::Others, 1, UserEntry::Others},
    // A second run, as the demo's: its own registration stands.
    {"OverItsOwn", UserEntry::Beside, true, L"", UserEntry::Beside, 0, UserEntry::Beside},
    // The value it replaces, to put back.
    {"ReplacingTheUsers", UserEntry::Others, true, L"/replace", UserEntry::Beside, 0, UserEntry::Others},
    {"ReplacingOverTheMachines", UserEntry::None, true, L"/replace", UserEntry::Beside, 0, UserEntry::Beside},
    // What the program finds once it is gone.
    {"RemovingItsOwn", UserEntry::Beside, true, L"/remove", UserEntry::None, 0, UserEntry::None},
    {"RemovingTheUsers", UserEntry::Others, false, L"/remove", UserEntry::Others, 1, UserEntry::Others},
};
INSTANTIATE_TEST_SUITE_P(Prefixes, ScriptTest, ::testing::ValuesIn(ScriptCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
