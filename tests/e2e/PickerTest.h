#pragma once

// The "Select file" buttons and Wine's open dialog, as the picker tests drive them.

#include "ProgramTest.h"

#include <dlgs.h>

#include <map>

inline constexpr int PathFields[] = {IdLabeledEditMtr, IdLabeledEditInp, IdLabeledEditOutCsv, IdLabeledEditCooEnts,
                                     IdLabeledEditOutKmz};

class PickerTest : public ProgramTest {
protected:
    using ProgramTest::ProgramTest;

    std::map<int, std::wstring> PathTexts() const
    {
        std::map<int, std::wstring> texts;
        for (int id : PathFields)
            texts[id] = Text(id);
        return texts;
    }

    HWND OpenPicker(int button) const
    {
        app->Click(Control(button));
        return app->WaitForOpenDialog();
    }

    // Types a name into the dialog's file name box and accepts it.
    void Choose(HWND dialog, const std::wstring& name) const
    {
        app->SetText(GetDlgItem(dialog, cmb13), name);
        ASSERT_TRUE(app->Answer(dialog, IDOK));
    }

    std::wstring FilterEntry(HWND dialog, int index) const
    {
        HWND filter = GetDlgItem(dialog, cmb1);
        std::wstring text(static_cast<std::size_t>(SendMessageW(filter, CB_GETLBTEXTLEN, index, 0)) + 1, L'\0');
        text.resize(
            static_cast<std::size_t>(SendMessageW(filter, CB_GETLBTEXT, index, reinterpret_cast<LPARAM>(text.data()))));
        return text;
    }

    // Chooses a filter entry as the drop-down list does.
    void SelectFilter(HWND dialog, int index) const
    {
        HWND filter = GetDlgItem(dialog, cmb1);
        SendMessageW(filter, CB_SETCURSEL, index, 0);
        SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(cmb1, CBN_SELENDOK), reinterpret_cast<LPARAM>(filter));
    }
};
