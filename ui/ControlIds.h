#pragma once

// Control identifiers of the main window. The end-to-end driver finds the controls by them.
// A labelled edit's label has the edit's identifier plus LabelIdOffset.
enum ControlId : int {
    IdLabelNote = 100,
    IdLabeledEditMtr,
    IdButtonSelMtr,
    IdSpinEditMidx,
    IdLabelMidx,
    IdCheckBoxUseReversed,
    IdLabeledEditInp,
    IdButtonSelCoo,
    IdLabeledEditOutCsv,
    IdButtonConvert,
    IdBevel1,
    IdLabeledEditCooEnts,
    IdButtonSelCooEnts,
    IdLabeledEditOutKmz,
    IdButtonConvToKmz,
    IdButtonConvAndDrawGE,
    IdProgressBar1,
};

inline constexpr int LabelIdOffset = 100;
// The spin buttons are a child of the spin edit.
inline constexpr int IdSpinButtons = 300;

inline constexpr const wchar_t* MainWindowClass = L"TForm1";
inline constexpr const wchar_t* MainWindowCaption = L"Test external use for Velquor";
