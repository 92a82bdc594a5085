#include "Application.h"

#include "ApplicationText.h"
#include "Controls.h"

#include <exception>

TApplication Application;

namespace {

std::string CurrentExceptionMessage()
{
    try {
        throw;
    } catch (const std::exception& error) {
        return error.what();
    } catch (...) {
        return "Unknown exception";
    }
}

}  // namespace

void TApplication::Initialize(HINSTANCE instance)
{
    char path[256] = {};
    GetModuleFileNameA(nullptr, path, sizeof path);
    OemToCharA(path, path);
    ApplicationTitle = TitleStem(path);
    if (ApplicationTitle.size() > 1)
        CharLowerA(ApplicationTitle.data() + 1);

    Icon = LoadIconW(instance, L"MAINICON");
    InitControls();
}

void TApplication::ShowMessage(const std::string& text) const
{
    FocusKeeper focus;
    MessageBoxA(nullptr, text.c_str(), ApplicationTitle.c_str(), MB_OK | MB_TASKMODAL);
}

void TApplication::HandleException() const
{
    // Owned by the active window, the box opens on its monitor and disables it meanwhile.
    FocusKeeper focus;
    MessageBoxA(GetActiveWindow(), ExceptionBoxText(CurrentExceptionMessage()).c_str(), ApplicationTitle.c_str(),
                MB_OK | MB_ICONSTOP | MB_TASKMODAL);
}

FocusKeeper::~FocusKeeper()
{
    HWND window = window_ ? window_ : Application.MainWindow;
    if (!IsWindow(window))
        return;
    SetForegroundWindow(window);
    // The window itself takes the focus on to the control it last had, or to its first.
    SetFocus(focus_ && IsChild(window, focus_) ? focus_ : window);
}
