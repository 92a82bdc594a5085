#include "ReferenceOutput.h"

#include "job/AnsiText.h"
#include "velquor/Run.h"

#include <filesystem>
#include <fstream>
#include <sstream>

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

std::optional<std::string> ExpectedOutput(const velquor::Request& request)
{
    std::optional<std::string> written;
    velquor::Io io{
        .read = ReadBytes,
        .write =
            [&](const std::wstring&, std::string_view bytes) {
                written = std::string(bytes);
                return true;
            },
        .widen = AnsiToWide,
        .utf8 = WideToUtf8,
        .notify = [](int, const std::wstring&) {},
        .complain = [](const std::wstring&) {},
        .freshDrawing =
            [&](std::string_view bytes) {
                written = std::string(bytes);
                return std::optional<std::wstring>(L"drawing.kmz");
            },
        .open = [](const std::wstring&) { return true; },
    };
    return velquor::Run(request, io) == 0 ? written : std::nullopt;
}
