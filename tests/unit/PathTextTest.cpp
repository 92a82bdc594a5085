#include "job/PathText.h"

#include <gtest/gtest.h>

#include <cctype>

namespace {

// In code page 932 this letter's second byte is "\"; as UTF-16 it is one unit like any other.
const std::wstring Hyo = L"\u8868";
// A letter outside the Basic Multilingual Plane: two units in UTF-16.
const std::wstring Shikaru = L"\U00020B9F";
// Romanian letters that code page 1250 lacks (s and t with a comma below).
const std::wstring Proiectii = L"Proiec\u021B\u0219ii \u0218\u021A";

struct PathCase {
    const char* what;
    std::wstring path;
    std::wstring extension, name, directory, coordOutput;
};

void PrintTo(const PathCase& c, std::ostream* os)
{
    *os << c.what;
}

class PathOperations : public testing::TestWithParam<PathCase> {};

TEST_P(PathOperations, SplitAndDerive)
{
    const PathCase& c = GetParam();
    EXPECT_EQ(ExtensionPart(c.path), c.extension);
    EXPECT_EQ(NamePart(c.path), c.name);
    EXPECT_EQ(DirectoryPart(c.path), c.directory);
    EXPECT_EQ(DeriveCoordOutput(c.path), c.coordOutput);
}

INSTANTIATE_TEST_SUITE_P(
    , PathOperations,
    testing::Values(
        PathCase{"folder", L"C:\\Data\\a.coo", L".coo", L"a.coo", L"C:\\Data", L"C:\\Data\\a.csv"},
        PathCase{"root keeps its delimiter", L"C:\\a.coo", L".coo", L"a.coo", L"C:\\", L"C:\\a.csv"},
        PathCase{"bare name", L"a.coo", L".coo", L"a.coo", L"", L"a.csv"},
        PathCase{"upper-case CSV", L"D:\\x\\pts.CSV", L".CSV", L"pts.CSV", L"D:\\x", L"D:\\x\\pts (1).csv"},
        PathCase{"lower-case csv", L"D:\\x\\pts.csv", L".csv", L"pts.csv", L"D:\\x", L"D:\\x\\pts (1).csv"},
        PathCase{"mixed-case csv", L"D:\\x\\pts.cSv", L".cSv", L"pts.cSv", L"D:\\x", L"D:\\x\\pts (1).csv"},
        PathCase{"csv with more after it", L"D:\\x\\pts.csvx", L".csvx", L"pts.csvx", L"D:\\x", L"D:\\x\\pts.csv"},
        PathCase{"txt", L"D:\\x\\pts.txt", L".txt", L"pts.txt", L"D:\\x", L"D:\\x\\pts.csv"},
        PathCase{"dot in a folder name", L"D:\\x.y\\pts", L"", L"pts", L"D:\\x.y", L"D:\\x.y\\pts.csv"},
        PathCase{"two extensions", L"D:\\x\\pts.csv.bak", L".bak", L"pts.csv.bak", L"D:\\x", L"D:\\x\\pts.csv.csv"},
        PathCase{"drive-relative", L"C:a.coo", L".coo", L"a.coo", L"C:", L"C:a.csv"},
        PathCase{"doubled backslash", L"C:\\Data\\\\a", L"", L"a", L"C:\\Data\\\\", L"C:\\Data\\\\a.csv"},
        PathCase{"network share", L"\\\\srv\\share\\a.geo", L".geo", L"a.geo", L"\\\\srv\\share",
                 L"\\\\srv\\share\\a.csv"},
        PathCase{"trailing backslash", L"C:\\Data\\", L"", L"", L"C:\\Data", L"C:\\Data\\.csv"},
        PathCase{"empty", L"", L"", L"", L"", L".csv"},
        // Letters are never delimiters, whatever an 8-bit code page would make of them.
        PathCase{"letter ends the name", L"C:\\x." + Hyo, L"." + Hyo, L"x." + Hyo, L"C:\\", L"C:\\x.csv"},
        PathCase{"letter before the last backslash", L"C:\\" + Hyo + L"\\a.coo", L".coo", L"a.coo", L"C:\\" + Hyo,
                 L"C:\\" + Hyo + L"\\a.csv"},
        PathCase{"letter of two units", L"C:\\" + Shikaru + L"\\" + Shikaru + L".CSV", L".CSV", Shikaru + L".CSV",
                 L"C:\\" + Shikaru, L"C:\\" + Shikaru + L"\\" + Shikaru + L" (1).csv"},
        PathCase{"comma-below letters", L"C:\\Users\\\u0218tefan\\" + Proiectii + L"\\pts.coo", L".coo", L"pts.coo",
                 L"C:\\Users\\\u0218tefan\\" + Proiectii, L"C:\\Users\\\u0218tefan\\" + Proiectii + L"\\pts.csv"}),
    [](const auto& info) {
        std::string name;
        for (char c : std::string(info.param.what))
            name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        return name;
    });

TEST(ReplaceExtension, ReplacesOnlyAnExtensionOfTheName)
{
    EXPECT_EQ(ReplaceExtension(L"..\\..\\_Points\\GEdraw_Test.coo", L".kmz"), L"..\\..\\_Points\\GEdraw_Test.kmz");
    EXPECT_EQ(ReplaceExtension(L"D:\\x.y\\pts", L".kmz"), L"D:\\x.y\\pts.kmz");
    EXPECT_EQ(ReplaceExtension(L"pts.", L".kmz"), L"pts.kmz");
    EXPECT_EQ(ReplaceExtension(L".coo", L".kmz"), L".kmz");
    EXPECT_EQ(ReplaceExtension(L"C:\\" + Hyo, L".kmz"), L"C:\\" + Hyo + L".kmz");
    EXPECT_EQ(ReplaceExtension(L"D:\\" + Proiectii + L"\\e.coo", L".kmz"), L"D:\\" + Proiectii + L"\\e.kmz");
}

TEST(ExpandedFromBuffer, TakesTheBufferOnlyWhenThePathFits)
{
    const wchar_t buffer[] = L"C:\\A\\_Points\\TestFile.coo";
    EXPECT_EQ(ExpandedFromBuffer(25, buffer, 260), std::wstring(buffer));
    EXPECT_EQ(ExpandedFromBuffer(259, std::wstring(259, L'\u021B').c_str(), 260), std::wstring(259, L'\u021B'));
    EXPECT_EQ(ExpandedFromBuffer(0, buffer, 260), std::wstring());
    // A result that does not fit reports the size it needs, with its terminating zero.
    EXPECT_EQ(ExpandedFromBuffer(260, buffer, 260), std::nullopt);
    EXPECT_EQ(ExpandedFromBuffer(301, buffer, 260), std::nullopt);
}

// The absolute form as the system gives it, for the cases below: a drive's or a share's path as
// it is, a device's name as the device, an empty path none, any other below C:\work.
std::optional<std::wstring> FakeAbsolute(const std::wstring& path)
{
    if (path.empty())
        return std::nullopt;
    if (path == L"NUL")
        return L"\\\\.\\NUL";
    if (path.starts_with(L"\\\\") || path.starts_with(L"//") || (path.size() > 1 && path[1] == L':'))
        return path;
    return L"C:\\work\\" + path;
}

TEST(ExtendedLengthPath, PrefixesTheAbsoluteFormAndKeepsPrefixedPaths)
{
    const std::wstring deep = L"C:\\" + std::wstring(1200, L'\u0219') + L"\\TestFile.coo";
    struct Case {
        const char* name;
        std::wstring path, extended;
    } cases[] = {
        {"a drive's path", L"C:\\Data\\a.coo", L"\\\\?\\C:\\Data\\a.coo"},
        {"a relative path", L"_Points\\a.coo", L"\\\\?\\C:\\work\\_Points\\a.coo"},
        {"slashes", L"C:/Data/a.coo", L"\\\\?\\C:\\Data\\a.coo"},
        {"a share", L"\\\\srv\\share\\a.coo", L"\\\\?\\UNC\\srv\\share\\a.coo"},
        {"a share by slashes", L"//srv/share/a.coo", L"\\\\?\\UNC\\srv\\share\\a.coo"},
        {"longer than MAX_PATH", deep, L"\\\\?\\" + deep},
        {"already extended, kept with its slash", L"\\\\?\\C:\\Data/a.coo", L"\\\\?\\C:\\Data/a.coo"},
        {"an extended share", L"\\\\?\\UNC\\srv\\share\\a.coo", L"\\\\?\\UNC\\srv\\share\\a.coo"},
        {"a device", L"\\\\.\\COM1", L"\\\\.\\COM1"},
        {"the object manager's form", L"\\??\\C:\\Data\\a.coo", L"\\??\\C:\\Data\\a.coo"},
        {"a name that is a device", L"NUL", L"\\\\.\\NUL"},
        {"no absolute form", L"", L""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ExtendedLengthPath(c.path, FakeAbsolute), c.extended) << c.name;
}

}  // namespace
