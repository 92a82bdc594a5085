#pragma once

// A name for a control that has no label of its own, given where screen readers ask for it.

#include <windows.h>

// The answer to WM_GETOBJECT: for the control's client object, the system's own accessible
// object of the control, named `name`; 0 for any other object, or where the system cannot
// make one, so that the system answers as it would.
LRESULT NamedAccessibleObject(HWND control, WPARAM wParam, LPARAM lParam, const wchar_t* name);
