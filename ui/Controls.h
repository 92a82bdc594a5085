#pragma once

// The kinds of control the main window is built from. All text is 8-bit ANSI text, like the
// paths the window holds.

#include <windows.h>

#include <string>

// Registers our own control classes and the common controls we use; once, before any window.
void InitControls();

// A label that sizes itself to its text in its font; `&` shows as itself.
HWND CreateLabel(HWND parent, int id, POINT at, const char* text, HFONT font);

// An edit with its caption in a label above its left edge (identifier id + LabelIdOffset).
// The label moves, shows, hides, enables and disables with the edit.
HWND CreateLabeledEdit(HWND parent, int id, const RECT& bounds, const char* label, HFONT font);

// The model index field: an edit with two spin buttons inside its right edge, stepping and
// filtering as the model index asks.
HWND CreateSpinEdit(HWND parent, int id, const RECT& bounds, HFONT font);

HWND CreateButton(HWND parent, int id, const RECT& bounds, const char* caption, bool wraps, HFONT font);
HWND CreateCheckBox(HWND parent, int id, const RECT& bounds, const char* caption, HFONT font);

// An etched line along the top edge of its bounds.
HWND CreateBevel(HWND parent, int id, const RECT& bounds);

// A progress bar with the range 0 to 100.
HWND CreateProgressBar(HWND parent, int id, const RECT& bounds);

RECT BoundsInParent(HWND window);
std::string WindowText(HWND window);
void SetText(HWND window, const std::string& text);
