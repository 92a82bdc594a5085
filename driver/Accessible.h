#pragma once

// Windows only: another program's windows as a screen reader sees them, through oleacc from
// this process, and the keyboard state of the program's thread.

#include <windows.h>

#include <optional>
#include <string>

// The name of a window's client object as oleacc gives it (AccessibleObjectFromWindow): empty
// when the object has no name, none when there is no object.
std::optional<std::wstring> AccessibleName(HWND window);

// The active window and the focus of another program's thread (GetGUIThreadInfo); both null
// when the thread has none.
struct ThreadFocus {
    HWND active = nullptr;
    HWND focus = nullptr;
};
ThreadFocus FocusOf(DWORD threadId);
