// Shows what a window procedure receives of WM_COPYDATA notices whose block is empty, from a
// sender of either bitness. One program, built for both:
//   CopyDataProbe receive HANDLE-FILE  a window that prints each WM_COPYDATA as it arrives,
//                                      until a notice numbered 0 with the text "quit"
//   CopyDataProbe send HANDLE          sends the notices below to that window, then "quit"
// Each line printed starts with the program's bitness.

#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>

namespace {

const int Bits = static_cast<int>(sizeof(void*) * 8);

LRESULT CALLBACK Receive(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message != WM_COPYDATA)
        return DefWindowProcW(window, message, wParam, lParam);
    const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
    if (!data) {
        std::printf("%d-bit receiver: lParam NULL\n", Bits);
    } else {
        std::wstring text;
        if (data->lpData)
            text.assign(static_cast<const wchar_t*>(data->lpData), data->cbData / sizeof(wchar_t));
        std::printf("%d-bit receiver: dwData %ld, cbData %lu, lpData %s, text \"%ls\"\n", Bits,
                    static_cast<long>(data->dwData), data->cbData, data->lpData ? "set" : "NULL", text.c_str());
        if (data->dwData == 0 && text == L"quit")
            PostQuitMessage(0);
    }
    std::fflush(stdout);
    return 0;
}

int ReceiveUntilQuit(const wchar_t* handleFile)
{
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = Receive;
    windowClass.lpszClassName = L"CopyDataProbe";
    RegisterClassW(&windowClass);
    HWND window = CreateWindowExW(0, L"CopyDataProbe", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    if (!window)
        return 1;
    // Written whole under another name first, so that a sender never reads half a handle.
    std::wstring part = std::wstring(handleFile) + L".part";
    if (FILE* file = _wfopen(part.c_str(), L"w")) {
        std::fprintf(file, "%lu\n", static_cast<unsigned long>(reinterpret_cast<ULONG_PTR>(window)));
        std::fclose(file);
    }
    MoveFileExW(part.c_str(), handleFile, MOVEFILE_REPLACE_EXISTING);
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0)
        DispatchMessageW(&message);
    return 0;
}

int Send(HWND window)
{
    static wchar_t text[] = L"text";
    static wchar_t quit[] = L"quit";
    struct Case {
        const char* name;
        COPYDATASTRUCT data;
    } cases[] = {
        {"-1, cbData 0, lpData set", {static_cast<ULONG_PTR>(-1), 0, text}},
        {"-1, cbData 0, lpData NULL", {static_cast<ULONG_PTR>(-1), 0, nullptr}},
        {"-1, \"text\"", {static_cast<ULONG_PTR>(-1), sizeof text, text}},
        {"5, \"text\"", {5, sizeof text, text}},
        {"0xFFFFFFFF, \"text\"", {0xFFFFFFFFu, sizeof text, text}},
        {"0, \"quit\"", {0, sizeof quit, quit}},
    };
    for (Case& c : cases) {
        SetLastError(0);
        LRESULT result = SendMessageW(window, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&c.data));
        std::printf("%d-bit sender: %s: SendMessageW returned %lld, last error %lu\n", Bits, c.name,
                    static_cast<long long>(result), GetLastError());
    }
    std::fflush(stdout);
    return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc == 3 && std::wcscmp(argv[1], L"receive") == 0)
        return ReceiveUntilQuit(argv[2]);
    if (argc == 3 && std::wcscmp(argv[1], L"send") == 0)
        return Send(reinterpret_cast<HWND>(static_cast<ULONG_PTR>(std::wcstoul(argv[2], nullptr, 10))));
    std::fputs("usage: CopyDataProbe receive HANDLE-FILE | send HANDLE\n", stderr);
    return 2;
}
