#pragma once

// What the driver and the fake Velquor.exe agree on: the environment variables that name the
// fake's log and script, the log's records, and the script's line format.

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

inline constexpr const wchar_t* FakeLogVariable = L"VELQUOR_FAKE_LOG";
inline constexpr const wchar_t* FakeScriptVariable = L"VELQUOR_FAKE_SCRIPT";
// The stand-in for the program registered to open KMZ files logs into the file this names.
inline constexpr const wchar_t* FakeEarthLogVariable = L"VELQUOR_FAKE_EARTH_LOG";

// Log records, one a line, UTF-8, fields separated by tabs:
//   start <the fake's own path> <its parameter text>
//   sent <what SendMessageW returned>
inline constexpr std::string_view StartRecord = "start";
inline constexpr std::string_view SentRecord = "sent";

// One WM_COPYDATA notice: dwData, cbData and the bytes lpData points to. The bytes are sent
// as they are, so a test can give any size, with or without a NUL unit. Bytes fewer than the
// size are repeated until they fill it, so that a large block stays a short script line.
struct Notice {
    std::uint64_t number = 0;
    std::uint32_t size = 0;
    std::vector<unsigned char> bytes;
};

// A notice whose block is the UTF-16 text followed by a NUL unit, cut or padded with zero
// bytes to `size` bytes when one is given.
inline Notice TextNotice(std::uint64_t number, std::wstring_view text, int size = -1)
{
    Notice notice;
    notice.number = number;
    for (wchar_t unit : text) {
        notice.bytes.push_back(static_cast<unsigned char>(unit & 0xFF));
        notice.bytes.push_back(static_cast<unsigned char>((unit >> 8) & 0xFF));
    }
    if (size < 0)
        size = static_cast<int>(notice.bytes.size()) + 2;
    notice.bytes.resize(static_cast<std::size_t>(size), 0);
    notice.size = static_cast<std::uint32_t>(size);
    return notice;
}

// Script line: number (hex), size (decimal), then the bytes in hex, "-" for none.
inline std::string FormatNotice(const Notice& notice)
{
    char head[48];
    std::snprintf(head, sizeof head, "%llx %lu ", static_cast<unsigned long long>(notice.number),
                  static_cast<unsigned long>(notice.size));
    std::string line = head;
    if (notice.bytes.empty())
        line += "-";
    for (unsigned char byte : notice.bytes) {
        char hex[3];
        std::snprintf(hex, sizeof hex, "%02x", byte);
        line += hex;
    }
    return line + "\n";
}

inline bool ParseNotice(const std::string& line, Notice& notice)
{
    unsigned long long number = 0;
    unsigned long size = 0;
    int consumed = 0;
    if (std::sscanf(line.c_str(), "%llx %lu %n", &number, &size, &consumed) != 2 || consumed == 0)
        return false;
    std::string_view data = std::string_view(line).substr(static_cast<std::size_t>(consumed));
    data = data.substr(0, data.find_first_of(" \r\n"));
    if (data.empty())
        return false;
    notice = Notice{number, static_cast<std::uint32_t>(size), {}};
    if (data == "-")
        return true;
    for (std::size_t at = 0; at + 1 < data.size(); at += 2) {
        unsigned byte = 0;
        if (std::sscanf(std::string(data.substr(at, 2)).c_str(), "%2x", &byte) != 1)
            return false;
        notice.bytes.push_back(static_cast<unsigned char>(byte));
    }
    for (std::size_t at = 0; !notice.bytes.empty() && notice.bytes.size() < notice.size; ++at)
        notice.bytes.push_back(notice.bytes[at]);
    return true;
}
