// The window a file conversion reports to, for the converter benchmark: it takes the
// converter's notices as the program's window does and checks them. Usage:
//   bench_notice_window.exe HANDLE-FILE RESULT-FILE
// It writes its window handle, in decimal, to HANDLE-FILE; on CONV_DONE or an error notice
// it writes one line to RESULT-FILE and ends: "done FIGURES" when every progress figure
// came once, rising, and the last was 100; otherwise what went wrong.

#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <string>

namespace {

std::wstring resultFile;
int figures = 0;
int last = -1;
bool rising = true;

void Finish(const std::string& line)
{
    if (FILE* file = _wfopen(resultFile.c_str(), L"wb")) {
        std::fputs(line.c_str(), file);
        std::fclose(file);
    }
    PostQuitMessage(0);
}

LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message != WM_COPYDATA)
        return DefWindowProcW(window, message, wParam, lParam);
    const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
    const int number = static_cast<int>(static_cast<LONG_PTR>(data->dwData));
    const std::wstring text(static_cast<const wchar_t*>(data->lpData));
    if (text == L"PROG_BAR_POS") {
        rising = rising && number > last && number <= 100;
        last = number;
        ++figures;
    } else if (text == L"CONV_DONE") {
        Finish(rising && last == 100 ? "done " + std::to_string(figures) + "\n"
                                     : "figures not rising to 100: " + std::to_string(figures) + "\n");
    } else {
        Finish("error " + std::to_string(number) + "\n");
    }
    return TRUE;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int)
{
    int count = 0;
    wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    if (count != 3)
        return 2;
    resultFile = arguments[2];
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = Procedure;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = L"VelquorBenchNotices";
    RegisterClassW(&windowClass);
    HWND window = CreateWindowExW(0, windowClass.lpszClassName, L"Velquor notices", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100,
                                  nullptr, nullptr, instance, nullptr);
    if (!window)
        return 1;
    // Written under another name first, so that the script never reads half of it.
    std::wstring handleFile = arguments[1];
    std::wstring partial = handleFile + L".part";
    FILE* file = _wfopen(partial.c_str(), L"wb");
    if (!file)
        return 1;
    std::fprintf(file, "%llu\n", static_cast<unsigned long long>(reinterpret_cast<ULONG_PTR>(window)));
    std::fclose(file);
    if (!MoveFileExW(partial.c_str(), handleFile.c_str(), MOVEFILE_REPLACE_EXISTING))
        return 1;
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0)
        DispatchMessageW(&message);
    return 0;
}
