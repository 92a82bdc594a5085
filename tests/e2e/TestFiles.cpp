/*
 * Gives the end-to-end tests their files, paths and registry entries. Paths fixed at build time
 * are turned from Unix to Wine form, and ScratchFolder builds everything it lays out on its one
 * root, which its destructor removes. The converter functions write a script of notices for a fake
 * converter and parse the tab-separated log that comes back. KmzHandler keeps a machine-wide file
 * type registered for as long as it lives.
 */
#include "TestFiles.h"

#include "driver/Process.h"
#include "velquor/files/Utf8.h"

#include <windows.h>

#include <filesystem>
#include <fstream>
#include <sstream>

std::wstring FromUnixPath(std::wstring_view path)
{
    std::wstring result = L"Z:";
    // "/tmp/a" becomes "Z:\tmp\a"; a relative path would get no separator after the drive, so
    // callers pass absolute ones.
    for (wchar_t c : path)
        result += c == L'/' ? L'\\' : c;
    return result;
}

std::wstring ProgramUnderTest()
{
    // The empty wide literal joins with the macro's string literal at compile time and makes the
    // whole of it wide.
    return FromUnixPath(L"" VODAVA_PROGRAM_PATH);
}
std::wstring FakeConverterProgram()
{
    return FromUnixPath(L"" FAKE_CONVERTER_PATH);
}
std::wstring ReferenceConverterProgram()
{
    return FromUnixPath(L"" REFERENCE_CONVERTER_PATH);
}
std::wstring FakeEarthProgram()
{
    return FromUnixPath(L"" FAKE_EARTH_PATH);
}
std::wstring SampleData()
{
    return FromUnixPath(L"" SAMPLE_DATA_PATH);
}
std::wstring MarkerLibraryFolder()
{
    return FromUnixPath(L"" MARKER_LIBRARY_FOLDER);
}

namespace {

constexpr const wchar_t* KmzProgId = L"VodAvaTest.KmzFile";

void SetMachineText(const std::wstring& key, const std::wstring& value)
{
    // The size is in bytes and counts the terminating null: 5 characters give (5 + 1) * 2 = 12.
    RegSetKeyValueW(HKEY_LOCAL_MACHINE, key.c_str(), nullptr, REG_SZ, value.c_str(),
                    static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
}

}  // namespace

KmzHandler::KmzHandler(const std::wstring& program)
{
    // The extension's default value names the ProgId, and the open command is looked up under
    // that; the quotes around %1 keep a path with spaces one argument.
    SetMachineText(L"Software\\Classes\\.kmz", KmzProgId);
    SetMachineText(std::wstring(L"Software\\Classes\\") + KmzProgId + L"\\shell\\open\\command",
                   L"\"" + program + L"\" \"%1\"");
}

KmzHandler::~KmzHandler()
{
    RegDeleteTreeW(HKEY_LOCAL_MACHINE, L"Software\\Classes\\.kmz");
    RegDeleteTreeW(HKEY_LOCAL_MACHINE, (std::wstring(L"Software\\Classes\\") + KmzProgId).c_str());
}

ScratchFolder::ScratchFolder()
{
    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    // Shared by all instances, so two folders made within the same tick still differ.
    static int count = 0;
    // Wine hands out process ids again soon: the start time keeps the name a fresh one.
    root_ = std::wstring(temp) + L"vodava-e2e-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
            std::to_wstring(GetTickCount64()) + L"-" + std::to_wstring(++count);
    std::filesystem::create_directories(root_);
}

ScratchFolder::~ScratchFolder()
{
    // Wine lets go of an ended process's folder and files a moment after the process has ended.
    WaitUntil([&] {
        // The error_code overloads keep a file still in use from throwing out of the destructor;
        // the next round tries again.
        std::error_code error;
        std::filesystem::remove_all(root_, error);
        return !std::filesystem::exists(root_, error);
    });
}

std::wstring ScratchFolder::Folder(const std::wstring& relative) const
{
    std::wstring path = root_ + L"\\" + relative;
    std::filesystem::create_directories(path);
    return path;
}

std::wstring ScratchFolder::File(const std::wstring& relative) const
{
    std::wstring path = root_ + L"\\" + relative;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    // Opening for output also empties a file that already exists.
    std::ofstream(std::filesystem::path(path)).close();
    return path;
}

std::wstring ScratchFolder::PlaceConverter(const std::wstring& relativeFolder) const
{
    std::wstring path = Folder(relativeFolder) + L"\\Velquor.exe";
    // FALSE lets the copy replace a converter placed there before.
    CopyFileW(FakeConverterProgram().c_str(), path.c_str(), FALSE);
    return path;
}

ConverterLog ReadConverterLog(const std::wstring& path)
{
    // A log that does not exist yet gives empty lists, not an error.
    std::ifstream file(std::filesystem::path(path), std::ios::binary);
    std::stringstream content;
    content << file.rdbuf();
    ConverterLog log;
    std::string text = content.str();
    // Only whole lines: a fake may be writing its next record right now.
    for (std::size_t begin = 0, end; (end = text.find('\n', begin)) != std::string::npos; begin = end + 1) {
        std::string line = text.substr(begin, end - begin);
        // Only the first tab ends the kind; a line without one is all kind, with an empty rest.
        std::size_t tab = line.find('\t');
        std::string kind = line.substr(0, tab);
        std::string rest = tab == std::string::npos ? std::string() : line.substr(tab + 1);
        if (kind == StartRecord) {
            // The program ends at the next tab, and any later tabs stay in the parameters.
            std::size_t split = rest.find('\t');
            log.starts.push_back(
                {velquor::WidenUtf8(rest.substr(0, split)),
                 split == std::string::npos ? std::wstring() : velquor::WidenUtf8(rest.substr(split + 1))});
        } else if (kind == SentRecord) {
            // The rest must begin with a number, since stoll throws otherwise.
            log.sendResults.push_back(std::stoll(rest));
        }
    }
    return log;
}

void WriteConverterScript(const std::wstring& path, const std::vector<Notice>& notices)
{
    // Binary mode keeps line ends as FormatNotice gives them, and trunc drops an earlier script.
    std::ofstream file(std::filesystem::path(path), std::ios::binary | std::ios::trunc);
    for (const Notice& notice : notices)
        file << FormatNotice(notice);
}
