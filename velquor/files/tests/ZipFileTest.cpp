/*
 * Checks the writing of an archive with one file and the reading of an entry back from it. The
 * writer's output is first taken apart at fixed header offsets and inflated by zlib directly, so
 * that a mistake shared by writer and reader cannot hide. The reader is then tried on the same
 * contents, on an archive with a comment, and on copies of a good archive that are each damaged in
 * one way.
 */
#include "velquor/files/ZipFile.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <stdexcept>

using namespace velquor;

namespace {

std::uint32_t Le16(const std::string& s, std::size_t at)
{
    // Going through unsigned char keeps a byte of 0x80 or more from being sign-extended over the
    // other one. The caller must make sure that at + 1 lies within the string.
    return static_cast<unsigned char>(s[at]) | static_cast<unsigned char>(s[at + 1]) << 8;
}

std::uint32_t Le32(const std::string& s, std::size_t at)
{
    // The low half comes first: the bytes 50 4B 03 04 give 0x4B50 and 0x0403, together 0x04034B50.
    return Le16(s, at) | Le16(s, at + 2) << 16;
}

// Overwrites four bytes in place, so the offsets of everything behind them stay as they were.
void SetLe32(std::string& s, std::size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        s[at + i] = static_cast<char>(v >> (8 * i) & 0xFF);
}

std::uint32_t ZlibCrc(const std::string& s)
{
    return static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(s.data()), static_cast<uInt>(s.size())));
}

// Raw deflate data inflated by zlib directly, apart from the reader under test.
std::string ZlibInflate(const std::string& data, std::size_t size)
{
    // The spare byte gives zlib room to show an output longer than expected, and a buffer to write
    // to when the content is empty. The final resize to total_out then lets a wrong length fail
    // the comparison.
    std::string out(size + 1, '\0');
    z_stream stream{};
    // Negative window bits select raw deflate data, without zlib's own header and checksum, which
    // is how a zip holds it.
    EXPECT_EQ(inflateInit2(&stream, -15), Z_OK);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(inflate(&stream, Z_FINISH), Z_STREAM_END);
    out.resize(stream.total_out);
    inflateEnd(&stream);
    return out;
}

// Bytes that deflate cannot shrink.
std::string Noise(std::size_t size)
{
    std::string s(size, '\0');
    // A fixed seed gives the same bytes on every run. It must not be zero, since the shifts and
    // xors would then yield only zeros.
    std::uint32_t x = 2463534242u;
    for (char& c : s) {
        x ^= x << 13, x ^= x >> 17, x ^= x << 5;
        c = static_cast<char>(x & 0xFF);
    }
    return s;
}

struct Content {
    const char* what;
    std::string name;
    std::string content;
};

// Shared by the header test and the round trip. The content with NUL bytes is given its length of
// 4, as a bare literal would end at the first NUL.
std::vector<Content> Contents()
{
    std::string kml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<kml/>\n";
    return {
        {"empty", "doc.kml", ""},
        {"a short KML", "doc.kml", kml},
        {"repetitive, 1 MiB", "doc.kml", std::string(1 << 20, 'a')},
        {"noise, 300 KiB", "doc.kml", Noise(300 << 10)},
        {"a UTF-8 name and NUL bytes", "hart\xC4\x83.kml", std::string("a\0b\0", 4)},
        {"a name in a folder", "files/doc.kml", kml},
    };
}

TEST(ZipFile, HeadersDescribeTheDeflatedContent)
{
    for (const Content& c : Contents()) {
        const std::string zip = ZipSingleFile(c.name, c.content);
        const std::size_t n = c.name.size();
        // The smallest layout is a local header of 30 bytes and a central one of 46, each followed
        // by the name, and an end record of 22: 112 bytes for "doc.kml". Stopping here keeps the
        // fixed offsets below within the string.
        ASSERT_GE(zip.size(), 30 + n + 46 + n + 22) << c.what;

        // Local header.
        EXPECT_EQ(Le32(zip, 0), 0x04034B50u) << c.what;
        EXPECT_EQ(Le16(zip, 8), 8u) << c.what << ": deflate";
        EXPECT_EQ(Le16(zip, 10), 0u) << c.what << ": time 00:00:00";
        // A DOS date holds the years since 1980 from bit 9, the month from bit 5 and the day
        // below, so the first of January 1980 is 33.
        EXPECT_EQ(Le16(zip, 12), (1u << 5) | 1u) << c.what << ": date 1980-01-01";
        EXPECT_EQ(Le32(zip, 14), ZlibCrc(c.content)) << c.what;
        const std::size_t packed = Le32(zip, 18);
        EXPECT_EQ(Le32(zip, 22), c.content.size()) << c.what;
        EXPECT_EQ(Le16(zip, 26), n) << c.what;
        EXPECT_EQ(zip.substr(30, n), c.name) << c.what;
        const bool utf8 = std::any_of(c.name.begin(), c.name.end(), [](char b) { return b & 0x80; });
        EXPECT_EQ((Le16(zip, 6) & 0x0800) != 0, utf8) << c.what << ": UTF-8 name flag";
        // Compared as a whole, since a failure would print megabytes.
        EXPECT_TRUE(ZlibInflate(zip.substr(30 + n + Le16(zip, 28), packed), c.content.size()) == c.content) << c.what;

        // End record and the central directory it points to.
        const std::size_t end = zip.size() - 22;
        EXPECT_EQ(Le32(zip, end), 0x06054B50u) << c.what;
        EXPECT_EQ(Le16(zip, end + 8), 1u) << c.what;
        EXPECT_EQ(Le16(zip, end + 10), 1u) << c.what;
        const std::size_t central = Le32(zip, end + 16);
        // The directory must follow the packed data directly, with no extra field or data
        // descriptor in between.
        EXPECT_EQ(central, 30 + n + packed) << c.what;
        EXPECT_EQ(Le32(zip, end + 12), 46 + n) << c.what;
        EXPECT_EQ(Le32(zip, central), 0x02014B50u) << c.what;
        // Both headers hold the fields from the version needed to the extra length in the same
        // order. The central one has them two bytes later, after its version made by.
        EXPECT_EQ(zip.substr(central + 6, 26), zip.substr(4, 26)) << c.what << ": same fields";
        EXPECT_EQ(Le32(zip, central + 42), 0u) << c.what << ": local header offset";
        EXPECT_EQ(zip.substr(central + 46, n), c.name) << c.what;
    }
}

TEST(ZipFile, ReaderGivesBackWhatWasZipped)
{
    for (const Content& c : Contents()) {
        const std::string zip = ZipSingleFile(c.name, c.content);
        std::optional<std::string> read = ReadZipEntry(zip, c.name);
        ASSERT_TRUE(read.has_value()) << c.what;
        EXPECT_TRUE(*read == c.content) << c.what;
        EXPECT_EQ(ReadZipEntry(zip, "other.kml"), std::nullopt) << c.what;
    }
}

TEST(ZipFile, EqualInputGivesEqualBytes)
{
    // Holds only while nothing such as the current time enters the archive.
    EXPECT_EQ(ZipSingleFile("doc.kml", "<kml/>"), ZipSingleFile("doc.kml", "<kml/>"));
}

TEST(ZipFile, ReaderSkipsAnArchiveComment)
{
    std::string zip = ZipSingleFile("doc.kml", "content");
    // The comment contains the end record's signature, so a reader searching backwards meets this
    // false one first and has to pass over it.
    const std::string comment = "made by a test, with PK\x05\x06 inside";
    // The last two bytes of the end record are the comment length, low byte first. The comment is
    // shorter than 256 bytes, so the high byte can stay zero.
    zip[zip.size() - 2] = static_cast<char>(comment.size());
    zip += comment;
    EXPECT_EQ(ReadZipEntry(zip, "doc.kml"), "content");
}

TEST(ZipFile, ReaderRefusesADamagedArchive)
{
    // The noise does not shrink, which keeps the packed data long enough for the damage at 40 and
    // 100 bytes into it.
    const std::string content = std::string(5000, 'x') + "the KML document" + Noise(3000);
    const std::string good = ZipSingleFile("doc.kml", content);
    // The packed data starts after the local header and the 7 characters of "doc.kml".
    const std::size_t data = 30 + 7;
    // The directory's offset stands 16 bytes into the 22-byte end record, hence 6 from the end.
    const std::size_t central = Le32(good, good.size() - 6);
    const std::size_t end = good.size() - 22;
    // The undamaged archive must read well, or the refusals below would prove nothing.
    ASSERT_TRUE(ReadZipEntry(good, "doc.kml") == content);

    struct Damage {
        const char* what;
        std::function<void(std::string&)> apply;
    };
    // The offsets come from the good archive and hold for each damage, as each starts from a fresh
    // copy. Where a field is changed in both headers they still agree, so comparing them is not
    // enough to notice the damage.
    const Damage damages[] = {
        {"empty", [](std::string& z) { z.clear(); }},
        {"not a zip", [](std::string& z) { z = "PK but not really a zip archive at all"; }},
        {"cut by one byte", [](std::string& z) { z.pop_back(); }},
        {"cut in half", [](std::string& z) { z.resize(z.size() / 2); }},
        {"a byte of the data changed", [&](std::string& z) { z[data + 40] ^= 0x55; }},
        {"the data cut short", [&](std::string& z) { z.erase(data + 100, 1); }},
        {"CRC wrong in both headers",
         [&](std::string& z) {
             z[14] ^= 1;
             z[central + 16] ^= 1;
         }},
        {"CRC wrong in the local header", [](std::string& z) { z[14] ^= 1; }},
        {"size one more in both headers",
         [&](std::string& z) {
             SetLe32(z, 22, Le32(z, 22) + 1);
             SetLe32(z, central + 24, Le32(z, central + 24) + 1);
         }},
        {"size one less in both headers",
         [&](std::string& z) {
             SetLe32(z, 22, Le32(z, 22) - 1);
             SetLe32(z, central + 24, Le32(z, central + 24) - 1);
         }},
        {"packed size one less in both headers",
         [&](std::string& z) {
             SetLe32(z, 18, Le32(z, 18) - 1);
             SetLe32(z, central + 20, Le32(z, central + 20) - 1);
         }},
        {"local signature", [](std::string& z) { z[0] = 'X'; }},
        {"central signature", [&](std::string& z) { z[central] = 'X'; }},
        {"end signature", [&](std::string& z) { z[end] = 'X'; }},
        {"central directory beyond the end", [&](std::string& z) { SetLe32(z, end + 16, 0x7FFFFFFF); }},
        {"central directory too long", [&](std::string& z) { SetLe32(z, end + 12, 47 + 7); }},
        {"local header offset beyond", [&](std::string& z) { SetLe32(z, central + 42, central); }},
        {"name length beyond the directory", [&](std::string& z) { z[central + 28] = 100; }},
        {"local name differs", [](std::string& z) { z[30] = 'D'; }},
        {"stored instead of deflated",
         [&](std::string& z) {
             z[8] = 0;
             z[central + 10] = 0;
         }},
        {"encrypted",
         [&](std::string& z) {
             // Bit 0 of the flags marks an encrypted entry.
             z[6] |= 1;
             z[central + 8] |= 1;
         }},
        {"zip64 sizes",
         [&](std::string& z) {
             // A size of all ones says that the real one stands in a zip64 extra field.
             SetLe32(z, 18, 0xFFFFFFFF);
             SetLe32(z, central + 20, 0xFFFFFFFF);
         }},
        {"comment length beyond the end", [&](std::string& z) { z[end + 20] = 1; }},
    };
    for (const Damage& d : damages) {
        std::string zip = good;
        d.apply(zip);
        EXPECT_FALSE(ReadZipEntry(zip, "doc.kml").has_value()) << d.what;
    }
}

TEST(ZipFile, RefusesANameTooLongForTheHeaders)
{
    // The headers hold the name's length in 16 bits: 0xFFFF is the longest that fits, and 0x10000
    // would wrap to 0.
    EXPECT_THROW(ZipSingleFile(std::string(0x10000, 'n'), "x"), std::length_error);
    EXPECT_EQ(ReadZipEntry(ZipSingleFile(std::string(0xFFFF, 'n'), "x"), std::string(0xFFFF, 'n')), "x");
}

}  // namespace
