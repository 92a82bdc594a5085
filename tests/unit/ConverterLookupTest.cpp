/*
 * Covers the text side of the converter search, with no disk or registry: PATH is cut into
 * folders, a folder is joined with the program's name, and the result counts only if it is
 * absolute.
 */
#include "converter/ConverterLookup.h"

#include <gtest/gtest.h>

namespace {

TEST(ConverterLookup, SplitsPathIntoFolders)
{
    // Empty entries vanish and quotes come off, but "." and a trailing backslash stay.
    EXPECT_EQ(
        SearchFolders(L"C:\\windows;;\"C:\\Program Files\\Velquor\";.;tools\\;\\\\srv\\bin;"),
        (std::vector<std::wstring>{L"C:\\windows", L"C:\\Program Files\\Velquor", L".", L"tools\\", L"\\\\srv\\bin"}));
    EXPECT_TRUE(SearchFolders(L"").empty());
}

TEST(ConverterLookup, TakesOnlyAbsolutePaths)
{
    for (const wchar_t* path : {L"C:\\tools\\Velquor.exe", L"c:/tools/Velquor.exe", L"\\\\srv\\Velquor.exe"})
        EXPECT_TRUE(IsAbsolutePath(path)) << path;
    // "C:Velquor.exe" and "\Velquor.exe" still depend on a current directory or drive.
    for (const wchar_t* path : {L"Velquor.exe", L".\\Velquor.exe", L"C:Velquor.exe", L"\\Velquor.exe", L""})
        EXPECT_FALSE(IsAbsolutePath(path)) << path;
}

TEST(ConverterLookup, JoinsAndUnquotes)
{
    EXPECT_EQ(JoinPath(L"C:\\bin", ConverterName), L"C:\\bin\\Velquor.exe");
    EXPECT_EQ(JoinPath(L"C:\\bin\\", ConverterName), L"C:\\bin\\Velquor.exe");
    EXPECT_EQ(Unquoted(L" \"C:\\Program Files\\Velquor.exe\" "), L"C:\\Program Files\\Velquor.exe");
    EXPECT_EQ(Unquoted(L"C:\\V\\Velquor.exe"), L"C:\\V\\Velquor.exe");
    // A lone quote has no partner and stays.
    EXPECT_EQ(Unquoted(L"\""), L"\"");
}

}  // namespace
