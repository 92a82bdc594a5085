// The soak: one start of VodAva_Velquor.exe through a long working day, sampling what Wine can
// report of another process as it goes. 1,000 cycles of progress notices 0 to 100, an error
// notice and the done notice, each box closed, and every tenth cycle a refused "Convert file";
// then 50 openings of each picker, cancelled; then 200 real conversions of the sample with the
// reference converter. Started with "peer", it runs the notice cycles alone against the soak's
// peer (SoakPeer.cpp), whose boxes are Wine's alone: what grows in both is Wine's.
//
// Usage: soak_driver program PROGRAM WORK_FOLDER CONVERTER_FOLDER
//        soak_driver peer PEER WORK_FOLDER
// (Windows paths). For the program, WORK_FOLDER holds _Models and _Points and the program runs
// in WORK_FOLDER\bin\x64, so that its defaults name the sample; the converter is found on PATH.
//
// Each sample: committed private memory (VirtualQueryEx, summed), the process's handles
// (NtQuerySystemInformation, SystemHandleInformation), RssAnon of its /proc/<pid>/status and
// its windows. (For another process Wine reports 0 for PrivateUsage and GetProcessHandleCount,
// and GetGuiResources fails.) Each picker's first opening is sampled too: the open dialog's
// libraries load then, once, and the goals are read with and without that load.

#include "converter/ConverterNotice.h"
#include "driver/Process.h"
#include "platform/AnsiText.h"
#include "platform/Environment.h"
#include "ui/ControlIds.h"

#include <windows.h>

#include <commctrl.h>
#include <winternl.h>

#include <chrono>
#include <cstdio>
#include <cwchar>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int Cycles = 1000;
constexpr int RefusalEvery = 10;
constexpr int PickerOpenings = 50;
constexpr int Conversions = 200;
constexpr int Tenths = 10;
// Every wait for a window or a box, far above what one takes, looking every millisecond; and
// the wait for the program to end once asked to close.
constexpr auto Limit = std::chrono::seconds(30);
constexpr auto Poll = std::chrono::milliseconds(1);
constexpr auto CloseLimit = std::chrono::seconds(10);
constexpr double GoalKiB = 256;

[[noreturn]] void Stop(const char* what)
{
    std::fprintf(stderr, "soak stopped: %s\n", what);
    std::fflush(stderr);
    ExitProcess(2);
}

BOOL CALLBACK CountChild(HWND, LPARAM context)
{
    ++*reinterpret_cast<int*>(context);
    return TRUE;
}

// The process's windows, its top-level ones and all below them.
int WindowsOf(DWORD processId)
{
    int count = 0;
    for (HWND window : TopLevelWindowsOf(processId)) {
        ++count;
        EnumChildWindows(window, CountChild, reinterpret_cast<LPARAM>(&count));
    }
    return count;
}

// Waits for the process's message box, checks its text begins as given, and presses OK.
void CloseBox(DWORD processId, const std::wstring& beginning)
{
    MessageBoxSeen box = WaitForMessageBoxOf(processId, Limit, Poll);
    if (!box.window)
        Stop("no message box came");
    if (box.text.rfind(beginning, 0) != 0) {
        std::fprintf(stderr, "the box says \"%ls\", not \"%ls...\"\n", box.text.c_str(), beginning.c_str());
        Stop("an unexpected box");
    }
    if (!AnswerDialog(box.window, IDOK, Limit, Poll))
        Stop("the box did not close");
}

void Notify(HWND window, ULONG_PTR number, const std::wstring& text)
{
    COPYDATASTRUCT data{number, static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)),
                        const_cast<wchar_t*>(text.c_str())};
    SendMessageW(window, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data));
}

// A notice that opens a box: sent from a thread of its own, since it returns only once the box
// has been closed.
void NotifyAndClose(HWND window, DWORD processId, ULONG_PTR number, const std::wstring& text, const std::wstring& box)
{
    std::thread sender(Notify, window, number, text);
    CloseBox(processId, box);
    sender.join();
}

struct Usage {
    double committedKiB = 0;
    double rssAnonKiB = -1;
    long handles = -1;
    int windows = 0;
};

double CommittedPrivateKiB(HANDLE process)
{
    double bytes = 0;
    MEMORY_BASIC_INFORMATION region{};
    for (auto* at = static_cast<char*>(nullptr);
         VirtualQueryEx(process, at, &region, sizeof region) == sizeof region && region.RegionSize > 0;
         at = static_cast<char*>(region.BaseAddress) + region.RegionSize)
        if (region.State == MEM_COMMIT && region.Type == MEM_PRIVATE)
            bytes += static_cast<double>(region.RegionSize);
    return bytes / 1024;
}

// One entry of SystemHandleInformation.
struct HandleEntry {
    ULONG ownerPid;
    BYTE objectType;
    BYTE flags;
    USHORT value;
    PVOID object;
    ULONG access;
};

long HandlesOf(DWORD processId)
{
    using Query = NTSTATUS(WINAPI*)(ULONG, PVOID, ULONG, PULONG);
    static const auto query = reinterpret_cast<Query>(
        reinterpret_cast<void (*)()>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtQuerySystemInformation")));
    constexpr ULONG SystemHandleInformation = 16;
    constexpr NTSTATUS LengthMismatch = static_cast<NTSTATUS>(0xC0000004);
    std::vector<char> buffer(1 << 20);
    NTSTATUS status;
    ULONG needed = 0;
    while ((status = query(SystemHandleInformation, buffer.data(), static_cast<ULONG>(buffer.size()), &needed)) ==
           LengthMismatch)
        buffer.resize(buffer.size() * 2);
    if (status != 0)
        return -1;
    ULONG count = *reinterpret_cast<ULONG*>(buffer.data());
    auto* entries = reinterpret_cast<HandleEntry*>(buffer.data() + sizeof(ULONG_PTR));
    long owned = 0;
    for (ULONG i = 0; i < count; ++i)
        owned += entries[i].ownerPid == processId;
    return owned;
}

std::string ReadAll(const std::wstring& path)
{
    std::ifstream file(std::filesystem::path(path), std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// The NUL-terminated entry of a Unix process's environment that begins with `name`, or none.
std::string EnvironmentEntry(const std::string& environment, const std::string& name)
{
    std::istringstream entries(environment);
    for (std::string entry; std::getline(entries, entry, '\0');)
        if (entry.rfind(name, 0) == 0)
            return entry;
    return {};
}

// The Unix process of a Wine program: the one whose command line names its executable and
// whose Wine prefix is the driver's, since a soak in another prefix runs a program of that name.
std::wstring UnixProcessFolder(const std::wstring& program)
{
    std::wstring name = program.substr(program.find_last_of(L"\\/") + 1);
    std::string narrow(name.begin(), name.end());
    std::string prefix = EnvironmentEntry(ReadAll(L"Z:\\proc\\self\\environ"), "WINEPREFIX=");
    WIN32_FIND_DATAW found{};
    HANDLE search = FindFirstFileW(L"Z:\\proc\\*", &found);
    std::wstring folder;
    for (BOOL more = search != INVALID_HANDLE_VALUE; more && folder.empty(); more = FindNextFileW(search, &found)) {
        if (found.cFileName[0] < L'0' || found.cFileName[0] > L'9')
            continue;
        std::wstring candidate = std::wstring(L"Z:\\proc\\") + found.cFileName;
        std::string commandLine = ReadAll(candidate + L"\\cmdline");
        std::string first = commandLine.substr(0, commandLine.find('\0'));
        if (first.size() >= narrow.size() && first.compare(first.size() - narrow.size(), narrow.size(), narrow) == 0 &&
            EnvironmentEntry(ReadAll(candidate + L"\\environ"), "WINEPREFIX=") == prefix)
            folder = candidate;
    }
    if (search != INVALID_HANDLE_VALUE)
        FindClose(search);
    return folder;
}

double RssAnonKiB(const std::wstring& unixFolder)
{
    std::string status = ReadAll(unixFolder + L"\\status");
    std::size_t at = status.find("RssAnon:");
    return at == std::string::npos ? -1 : std::atof(status.c_str() + at + 8);
}

class Program {
public:
    Program(const std::wstring& path, const std::wstring& folder, const wchar_t* windowClass)
        : process_({.program = path, .arguments = L"", .currentDirectory = folder})
    {
        if (!process_.Started())
            Stop("the program did not start");
        window_ = WaitForWindowOfClass(process_, windowClass, Limit, Poll);
        if (!window_)
            Stop("the window did not come up");
        unixFolder_ = UnixProcessFolder(path);
        if (unixFolder_.empty())
            std::fprintf(stderr, "no Unix process found for %ls: RssAnon is not sampled\n", path.c_str());
    }
    ~Program() { process_.Close(window_, CloseLimit); }
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    HWND Window() const { return window_; }
    DWORD Id() const { return process_.Id(); }
    HWND Control(int id) const { return GetDlgItem(window_, id); }

    Usage Measure() const
    {
        return {CommittedPrivateKiB(process_.Handle()), unixFolder_.empty() ? -1 : RssAnonKiB(unixFolder_),
                HandlesOf(process_.Id()), WindowsOf(process_.Id())};
    }

private:
    ChildProcess process_;
    HWND window_ = nullptr;
    std::wstring unixFolder_;
};

// What grew between two samples, and whether that is within the goals.
struct Growth {
    double committedKiB = 0;
    double rssAnonKiB = 0;
    long handles = 0;
    int windows = 0;

    static Growth Between(const Usage& from, const Usage& to)
    {
        return {to.committedKiB - from.committedKiB, to.rssAnonKiB - from.rssAnonKiB, to.handles - from.handles,
                to.windows - from.windows};
    }
    Growth& operator+=(const Growth& more)
    {
        committedKiB += more.committedKiB;
        rssAnonKiB += more.rssAnonKiB;
        handles += more.handles;
        windows += more.windows;
        return *this;
    }
    Growth operator-(const Growth& less) const
    {
        return {committedKiB - less.committedKiB, rssAnonKiB - less.rssAnonKiB, handles - less.handles,
                windows - less.windows};
    }
    bool Met() const { return committedKiB < GoalKiB && rssAnonKiB < GoalKiB && handles <= 0 && windows <= 0; }
    void Print(const std::string& what) const
    {
        std::printf("%s: committed private %+.0f KiB, RssAnon %+.0f KiB, handles %+ld, windows %+d\n", what.c_str(),
                    committedKiB, rssAnonKiB, handles, windows);
    }
};

struct Row {
    std::string stage;
    double seconds;
    Usage usage;
    // The step from the row before is a one-time load (the first opening of a picker loads the
    // open dialog's libraries), told apart from growth.
    bool oneTimeLoad;
};

class Table {
public:
    explicit Table(const Program& program) : program_(program) {}

    void Sample(const std::string& stage, bool oneTimeLoad = false)
    {
        rows_.push_back({stage, SecondsSince(begin_), program_.Measure(), oneTimeLoad});
        const Row& row = rows_.back();
        std::printf("| %-24s | %7.1f | %12.0f | %10.0f | %7ld | %7d |\n", row.stage.c_str(), row.seconds,
                    row.usage.committedKiB, row.usage.rssAnonKiB, row.usage.handles, row.usage.windows);
        std::fflush(stdout);
    }

    static void Head()
    {
        std::printf("| %-24s | %7s | %12s | %10s | %7s | %7s |\n", "after", "s", "private KiB", "RssAnon KiB",
                    "handles", "windows");
        std::printf("|%s|%s|%s|%s|%s|%s|\n", std::string(26, '-').c_str(), std::string(9, '-').c_str(),
                    std::string(14, '-').c_str(), std::string(12, '-').c_str(), std::string(9, '-').c_str(),
                    std::string(9, '-').c_str());
    }

    // Growth a cycle over `cycles` cycles, from the first tenth (the second sample) to row `last`.
    void PerCycle(std::size_t last, int cycles) const
    {
        Growth growth = Growth::Between(rows_.at(1).usage, rows_.at(last).usage);
        std::printf("\nfrom \"%s\" to \"%s\", a cycle: committed private %+.3f KiB, RssAnon %+.3f KiB\n",
                    rows_.at(1).stage.c_str(), rows_.at(last).stage.c_str(), growth.committedKiB / cycles,
                    growth.rssAnonKiB / cycles);
    }

    // From the first tenth (the second sample) to the end, as the goal is written and without the
    // one-time loads, held to the goals (each memory under +GoalKiB, no handle or window more);
    // true when the growth without the one-time loads meets them.
    bool Goals() const
    {
        Growth whole = Growth::Between(rows_.at(1).usage, rows_.back().usage);
        Growth loads;
        bool anyLoad = false;
        for (std::size_t row = 2; row < rows_.size(); ++row) {
            if (!rows_[row].oneTimeLoad)
                continue;
            anyLoad = true;
            loads += Growth::Between(rows_[row - 1].usage, rows_[row].usage);
        }
        std::printf("goals: from the first tenth to the end, committed private and RssAnon each under +%.0f KiB, "
                    "no handle or window more\n",
                    GoalKiB);
        whole.Print("from \"" + rows_.at(1).stage + "\" to the end" +
                    (whole.Met() ? " (goals met)" : " (GOALS MISSED)"));
        if (!anyLoad)
            return whole.Met();
        Growth growth = whole - loads;
        loads.Print("of which one-time loads (each picker's first opening)");
        growth.Print(std::string("growth without them") + (growth.Met() ? " (goals met)" : " (GOALS MISSED)"));
        return growth.Met();
    }

private:
    const Program& program_;
    std::vector<Row> rows_;
    Clock::time_point begin_ = Clock::now();
};

void NoticeCycles(const Program& program, Table& table, bool refusals)
{
    HWND window = program.Window();
    for (int cycle = 1; cycle <= Cycles; ++cycle) {
        for (ULONG_PTR position = 0; position <= 100; ++position)
            Notify(window, position, L"PROG_BAR_POS");
        NotifyAndClose(window, program.Id(), 5, L"C:\\Data\\_Points\\TestFile.coo: the coordinate file cannot be read.",
                       ErrorMessage(5, L""));
        NotifyAndClose(window, program.Id(), 0, L"CONV_DONE", AnsiToWide(DoneMessage));
        if (refusals && cycle % RefusalEvery == 0) {
            HWND input = program.Control(IdLabeledEditInp);
            std::wstring kept = WindowText(input);
            SendMessageW(input, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L""));
            PostMessageW(program.Control(IdButtonConvert), BM_CLICK, 0, 0);
            CloseBox(program.Id(), AnsiToWide(MissingFileMessage));
            SendMessageW(input, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(kept.c_str()));
        }
        if (cycle % (Cycles / Tenths) == 0)
            table.Sample(std::to_string(cycle) + " notice cycles");
    }
}

void Pickers(const Program& program, Table& table)
{
    struct Picker {
        int button;
        const char* name;
    } pickers[] = {{IdButtonSelMtr, "model"}, {IdButtonSelCoo, "coordinates"}, {IdButtonSelCooEnts, "entities"}};
    for (const Picker& picker : pickers) {
        for (int opening = 1; opening <= PickerOpenings; ++opening) {
            PostMessageW(program.Control(picker.button), BM_CLICK, 0, 0);
            HWND dialog = WaitForOpenDialogOf(program.Id(), Limit, Poll);
            if (!dialog)
                Stop("no open dialog came");
            if (!AnswerDialog(dialog, IDCANCEL, Limit, Poll))
                Stop("the open dialog did not close");
            if (opening == 1)
                table.Sample(std::string("1st ") + picker.name + " picker", true);
        }
        table.Sample(std::to_string(PickerOpenings) + " " + picker.name + " pickers");
    }
}

void ConversionRuns(const Program& program, Table& table)
{
    for (int run = 1; run <= Conversions; ++run) {
        PostMessageW(program.Control(IdButtonConvert), BM_CLICK, 0, 0);
        CloseBox(program.Id(), AnsiToWide(DoneMessage));
        if (run % (Conversions / Tenths) == 0)
            table.Sample(std::to_string(run) + " conversions");
    }
}

}  // namespace

int wmain(int count, wchar_t** arguments)
{
    bool peer = count == 4 && std::wcscmp(arguments[1], L"peer") == 0;
    if (!peer && !(count == 5 && std::wcscmp(arguments[1], L"program") == 0)) {
        std::fprintf(stderr, "usage: soak_driver program PROGRAM WORK_FOLDER CONVERTER_FOLDER\n"
                             "       soak_driver peer PEER WORK_FOLDER\n");
        return 1;
    }
    std::wstring work = arguments[3];
    if (!peer) {
        SetEnvironmentVariableW(L"PATH", (std::wstring(arguments[4]) + L";" + EnvironmentVariable(L"PATH")).c_str());
    }
    Program program(arguments[2], peer ? work : work + L"\\bin\\x64", peer ? PROGRESS_CLASSW : MainWindowClass);
    std::printf("%ls: %d notice cycles%s\n\n", arguments[2], Cycles,
                peer ? "" : ", every tenth with a refused \"Convert file\"; the pickers; the conversions");
    Table::Head();
    Table table(program);
    table.Sample("start");
    NoticeCycles(program, table, !peer);
    if (!peer) {
        Pickers(program, table);
        ConversionRuns(program, table);
    }
    table.PerCycle(Tenths, Cycles - Cycles / Tenths);
    return table.Goals() ? 0 : 3;
}
