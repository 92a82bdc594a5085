// The converter benchmark's floor: what a conversion costs without any work on the text.
// Usage:
//   bench_copy_floor.exe INPUT CSV OUTPUT
// It maps CSV's bytes (the converter's result for INPUT) into memory, which costs no reading
// of them before they are written, reads INPUT in blocks of 1 MiB as the converter does, writes CSV's bytes beside
// OUTPUT as the input is read, in the same share of the whole, flushes them, closes the file and renames it over
// OUTPUT, as the converter's part file does. Exit 0, or 1 when a file cannot be read or written.

#include <windows.h>
#include <shellapi.h>

#include <string>
#include <string_view>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int)
{
    int count = 0;
    wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    if (count != 4)
        return 2;
    constexpr DWORD sharing = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    HANDLE csv =
        CreateFileW(arguments[2], GENERIC_READ, sharing, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    HANDLE input =
        CreateFileW(arguments[1], GENERIC_READ, sharing, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    LARGE_INTEGER csvSize{}, inputSize{};
    if (csv == INVALID_HANDLE_VALUE || input == INVALID_HANDLE_VALUE || !GetFileSizeEx(csv, &csvSize) ||
        !GetFileSizeEx(input, &inputSize) || inputSize.QuadPart == 0)
        return 1;
    HANDLE mapping = CreateFileMappingW(csv, nullptr, PAGE_READONLY, 0, 0, nullptr);
    const char* mapped = mapping ? static_cast<const char*>(MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0)) : nullptr;
    if (!mapped)
        return 1;
    const std::string_view bytes(mapped, static_cast<std::size_t>(csvSize.QuadPart));

    const std::wstring target = arguments[3];
    const std::wstring part = target + L"." + std::to_wstring(GetCurrentProcessId()) + L".part";
    HANDLE output = CreateFileW(part.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (output == INVALID_HANDLE_VALUE)
        return 1;
    std::string block(std::size_t{1} << 20, '\0');
    DWORD got = 0;
    unsigned long long read = 0;
    std::size_t written = 0;
    for (;;) {
        if (!ReadFile(input, block.data(), static_cast<DWORD>(block.size()), &got, nullptr))
            return 1;
        read += got;
        const auto due = static_cast<std::size_t>(static_cast<double>(read) / inputSize.QuadPart * bytes.size());
        DWORD put = 0;
        if (due > written &&
            (!WriteFile(output, bytes.data() + written, static_cast<DWORD>(due - written), &put, nullptr) ||
             put != due - written))
            return 1;
        written = due > written ? due : written;
        if (got == 0)
            break;
    }
    CloseHandle(input);
    const bool flushed = FlushFileBuffers(output);
    if (!CloseHandle(output) || !flushed || written != bytes.size() ||
        !MoveFileExW(part.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING))
        return 1;
    return 0;
}
