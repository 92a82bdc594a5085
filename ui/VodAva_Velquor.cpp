// The program: one main window and its message loop.

#include "Application.h"
#include "UnitForm.h"

#include "platform/LoadedOnFirstUse.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int showCommand)
{
    LoadLibrariesFromSystem32Only();
    try {
        Application.Initialize(instance);
        TForm1 Form1;
        Form1.Show(showCommand);
        MSG message;
        while (GetMessageW(&message, nullptr, 0, 0) > 0) {
            if (Form1.DialogKey(message))
                continue;
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    } catch (...) {
        Application.HandleException();
    }
    return 0;
}
