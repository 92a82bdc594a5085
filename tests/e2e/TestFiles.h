#pragma once

// What the end-to-end tests lay out and read beside the program they drive: a scratch folder,
// the fake converters' log and script, and the paths of the programs and data as built.

#include "FakeConverter.h"

#include <string>
#include <string_view>
#include <vector>

// The Windows path of a Unix path: Wine's drive Z: is the Unix root.
std::wstring FromUnixPath(std::wstring_view path);

// A folder of its own under the Wine user's temp folder, removed with its contents.
class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::wstring& Path() const { return root_; }
    // Creates the folder (and those above it) below the root; returns its full path.
    std::wstring Folder(const std::wstring& relative) const;
    // Creates an empty file below the root; returns its full path.
    std::wstring File(const std::wstring& relative) const;
    // Puts a copy of the fake converter, named Velquor.exe, into a folder below the root.
    std::wstring PlaceConverter(const std::wstring& relativeFolder) const;

private:
    std::wstring root_;
};

// What the fake converters wrote into their log.
struct ConverterStart {
    std::wstring program;
    std::wstring parameters;
};
struct ConverterLog {
    std::vector<ConverterStart> starts;
    std::vector<long long> sendResults;
};
ConverterLog ReadConverterLog(const std::wstring& path);
void WriteConverterScript(const std::wstring& path, const std::vector<Notice>& notices);

// Windows paths of the program under test, of the fake and the reference converter and of the
// stand-in for the KMZ files' program as they were built, and of the sample data's folder.
std::wstring ProgramUnderTest();
std::wstring FakeConverterProgram();
std::wstring ReferenceConverterProgram();
std::wstring FakeEarthProgram();
std::wstring SampleData();

// A handler of KMZ files, such as FakeEarthProgram(), registered for the machine as an
// installer registers one while it lives. (Wine 8.0 does not read the user's own file types,
// HKCU\Software\Classes, when it opens a file.)
class KmzHandler {
public:
    explicit KmzHandler(const std::wstring& program);
    ~KmzHandler();
    KmzHandler(const KmzHandler&) = delete;
    KmzHandler& operator=(const KmzHandler&) = delete;
};

// The folder of the marker libraries, each named as a system library it stands in for.
std::wstring MarkerLibraryFolder();
