#pragma once

// The converter's three jobs, free of the platform: what it reads, writes and reports goes
// through the Io the program gives it.

#include "velquor/Request.h"

#include <cstddef>
#include <functional>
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

struct Io {
    // The file's bytes, or nullopt when it cannot be read.
    std::function<std::optional<std::string>(const std::wstring& path)> read;
    // Writes the file whole or not at all, never leaving a part of it or losing an older one.
    std::function<bool(const std::wstring& path, std::string_view bytes)> write;
    // Text of the files is in the ANSI code page; a drawing's names are UTF-8.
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
};

// Percentages done, each once: the figure when it differs from the last one given.
class Progress {
public:
    explicit Progress(std::size_t total) : total_(total) {}
    std::optional<int> Step(std::size_t done);

private:
    std::size_t total_;
    int last_ = -1;
};

// Carries out the request and returns the exit code: 0, or the number of the fault.
int Run(const Request& request, const Io& io);

}  // namespace velquor
