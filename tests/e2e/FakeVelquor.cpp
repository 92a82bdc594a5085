// A stand-in for the converter Velquor.exe: it records how it was started and sends the
// notices of its script to the window whose handle is its last argument.

#include "FakeConverter.h"

#include "platform/AnsiText.h"
#include "platform/Environment.h"

#include <windows.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// The log, opened once for appending: one write per record, so that two fakes running at once
// do not mix their lines, and a long script is not slowed by opening the file for each.
class Log {
public:
    explicit Log(const std::wstring& path)
        : file_(CreateFileW(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr))
    {
    }
    ~Log()
    {
        if (file_ != INVALID_HANDLE_VALUE)
            CloseHandle(file_);
    }
    Log(const Log&) = delete;
    Log& operator=(const Log&) = delete;

    void Record(const std::string& record) const
    {
        DWORD written = 0;
        WriteFile(file_, record.data(), static_cast<DWORD>(record.size()), &written, nullptr);
    }

private:
    HANDLE file_;
};

// The text after the program's own name, as the C runtime splits it off.
std::wstring ParameterText(const wchar_t* line)
{
    if (*line == L'"') {
        ++line;
        while (*line && *line != L'"')
            ++line;
        if (*line)
            ++line;
    } else {
        while (*line && *line != L' ' && *line != L'\t')
            ++line;
    }
    while (*line == L' ' || *line == L'\t')
        ++line;
    return line;
}

// The last argument, "digits" in quotes, as an unsigned decimal window handle.
HWND TargetWindow(const std::wstring& parameters)
{
    std::size_t close = parameters.find_last_not_of(L" \t");
    if (close == std::wstring::npos || close == 0 || parameters[close] != L'"')
        return nullptr;
    std::size_t open = parameters.rfind(L'"', close - 1);
    if (open == std::wstring::npos)
        return nullptr;
    std::wstring digits = parameters.substr(open + 1, close - open - 1);
    if (digits.empty() || digits.find_first_not_of(L"0123456789") != std::wstring::npos)
        return nullptr;
    return reinterpret_cast<HWND>(static_cast<ULONG_PTR>(std::wcstoul(digits.c_str(), nullptr, 10)));
}

}  // namespace

// A windowed program, so that no console opens beside the window it reports to.
int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int)
{
    Log log(EnvironmentVariable(FakeLogVariable));
    std::wstring parameters = ParameterText(GetCommandLineW());
    wchar_t self[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    log.Record(std::string(StartRecord) + "\t" + WideToUtf8(self) + "\t" + WideToUtf8(parameters) + "\n");

    std::wstring scriptPath = EnvironmentVariable(FakeScriptVariable);
    HWND target = TargetWindow(parameters);
    if (scriptPath.empty() || !target)
        return 0;
    std::ifstream script{std::filesystem::path(scriptPath)};
    std::string line;
    while (std::getline(script, line)) {
        Notice notice;
        if (!ParseNotice(line, notice))
            continue;
        COPYDATASTRUCT data{static_cast<ULONG_PTR>(notice.number), notice.size,
                            notice.bytes.empty() ? nullptr : notice.bytes.data()};
        LRESULT result = SendMessageW(target, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data));
        log.Record(std::string(SentRecord) + "\t" + std::to_string(result) + "\n");
    }
    return 0;
}
