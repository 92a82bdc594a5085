#pragma once

// The form as designed, as the driver sees it from outside: each control's kind, place, size
// and text, and the progress bar along the bottom of the client area.

#include "driver/AppDriver.h"

#include <ostream>
#include <string>

inline constexpr int ScrollWidth = 869;   // right edge of the bevel
inline constexpr int ScrollHeight = 408;  // bottom of the lowest button plus the progress bar
inline constexpr int BarHeight = 19;

bool operator==(const RECT& a, const RECT& b);
std::ostream& operator<<(std::ostream& out, const RECT& r);

RECT Rect(int left, int top, int width, int height);
// The progress bar lies along the bottom of the larger of client and scrollable area.
RECT ExpectedBarPlace(const RECT& client);
// Labels size themselves to their text in the window's font, which here is Wine's own
// "MS Sans Serif"; so their sizes are measured, not taken from the design font.
SIZE TextExtent(const std::wstring& text, bool underlined);
// A label's place: sized to its text in the window's font.
RECT LabelRect(int left, int top, const std::wstring& text, bool underlined = false);

// The five path fields as they should read.
struct PathTexts {
    std::wstring modelFile, coordInput, coordOutput, entitiesInput, entitiesOutput;
};

// Every control of the form has its kind, place, size and text; the check box is checked, the
// bar empty with its range 0 to 100.
void ExpectFormAsDesigned(const App& app, const PathTexts& paths);
