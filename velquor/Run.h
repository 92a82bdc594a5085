#pragma once

// The converter's three jobs, free of the platform: what it reads, writes and reports goes
// through the Io the program gives it.

#include "velquor/ParallelConvert.h"
#include "velquor/Request.h"
#include "velquor/files/LineReader.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace velquor {

// The converter's error numbers: the number of an error notice and the exit code.
enum class Fault : int {
    CommandLine = 1,
    ModelUnreadable = 2,
    ModelFormat = 3,
    NoSuchModel = 4,
    InputUnreadable = 5,
    InputFormat = 6,
    PointNotConverted = 7,
    OutputNotWritten = 8,
    ModelNotGeographic = 9,
    NoViewer = 10,
    Stopped = 11,
};

inline constexpr const wchar_t* ProgressKeyword = L"PROG_BAR_POS";
inline constexpr const wchar_t* DoneKeyword = L"CONV_DONE";

// An input file opened to be read block by block.
struct InputFile {
    std::uint64_t size;  // when it was opened: what the progress figures count towards
    ByteSource read;
};

// A file written block by block beside its target. Commit puts it in the target's place
// once it is whole; dropped without Commit, it goes, leaving the target as it was.
class OutputFile {
public:
    virtual ~OutputFile() = default;
    virtual bool Append(std::string_view bytes) = 0;
    virtual bool Commit() = 0;
};

// A file as the file system knows it, whatever path leads to it: its volume's serial number
// and its index on that volume.
struct FileId {
    std::uint32_t volume;
    std::uint64_t index;

    bool operator==(const FileId&) const = default;
};

struct Io {
    // The file's bytes, or nullopt when it cannot be read.
    std::function<std::optional<std::string>(const std::wstring& path)> read;
    // The file opened for reading in blocks, or nullopt when it cannot be opened.
    std::function<std::optional<InputFile>(const std::wstring& path)> stream;
    // Which file the path names, or nullopt when there is none (or it cannot be known).
    std::function<std::optional<FileId>(const std::wstring& path)> identify;
    // A new output file for the target, or nullptr when it cannot be made.
    std::function<std::unique_ptr<OutputFile>(const std::wstring& path)> create;
    // Text in the ANSI code page; and wide text as UTF-8, as a drawing's names are.
    std::function<std::wstring(std::string_view text)> widen;
    std::function<std::string(std::wstring_view text)> utf8;
    // A notice to the window of a file conversion.
    std::function<void(int number, const std::wstring& text)> notify;
    // The converter's own message box, for requests that have no window to report to.
    std::function<void(const std::wstring& text)> complain;
    // The drawing written whole into a new file in the temporary folder, and opening it with
    // the program registered for its kind; nullopt (leaving no file) or false when that cannot
    // be done.
    std::function<std::optional<std::wstring>(std::string_view bytes)> freshDrawing;
    std::function<bool(const std::wstring& path)> open;
    // Where a large coordinate file is converted.
    Threads threads;
    // PROJ's database, proj.db, in UTF-8; empty for the one PROJ finds itself.
    std::string projDatabase{};
};

// Percentages done, each once: the figure when it differs from the last one given. `done`
// beyond the total counts as the total.
class Progress {
public:
    explicit Progress(std::uint64_t total) : total_(total) {}
    std::optional<int> Step(std::uint64_t done);

private:
    std::uint64_t total_;
    std::uint64_t next_ = 0;  // below it, the figure stays the last one given
    int last_ = -1;
};

// Carries out the request and returns the exit code: 0, or the number of the fault.
int Run(const Request& request, const Io& io);

}  // namespace velquor
