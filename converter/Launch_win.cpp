#include "Launch.h"

#include "ConverterLookup.h"

#include "platform/Environment.h"
#include "platform/LoadedOnFirstUse.h"

#include <objbase.h>
#include <shellapi.h>

namespace {

bool IsFile(const std::wstring& path)
{
    DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::wstring Folder(UINT(WINAPI* get)(LPWSTR, UINT))
{
    wchar_t buffer[MAX_PATH];
    UINT length = get(buffer, MAX_PATH);
    return length > 0 && length < MAX_PATH ? std::wstring(buffer, length) : std::wstring();
}

std::wstring ExpandEnvironment(const std::wstring& text)
{
    DWORD size = ExpandEnvironmentStringsW(text.c_str(), nullptr, 0);
    if (size == 0)
        return text;
    std::wstring expanded(size, L'\0');
    // The environment may have changed between the two calls: the value is then taken as it stands.
    DWORD written = ExpandEnvironmentStringsW(text.c_str(), expanded.data(), size);
    if (written == 0 || written > size)
        return text;
    expanded.resize(written - 1);
    return expanded;
}

std::wstring AppPathsEntry(HKEY root)
{
    DWORD size = 0;
    if (RegGetValueW(root, ConverterAppPathsKey, nullptr, RRF_RT_REG_SZ | RRF_RT_REG_EXPAND_SZ | RRF_NOEXPAND, nullptr,
                     nullptr, &size) != ERROR_SUCCESS)
        return {};
    std::wstring value(size / sizeof(wchar_t), L'\0');
    if (RegGetValueW(root, ConverterAppPathsKey, nullptr, RRF_RT_REG_SZ | RRF_RT_REG_EXPAND_SZ | RRF_NOEXPAND, nullptr,
                     value.data(), &size) != ERROR_SUCCESS)
        return {};
    value.resize(wcsnlen(value.c_str(), value.size()));
    return Unquoted(ExpandEnvironment(value));
}

}  // namespace

std::optional<std::wstring> FindConverter()
{
    // Each candidate is tried as it comes, in this order.
    auto isConverter = [](const std::wstring& candidate) { return IsAbsolutePath(candidate) && IsFile(candidate); };
    for (const std::wstring& folder : {Folder(GetWindowsDirectoryW), Folder(GetSystemDirectoryW)})
        if (std::wstring candidate = JoinPath(folder, ConverterName); !folder.empty() && isConverter(candidate))
            return candidate;
    for (const std::wstring& folder : SearchFolders(EnvironmentVariable(L"PATH")))
        if (std::wstring candidate = JoinPath(folder, ConverterName); isConverter(candidate))
            return candidate;
    for (HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE})
        if (std::wstring registered = AppPathsEntry(root); !registered.empty() && isConverter(registered))
            return registered;
    return std::nullopt;
}

bool LaunchConverter(HWND owner, const std::wstring& parameters)
{
    std::optional<std::wstring> converter = FindConverter();
    if (!converter)
        return false;
    // The shell is loaded on first use: start-up then does without it and the libraries it brings.
    static const auto shellExecute = LoadedOnFirstUse<decltype(ShellExecuteW)>(L"shell32.dll", "ShellExecuteW");
    // The shell may hand the start to an extension of its own, which needs COM on this thread.
    [[maybe_unused]] static const HRESULT com = LoadedOnFirstUse<decltype(CoInitializeEx)>(
        L"ole32.dll", "CoInitializeEx")(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    shellExecute(owner, L"open", converter->c_str(), parameters.c_str(), nullptr, SW_SHOWNORMAL);
    return true;
}
