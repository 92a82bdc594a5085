#pragma once

// Windows only: the user's regional settings.

#include <string>

// The settings' text of `type` (LOCALE_SLIST, LOCALE_SDECIMAL and so on), or an empty text
// when the system gives none.
std::wstring UserLocaleText(unsigned long type);
