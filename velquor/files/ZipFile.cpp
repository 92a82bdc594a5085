#include "velquor/files/ZipFile.h"

#include <zlib.h>

#include <cstdint>
#include <limits>
#include <stdexcept>

namespace velquor {

namespace {

constexpr std::uint32_t LocalSignature = 0x04034B50;
constexpr std::uint32_t CentralSignature = 0x02014B50;
constexpr std::uint32_t EndSignature = 0x06054B50;
constexpr std::size_t LocalSize = 30;    // fixed part of a local header
constexpr std::size_t CentralSize = 46;  // fixed part of a central directory header
constexpr std::size_t EndSize = 22;      // end record without its comment
constexpr std::uint16_t Version = 20;    // 2.0: deflate
constexpr std::uint16_t Utf8Names = 0x0800;
constexpr std::uint16_t Deflated = 8;
constexpr std::uint16_t DosDate = (0 << 9) | (1 << 5) | 1;  // 1980-01-01
constexpr std::uint16_t DosTime = 0;                        // 00:00:00
constexpr std::uint32_t Largest = std::numeric_limits<std::uint32_t>::max();

void Put16(std::string& out, std::uint16_t v)
{
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>(v >> 8);
}

void Put32(std::string& out, std::uint32_t v)
{
    Put16(out, static_cast<std::uint16_t>(v & 0xFFFF));
    Put16(out, static_cast<std::uint16_t>(v >> 16));
}

std::uint16_t Get16(std::string_view s, std::size_t at)
{
    return static_cast<std::uint16_t>(static_cast<unsigned char>(s[at]) | static_cast<unsigned char>(s[at + 1]) << 8);
}

std::uint32_t Get32(std::string_view s, std::size_t at)
{
    return Get16(s, at) | static_cast<std::uint32_t>(Get16(s, at + 2)) << 16;
}

const Bytef* Bytes(std::string_view s)
{
    return reinterpret_cast<const Bytef*>(s.data());
}

std::uint32_t Crc32(std::string_view s)
{
    return static_cast<std::uint32_t>(crc32(0, Bytes(s), static_cast<uInt>(s.size())));
}

std::string Deflate(std::string_view content)
{
    z_stream stream{};
    // Negative window bits: raw deflate data, without the zlib wrapper a zip does not want.
    const int level = Z_DEFAULT_COMPRESSION;
    if (deflateInit2(&stream, level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
        throw std::runtime_error("deflate cannot start");
    }
    stream.next_in = const_cast<Bytef*>(Bytes(content));
    stream.avail_in = static_cast<uInt>(content.size());
    std::string out;
    int status = Z_OK;
    while (status == Z_OK) {
        char chunk[16384];
        stream.next_out = reinterpret_cast<Bytef*>(chunk);
        stream.avail_out = sizeof chunk;
        status = deflate(&stream, Z_FINISH);
        out.append(chunk, sizeof chunk - stream.avail_out);
    }
    deflateEnd(&stream);
    if (status != Z_STREAM_END)
        throw std::runtime_error("deflate failed");
    return out;
}

// Inflates raw deflate data that must give exactly `size` bytes and end with the data.
std::optional<std::string> Inflate(std::string_view data, std::uint32_t size)
{
    z_stream stream{};
    if (inflateInit2(&stream, -15) != Z_OK)
        return std::nullopt;
    stream.next_in = const_cast<Bytef*>(Bytes(data));
    stream.avail_in = static_cast<uInt>(data.size());
    std::string out;
    int status = Z_OK;
    // Grown chunk by chunk, so that a size that lies costs no memory up front.
    while (status == Z_OK && out.size() <= size) {
        char chunk[16384];
        stream.next_out = reinterpret_cast<Bytef*>(chunk);
        stream.avail_out = sizeof chunk;
        status = inflate(&stream, Z_NO_FLUSH);
        out.append(chunk, sizeof chunk - stream.avail_out);
    }
    const bool whole = status == Z_STREAM_END && stream.avail_in == 0 && out.size() == size;
    inflateEnd(&stream);
    if (!whole)
        return std::nullopt;
    return out;
}

}  // namespace

std::string ZipSingleFile(std::string_view entryName, std::string_view content)
{
    if (entryName.size() > 0xFFFF || content.size() >= Largest) {
        throw std::length_error("too big for a zip without zip64");
    }
    const std::string data = Deflate(content);
    const std::uint32_t crc = Crc32(content);
    std::uint16_t flags = 0;
    for (char c : entryName) {
        if (static_cast<unsigned char>(c) >= 0x80)
            flags = Utf8Names;
    }
    const auto nameSize = static_cast<std::uint16_t>(entryName.size());
    if (LocalSize + nameSize + data.size() + CentralSize + nameSize + EndSize >= Largest) {
        throw std::length_error("too big for a zip without zip64");
    }

    // What the local and the central header share, from the version needed on.
    auto common = [&](std::string& out) {
        Put16(out, Version);
        Put16(out, flags);
        Put16(out, Deflated);
        Put16(out, DosTime);
        Put16(out, DosDate);
        Put32(out, crc);
        Put32(out, static_cast<std::uint32_t>(data.size()));
        Put32(out, static_cast<std::uint32_t>(content.size()));
        Put16(out, nameSize);
        Put16(out, 0);  // extra field
    };

    std::string zip;
    Put32(zip, LocalSignature);
    common(zip);
    zip += entryName;
    zip += data;

    const auto centralOffset = static_cast<std::uint32_t>(zip.size());
    Put32(zip, CentralSignature);
    Put16(zip, Version);  // made by: 2.0 on MS-DOS/FAT, so no Unix permissions are implied
    common(zip);
    Put16(zip, 0);  // comment
    Put16(zip, 0);  // disk
    Put16(zip, 0);  // internal attributes
    Put32(zip, 0);  // external attributes
    Put32(zip, 0);  // offset of the local header
    zip += entryName;
    const auto centralSize = static_cast<std::uint32_t>(zip.size() - centralOffset);

    Put32(zip, EndSignature);
    Put16(zip, 0);  // this disk
    Put16(zip, 0);  // disk of the central directory
    Put16(zip, 1);  // entries on this disk
    Put16(zip, 1);  // entries in all
    Put32(zip, centralSize);
    Put32(zip, centralOffset);
    Put16(zip, 0);  // comment
    return zip;
}

std::optional<std::string> ReadZipEntry(std::string_view archive, std::string_view entryName)
{
    // The end record is the last thing in the archive but for a comment of up to 64 KiB.
    if (archive.size() < EndSize)
        return std::nullopt;
    std::size_t end = archive.size() - EndSize;
    while (Get32(archive, end) != EndSignature || end + EndSize + Get16(archive, end + 20) != archive.size()) {
        if (end == 0 || archive.size() - end > EndSize + 0xFFFF)
            return std::nullopt;
        --end;
    }
    const std::uint16_t entries = Get16(archive, end + 10);
    const std::size_t centralSize = Get32(archive, end + 12);
    const std::size_t centralOffset = Get32(archive, end + 16);
    if (centralOffset > end || centralSize > end - centralOffset)
        return std::nullopt;

    std::size_t at = centralOffset;
    for (std::uint16_t i = 0; i < entries; ++i) {
        if (centralSize - (at - centralOffset) < CentralSize)
            return std::nullopt;
        if (Get32(archive, at) != CentralSignature)
            return std::nullopt;
        const std::uint16_t flags = Get16(archive, at + 8);
        const std::uint16_t method = Get16(archive, at + 10);
        const std::uint32_t crc = Get32(archive, at + 16);
        const std::uint32_t packed = Get32(archive, at + 20);
        const std::uint32_t size = Get32(archive, at + 24);
        const std::size_t nameSize = Get16(archive, at + 28);
        const std::size_t skip = nameSize + Get16(archive, at + 30) + Get16(archive, at + 32);
        const std::size_t local = Get32(archive, at + 42);
        if (centralSize - (at - centralOffset) - CentralSize < skip)
            return std::nullopt;
        const std::string_view name = archive.substr(at + CentralSize, nameSize);
        at += CentralSize + skip;
        if (name != entryName)
            continue;

        // Bit 0: encrypted; bit 3: sizes in a data descriptor, which the local header then lacks.
        if ((flags & 0x0001) != 0 || method != Deflated)
            return std::nullopt;
        if (packed == Largest || size == Largest || local == Largest)
            return std::nullopt;  // zip64
        if (local > centralOffset || centralOffset - local < LocalSize)
            return std::nullopt;
        if (Get32(archive, local) != LocalSignature || Get16(archive, local + 6) != flags ||
            Get16(archive, local + 8) != method) {
            return std::nullopt;
        }
        if ((flags & 0x0008) == 0 && (Get32(archive, local + 14) != crc || Get32(archive, local + 18) != packed ||
                                      Get32(archive, local + 22) != size)) {
            return std::nullopt;
        }
        const std::size_t localSkip = LocalSize + Get16(archive, local + 26) + Get16(archive, local + 28);
        if (centralOffset - local < localSkip || centralOffset - local - localSkip < packed ||
            archive.substr(local + LocalSize, Get16(archive, local + 26)) != entryName) {
            return std::nullopt;
        }
        std::optional<std::string> content = Inflate(archive.substr(local + localSkip, packed), size);
        if (!content || Crc32(*content) != crc)
            return std::nullopt;
        return content;
    }
    return std::nullopt;
}

}  // namespace velquor
