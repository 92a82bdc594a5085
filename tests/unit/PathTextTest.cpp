/*
 * Splits Windows paths into folder, name and extension and derives output paths from them, purely
 * as text. One table runs each path through all four operations, so the parts can be checked
 * against each other. Letters whose encoding in an 8-bit code page would contain a backslash, or
 * that take two UTF-16 units, run through the cases to show that only real delimiters count.
 */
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
    // The extension includes its dot and is also part of the name; the directory normally comes
    // without its last delimiter.
    std::wstring extension, name, directory, coordOutput;
};

// Failure output then names the case by its description.
void PrintTo(const PathCase& c, std::ostream* os)
{
    *os << c.what;
}

class PathOperations : public testing::TestWithParam<PathCase> {};

// The expectations do not stop at the first failure, so one run shows every part of a path that
// went wrong.
TEST_P(PathOperations, SplitAndDerive)
{
    const PathCase& c = GetParam();
    EXPECT_EQ(ExtensionPart(c.path), c.extension);
    EXPECT_EQ(NamePart(c.path), c.name);
    EXPECT_EQ(DirectoryPart(c.path), c.directory);
    EXPECT_EQ(DeriveCoordOutput(c.path), c.coordOutput);
}

// Only the last dot after the last delimiter starts an extension: "pts.csv.bak" has ".bak" and
// becomes "pts.csv.csv", and the dot in "x.y" belongs to the folder. The " (1)" is added for
// exactly ".csv" in any case, so ".csvx" is simply replaced. The directory keeps its final
// backslash after a drive's colon or another backslash.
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
        // GoogleTest allows only letters, digits and underscores here, so "two extensions" becomes
        // "two_extensions". Descriptions must still differ after this, because test names have to
        // be unique.
        std::string name;
        // The cast matters because isalnum is undefined for negative char values.
        for (char c : std::string(info.param.what))
            name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        return name;
    });

TEST(ReplaceExtension, ReplacesOnlyAnExtensionOfTheName)
{
    // The dots of ".." are not taken for an extension, as they come before the last delimiter.
    EXPECT_EQ(ReplaceExtension(L"..\\..\\_Points\\GEdraw_Test.coo", L".kmz"), L"..\\..\\_Points\\GEdraw_Test.kmz");
    // With no extension in the name, the new one is appended and the folder's dot is left alone.
    EXPECT_EQ(ReplaceExtension(L"D:\\x.y\\pts", L".kmz"), L"D:\\x.y\\pts.kmz");
    // A final dot counts as an empty extension and is replaced, so the result has one dot and not
    // two.
    EXPECT_EQ(ReplaceExtension(L"pts.", L".kmz"), L"pts.kmz");
    // A name that is nothing but an extension is replaced whole.
    EXPECT_EQ(ReplaceExtension(L".coo", L".kmz"), L".kmz");
    // Read as code page 932 bytes, this letter would end in a backslash and the name would seem
    // empty.
    EXPECT_EQ(ReplaceExtension(L"C:\\" + Hyo, L".kmz"), L"C:\\" + Hyo + L".kmz");
    EXPECT_EQ(ReplaceExtension(L"D:\\" + Proiectii + L"\\e.coo", L".kmz"), L"D:\\" + Proiectii + L"\\e.kmz");
}

}  // namespace
