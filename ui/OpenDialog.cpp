#include "OpenDialog.h"

#include "platform/LoadedOnFirstUse.h"

#include <commdlg.h>

#include <algorithm>

std::optional<std::wstring> TOpenDialog::Execute(HWND owner, const PickerStart& start)
{
    // Entries separated by NUL, the list ended by a second NUL.
    std::wstring filter = settings_.filter;
    std::replace(filter.begin(), filter.end(), L'|', L'\0');
    filter += L'\0';

    wchar_t name[MAX_PATH + 1] = {};
    start.name.copy(name, MAX_PATH);

    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = owner;
    dialog.lpstrFilter = filter.c_str();
    dialog.nFilterIndex = filterIndex_;
    dialog.lpstrFile = name;
    dialog.nMaxFile = MAX_PATH;
    dialog.lpstrInitialDir = start.directory.empty() ? nullptr : start.directory.c_str();
    dialog.lpstrDefExt = *settings_.defaultExtension ? settings_.defaultExtension : nullptr;
    // A typed name is accepted whether or not the file or its folder exists.
    dialog.Flags = OFN_HIDEREADONLY | OFN_ENABLESIZING | OFN_EXPLORER;
    // Loaded on first use: start-up then does without the dialogs and the libraries they bring.
    static const auto getOpenFileName =
        LoadedOnFirstUse<decltype(GetOpenFileNameW)>(L"comdlg32.dll", "GetOpenFileNameW");
    if (!getOpenFileName(&dialog))
        return std::nullopt;
    filterIndex_ = dialog.nFilterIndex;
    return std::wstring(name);
}
