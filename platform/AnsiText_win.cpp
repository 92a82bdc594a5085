#include "AnsiText.h"

#include <windows.h>

std::wstring AnsiToWide(std::string_view text)
{
    if (text.empty())
        return {};
    int size = static_cast<int>(text.size());
    int length = MultiByteToWideChar(CP_THREAD_ACP, 0, text.data(), size, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_THREAD_ACP, 0, text.data(), size, wide.data(), length);
    return wide;
}

namespace {

std::string Narrowed(UINT codePage, std::wstring_view text)
{
    if (text.empty())
        return {};
    int size = static_cast<int>(text.size());
    int length = WideCharToMultiByte(codePage, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
    std::string narrow(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(codePage, 0, text.data(), size, narrow.data(), length, nullptr, nullptr);
    return narrow;
}

}  // namespace

std::string WideToAnsi(std::wstring_view text)
{
    return Narrowed(CP_THREAD_ACP, text);
}

std::string WideToUtf8(std::wstring_view text)
{
    return Narrowed(CP_UTF8, text);
}
