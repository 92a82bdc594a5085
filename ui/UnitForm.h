#pragma once

#include "OpenDialog.h"
#include "converter/ConverterRequest.h"
#include "job/JobFields.h"

#include <windows.h>

#include <vector>

// The main window: the job's controls, the three pickers, the three converter requests and
// the converter's notices.
class TForm1 {
public:
    TForm1();
    ~TForm1();
    TForm1(const TForm1&) = delete;
    TForm1& operator=(const TForm1&) = delete;

    // Shows the window as the process was asked to.
    void Show(int showCommand);

    // Tab and Shift+Tab move the focus through the controls in tab order; they and the arrow
    // keys show the focus cues.
    bool DialogKey(const MSG& message);

    HWND Handle = nullptr;

    HWND ProgressBar1 = nullptr;
    HWND LabeledEditMtr = nullptr;
    HWND ButtonSelMtr = nullptr;
    HWND LabeledEditInp = nullptr;
    HWND ButtonSelCoo = nullptr;
    HWND LabeledEditOutCsv = nullptr;
    HWND ButtonConvert = nullptr;
    TOpenDialog OpenDialog1;
    TOpenDialog OpenDialog2;
    HWND SpinEditMidx = nullptr;
    HWND LabelMidx = nullptr;
    HWND CheckBoxUseReversed = nullptr;
    HWND LabeledEditOutKmz = nullptr;
    HWND ButtonConvToKmz = nullptr;
    HWND ButtonConvAndDrawGE = nullptr;
    HWND LabeledEditCooEnts = nullptr;
    HWND ButtonSelCooEnts = nullptr;
    HWND Bevel1 = nullptr;
    HWND LabelNote = nullptr;

private:
    struct ControlDesc;
    static const ControlDesc Form[];

    static LRESULT CALLBACK StaticWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);

    void FormCreate();
    void ButtonSelMtrClick();
    void ButtonSelCooClick();
    void ButtonSelCooEntsClick();
    void ButtonConvertClick();
    void ButtonConvToKmzClick();
    void ButtonConvAndDrawGEClick();
    LRESULT CopyDataReceived(const COPYDATASTRUCT* data);

    void CreateControls();
    HFONT FontFor(unsigned style) const;
    void Click(int id);

    JobFields Fields() const;
    void WriteFields(const JobFields& fields);
    void WritePaths(const JobFields& fields);
    void Pick(Picker picker, TOpenDialog& dialog);
    void Request(RequestKind kind);
    void SetProgress(int position);

    void UpdateScrollBars();
    void Scroll(int bar, WORD request);
    void Arrange();

    void ScrollIntoView(HWND control);
    void ShowFocusCues();
    void SelectNext(bool forward);
    void RestoreFocus();

    HFONT WindowFont = nullptr;
    HFONT BoldFont = nullptr;
    HFONT UnderlinedFont = nullptr;
    std::vector<RECT> Bounds;  // each control's place in the scrollable area, as scaled
    std::vector<HWND> TabOrder;
    SIZE ScrollRange{};
    bool Arranging = false;
    HWND FocusedControl = nullptr;
};
