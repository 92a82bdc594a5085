#pragma once

// What the installer tests read of the machine and of a package: files, registry values,
// Start-menu shortcuts, version records, Windows Installer's records, and one picture of it
// all to compare before and after.

#include <windows.h>
#include <msi.h>
#include <shlobj.h>

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

// The files below a folder, by their paths relative to it, with their bytes.
std::map<std::wstring, std::string> FilesBelow(const std::wstring& folder);

// A text value in one registry view (KEY_WOW64_32KEY or KEY_WOW64_64KEY), or nothing.
std::optional<std::wstring> RegistryText(HKEY root, const std::wstring& key, const std::wstring& name, REGSAM view);
bool RegistryKeyExists(HKEY root, const std::wstring& key, REGSAM view);
// Sets a text value through one registry view, making its key where it has none.
bool SetRegistryText(HKEY root, const std::wstring& key, const std::wstring& name, REGSAM view,
                     const std::wstring& value);

// A known folder's path, such as FOLDERID_ProgramFilesX86.
std::wstring KnownFolder(REFKNOWNFOLDERID id);

struct Shortcut {
    std::wstring path;
    std::wstring target;
    std::wstring workingDirectory;
};
// The shortcuts of that name in the Start menu's Programs folders, the machine's and the user's.
std::vector<Shortcut> StartMenuShortcuts(const std::wstring& name);

// The fixed file version of a version record, as "1.2.3.4", or empty when it has none.
std::wstring FileVersion(const std::wstring& path);

// A package's records, read from its database and its summary.
struct Package {
    std::wstring path;
    std::wstring productCode;
    std::wstring upgradeCode;
    std::wstring version;
    std::wstring allUsers;  // the ALLUSERS property, empty when it has none
    int wordCount = 0;      // the summary's Word Count: what the package needs of the machine
    std::vector<std::wstring> componentIds;
    std::wstring registrationComponentId;  // the component that registers the converter
    std::size_t customActions = 0;
};
Package ReadPackage(const std::wstring& path);

// The installed products of an upgrade code, as Windows Installer knows them.
std::vector<std::wstring> RelatedProducts(const std::wstring& upgradeCode);
// The version of a product installed in that context (MSIINSTALLCONTEXT_MACHINE, _USERUNMANAGED),
// or empty.
std::wstring InstalledVersion(const std::wstring& productCode, MSIINSTALLCONTEXT context);
// Where a product has a component installed on this machine (its key path: a file or folder, or
// "01:\key\name" for a value under HKCU), or nothing.
std::optional<std::wstring> InstalledComponentPath(const std::wstring& productCode, const std::wstring& componentId);

// The entries of Apps and features (the Uninstall keys of both registry views) that show this
// name: key name to DisplayVersion.
std::map<std::wstring, std::wstring> UninstallEntries(const std::wstring& displayName);

// One line for each folder and file on drive C: and each value under HKLM\Software (both views)
// and HKCU\Software. Left out: the user's own folders, which Wine maps into the Unix home.
std::set<std::wstring> MachineSnapshot();
