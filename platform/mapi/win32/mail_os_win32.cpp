// The store's OS services on Win32 (ANSI paths, as Simple MAPI's texts are ANSI).
#include "../core/mail_os.h"

#include <windows.h>

namespace vxmail::os {

namespace {
constexpr int64_t kEpochTicks = 116444736000000000LL;   // 1601 -> 1970 in 100-ns ticks

// Joins the two 32-bit halves into one count, then moves its origin from 1601 to 1970, so every
// time the store sees is in 100-ns ticks since 1970.
int64_t Ticks(const FILETIME& ft) {
    return (int64_t(ft.dwHighDateTime) << 32 | ft.dwLowDateTime) - kEpochTicks;
}

// The inverse of Ticks, at whole-second precision: 0 seconds gives kEpochTicks itself, and 1 gives
// kEpochTicks + 10,000,000, split back into low and high halves.
FILETIME FromSeconds(int64_t s) {
    int64_t t = s * 10000000 + kEpochTicks;
    FILETIME ft;
    ft.dwLowDateTime = DWORD(t);
    ft.dwHighDateTime = DWORD(t >> 32);
    return ft;
}

CivilTime Civil(const SYSTEMTIME& st) {
    return CivilTime{st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond};
}
} // namespace

const char kPathSeparator = '\\';

// A backslash goes in only when dir does not already end in either separator: "C:\m" and "C:\m\"
// both give "C:\m\new". An empty dir gives the name alone.
std::string Join(const std::string& dir, const std::string& name) {
    if (dir.empty()) return name;
    char last = dir.back();
    return last == '\\' || last == '/' ? dir + name : dir + "\\" + name;
}

// Adds each regular file of dir to out, with its last-write time in ticks since 1970. Subfolders
// are skipped, including "." and "..". Entries are appended and out is never cleared. Failing to
// open the search counts as success only when nothing matched and dir is a folder; a missing path
// gives false.
bool ListFiles(const std::string& dir, std::vector<FileEntry>& out) {
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA(Join(dir, "*").c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_FILE_NOT_FOUND && IsDirectory(dir);
    do {
        if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
        FileEntry f;
        f.name = fd.cFileName;
        f.modified = Ticks(fd.ftLastWriteTime);
        out.push_back(std::move(f));
    } while (FindNextFileA(h, &fd));
    FindClose(h);
    return true;
}

// Works like ListFiles but hands each name and time to visit instead of building a vector. The
// name points into fd, which the next FindNextFileA overwrites, so visit must copy it to keep it.
// Basic info and large fetch suit folders with many files.
bool ForEachFile(const std::string& dir, const std::function<void(const char*, int64_t)>& visit) {
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileExA(Join(dir, "*").c_str(), FindExInfoBasic, &fd, FindExSearchNameMatch, nullptr,
                                FIND_FIRST_EX_LARGE_FETCH);
    if (h == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_FILE_NOT_FOUND && IsDirectory(dir);
    do {
        if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) visit(fd.cFileName, Ticks(fd.ftLastWriteTime));
    } while (FindNextFileA(h, &fd));
    FindClose(h);
    return true;
}

bool ListNames(const std::string& dir, std::vector<std::string>& out) {
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileExA(Join(dir, "*").c_str(), FindExInfoBasic, &fd, FindExSearchNameMatch, nullptr,
                                FIND_FIRST_EX_LARGE_FETCH);
    if (h == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_FILE_NOT_FOUND && IsDirectory(dir);
    do {
        if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) out.push_back(fd.cFileName);
    } while (FindNextFileA(h, &fd));
    FindClose(h);
    return true;
}

bool IsDirectory(const std::string& path) {
    DWORD a = GetFileAttributesA(path.c_str());
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

// size is optional. Its two 32-bit halves are joined as Ticks joins a FILETIME's.
bool ModifiedTime(const std::string& path, int64_t& ticks, int64_t* size) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) return false;
    ticks = Ticks(data.ftLastWriteTime);
    if (size) *size = int64_t(uint64_t(data.nFileSizeHigh) << 32 | data.nFileSizeLow);
    return true;
}

// True when the folder was made or already exists; a file of that name gives false.
bool MakeDirectory(const std::string& path) { return CreateDirectoryA(path.c_str(), nullptr) || IsDirectory(path); }

// Reads at most limit bytes, in 64 KiB pieces. A longer file still returns true with only its
// first limit bytes, so a caller that must know compares the size itself. A limit of 0 gives an
// empty out and true. Others may write, delete or rename the file meanwhile.
bool ReadFile(const std::string& path, std::string& out, size_t limit) {
    HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    out.clear();
    char buf[65536];
    bool ok = true;
    while (out.size() < limit) {
        DWORD want = DWORD(limit - out.size() < sizeof buf ? limit - out.size() : sizeof buf);
        DWORD got = 0;
        if (!::ReadFile(h, buf, want, &got, nullptr)) { ok = false; break; }
        if (got == 0) break;
        out.append(buf, got);
    }
    CloseHandle(h);
    return ok;
}

// CREATE_NEW fails when the path exists, so two writers can never share one name. The file is
// written in pieces of at most 1 MiB and held unshared meanwhile. If writing, flushing or closing
// fails, the partial file is deleted.
bool CreateNewFile(const std::string& path, const std::string& bytes, bool flush) {
    HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    size_t done = 0;
    bool ok = true;
    while (done < bytes.size()) {
        DWORD chunk = DWORD(bytes.size() - done > (1u << 20) ? (1u << 20) : bytes.size() - done);
        DWORD wrote = 0;
        if (!WriteFile(h, bytes.data() + done, chunk, &wrote, nullptr) || wrote == 0) { ok = false; break; }
        done += wrote;
    }
    if (flush) ok = FlushFileBuffers(h) && ok;
    ok = CloseHandle(h) && ok;
    if (!ok) DeleteFileA(path.c_str());
    return ok;
}

bool AppendToFile(const std::string& path, const std::string& bytes, bool flush) {
    // Shared for writing: a flush of the file by another thread (FlushFile)
    // must not fail the append, nor the append the flush. A handle that may
    // only append writes each buffer at the end, whoever else appends.
    HANDLE h = CreateFileA(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    DWORD wrote = 0;
    // A single write: a short write counts as failure, but the bytes it wrote stay in the file.
    bool ok = WriteFile(h, bytes.data(), DWORD(bytes.size()), &wrote, nullptr) && wrote == bytes.size();
    if (flush) ok = FlushFileBuffers(h) && ok;
    return CloseHandle(h) && ok;
}

bool FlushFile(const std::string& path) {
    HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    bool ok = FlushFileBuffers(h) != FALSE;
    return CloseHandle(h) && ok;
}

// Without replace, the move fails when the target exists.
bool RenameFile(const std::string& from, const std::string& to, bool replace) {
    return MoveFileExA(from.c_str(), to.c_str(), replace ? MOVEFILE_REPLACE_EXISTING : 0) != 0;
}

bool RemoveFile(const std::string& path) { return DeleteFileA(path.c_str()) != 0; }

// Wall-clock time, which can jump when the clock is set; durations should come from
// MonotonicCount.
int64_t NowSeconds() {
    FILETIME ft;
    GetSystemTimeAsFileTime(&ft);
    return Ticks(ft) / 10000000;
}

int64_t NowTicks() {
    FILETIME ft;
    GetSystemTimeAsFileTime(&ft);
    return Ticks(ft);
}

// In performance-counter units, not milliseconds; they are not converted here.
int64_t MonotonicCount() {
    LARGE_INTEGER count;
    QueryPerformanceCounter(&count);
    return count.QuadPart;
}

void Pause(unsigned milliseconds) { Sleep(milliseconds); }

// If either conversion fails, the UTC fields stand as local, and offset comes out 0. Otherwise
// offset is local minus UTC: a zone two hours ahead gives 7200.
CivilTime LocalTime(int64_t utc, int* offset) {
    FILETIME ft = FromSeconds(utc);
    SYSTEMTIME st, local;
    if (!FileTimeToSystemTime(&ft, &st) || !SystemTimeToTzSpecificLocalTime(nullptr, &st, &local)) local = st;
    CivilTime c = Civil(local);
    if (offset) *offset = int(CivilToSeconds(c) - utc);
    return c;
}

// If the conversion fails, c is taken as UTC.
int64_t FromLocalTime(const CivilTime& c) {
    SYSTEMTIME local{}, st{};
    local.wYear = WORD(c.year);
    local.wMonth = WORD(c.month);
    local.wDay = WORD(c.day);
    local.wHour = WORD(c.hour);
    local.wMinute = WORD(c.minute);
    local.wSecond = WORD(c.second);
    if (!TzSpecificLocalTimeToSystemTime(nullptr, &local, &st)) return CivilToSeconds(c);
    return CivilToSeconds(Civil(st));
}

std::string HostName() {
    // Asked once: every message's unique name carries it, and a computer is
    // renamed only across a restart.
    static const std::string name = [] {
        char buf[MAX_COMPUTERNAME_LENGTH + 1] = {};
        DWORD n = sizeof buf;
        // "localhost" stands in only when the computer's name cannot be read.
        return GetComputerNameA(buf, &n) ? std::string(buf) : std::string("localhost");
    }();
    return name;
}

unsigned ProcessId() { return unsigned(GetCurrentProcessId()); }

// Pid 0 is never reported as running. WAIT_TIMEOUT means the process object is not yet signalled,
// so it still runs. An exited process whose handle another program keeps open gives false. Any
// open failure but access denied, such as a pid no longer in use, also gives false.
bool ProcessRunning(unsigned pid) {
    if (pid == 0) return false;
    HANDLE h = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
    if (!h) return GetLastError() == ERROR_ACCESS_DENIED;   // there, but not ours to look at
    const bool running = WaitForSingleObject(h, 0) == WAIT_TIMEOUT;
    CloseHandle(h);
    return running;
}

} // namespace vxmail::os
