// The benchmarks: start-up, the converter's notice stream, memory and size of VodAva_Velquor.exe,
// each as a ratio against the floor built beside it (FloorWindow.cpp). The program and its floor
// are measured one after the other, in an order that alternates from round to round, and each
// figure is the median of the rounds: on a shared machine, drift then falls on both alike.
//
// Usage: bench_driver PROGRAM FLOOR PROGRAM_I686 FLOOR_I686 ROUNDS NOTICES (Windows paths).
// The notices come from this process, as the converter would send them.

#include <windows.h>

#include <psapi.h>

#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

namespace {

constexpr DWORD StartLimitMs = 30000;
constexpr DWORD CloseLimitMs = 10000;
// Memory after start-up is read once the window has had this long to finish its first paint.
constexpr DWORD SettleMs = 500;
constexpr double MiB = 1024.0 * 1024.0;

std::vector<std::wstring> CommandLines; // each distinct one, to print at the end

double Now()
{
    static const double frequency = [] {
        LARGE_INTEGER value;
        QueryPerformanceFrequency(&value);
        return static_cast<double>(value.QuadPart);
    }();
    LARGE_INTEGER value;
    QueryPerformanceCounter(&value);
    return static_cast<double>(value.QuadPart) / frequency;
}

struct WindowSearch {
    DWORD processId;
    HWND found;
};

// The process's main window: visible, top-level and owned by no other window.
BOOL CALLBACK FindMainWindow(HWND window, LPARAM context)
{
    auto& search = *reinterpret_cast<WindowSearch*>(context);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner != search.processId || !IsWindowVisible(window) || GetWindow(window, GW_OWNER))
        return TRUE;
    search.found = window;
    return FALSE;
}

struct Memory {
    double workingSet = 0;
    double privateBytes = 0;
};

// A program started as a user would start it, in the working folder, with the inherited
// environment; closed (or, failing that, ended) when it goes out of scope.
class Started {
public:
    Started(const std::wstring& program, const std::wstring& arguments, const std::wstring& folder)
    {
        std::wstring commandLine = L"\"" + program + L"\"" + arguments;
        if (std::find(CommandLines.begin(), CommandLines.end(), commandLine) == CommandLines.end())
            CommandLines.push_back(commandLine);
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESHOWWINDOW;
        startup.wShowWindow = SW_SHOWNORMAL;
        double begin = Now();
        if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                            folder.c_str(), &startup, &info_))
            return;
        WaitForInputIdle(info_.hProcess, StartLimitMs);
        WindowSearch search{info_.dwProcessId, nullptr};
        for (double limit = begin + StartLimitMs / 1000.0; Now() < limit; Sleep(1)) {
            EnumWindows(FindMainWindow, reinterpret_cast<LPARAM>(&search));
            if (search.found)
                break;
        }
        startUp_ = Now() - begin;
        window_ = search.found;
    }

    ~Started()
    {
        if (!info_.hProcess)
            return;
        if (window_)
            PostMessageW(window_, WM_CLOSE, 0, 0);
        if (WaitForSingleObject(info_.hProcess, CloseLimitMs) != WAIT_OBJECT_0) {
            TerminateProcess(info_.hProcess, 1);
            WaitForSingleObject(info_.hProcess, CloseLimitMs);
        }
        CloseHandle(info_.hThread);
        CloseHandle(info_.hProcess);
    }

    Started(const Started&) = delete;
    Started& operator=(const Started&) = delete;

    HWND Window() const { return window_; }
    double StartUp() const { return startUp_; }

    Memory Measure() const
    {
        PROCESS_MEMORY_COUNTERS_EX counters{};
        counters.cb = sizeof counters;
        GetProcessMemoryInfo(info_.hProcess, reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters),
                             sizeof counters);
        // Both count the private memory committed; Wine fills only the older field for
        // another process.
        SIZE_T privateBytes = counters.PrivateUsage ? counters.PrivateUsage : counters.PagefileUsage;
        return {static_cast<double>(counters.WorkingSetSize), static_cast<double>(privateBytes)};
    }

private:
    PROCESS_INFORMATION info_{};
    HWND window_ = nullptr;
    double startUp_ = 0;
};

// `count` progress notices, as the converter sends them; the seconds they took per notice.
// A real conversion moves by whole percents, so most notices repeat the last position;
// `changing` moves the bar on every notice.
double SendNotices(HWND window, int count, bool changing)
{
    static const wchar_t keyword[] = L"PROG_BAR_POS";
    COPYDATASTRUCT data{0, sizeof keyword, const_cast<wchar_t*>(keyword)};
    double begin = Now();
    for (int i = 1; i <= count; ++i) {
        data.dwData = static_cast<ULONG_PTR>(changing ? i % 101 : 100LL * i / count);
        SendMessageW(window, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data));
    }
    return (Now() - begin) / count;
}

struct Samples {
    std::vector<double> values;

    double Median() const
    {
        std::vector<double> sorted = values;
        std::sort(sorted.begin(), sorted.end());
        std::size_t middle = sorted.size() / 2;
        return sorted.size() % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
    }
};

struct Pair {
    Samples program, floor;
};

double FileBytes(const std::wstring& path)
{
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data))
        return 0;
    return static_cast<double>(data.nFileSizeLow) + static_cast<double>(data.nFileSizeHigh) * 4294967296.0;
}

void Row(const char* figure, const std::string& program, const std::string& floor, double ratio,
         const std::string& goal)
{
    std::printf("%-44s %18s %18s %7.3f  %s\n", figure, program.c_str(), floor.c_str(), ratio,
                goal.c_str());
}

std::string Format(const char* format, double value)
{
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

std::string RatioGoal(double ratio, double limit)
{
    return Format("<= %.2f x: ", limit) + (ratio <= limit ? "met" : "MISSED");
}

void TimeRow(const char* figure, const Pair& pair, double scale, double limit)
{
    double program = pair.program.Median() * scale;
    double floor = pair.floor.Median() * scale;
    Row(figure, Format("%.1f", program), Format("%.1f", floor), program / floor,
        RatioGoal(program / floor, limit));
}

void MemoryRow(const char* figure, const Pair& pair)
{
    double program = pair.program.Median();
    double floor = pair.floor.Median();
    double over = (program - floor) / MiB;
    Row(figure, Format("%.0f", program / 1024), Format("%.0f", floor / 1024), program / floor,
        Format("<= floor + 2 MiB: %+.2f MiB, ", over) + (over <= 2 ? "met" : "MISSED"));
}

void SizeRow(const char* figure, const std::wstring& program, const std::wstring& floor, double limitKiB)
{
    double programBytes = FileBytes(program);
    double floorBytes = FileBytes(floor);
    auto text = [](double bytes) { return Format("%.0f", bytes) + Format(" (%.1f KiB)", bytes / 1024); };
    std::string goal = limitKiB > 0 ? Format("<= %.0f KiB: ", limitKiB) +
                                          (programBytes <= limitKiB * 1024 ? "met" : "MISSED")
                                    : "-";
    Row(figure, text(programBytes), text(floorBytes), programBytes / floorBytes, goal);
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc != 7) {
        std::fprintf(stderr, "usage: bench_driver PROGRAM FLOOR PROGRAM_I686 FLOOR_I686 ROUNDS NOTICES\n");
        return 2;
    }
    const std::wstring program = argv[1], floor = argv[2], program32 = argv[3], floor32 = argv[4];
    const int rounds = std::max(1, _wtoi(argv[5]));
    const int notices = std::max(1, _wtoi(argv[6]));

    // A working folder of its own, as a user would start the program from one.
    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    const std::wstring folder = std::wstring(temp) + L"vodava-bench-" + std::to_wstring(GetCurrentProcessId());
    CreateDirectoryW(folder.c_str(), nullptr);

    Pair startUp, realistic, changing;
    Pair setWorkingSet, setPrivate, afterWorkingSet, afterPrivate;

    // Start-up, memory, the realistic stream and memory again, for the program or the bare
    // window; the program takes the changing stream too, whose floor is the bar's.
    auto run = [&](const std::wstring& path, Samples Pair::*side) {
        Started started(path, L"", folder);
        if (!started.Window())
            return false;
        (startUp.*side).values.push_back(started.StartUp());
        Sleep(SettleMs);
        Memory memory = started.Measure();
        (setWorkingSet.*side).values.push_back(memory.workingSet);
        (setPrivate.*side).values.push_back(memory.privateBytes);
        (realistic.*side).values.push_back(SendNotices(started.Window(), notices, false));
        memory = started.Measure();
        (afterWorkingSet.*side).values.push_back(memory.workingSet);
        (afterPrivate.*side).values.push_back(memory.privateBytes);
        if (side == &Pair::program)
            changing.program.values.push_back(SendNotices(started.Window(), notices, true));
        return true;
    };
    auto runBar = [&] {
        Started started(floor, L" bar", folder);
        if (!started.Window())
            return false;
        changing.floor.values.push_back(SendNotices(started.Window(), notices, true));
        return true;
    };

    for (int round = 0; round < rounds; ++round) {
        std::fprintf(stderr, "round %d of %d\n", round + 1, rounds);
        bool ok = round % 2 == 0
                      ? run(program, &Pair::program) && run(floor, &Pair::floor) && runBar()
                      : runBar() && run(floor, &Pair::floor) && run(program, &Pair::program);
        if (!ok) {
            std::fprintf(stderr, "a window did not show within %lu ms\n", StartLimitMs);
            RemoveDirectoryW(folder.c_str());
            return 1;
        }
    }
    RemoveDirectoryW(folder.c_str());

    std::printf("Medians of %d rounds, %d notices per stream, program and floor alternating.\n\n",
                rounds, notices);
    std::printf("%-44s %18s %18s %7s  %s\n", "figure", "program", "floor", "ratio", "goal");
    TimeRow("start-up to shown and idle (ms)", startUp, 1e3, 1.10);
    TimeRow("notices, realistic (us each; bare window)", realistic, 1e6, 1.20);
    TimeRow("notices, changing (us each; bare bar)", changing, 1e6, 1.05);
    MemoryRow("working set after start-up (KiB)", setWorkingSet);
    MemoryRow("private bytes after start-up (KiB)", setPrivate);
    MemoryRow("working set after notices (KiB)", afterWorkingSet);
    MemoryRow("private bytes after notices (KiB)", afterPrivate);
    SizeRow("size, i686 (bytes)", program32, floor32, 320);
    SizeRow("size, x86_64 (bytes)", program, floor, 0);

    std::printf("\nCommand lines run (CreateProcessW, working folder %ls, show command 1):\n",
                folder.c_str());
    for (const std::wstring& line : CommandLines)
        std::printf("  %ls\n", line.c_str());
    return 0;
}
