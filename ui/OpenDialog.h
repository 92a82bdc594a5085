#pragma once

#include "job/Job.h"

#include <windows.h>

#include <optional>
#include <string>

// An open-file dialog that keeps its settings, and the filter entry last picked, for the run.
class TOpenDialog {
public:
    explicit TOpenDialog(const DialogSettings& settings) : settings_(settings) {}

    // The chosen file's full path, or nothing on a cancel or a failure of the dialog.
    std::optional<std::wstring> Execute(HWND owner, const PickerStart& start);

private:
    const DialogSettings& settings_;
    DWORD filterIndex_ = 1;
};
