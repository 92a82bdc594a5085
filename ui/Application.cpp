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
    MessageBoxA(nullptr, text.c_str(), ApplicationTitle.c_str(), MB_OK | MB_TASKMODAL);
}

void TApplication::HandleException() const
{
    // Owned by the active window, the box opens on its monitor and disables it meanwhile;
    // when the box closes, the window's activation puts the focus back where it was.
    MessageBoxA(GetActiveWindow(), ExceptionBoxText(CurrentExceptionMessage()).c_str(), ApplicationTitle.c_str(),
                MB_OK | MB_ICONSTOP | MB_TASKMODAL);
}
