/*
 * Reads files, registry values, shortcuts, version records and Windows Installer data through
 * plain Win32 calls, and hands them back as standard strings and containers. A read that fails
 * comes back as an empty value, an empty container or nullopt, so a caller sees no error code.
 * Package data flows from an opened database through QueryColumn, which Property and ReadPackage
 * share, with Installer handles closed by scope. The snapshot runs two recursive walks, one over
 * folders and one over registry keys, that add text lines to one shared set; two such sets can
 * then be compared line by line.
 */
#include "Machine.h"

#include "tests/e2e/ReferenceOutput.h"

#include <msi.h>
#include <msidefs.h>
#include <msiquery.h>
#include <shlobj.h>

#include <filesystem>
#include <functional>
#include <memory>

namespace {

// An MSIHANDLE is an integer, not a pointer, so unique_ptr cannot hold it directly. It holds a
// small heap copy instead, and the deleter has to do two things: close the Installer handle and
// free that copy.
struct MsiHandleCloser {
    void operator()(MSIHANDLE* handle) const
    {
        MsiCloseHandle(*handle);
        delete handle;
    }
};
using MsiHandle = std::unique_ptr<MSIHANDLE, MsiHandleCloser>;

// Takes over the handle: the caller may go on using the raw number while the result lives, but
// must not close it as well.
MsiHandle Owned(MSIHANDLE handle)
{
    return MsiHandle(new MSIHANDLE(handle));
}

// The first column of every row a query gives.
std::vector<std::wstring> QueryColumn(MSIHANDLE database, const wchar_t* query)
{
    // A query that cannot be opened or executed gives the same empty list as one without rows.
    // ReadPackage relies on this where a package has no CustomAction table: its count is then 0.
    std::vector<std::wstring> values;
    MSIHANDLE view = 0;
    if (MsiDatabaseOpenViewW(database, query, &view) != ERROR_SUCCESS)
        return values;
    MsiHandle viewHandle = Owned(view);
    if (MsiViewExecute(view, 0) != ERROR_SUCCESS)
        return values;
    // Each successful fetch hands out a new record handle, which recordHandle closes at the end of
    // the pass. The loop ends at the first result other than success, normally the one for no more
    // rows.
    for (MSIHANDLE record = 0; MsiViewFetch(view, &record) == ERROR_SUCCESS;) {
        MsiHandle recordHandle = Owned(record);
        wchar_t value[512] = {};
        // Counted in characters, terminator included. The call overwrites it with the length, so
        // it starts afresh for each row.
        DWORD size = 512;
        MsiRecordGetStringW(record, 1, value, &size);
        values.emplace_back(value);
    }
    return values;
}

std::wstring Property(MSIHANDLE database, const std::wstring& name)
{
    // The name goes into the query as it stands, so it must hold no single quote. Backquotes mark
    // table and column names in Installer SQL, which also keeps the column Property apart from the
    // table of that name.
    std::wstring query = L"SELECT `Value` FROM `Property` WHERE `Property` = '" + name + L"'";
    auto values = QueryColumn(database, query.c_str());
    return values.empty() ? std::wstring() : values.front();
}

// Two lowercase digits a byte, high half first: the bytes 01 af give "01af".
std::wstring Hex(const BYTE* bytes, DWORD size)
{
    static const wchar_t digits[] = L"0123456789abcdef";
    std::wstring text;
    for (DWORD i = 0; i < size; ++i)
        text += {digits[bytes[i] >> 4], digits[bytes[i] & 15]};
    return text;
}

// Registry links can lead back up the tree; no key here lies deeper than this.
constexpr int RegistryDepthLimit = 32;

// Adds one line per value of the key, then does the same for its subkeys. A key that cannot be
// opened is passed over silently, and one without values of its own leaves no line. The view flag
// has to go along to each deeper call, or subkeys would be opened in another registry view.
void AddRegistryValues(HKEY root, const std::wstring& rootName, const std::wstring& key, REGSAM view, int depth,
                       std::set<std::wstring>& lines)
{
    HKEY handle = nullptr;
    if (depth > RegistryDepthLimit || RegOpenKeyExW(root, key.c_str(), 0, KEY_READ | view, &handle) != ERROR_SUCCESS)
        return;
    std::vector<BYTE> data(1 << 16);
    std::vector<wchar_t> name(16384);  // the longest value name there can be, off the stack
    for (DWORD index = 0;;) {
        // Both sizes are in and out parameters, so they are set again on each pass, including a
        // repeat of the same index.
        DWORD nameSize = static_cast<DWORD>(name.size()), type = 0, dataSize = static_cast<DWORD>(data.size());
        LSTATUS status = RegEnumValueW(handle, index, name.data(), &nameSize, nullptr, &type, data.data(), &dataSize);
        if (status == ERROR_MORE_DATA) {  // the same value again, with room for its data
            data.resize(dataSize);
            continue;
        }
        if (status != ERROR_SUCCESS)
            break;
        // Counted up only after a successful read; the retry above must ask for the same index
        // again.
        ++index;
        bool text = type == REG_SZ || type == REG_EXPAND_SZ;
        std::wstring value =
            text ? std::wstring(reinterpret_cast<const wchar_t*>(data.data()), dataSize / sizeof(wchar_t))
                 : Hex(data.data(), dataSize);
        // c_str() cuts the text at its first null, so it reads the same whether or not the stored
        // data counts its terminator. A REG_SZ "on" named Mode gives "HKCU\Software\App [Mode] 1:
        // on"; a REG_DWORD of 1 gives "4: 01000000", its bytes in stored order.
        lines.insert(rootName + L"\\" + key + L" [" + name.data() + L"] " + std::to_wstring(type) + L": " +
                     value.c_str());
    }
    // The names are gathered first so that the key can be closed before going deeper: the walk
    // then holds one key open at a time, however deep it is.
    std::vector<std::wstring> subkeys;
    for (DWORD index = 0;; ++index) {
        // A key name has at most 255 characters, which leaves room for the terminator.
        wchar_t subkey[256];
        DWORD size = 256;
        if (RegEnumKeyExW(handle, index, subkey, &size, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        subkeys.emplace_back(subkey);
    }
    RegCloseKey(handle);
    for (const std::wstring& subkey : subkeys)
        AddRegistryValues(root, rootName, key + L"\\" + subkey, view, depth + 1, lines);
}

// Paths compare as Windows compares them, whatever their case.
std::wstring Folded(std::wstring path)
{
    CharLowerBuffW(path.data(), static_cast<DWORD>(path.size()));
    return path;
}

// Adds a line for each entry of the folder and walks into its subfolders. A folder in leftOut
// still gets its own line, but nothing below it does. The paths in leftOut must already be folded,
// since only the path found here is folded for the lookup.
void AddFolder(const std::wstring& folder, const std::set<std::wstring>& leftOut, std::set<std::wstring>& lines)
{
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return;
    std::vector<std::wstring> folders;
    do {
        std::wstring name = found.cFileName;
        // Without this the walk would enter the folder itself and its parent again and again.
        if (name == L"." || name == L"..")
            continue;
        std::wstring path = folder + L"\\" + name;
        bool isFolder = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        lines.insert((isFolder ? L"folder " : L"file ") + path);
        if (isFolder && !leftOut.contains(Folded(path)))
            folders.push_back(path);
    } while (FindNextFileW(search, &found));
    FindClose(search);
    // Runs after FindClose, so no search handle stays open during the recursion.
    for (const std::wstring& path : folders)
        AddFolder(path, leftOut, lines);
}

}  // namespace

std::map<std::wstring, std::string> FilesBelow(const std::wstring& folder)
{
    std::map<std::wstring, std::string> files;
    std::error_code error;
    // With the error code passed in, a missing folder gives an empty map instead of an exception.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder, error))
        if (entry.is_regular_file())
            files[std::filesystem::relative(entry.path(), folder).wstring()] =
                ReadBytes(entry.path().wstring()).value_or("");
    return files;
}

std::optional<std::wstring> RegistryText(HKEY root, const std::wstring& key, const std::wstring& name, REGSAM view)
{
    HKEY handle = nullptr;
    if (RegOpenKeyExW(root, key.c_str(), 0, KEY_QUERY_VALUE | view, &handle) != ERROR_SUCCESS)
        return std::nullopt;
    wchar_t value[1024] = {};
    // The size is in bytes and holds back one character, so the zeroed last element ends the text
    // even if the stored data has no terminator. Data above 2046 bytes fails the query and gives
    // nullopt.
    DWORD size = sizeof value - sizeof(wchar_t), type = 0;
    // A null name asks for the key's default value.
    LSTATUS status = RegQueryValueExW(handle, name.empty() ? nullptr : name.c_str(), nullptr, &type,
                                      reinterpret_cast<BYTE*>(value), &size);
    RegCloseKey(handle);
    if (status != ERROR_SUCCESS || type != REG_SZ)
        return std::nullopt;
    return std::wstring(value);
}

// False means the key could not be opened for reading values, which covers a refusal of access as
// well as a missing key.
bool RegistryKeyExists(HKEY root, const std::wstring& key, REGSAM view)
{
    HKEY handle = nullptr;
    if (RegOpenKeyExW(root, key.c_str(), 0, KEY_QUERY_VALUE | view, &handle) != ERROR_SUCCESS)
        return false;
    RegCloseKey(handle);
    return true;
}

bool SetRegistryText(HKEY root, const std::wstring& key, const std::wstring& name, REGSAM view,
                     const std::wstring& value)
{
    HKEY handle = nullptr;
    if (RegCreateKeyExW(root, key.c_str(), 0, nullptr, 0, KEY_SET_VALUE | view, nullptr, &handle, nullptr) !=
        ERROR_SUCCESS)
        return false;
    // REG_SZ data is counted in bytes with its terminator: "ab" is written as (2 + 1) * 2 = 6
    // bytes.
    LSTATUS status = RegSetValueExW(handle, name.empty() ? nullptr : name.c_str(), 0, REG_SZ,
                                    reinterpret_cast<const BYTE*>(value.c_str()),
                                    static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(handle);
    return status == ERROR_SUCCESS;
}

std::wstring KnownFolder(REFKNOWNFOLDERID id)
{
    PWSTR path = nullptr;
    std::wstring result;
    if (SUCCEEDED(SHGetKnownFolderPath(id, 0, nullptr, &path)))
        result = path;
    // The caller has to free the path whether or not the call succeeded; a null pointer is allowed
    // here.
    CoTaskMemFree(path);
    return result;
}

std::vector<Shortcut> StartMenuShortcuts(const std::wstring& name)
{
    std::vector<Shortcut> shortcuts;
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    // The machine's folder comes first, so its shortcut precedes the user's where both exist.
    for (REFKNOWNFOLDERID folder : {FOLDERID_CommonPrograms, FOLDERID_Programs}) {
        Shortcut shortcut{KnownFolder(folder) + L"\\" + name + L".lnk", {}, {}};
        if (GetFileAttributesW(shortcut.path.c_str()) == INVALID_FILE_ATTRIBUTES)
            continue;
        IShellLinkW* link = nullptr;
        if (SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                       reinterpret_cast<void**>(&link)))) {
            IPersistFile* file = nullptr;
            // The same shell link object is reached through two interfaces: IPersistFile loads the
            // .lnk file, and IShellLinkW then gives what was loaded. Each interface has its own
            // reference to release.
            if (SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))) {
                wchar_t text[MAX_PATH] = {};
                if (SUCCEEDED(file->Load(shortcut.path.c_str(), STGM_READ))) {
                    // SLGP_RAWPATH gives the target as it is stored, with environment variables
                    // left unexpanded.
                    if (SUCCEEDED(link->GetPath(text, MAX_PATH, nullptr, SLGP_RAWPATH)))
                        shortcut.target = text;
                    if (SUCCEEDED(link->GetWorkingDirectory(text, MAX_PATH)))
                        shortcut.workingDirectory = text;
                }
                file->Release();
            }
            link->Release();
        }
        // A shortcut that exists but cannot be loaded is still reported, with its target and
        // working directory empty.
        shortcuts.push_back(shortcut);
    }
    CoUninitialize();
    return shortcuts;
}

std::wstring FileVersion(const std::wstring& path)
{
    DWORD size = GetFileVersionInfoSizeW(path.c_str(), nullptr);
    std::vector<BYTE> record(size);
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT fixedSize = 0;
    // The order matters: each call needs the one before it to have succeeded. On success fixed
    // points into record, so it is valid only while record lives.
    if (size == 0 || !GetFileVersionInfoW(path.c_str(), 0, size, record.data()) ||
        !VerQueryValueW(record.data(), L"\\", reinterpret_cast<void**>(&fixed), &fixedSize))
        return {};
    return std::to_wstring(HIWORD(fixed->dwFileVersionMS)) + L"." + std::to_wstring(LOWORD(fixed->dwFileVersionMS)) +
           L"." + std::to_wstring(HIWORD(fixed->dwFileVersionLS)) + L"." +
           std::to_wstring(LOWORD(fixed->dwFileVersionLS));
}

Package ReadPackage(const std::wstring& path)
{
    // The values follow the order of Package's fields, so a field added or moved there must be
    // matched here. A package that cannot be opened comes back like this, with only its path set.
    Package package{path, {}, {}, {}, {}, 0, {}, {}, 0};
    MSIHANDLE database = 0;
    const wchar_t* readOnly = nullptr;  // MSIDBOPEN_READONLY, which is an 8-bit text pointer here
    if (MsiOpenDatabaseW(path.c_str(), readOnly, &database) != ERROR_SUCCESS)
        return package;
    MsiHandle databaseHandle = Owned(database);
    package.productCode = Property(database, L"ProductCode");
    package.upgradeCode = Property(database, L"UpgradeCode");
    package.version = Property(database, L"ProductVersion");
    package.allUsers = Property(database, L"ALLUSERS");
    MSIHANDLE summary = 0;
    // An update count of 0 opens the summary for reading only.
    if (MsiGetSummaryInformationW(database, nullptr, 0, &summary) == ERROR_SUCCESS) {
        MsiHandle summaryHandle = Owned(summary);
        UINT type = 0;
        INT value = 0;
        FILETIME time{};
        DWORD size = 0;
        // The property is a number, so no text buffer is passed. The type is checked because value
        // is filled in only for integers; otherwise wordCount stays 0.
        if (MsiSummaryInfoGetPropertyW(summary, PID_WORDCOUNT, &type, &value, &time, nullptr, &size) == ERROR_SUCCESS &&
            type == VT_I4)
            package.wordCount = value;
    }
    package.componentIds = QueryColumn(database, L"SELECT `ComponentId` FROM `Component`");
    // Component is the table's key, so this gives one row or none.
    auto registration =
        QueryColumn(database, L"SELECT `ComponentId` FROM `Component` WHERE `Component` = 'ConverterRegistration'");
    if (!registration.empty())
        package.registrationComponentId = registration.front();
    package.customActions = QueryColumn(database, L"SELECT `Action` FROM `CustomAction`").size();
    return package;
}

std::vector<std::wstring> RelatedProducts(const std::wstring& upgradeCode)
{
    std::vector<std::wstring> products;
    // A product code is 38 characters with its braces, plus the terminator.
    wchar_t product[39] = {};
    for (DWORD index = 0; MsiEnumRelatedProductsW(upgradeCode.c_str(), 0, index, product) == ERROR_SUCCESS; ++index)
        products.emplace_back(product);
    return products;
}

std::wstring InstalledVersion(const std::wstring& productCode, MSIINSTALLCONTEXT context)
{
    wchar_t version[64] = {};
    DWORD size = 64;
    // The null user SID stands for the current user, and is what the machine context requires.
    if (MsiGetProductInfoExW(productCode.c_str(), nullptr, context, L"VersionString", version, &size) != ERROR_SUCCESS)
        return {};
    return version;
}

std::optional<std::wstring> InstalledComponentPath(const std::wstring& productCode, const std::wstring& componentId)
{
    wchar_t path[MAX_PATH] = {};
    DWORD size = MAX_PATH;
    INSTALLSTATE state = MsiGetComponentPathW(productCode.c_str(), componentId.c_str(), path, &size);
    if (state == INSTALLSTATE_LOCAL)
        return std::wstring(path);
    // Wine looks for every key path as a file, and finds none of a registry value: "01:\key\name"
    // for one under HKCU, where Windows finds it.
    std::wstring recorded = path;
    const std::wstring userRoot = L"01:\\";
    // For "01:\Software\App\Mode" the last backslash is at 16, so the key is the 12 characters
    // from 4, "Software\App", and the name is "Mode". In "01:\Mode" it is at 3, before the end of
    // the root, so there is no key to look in and the result is nullopt.
    std::size_t last = recorded.rfind(L'\\');
    if (state != INSTALLSTATE_ABSENT || !recorded.starts_with(userRoot) || last < userRoot.size())
        return std::nullopt;
    std::wstring key = recorded.substr(userRoot.size(), last - userRoot.size()), name = recorded.substr(last + 1);
    // No buffer is passed, since only the value's existence counts. A path that ends in a
    // backslash leaves the name empty and asks for the default value.
    if (RegGetValueW(HKEY_CURRENT_USER, key.c_str(), name.empty() ? nullptr : name.c_str(), RRF_RT_ANY, nullptr,
                     nullptr, nullptr) != ERROR_SUCCESS)
        return std::nullopt;
    return recorded;
}

std::map<std::wstring, std::wstring> UninstallEntries(const std::wstring& displayName)
{
    const std::wstring uninstall = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
    std::map<std::wstring, std::wstring> entries;
    // Both views write to one map by key name, so where both have a matching entry, the 64-bit one
    // replaces the 32-bit one.
    for (REGSAM view : {KEY_WOW64_32KEY, KEY_WOW64_64KEY}) {
        HKEY handle = nullptr;
        if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, uninstall.c_str(), 0, KEY_READ | view, &handle) != ERROR_SUCCESS)
            continue;
        wchar_t name[256];
        // The enumeration overwrites size with the length of the name found, so it goes back to
        // the full 256 before each call.
        for (DWORD index = 0, size = 256;
             RegEnumKeyExW(handle, index, name, &size, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
             ++index, size = 256) {
            std::wstring key = uninstall + L"\\" + name;
            // A key without a readable DisplayName gives nullopt, which equals no name, and is
            // passed over.
            if (RegistryText(HKEY_LOCAL_MACHINE, key, L"DisplayName", view) == displayName)
                entries[name] = RegistryText(HKEY_LOCAL_MACHINE, key, L"DisplayVersion", view).value_or(L"");
        }
        RegCloseKey(handle);
    }
    return entries;
}

std::set<std::wstring> MachineSnapshot()
{
    std::set<std::wstring> lines;
    std::set<std::wstring> leftOut;
    for (REFKNOWNFOLDERID folder : {FOLDERID_Desktop, FOLDERID_Documents, FOLDERID_Downloads, FOLDERID_Music,
                                    FOLDERID_Pictures, FOLDERID_Videos, FOLDERID_Templates})
        leftOut.insert(Folded(KnownFolder(folder)));
    // Without a trailing backslash, because AddFolder puts one before each name: "C:" becomes
    // "C:\*" for the search and "C:\name" in the lines.
    AddFolder(L"C:", leftOut, lines);
    // Windows Installer's own cache folders, the machine's and the user's, which every Windows
    // has; Wine makes each at the first install that uses it.
    lines.erase(L"folder " + KnownFolder(FOLDERID_Windows) + L"\\Installer");
    // Only the line of the folder itself is taken out; what lies inside it stays in the snapshot.
    lines.erase(L"folder " + KnownFolder(FOLDERID_RoamingAppData) + L"\\Microsoft\\Installer");
    // The 64-bit view shows the 32-bit keys too, under Wow6432Node, so one walk covers both.
    AddRegistryValues(HKEY_LOCAL_MACHINE, L"HKLM", L"Software", KEY_WOW64_64KEY, 0, lines);
    AddRegistryValues(HKEY_CURRENT_USER, L"HKCU", L"Software", 0, 0, lines);
    return lines;
}
