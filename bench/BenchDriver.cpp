// The benchmarks: start-up, the converter's notice streams, memory and size of VodAva_Velquor.exe
// against the true floor (TrueFloor.cpp: the same window made the plainest way), a peer built
// from a dialog template (DialogPeer.cpp) and a bare window (FloorWindow.cpp), Wine's own
// baseline. All four are measured one after the other in an order that turns from pass to
// pass and runs backwards every other pass, and each figure is the median of all its samples:
// on a shared machine, drift then falls on all alike. Before it measures, the driver checks
// that the true floor's child windows are the program's.
//
// Usage: bench_driver X86_64_TREE I686_TREE ROUNDS NOTICES (Windows paths of the build trees).
// The notices come from this process, as the converter would send them.

#include "driver/Process.h"

#include <windows.h>

#include <psapi.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cwchar>
#include <initializer_list>
#include <string>
#include <vector>

namespace {

constexpr std::chrono::milliseconds ShowLimit{30000};
constexpr std::chrono::milliseconds CloseLimit{10000};
// Memory after start-up is read, and a stream begins, once the window has had this long to
// finish its first paint.
constexpr DWORD SettleMs = 500;
// The pause after a program has ended.
constexpr DWORD QuietMs = 250;
// Start-up varies by several per cent from start to start: each round takes this many of it.
constexpr int StartsPerRound = 4;

std::vector<std::wstring> CommandLines;  // each distinct one, to print at the end

struct Memory {
    double workingSet = 0;
    double privateBytes = 0;
};

// A program started as a user would start it, in the working folder, with the inherited
// environment; closed (or, failing that, ended) when it goes out of scope.
class Started {
public:
    Started(const std::wstring& program, const std::wstring& arguments, const std::wstring& folder)
        : begin_(Clock::now()), process_({.program = program, .arguments = arguments, .currentDirectory = folder})
    {
        std::wstring commandLine = L"\"" + program + L"\"" + arguments;
        if (std::find(CommandLines.begin(), CommandLines.end(), commandLine) == CommandLines.end())
            CommandLines.push_back(commandLine);
        if (!process_.Started())
            return;
        // The main window: visible, top-level and owned by no other window.
        window_ = WaitForWindow(
            process_, [](HWND window) { return IsWindowVisible(window) && !GetWindow(window, GW_OWNER); }, ShowLimit,
            std::chrono::milliseconds(1));
        startUp_ = SecondsSince(begin_);
    }

    ~Started()
    {
        if (!process_.Started())
            return;
        if (window_)
            process_.Close(window_, CloseLimit);
        else
            process_.WaitForExit(CloseLimit);
        process_.End();
        // What Wine's desktop and the X server do after a process has ended must not fall on
        // the next start.
        Sleep(QuietMs);
    }

    Started(const Started&) = delete;
    Started& operator=(const Started&) = delete;

    HWND Window() const { return window_; }
    double StartUp() const { return startUp_; }

    Memory Measure() const
    {
        PROCESS_MEMORY_COUNTERS_EX counters{};
        counters.cb = sizeof counters;
        GetProcessMemoryInfo(process_.Handle(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters), sizeof counters);
        // Both count the private memory committed; Wine fills only the older field for
        // another process.
        SIZE_T privateBytes = counters.PrivateUsage ? counters.PrivateUsage : counters.PagefileUsage;
        return {static_cast<double>(counters.WorkingSetSize), static_cast<double>(privateBytes)};
    }

private:
    Clock::time_point begin_;
    ChildProcess process_;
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
    Clock::time_point begin = Clock::now();
    for (int i = 1; i <= count; ++i) {
        data.dwData = static_cast<ULONG_PTR>(changing ? i % 101 : 100LL * i / count);
        SendMessageW(window, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data));
    }
    return SecondsSince(begin) / count;
}

// One child window as another process sees it: enough to tell two windows' children apart.
struct ChildWindow {
    std::wstring kind, text;
    int id;
    LONG style, exStyle;
    RECT place;  // in the main window's client area

    bool operator==(const ChildWindow& other) const
    {
        return kind == other.kind && text == other.text && id == other.id && style == other.style &&
               exStyle == other.exStyle && EqualRect(&place, &other.place);
    }
};

BOOL CALLBACK AddChild(HWND child, LPARAM context)
{
    auto& children = *reinterpret_cast<std::vector<ChildWindow>*>(context);
    ChildWindow described{};
    wchar_t kind[64] = {};
    GetClassNameW(child, kind, 64);
    described.kind = kind;
    std::vector<wchar_t> text(static_cast<std::size_t>(SendMessageW(child, WM_GETTEXTLENGTH, 0, 0)) + 1);
    SendMessageW(child, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()));
    described.text = text.data();
    described.id = GetDlgCtrlID(child);
    described.style = GetWindowLongW(child, GWL_STYLE);
    described.exStyle = GetWindowLongW(child, GWL_EXSTYLE);
    GetWindowRect(child, &described.place);
    children.push_back(described);
    return TRUE;
}

std::vector<ChildWindow> Children(HWND window)
{
    std::vector<ChildWindow> children;
    EnumChildWindows(window, AddChild, reinterpret_cast<LPARAM>(&children));
    POINT origin{0, 0};
    ClientToScreen(window, &origin);
    for (ChildWindow& child : children)
        OffsetRect(&child.place, -origin.x, -origin.y);
    return children;
}

void PrintChild(const char* who, const ChildWindow& child)
{
    std::fprintf(stderr, "  %s: %ls %d style %08lx ex %08lx at %ld,%ld %ldx%ld \"%ls\"\n", who, child.kind.c_str(),
                 child.id, static_cast<unsigned long>(child.style), static_cast<unsigned long>(child.exStyle),
                 child.place.left, child.place.top, child.place.right - child.place.left,
                 child.place.bottom - child.place.top, child.text.c_str());
}

// The true floor measures nothing if its window is not the program's: the same caption, class,
// outer size and place, and child windows alike in class, identifier, styles, place and text.
bool SameWindow(HWND program, HWND floor)
{
    wchar_t programText[128] = {}, floorText[128] = {}, programClass[64] = {}, floorClass[64] = {};
    GetWindowTextW(program, programText, 128);
    GetWindowTextW(floor, floorText, 128);
    GetClassNameW(program, programClass, 64);
    GetClassNameW(floor, floorClass, 64);
    RECT programPlace, floorPlace;
    GetWindowRect(program, &programPlace);
    GetWindowRect(floor, &floorPlace);
    bool same = std::wcscmp(programText, floorText) == 0 && std::wcscmp(programClass, floorClass) == 0 &&
                EqualRect(&programPlace, &floorPlace) &&
                GetWindowLongW(program, GWL_STYLE) == GetWindowLongW(floor, GWL_STYLE);
    if (!same)
        std::fprintf(stderr, "The true floor's main window differs from the program's.\n");
    std::vector<ChildWindow> programChildren = Children(program), floorChildren = Children(floor);
    for (std::size_t i = 0; i < std::max(programChildren.size(), floorChildren.size()); ++i) {
        bool inBoth = i < programChildren.size() && i < floorChildren.size();
        if (inBoth && programChildren[i] == floorChildren[i])
            continue;
        same = false;
        std::fprintf(stderr, "Child window %zu differs:\n", i + 1);
        if (i < programChildren.size())
            PrintChild("program", programChildren[i]);
        if (i < floorChildren.size())
            PrintChild("true floor", floorChildren[i]);
    }
    if (same)
        std::fprintf(stderr, "The true floor's %zu child windows are the program's.\n", floorChildren.size());
    return same;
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

// What is measured of one program: start-up and memory after it in each start, the rest once
// a round.
struct Figures {
    Samples startUp, startWorkingSet, startPrivate, realistic, afterWorkingSet, afterPrivate, changing;
};

// The table's columns, in this order.
enum Column { Program, TrueFloor, Peer, Bare, ColumnCount };
const wchar_t* const Executables[ColumnCount] = {L"ui\\VodAva_Velquor.exe", L"bench\\bench_true_floor.exe",
                                                 L"bench\\bench_dialog_peer.exe", L"bench\\bench_floor.exe"};
const char* const ColumnNames[ColumnCount] = {"program", "true floor", "peer", "bare window"};

// One start: start-up and memory once the window has settled.
bool MeasureStartUp(const std::wstring& path, const std::wstring& folder, Figures& figures)
{
    Started started(path, L"", folder);
    if (!started.Window())
        return false;
    figures.startUp.values.push_back(started.StartUp());
    Sleep(SettleMs);
    Memory memory = started.Measure();
    figures.startWorkingSet.values.push_back(memory.workingSet);
    figures.startPrivate.values.push_back(memory.privateBytes);
    return true;
}

// The realistic stream, memory after it and the bar-moving stream, in one start. The bare
// window takes the bar-moving stream in a second start, holding one classic bar.
bool MeasureNotices(const std::wstring& path, bool bare, int notices, const std::wstring& folder, Figures& figures)
{
    {
        Started started(path, L"", folder);
        if (!started.Window())
            return false;
        Sleep(SettleMs);
        figures.realistic.values.push_back(SendNotices(started.Window(), notices, false));
        Memory memory = started.Measure();
        figures.afterWorkingSet.values.push_back(memory.workingSet);
        figures.afterPrivate.values.push_back(memory.privateBytes);
        if (!bare) {
            figures.changing.values.push_back(SendNotices(started.Window(), notices, true));
            return true;
        }
    }
    Started bar(path, L" bar", folder);
    if (!bar.Window())
        return false;
    Sleep(SettleMs);
    figures.changing.values.push_back(SendNotices(bar.Window(), notices, true));
    return true;
}

std::string Format(const char* format, double value)
{
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

std::string Verdict(bool met)
{
    return met ? "met" : "MISSED";
}

void Row(const char* figure, const double (&values)[ColumnCount], const char* format, const std::string& goal)
{
    std::printf("%-38s", figure);
    for (double value : values)
        std::printf(" %11s", Format(format, value).c_str());
    std::printf(" %7.3f %7.3f  %s\n", values[Program] / values[TrueFloor], values[Program] / values[Peer],
                goal.c_str());
}

using Figure = Samples Figures::*;

void Medians(const Figures (&figures)[ColumnCount], Figure figure, double scale, double (&values)[ColumnCount])
{
    for (int column = 0; column < ColumnCount; ++column)
        values[column] = (figures[column].*figure).Median() * scale;
}

void TimeRow(const char* figure, const Figures (&figures)[ColumnCount], Figure samples, double scale, bool againstPeer)
{
    double values[ColumnCount];
    Medians(figures, samples, scale, values);
    std::string goal = "<= 1.05 x floor";
    bool met = values[Program] <= 1.05 * values[TrueFloor];
    if (againstPeer) {
        goal += ", <= peer";
        met = met && values[Program] <= values[Peer];
    }
    Row(figure, values, "%.1f", goal + ": " + Verdict(met));
}

void MemoryRow(const char* figure, const Figures (&figures)[ColumnCount], Figure samples)
{
    double values[ColumnCount];
    Medians(figures, samples, 1.0 / 1024, values);
    double over = (values[Program] - values[TrueFloor]) / 1024;  // KiB to MiB
    Row(figure, values, "%.0f", Format("<= floor + 0.5 MiB: %+.2f MiB, ", over) + Verdict(over <= 0.5));
}

double FileKiB(const std::wstring& path)
{
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data))
        return 0;
    return (static_cast<double>(data.nFileSizeLow) + static_cast<double>(data.nFileSizeHigh) * 4294967296.0) / 1024;
}

void SizeRow(const char* figure, const std::wstring& tree, double limitKiB)
{
    double values[ColumnCount];
    for (int column = 0; column < ColumnCount; ++column)
        values[column] = FileKiB(tree + L"\\" + Executables[column]);
    std::string goal = limitKiB > 0 ? Format("<= %.0f KiB: ", limitKiB) + Verdict(values[Program] <= limitKiB) : "-";
    Row(figure, values, "%.1f", goal);
}

// The unmeasured first starts and the check of the true floor, then the rounds.
bool MeasureAll(const std::wstring& tree, int rounds, int notices, const std::wstring& folder,
                Figures (&figures)[ColumnCount])
{
    auto path = [&](int column) { return tree + L"\\" + Executables[column]; };

    // A first start of each, measured by nobody, so that no round pays for a cold start; the
    // program's and the true floor's serve to compare their windows.
    {
        Started program(path(Program), L"", folder);
        Started floor(path(TrueFloor), L"", folder);
        Started peer(path(Peer), L"", folder);
        if (!program.Window() || !floor.Window() || !peer.Window()) {
            std::fprintf(stderr, "a window did not show within %lld ms\n", static_cast<long long>(ShowLimit.count()));
            return false;
        }
        if (!SameWindow(program.Window(), floor.Window()))
            return false;
    }

    // A start takes a fraction of a second and a stream many seconds: each round starts every
    // program several times, the order turning with each pass, before their streams.
    for (int round = 0; round < rounds; ++round) {
        std::fprintf(stderr, "round %d of %d\n", round + 1, rounds);
        bool shown = true;
        for (int pass = 0; pass < StartsPerRound; ++pass) {
            for (int turn = 0; turn < ColumnCount; ++turn) {
                // Every other pass runs backwards, so that no program always follows the same one.
                int step = pass % 2 ? ColumnCount - 1 - turn : turn;
                int column = (round + pass + step) % ColumnCount;
                shown = shown && MeasureStartUp(path(column), folder, figures[column]);
            }
        }
        for (int turn = 0; turn < ColumnCount; ++turn) {
            int column = (round + turn) % ColumnCount;
            shown = shown && MeasureNotices(path(column), column == Bare, notices, folder, figures[column]);
        }
        if (!shown) {
            std::fprintf(stderr, "a window did not show within %lld ms\n", static_cast<long long>(ShowLimit.count()));
            return false;
        }
    }
    return true;
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc != 5) {
        std::fprintf(stderr, "usage: bench_driver X86_64_TREE I686_TREE ROUNDS NOTICES\n");
        return 2;
    }
    const std::wstring tree = argv[1], tree32 = argv[2];
    const int rounds = std::max(1, _wtoi(argv[3]));
    const int notices = std::max(1, _wtoi(argv[4]));
    for (const std::wstring& root : {tree, tree32}) {
        for (const wchar_t* executable : Executables) {
            if (FileKiB(root + L"\\" + executable) == 0) {
                std::fprintf(stderr, "not built: %ls\\%ls\n", root.c_str(), executable);
                return 1;
            }
        }
    }

    // A working folder of its own, as a user would start the program from one.
    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    const std::wstring folder = std::wstring(temp) + L"vodava-bench-" + std::to_wstring(GetCurrentProcessId());
    CreateDirectoryW(folder.c_str(), nullptr);
    Figures figures[ColumnCount];
    bool measured = MeasureAll(tree, rounds, notices, folder, figures);
    RemoveDirectoryW(folder.c_str());
    if (!measured)
        return 1;

    std::printf("Medians of %d rounds: %d starts of each program, %d notices per stream; the order of "
                "the programs turns each pass and runs backwards every other one.\n\n",
                rounds, rounds * StartsPerRound, notices);
    std::printf("%-38s", "figure");
    for (const char* name : ColumnNames)
        std::printf(" %11s", name);
    std::printf(" %7s %7s  %s\n", "/floor", "/peer", "goal");
    TimeRow("start-up to shown and idle (ms)", figures, &Figures::startUp, 1e3, true);
    TimeRow("notices, realistic (us each)", figures, &Figures::realistic, 1e6, false);
    TimeRow("notices, bar moving (us each)", figures, &Figures::changing, 1e6, false);
    MemoryRow("working set after start-up (KiB)", figures, &Figures::startWorkingSet);
    MemoryRow("private bytes after start-up (KiB)", figures, &Figures::startPrivate);
    MemoryRow("working set after notices (KiB)", figures, &Figures::afterWorkingSet);
    MemoryRow("private bytes after notices (KiB)", figures, &Figures::afterPrivate);
    SizeRow("size, i686 (KiB)", tree32, 328);
    SizeRow("size, x86_64 (KiB)", tree, 0);

    std::printf("\nThe bare window's bar-moving stream goes to a second start holding one classic bar.\n");
    std::printf("Command lines run (CreateProcessW, working folder %ls, show command 1):\n", folder.c_str());
    for (const std::wstring& line : CommandLines)
        std::printf("  %ls\n", line.c_str());
    return 0;
}
