/*
 * Asks the system about another program's windows: the accessible name of a window through COM,
 * and a thread's active and focused windows through GetGUIThreadInfo. The two functions are
 * independent and report failure as an empty result.
 */
#include "Accessible.h"

#include <oleacc.h>

std::optional<std::wstring> AccessibleName(HWND window)
{
    // oleacc's objects are COM objects, and a program's own object comes through COM.
    static const HRESULT apartment = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    // S_FALSE, for a thread already initialised, counts as success here.
    if (FAILED(apartment))
        return std::nullopt;
    IAccessible* object = nullptr;
    if (FAILED(AccessibleObjectFromWindow(window, static_cast<DWORD>(OBJID_CLIENT), __uuidof(IAccessible),
                                          reinterpret_cast<void**>(&object))) ||
        !object)
        return std::nullopt;
    VARIANT self{};
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    BSTR name = nullptr;
    HRESULT result = object->get_accName(self, &name);
    object->Release();
    if (FAILED(result))
        return std::nullopt;
    // A successful call may still leave the name null, which becomes an empty text.
    std::wstring text = name ? std::wstring(name, SysStringLen(name)) : std::wstring();
    SysFreeString(name);
    return text;
}

ThreadFocus FocusOf(DWORD threadId)
{
    GUITHREADINFO info{};
    // GetGUIThreadInfo fails unless the size is set first.
    info.cbSize = sizeof info;
    if (!GetGUIThreadInfo(threadId, &info))
        return {};
    return {info.hwndActive, info.hwndFocus};
}
