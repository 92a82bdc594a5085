#include "platform/WindowsPathText.h"

#include <gtest/gtest.h>

namespace {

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
