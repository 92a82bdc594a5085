// Velquor.exe, the reference converter: the platform side of its jobs.

#include "platform/AnsiText.h"
#include "platform/LoadedOnFirstUse.h"
#include "platform/ProjDatabase.h"
#include "platform/UserLocale.h"
#include "platform/WindowsPathText.h"
#include "velquor/Run.h"

#include <windows.h>
#include <objbase.h>
#include <shellapi.h>

#include <algorithm>
#include <bit>
#include <cfenv>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <variant>

namespace {

using velquor::Fault;

constexpr const wchar_t* Caption = L"Velquor";

void Complain(const std::wstring& text)
{
    MessageBoxW(nullptr, text.c_str(), Caption, MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
}

// The path by which the converter opens, creates, renames and deletes a file: its extended-length
// form, which every Windows opens whatever its length. Its texts name the file as the user gave it.
std::wstring SystemPath(const std::wstring& path)
{
    return ExtendedLengthPath(path, [](const std::wstring& relative) -> std::optional<std::wstring> {
        DWORD size = GetFullPathNameW(relative.c_str(), 0, nullptr, nullptr);
        if (size == 0)
            return std::nullopt;
        std::wstring full(size, L'\0');
        DWORD length = GetFullPathNameW(relative.c_str(), size, full.data(), nullptr);
        if (length == 0 || length >= size)
            return std::nullopt;
        full.resize(length);
        return full;
    });
}

// The inputs share reading, writing and deleting, so that a file another program holds open,
// as a spreadsheet holds the file it shows, is read all the same.
constexpr DWORD InputSharing = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// A file opened by its system path.
class File {
public:
    File(const std::wstring& systemPath, DWORD access, DWORD sharing, DWORD creation)
        : handle_(CreateFileW(systemPath.c_str(), access, sharing, nullptr, creation, FILE_ATTRIBUTE_NORMAL, nullptr))
    {
    }
    ~File() { Close(); }
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    bool Open() const { return handle_ != INVALID_HANDLE_VALUE; }
    HANDLE Handle() const { return handle_; }
    bool Close()
    {
        bool closed = Open() && CloseHandle(handle_);
        handle_ = INVALID_HANDLE_VALUE;
        return closed;
    }

private:
    HANDLE handle_;
};

std::optional<std::string> ReadWhole(const std::wstring& path)
{
    File file(SystemPath(path), GENERIC_READ, InputSharing, OPEN_EXISTING);
    LARGE_INTEGER size{};
    if (!file.Open() || !GetFileSizeEx(file.Handle(), &size) || size.QuadPart > 0x7FFFFFFF)
        return std::nullopt;
    std::string bytes(static_cast<std::size_t>(size.QuadPart), '\0');
    DWORD read = 0;
    if (!bytes.empty() && (!ReadFile(file.Handle(), bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr) ||
                           read != bytes.size()))
        return std::nullopt;
    return bytes;
}

std::optional<velquor::InputFile> OpenInput(const std::wstring& path)
{
    auto file = std::make_shared<File>(SystemPath(path), GENERIC_READ, InputSharing, OPEN_EXISTING);
    LARGE_INTEGER size{};
    if (!file->Open() || !GetFileSizeEx(file->Handle(), &size))
        return std::nullopt;
    auto read = [file](char* buffer, std::size_t wanted) -> std::optional<std::size_t> {
        DWORD got = 0;
        if (!ReadFile(file->Handle(), buffer, static_cast<DWORD>(std::min<std::size_t>(wanted, 1 << 30)), &got,
                      nullptr))
            return std::nullopt;
        return got;
    };
    return velquor::InputFile{static_cast<std::uint64_t>(size.QuadPart), read};
}

// No access is asked for, so that a file held open without sharing is known all the same; a
// folder is known too.
std::optional<velquor::FileId> Identify(const std::wstring& path)
{
    HANDLE file = CreateFileW(SystemPath(path).c_str(), 0, InputSharing, nullptr, OPEN_EXISTING,
                              FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return std::nullopt;
    BY_HANDLE_FILE_INFORMATION information{};
    const bool known = GetFileInformationByHandle(file, &information);
    CloseHandle(file);
    if (!known)
        return std::nullopt;
    return velquor::FileId{information.dwVolumeSerialNumber,
                           (static_cast<std::uint64_t>(information.nFileIndexHigh) << 32) | information.nFileIndexLow};
}

bool IsReadOnly(const std::wstring& systemPath)
{
    const DWORD attributes = GetFileAttributesW(systemPath.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY);
}

// Written beside the target under a name of this process's own, then renamed over it: a
// failure leaves neither a part of the new file nor a damaged old one.
class PartFile : public velquor::OutputFile {
public:
    explicit PartFile(const std::wstring& target)
        : target_(SystemPath(target)), part_(target_ + L"." + std::to_wstring(GetCurrentProcessId()) + L".part"),
          file_(part_, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, CREATE_ALWAYS)
    {
    }
    ~PartFile() override
    {
        if (!committed_) {
            file_.Close();
            DeleteFileW(part_.c_str());
        }
    }
    PartFile(const PartFile&) = delete;
    PartFile& operator=(const PartFile&) = delete;

    bool Made() const { return file_.Open(); }

    bool Append(std::string_view bytes) override
    {
        while (!bytes.empty()) {
            DWORD written = 0;
            DWORD wanted = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1 << 30));
            if (!file_.Open() || !WriteFile(file_.Handle(), bytes.data(), wanted, &written, nullptr) || written == 0)
                return false;
            bytes.remove_prefix(written);
        }
        return true;
    }

    // A read-only target is refused here: not every system refuses to rename a file over one.
    bool Commit(std::string_view head) override
    {
        bool flushed = file_.Open() && (head.empty() || PutFirst(head)) && FlushFileBuffers(file_.Handle());
        committed_ = file_.Close() && flushed && !IsReadOnly(target_) &&
                     MoveFileExW(part_.c_str(), target_.c_str(), MOVEFILE_REPLACE_EXISTING);
        return committed_;
    }

private:
    // The bytes written move up by the head's length, the last block first, so that none is
    // overwritten before it is read; then the head takes their place.
    bool PutFirst(std::string_view head)
    {
        LARGE_INTEGER size{};
        if (!GetFileSizeEx(file_.Handle(), &size))
            return false;
        std::string block(std::size_t{1} << 20, '\0');
        for (auto end = static_cast<std::uint64_t>(size.QuadPart); end > 0;) {
            const std::uint64_t start = end > block.size() ? end - block.size() : 0;
            const auto length = static_cast<DWORD>(end - start);
            if (!Transfer(ReadFile, start, block.data(), length) ||
                !Transfer(WriteFile, start + head.size(), block.data(), length))
                return false;
            end = start;
        }
        return Transfer(WriteFile, 0, head.data(), static_cast<DWORD>(head.size()));
    }

    // Reads or writes `length` bytes at `offset`, all of them or fails.
    template <class Call, class Byte>
    bool Transfer(Call call, std::uint64_t offset, Byte* bytes, DWORD length)
    {
        OVERLAPPED at{};
        at.Offset = static_cast<DWORD>(offset);
        at.OffsetHigh = static_cast<DWORD>(offset >> 32);
        DWORD done = 0;
        return call(file_.Handle(), bytes, length, &done, &at) && done == length;
    }

    std::wstring target_;  // system paths
    std::wstring part_;
    File file_;
    bool committed_ = false;
};

std::unique_ptr<velquor::OutputFile> CreateOutput(const std::wstring& path)
{
    auto file = std::make_unique<PartFile>(path);
    if (!file->Made())
        return nullptr;
    return file;
}

// The drawing's name is reserved by an empty file of its own before the drawing is written
// over it; when the write fails, the reservation goes too.
std::optional<std::wstring> FreshDrawing(std::string_view bytes)
{
    DWORD size = GetTempPathW(0, nullptr);
    std::wstring folder(size, L'\0');
    DWORD length = size == 0 ? 0 : GetTempPathW(size, folder.data());
    if (length == 0 || length >= size)
        return std::nullopt;
    folder.resize(length);
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::wstring path = folder + L"Velquor drawing " + std::to_wstring(GetCurrentProcessId()) + L"-" +
                            std::to_wstring(GetTickCount()) + L"-" + std::to_wstring(attempt) + L".kmz";
        if (!File(SystemPath(path), GENERIC_WRITE, FILE_SHARE_READ, CREATE_NEW).Open())
            continue;
        if (PartFile drawing(path); drawing.Made() && drawing.Append(bytes) && drawing.Commit({}))
            return path;
        DeleteFileW(SystemPath(path).c_str());
        return std::nullopt;
    }
    return std::nullopt;
}

bool OpenWithItsProgram(const std::wstring& path)
{
    // The program registered for drawings may be reached through a shell extension, which needs COM.
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    auto result = ShellExecuteW(nullptr, L"open", path.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    return reinterpret_cast<INT_PTR>(result) > 32;
}

// A thread of a conversion's work; its end is waited for when it goes.
class WorkThread : public velquor::Thread {
public:
    // A thread of CreateThread starts with the system's x87 precision, not the one the runtime
    // gave the main thread, and a point's last digit would depend on the thread it fell to: the
    // worker takes the floating-point state of the thread that starts it.
    explicit WorkThread(std::function<void()> work) : work_(std::move(work))
    {
        std::fegetenv(&environment_);
        handle_ = CreateThread(nullptr, 0, Start, this, 0, nullptr);
    }
    ~WorkThread() override
    {
        if (!handle_)
            return;
        WaitForSingleObject(handle_, INFINITE);
        CloseHandle(handle_);
    }
    WorkThread(const WorkThread&) = delete;
    WorkThread& operator=(const WorkThread&) = delete;

    bool Started() const { return handle_ != nullptr; }

private:
    static DWORD WINAPI Start(void* self)
    {
        auto* thread = static_cast<WorkThread*>(self);
        std::fesetenv(&thread->environment_);
        thread->work_();
        return 0;
    }

    std::function<void()> work_;
    std::fenv_t environment_{};
    HANDLE handle_ = nullptr;
};

std::unique_ptr<velquor::Thread> StartThread(std::function<void()> work)
{
    auto thread = std::make_unique<WorkThread>(std::move(work));
    if (!thread->Started())
        return nullptr;
    return thread;
}

// The processors this process may run on, as its affinity says (a start pinned to one core
// converts on one).
unsigned Processors()
{
    DWORD_PTR process = 0;
    DWORD_PTR system = 0;
    if (!GetProcessAffinityMask(GetCurrentProcess(), &process, &system) || process == 0)
        return 1;
    return static_cast<unsigned>(std::popcount(static_cast<std::uint64_t>(process)));
}

// The notices go to the window the front end named; the converter waits while it handles them.
void Notify(HWND window, int number, const std::wstring& text)
{
    COPYDATASTRUCT data{static_cast<ULONG_PTR>(static_cast<LONG_PTR>(number)),
                        static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)), const_cast<wchar_t*>(text.c_str())};
    SendMessageW(window, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data));
}

}  // namespace

// A windowed program, so that no console opens when the front end starts it.
int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int)
{
    LoadLibrariesFromSystem32Only();
    auto arguments = velquor::CommandArguments(GetCommandLineW());
    if (!arguments) {
        Complain(std::wstring(L"A double quote in the command line is not closed.\n\n") + velquor::Usage);
        return static_cast<int>(Fault::CommandLine);
    }
    auto parsed = velquor::ParseRequest(*arguments);
    if (auto* refusal = std::get_if<std::wstring>(&parsed)) {
        Complain(*refusal);
        return static_cast<int>(Fault::CommandLine);
    }
    const velquor::Request& request = std::get<velquor::Request>(parsed);
    HWND window = reinterpret_cast<HWND>(static_cast<ULONG_PTR>(request.window));
    if (request.kind == velquor::RequestKind::ConvertFile && !IsWindow(window)) {
        Complain(L"There is no window " + std::to_wstring(request.window) + L" to report to.");
        return static_cast<int>(Fault::CommandLine);
    }
    velquor::Io io{
        .read = ReadWhole,
        .stream = OpenInput,
        .identify = Identify,
        .create = CreateOutput,
        .widen = AnsiToWide,
        .utf8 = WideToUtf8,
        .notify = [window](int number, const std::wstring& text) { Notify(window, number, text); },
        .complain = Complain,
        .freshDrawing = FreshDrawing,
        .open = OpenWithItsProgram,
        .threads = {.count = Processors(), .start = StartThread},
        .signs = {.listSeparator = UserLocaleText(LOCALE_SLIST), .decimalSign = UserLocaleText(LOCALE_SDECIMAL)},
    };
    io.projDatabase = ProjDatabaseBesideProgram();
    try {
        return velquor::Run(request, io);
    } catch (const std::exception& e) {
        // Out of memory, or a file beyond what a zip archive can hold.
        std::wstring text = L"The conversion stopped: " + AnsiToWide(e.what());
        if (request.kind == velquor::RequestKind::ConvertFile)
            io.notify(static_cast<int>(Fault::Stopped), text);
        else
            Complain(text);
        return static_cast<int>(Fault::Stopped);
    }
}
