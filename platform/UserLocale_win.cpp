/*
 * Fetches a regional setting in two calls: one without a buffer, which only reports the length
 * needed, and one that fills the text.
 */
#include "UserLocale.h"

#include <windows.h>

std::wstring UserLocaleText(unsigned long type)
{
    int size = GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, type, nullptr, 0);
    if (size <= 0)
        return {};
    std::wstring text(static_cast<std::size_t>(size), L'\0');
    size = GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, type, text.data(), size);
    // The size counts the closing null.
    text.resize(size > 0 ? static_cast<std::size_t>(size) - 1 : 0);
    return text;
}
