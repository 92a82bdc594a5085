#pragma once

// The dialog peer's template and its controls, shared by DialogPeer.rc and DialogPeer.cpp.
#define IDD_MAIN 1
#define IDC_NOTE 100
#define IDC_MODEL_FILE 101
#define IDC_SELECT_MODEL 102
#define IDC_MODEL_INDEX 103
#define IDC_MODEL_INDEX_SPIN 104
#define IDC_USE_REVERSED 105
#define IDC_COORD_INPUT 106
#define IDC_SELECT_COORD 107
#define IDC_COORD_OUTPUT 108
#define IDC_CONVERT 109
#define IDC_BEVEL 110
#define IDC_ENTITIES_INPUT 111
#define IDC_SELECT_ENTITIES 112
#define IDC_ENTITIES_OUTPUT 113
#define IDC_TO_KMZ 114
#define IDC_TO_EARTH 115
#define IDC_PROGRESS 116
