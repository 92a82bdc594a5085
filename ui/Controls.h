#pragma once

// The kinds of control the main window is built from: Unicode windows, so that a path keeps
// every letter the user typed or picked, whatever the ANSI code page holds.

#include <windows.h>

#include <string>

// Registers our own control classes and the common controls we use; once, before any window.
void InitControls();

// A label that sizes itself to its text in its font; `&` shows as itself.
HWND CreateLabel(HWND parent, int id, POINT at, const wchar_t* text, HFONT font);

// An edit with its caption in a label above its left edge (identifier id + LabelIdOffset).
// The label moves, shows, hides, enables and disables with the edit.
HWND CreateLabeledEdit(HWND parent, int id, const RECT& bounds, const wchar_t* label, HFONT font);

// The model index field: an edit with two spin buttons inside its right edge, stepping and
// filtering as the model index asks.
HWND CreateSpinEdit(HWND parent, int id, const RECT& bounds, HFONT font);

HWND CreateButton(HWND parent, int id, const RECT& bounds, const wchar_t* caption, bool wraps, HFONT font);
HWND CreateCheckBox(HWND parent, int id, const RECT& bounds, const wchar_t* caption, HFONT font);

// An etched line along the top edge of its bounds.
HWND CreateBevel(HWND parent, int id, const RECT& bounds);

// A progress bar with the range 0 to 100; screen readers read `name` for it, where a field
// reads its label.
HWND CreateProgressBar(HWND parent, int id, const RECT& bounds, const wchar_t* name);

RECT BoundsInParent(HWND window);
// A control's place in its parent, a labelled edit's with its label.
RECT BoundsWithLabel(HWND control);
std::wstring WindowText(HWND window);
void SetText(HWND window, const std::wstring& text);
