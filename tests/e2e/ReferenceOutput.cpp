/*
 * Runs the converter's own logic inside the test driver and hands back the bytes it would write,
 * without creating the output file. ExpectedOutput fills a velquor::Io with callbacks that read
 * real input files but send the output to memory, through Capture or the drawing callback. Both
 * end in the same optional string, which is returned only when the run succeeds.
 */
#include "ReferenceOutput.h"

#include "platform/AnsiText.h"
#include "platform/ProjDatabase.h"
#include "platform/UserLocale.h"
#include "velquor/Run.h"

#include <windows.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

// A file that cannot be opened gives nothing, while an empty one gives an empty string, so callers
// can tell the two apart.
std::optional<std::string> ReadBytes(const std::wstring& path)
{
    std::ifstream file{std::filesystem::path(path), std::ios::binary};
    if (!file)
        return std::nullopt;
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

void WriteBytes(const std::wstring& path, std::string_view bytes)
{
    std::ofstream{std::filesystem::path(path), std::ios::binary} << bytes;
}

namespace {

// What the converter writes, kept once it is complete.
class Capture : public velquor::OutputFile {
public:
    // The string referred to must outlive this object; it stays untouched until Commit.
    explicit Capture(std::optional<std::string>& written) : written_(written) {}
    bool Append(std::string_view bytes) override
    {
        bytes_ += bytes;
        return true;
    }
    bool Commit(std::string_view head) override
    {
        // The head arrives last but belongs in front of everything appended.
        written_ = std::string(head) + bytes_;
        return true;
    }

private:
    std::optional<std::string>& written_;
    std::string bytes_;
};

}  // namespace

std::optional<std::string> ExpectedOutput(const velquor::Request& request)
{
    std::optional<std::string> written;
    velquor::Io io{
        .read = ReadBytes,
        .stream = [](const std::wstring& path) -> std::optional<velquor::InputFile> {
            // The bytes are shared with the reading function returned below, so they live as long
            // as the stream does.
            auto bytes = std::make_shared<std::optional<std::string>>(ReadBytes(path));
            if (!*bytes)
                return std::nullopt;
            velquor::ByteSource source = velquor::TextSource(**bytes, std::size_t{1} << 16);
            return velquor::InputFile{(*bytes)->size(),
                                      [bytes, source](char* buffer, std::size_t size) { return source(buffer, size); }};
        },
        // The outputs worked out here are never the inputs.
        .identify = [](const std::wstring&) { return std::optional<velquor::FileId>(); },
        .create = [&](const std::wstring&) -> std::unique_ptr<velquor::OutputFile> {
            return std::make_unique<Capture>(written);
        },
        .widen = AnsiToWide,
        .utf8 = WideToUtf8,
        .notify = [](int, const std::wstring&) {},
        .complain = [](const std::wstring&) {},
        .freshDrawing =
            [&](std::string_view bytes) {
                // A drawing arrives whole, so it bypasses Capture; the name returned is a
                // placeholder, and no such file is written here.
                written = std::string(bytes);
                return std::optional<std::wstring>(L"drawing.kmz");
            },
        .open = [](const std::wstring&) { return true; },
        // On one thread: what a conversion on several must give.
        .threads = {},
        .signs = {.listSeparator = UserLocaleText(LOCALE_SLIST), .decimalSign = UserLocaleText(LOCALE_SDECIMAL)},
    };
    // The driver's copy of PROJ's database, wherever the driver is started from.
    io.projDatabase = ProjDatabaseBesideProgram();
    // A nonzero result discards anything already captured.
    return velquor::Run(request, io) == 0 ? written : std::nullopt;
}
