// The main job once, as a user does it: starts the program in its own folder, presses
// "Convert file" and waits for the converter's last word. The box stays open until the
// screen has been taken, then the program is closed.
// Usage: demo_driver PROGRAM READY-FILE TAKEN-FILE

#include "driver/AppDriver.h"
#include "ui/ControlIds.h"

#include <cstdio>
#include <string>

int wmain(int argc, wchar_t** argv)
{
    if (argc != 4) {
        std::fputws(L"usage: demo_driver PROGRAM READY-FILE TAKEN-FILE\n", stderr);
        return 2;
    }
    std::wstring program = argv[1];
    App::Options options;
    options.program = program;
    options.currentDirectory = program.substr(0, program.find_last_of(L'\\'));
    App app(options);
    if (!app.Window()) {
        std::fwprintf(stderr, L"The program's window did not appear (start error %lu).\n", app.StartError());
        return 1;
    }
    app.Click(app.Control(IdButtonConvert));
    MessageBoxSeen box = app.WaitForMessageBox(StartLimit() + 60s);
    if (!box.window) {
        std::fputws(L"No word from the converter in time.\n", stderr);
        return 1;
    }
    std::fwprintf(stdout, L"%ls: %ls\n", box.caption.c_str(), box.text.c_str());
    std::fwprintf(stdout, L"CSV: %ls\n", app.Text(app.Control(IdLabeledEditOutCsv)).c_str());
    std::fflush(stdout);

    CloseHandle(CreateFileW(argv[2], GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    WaitUntil([&] { return GetFileAttributesW(argv[3]) != INVALID_FILE_ATTRIBUTES; }, 60s);
    app.Answer(box.window, IDOK);
    app.Close();
    return box.text == L"Velquor conversion done." ? 0 : 1;
}
