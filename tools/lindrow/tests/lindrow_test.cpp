// The update copier run as a program: files, backup folder, output and exit code.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "testsupport/testsupport.h"

namespace {

const char kMarker[] = "vindalex-started.txt";

// Turns a Unix path into drive Z: form, e.g. "/home/x/bin" becomes "Z:\home\x\bin".
std::string WinPath(std::string unixPath) {
    for (char& c : unixPath)
        if (c == '/') c = '\\';
    return "Z:" + unixPath;
}

// Empty when VX_BIN_DIR is unset, which SetUp reports as a failure before any test runs.
std::string CopierPath() {
    const char* bin = std::getenv("VX_BIN_DIR");
    return bin ? WinPath(bin) + "\\Lindrow.exe" : std::string();
}

// The stand-in main program, built into a folder beside this test program.
std::string StubPath() {
    char self[MAX_PATH];
    // GetModuleFileNameA returns the length, so only the written characters are taken; e.g.
    // "C:\t\tests.exe" gives "C:\t\lindrow_stub\Vindalex.exe".
    DWORD n = GetModuleFileNameA(nullptr, self, MAX_PATH);
    std::string path(self, n);
    return path.substr(0, path.find_last_of('\\')) + "\\lindrow_stub\\Vindalex.exe";
}

// Used to compare folder names without case.
std::string Upper(std::string s) {
    CharUpperBuffA(&s[0], static_cast<DWORD>(s.size()));
    return s;
}

// Modification times: whole days after a fixed date.
FILETIME Day(int n) {
    SYSTEMTIME st = {};
    st.wYear = 2020;
    st.wMonth = 1;
    st.wDay = 1;
    FILETIME ft;
    SystemTimeToFileTime(&st, &ft);
    ULARGE_INTEGER v;
    v.LowPart = ft.dwLowDateTime;
    v.HighPart = ft.dwHighDateTime;
    // One day is 24 × 3600 × 10,000,000 = 864,000,000,000 ticks of 100 ns; a negative n wraps in
    // unsigned arithmetic and the sum wraps back, so Day(-10) is ten days earlier.
    v.QuadPart += static_cast<ULONGLONG>(n) * 24 * 3600 * 10000000ULL;
    ft.dwLowDateTime = v.LowPart;
    ft.dwHighDateTime = v.HighPart;
    return ft;
}

// finished stays false when the copier did not start or was ended at the deadline; output then
// carries the reason.
struct RunResult {
    bool finished = false;
    DWORD exitCode = 0;
    std::string output;  // line ends as "\n"
};

// A holder that keeps a file open without delete sharing, so it cannot be renamed.
struct OpenHold {
    // h is INVALID_HANDLE_VALUE when the open fails, which the tests assert against; without
    // delete sharing the held file can neither be renamed nor moved to backup.
    HANDLE h;
    explicit OpenHold(const std::string& path)
        : h(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)) {}
    ~OpenHold() { Release(); }
    // Closes at most once, so an explicit Release before destruction does no harm.
    void Release() {
        if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
        h = INVALID_HANDLE_VALUE;
    }
};

// A program folder in a temp folder: the copier (and the stand-in main program)
// copied in, files placed with chosen times, the copier run there.
class ProgramFolder {
public:
    // An empty sub uses the temp folder itself; otherwise each folder of the nested path is
    // created first. ok() is true only if both programs were copied in.
    explicit ProgramFolder(const std::string& sub = "") {
        m_dir = sub.empty() ? m_tmp.path() : m_tmp.file(sub);
        if (!sub.empty()) CreateFolders(m_dir);
        m_exe = Path("Lindrow.exe");
        m_ok = CopyFileA(CopierPath().c_str(), m_exe.c_str(), FALSE) &&
               CopyFileA(StubPath().c_str(), Path("Vindalex.exe").c_str(), FALSE);
    }
    bool ok() const { return m_ok; }
    const std::string& dir() const { return m_dir; }
    std::string Path(const std::string& name) const { return m_dir + "\\" + name; }

    // Sets only the last-write time (creation and access stay as they are), which is what the
    // copier's time check compares.
    void Put(const std::string& name, const std::string& bytes, FILETIME modified = Day(0)) {
        ASSERT_TRUE(testsupport::WriteFile(Path(name), bytes)) << name;
        HANDLE h = CreateFileA(Path(name).c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ, nullptr,
                               OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(h, INVALID_HANDLE_VALUE) << name;
        EXPECT_TRUE(SetFileTime(h, nullptr, nullptr, &modified));
        CloseHandle(h);
    }
    // An installed file (dated day 0) and its newer "_" copy (day 5).
    void PutWithCopy(const std::string& name, const std::string& installed, const std::string& copy) {
        // The copy's name replaces the last character with '_': "ReadMe.txt" gives "ReadMe.tx_",
        // "Read" gives "Rea_".
        std::string copyName = name;
        copyName.back() = '_';
        Put(name, installed, Day(0));
        Put(copyName, copy, Day(5));
    }
    // Any attributes mean the name exists, whether file or folder.
    bool Has(const std::string& name) const {
        return GetFileAttributesA(Path(name).c_str()) != INVALID_FILE_ATTRIBUTES;
    }
    std::string Read(const std::string& name) const { return testsupport::ReadFile(Path(name)); }

    // Runs the copier with the working folder here; waits at most a minute.
    RunResult Start(const std::string& args) const {
        RunResult run;
        // Inheritable handles let the copier get the pipe's write end and NUL as its standard
        // handles.
        SECURITY_ATTRIBUTES sa = {sizeof sa, nullptr, TRUE};
        HANDLE rd, wr;
        if (!CreatePipe(&rd, &wr, &sa, 0)) {
            run.output = "no pipe for the copier's output: error " + std::to_string(GetLastError());
            return run;
        }
        // Only the write end is passed on; the read end stays with this process.
        SetHandleInformation(rd, HANDLE_FLAG_INHERIT, 0);
        HANDLE nul = CreateFileA("NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &sa,
                                 OPEN_EXISTING, 0, nullptr);
        STARTUPINFOA si = {};
        si.cb = sizeof si;
        si.dwFlags = STARTF_USESTDHANDLES;
        si.hStdInput = nul;
        si.hStdOutput = wr;
        si.hStdError = wr;
        // The program path is quoted because the folder may contain blanks.
        std::string cmd = "\"" + m_exe + "\"" + (args.empty() ? "" : " " + args);
        // CreateProcessA may modify the command line, so it gets a writable, terminated copy.
        std::vector<char> line(cmd.begin(), cmd.end());
        line.push_back('\0');
        PROCESS_INFORMATION pi = {};
        // Wine on a busy machine now and then fails a process start with an
        // internal error (about one run in forty); that is the platform, not the
        // copier, so such a start is tried again, twice at the most.
        BOOL started = FALSE;
        DWORD startError = 0;
        for (int attempt = 0; attempt < 3 && !started; ++attempt) {
            started = CreateProcessA(m_exe.c_str(), line.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW,
                                     nullptr, m_dir.c_str(), &si, &pi);
            startError = started ? 0 : GetLastError();
            // Success (error 0) and any error other than ERROR_INTERNAL_ERROR end the loop; only
            // the internal error is retried.
            if (startError != ERROR_INTERNAL_ERROR) break;
            std::fprintf(stderr, "the copier's start failed with an internal error; trying again\n");
            Sleep(200);
        }
        // The parent's copy of the write end is closed at once, so only the copier and what it
        // starts hold it.
        CloseHandle(wr);
        if (nul != INVALID_HANDLE_VALUE) CloseHandle(nul);
        if (!started) {
            CloseHandle(rd);
            run.output = "the copier did not start: error " + std::to_string(startError);
            return run;
        }
        // Poll rather than read to the end: a program the copier starts may hold the pipe.
        DWORD deadline = GetTickCount() + 120000;  // a process start under a loaded Wine is slow
        for (;;) {
            DWORD avail = 0;
            if (PeekNamedPipe(rd, nullptr, 0, nullptr, &avail, nullptr) && avail) {
                char buf[4096];
                DWORD got = 0;
                if (ReadFile(rd, buf, sizeof buf, &got, nullptr)) run.output.append(buf, got);
                continue;
            }
            // finished is set only after a successful wait; one more pass then drains what the
            // pipe still holds before the loop ends.
            if (run.finished) break;  // exited and drained
            if (WaitForSingleObject(pi.hProcess, 20) == WAIT_OBJECT_0) {
                run.finished = true;
                continue;
            }
            // The signed difference stays correct when GetTickCount wraps past 2^32 ms.
            if (static_cast<LONG>(GetTickCount() - deadline) > 0) {
                run.output += "\n(the copier did not end within two minutes)";
                // Exit code 99 marks an ended copier; finished stays false, so the caller's
                // assertion fails with the output.
                TerminateProcess(pi.hProcess, 99);
                WaitForSingleObject(pi.hProcess, 5000);
                break;
            }
        }
        GetExitCodeProcess(pi.hProcess, &run.exitCode);
        CloseHandle(pi.hProcess);
        CloseHandle(pi.hThread);
        CloseHandle(rd);
        std::string text;
        // Every '\r' is dropped, so expected texts use "\n" alone.
        for (char c : run.output)
            if (c != '\r') text += c;
        run.output = text;
        return run;
    }

    // Waits (bounded, two minutes) for the stand-in main program to record its start.
    bool MainProgramStarted() const {
        const DWORD start = GetTickCount();
        for (;;) {
            // The marker must hold text as well as exist, since its first line is read afterwards.
            if (Has(kMarker) && !Read(kMarker).empty()) return true;
            // The unsigned difference keeps the timeout right across a tick wrap.
            if (GetTickCount() - start > 120000) {
                ADD_FAILURE() << "the copier's main program recorded no start within 120 s";
                return false;
            }
            Sleep(50);
        }
    }

private:
    static void CreateFolders(const std::string& path) {
        // Starts searching after index 3 to pass the drive root; e.g. "Z:\t\a\b" creates "Z:\t",
        // "Z:\t\a", then the whole path once find returns npos. Creating an existing folder just
        // fails.
        for (size_t i = path.find('\\', 3); ; i = path.find('\\', i + 1)) {
            CreateDirectoryA(path.substr(0, i).c_str(), nullptr);
            if (i == std::string::npos) break;
        }
    }

    // Declared before m_dir and m_exe, so it is constructed before the constructor body uses its
    // path.
    testsupport::TempDir m_tmp;
    std::string m_dir, m_exe;
    bool m_ok = false;
};

class LindrowTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(CopierPath().empty()) << "VX_BIN_DIR is not set";
        // Test seam of the copier: no 10- and 2-second pauses.
        SetEnvironmentVariableA("LINDROW_WAIT_SCALE", "0");
    }
};

// The fixed start of list-mode output, printed before any file is processed.
const char kListHead[] =
    "Ostrel Software Web Update Utility.\n"
    "Copyright (c) Ostrel Software.\n"
    "Waiting 10 seconds for calling application to shutdown.\n"
    "Resuming...\n"
    "\n";

// Printed in full with exit code 1 when the arguments do not fit either mode.
const char kUsage[] =
    "Lindrow Update Copier - Ostrel Software.\n"
    "Copyright (c) Ostrel Software. All rights reserved.\n"
    "\n"
    "Lindrow [filename]\n"
    "Moves the original file into the \\Backup directory and renames a file with\n"
    "a _ extension.\n"
    "Lindrow ReadMe.txt will copy ReadMe.txt into \\Backup, then rename ReadMe.tx_\n"
    "to ReadMe.txt (checking timestaps 1st.)\n";

TEST_F(LindrowTest, UsageWhenTheArgumentsDoNotFit) {
    ProgramFolder pf;
    ASSERT_TRUE(pf.ok());
    // No arguments, three arguments, UpdateMode without a list and UpdateMode with only trailing
    // blanks each get the usage text.
    for (const char* args : {"", "one two three", "UpdateMode", "UpdateMode   "}) {
        RunResult run = pf.Start(args);
        ASSERT_TRUE(run.finished) << args << ": " << run.output;
        EXPECT_EQ(run.exitCode, 1u) << args;
        EXPECT_EQ(run.output, kUsage) << "[" << args << "]";
    }
    // The usage path never starts the main program.
    EXPECT_FALSE(pf.Has(kMarker));
}

TEST_F(LindrowTest, ListModeReplacesEveryListedFileAndStartsTheMainProgram) {
    ProgramFolder pf;
    ASSERT_TRUE(pf.ok());
    pf.PutWithCopy("ReadMe.txt", "readme 1", "readme 2");
    CreateDirectoryA(pf.Path("backup").c_str(), nullptr);
    // An older backup of the same name is replaced by the installed file.
    pf.Put("backup\\ReadMe.txt", "readme 0", Day(-10));  // an older backup gives way
    pf.Put("backup\\Older.dll", "installed before", Day(-10));
    SetFileAttributesA(pf.Path("backup\\Older.dll").c_str(), FILE_ATTRIBUTE_READONLY);  // even read-only
    pf.Put("Older.dll", "installed", Day(5));
    pf.Put("Older.dl_", "downloaded", Day(1));  // older, still replaced in list mode
    pf.Put("Missing.txt", "stays");               // no "_" copy beside it
    // With nothing installed, the copy is renamed into place and no backup is made.
    pf.Put("Fresh.hl_", "first version", Day(2));  // nothing installed yet
    // CR LF, empty lines, a lone CR, a lone LF, and no line end at the end.
    pf.Put("vnd2U.dat", "ReadMe.txt\r\n\r\nOlder.dll\rMissing.txt\n\n\r\nFresh.hlp");

    RunResult run = pf.Start("UpdateMode vnd2U.dat");
    ASSERT_TRUE(run.finished) << run.output;
    EXPECT_EQ(run.exitCode, 0u);
    // Non-empty lines are processed in list order and empty ones skipped silently; a missing copy
    // is reported but the exit code stays 0.
    EXPECT_EQ(run.output, std::string(kListHead) +
                              "Processing file (ReadMe.txt)\n"
                              "Processing file (Older.dll)\n"
                              "Processing file (Missing.txt)\n"
                              "Error accessing file\n"
                              "Processing file (Fresh.hlp)\n"
                              "Complete.\n");
    EXPECT_EQ(pf.Read("ReadMe.txt"), "readme 2");
    EXPECT_EQ(pf.Read("backup\\ReadMe.txt"), "readme 1");
    EXPECT_EQ(pf.Read("Older.dll"), "downloaded");
    EXPECT_EQ(pf.Read("backup\\Older.dll"), "installed");
    EXPECT_EQ(pf.Read("Missing.txt"), "stays");
    EXPECT_FALSE(pf.Has("backup\\Missing.txt"));
    EXPECT_EQ(pf.Read("Fresh.hlp"), "first version");
    EXPECT_FALSE(pf.Has("backup\\Fresh.hlp"));
    // After a full success the copies and the list itself are gone.
    for (const char* gone : {"ReadMe.tx_", "Older.dl_", "Fresh.hl_", "vnd2U.dat"})
        EXPECT_FALSE(pf.Has(gone)) << gone;

    ASSERT_TRUE(pf.MainProgramStarted());
    std::string marker = pf.Read(kMarker);
    // The marker's first line must be the program folder, compared without case.
    std::string folder = marker.substr(0, marker.find('\n'));
    EXPECT_EQ(Upper(folder), Upper(pf.dir())) << marker;
}

TEST_F(LindrowTest, ListModeWithoutAListStillStartsTheMainProgram) {
    ProgramFolder pf;
    ASSERT_TRUE(pf.ok());
    pf.PutWithCopy("ReadMe.txt", "readme 1", "readme 2");
    RunResult run = pf.Start("UpdateMode vnd2U.dat");
    ASSERT_TRUE(run.finished) << run.output;
    EXPECT_EQ(run.exitCode, 0u);
    // A missing list prints only the head, replaces nothing, and still ends with 0 and a started
    // main program.
    EXPECT_EQ(run.output, kListHead);
    EXPECT_EQ(pf.Read("ReadMe.txt"), "readme 1");
    EXPECT_TRUE(pf.MainProgramStarted());
}

// The main program passes "UpdateMode " and the list's full path as they are.
TEST_F(LindrowTest, ProgramFolderWithBlanks) {
    struct Case {
        const char* name;
        // Captureless lambdas convert to this function pointer, so each case builds its arguments
        // from the list's path.
        std::string (*args)(const std::string& list);
    } cases[] = {
        {"bare path", [](const std::string& list) { return "UpdateMode " + list; }},
        {"quoted path, two blanks", [](const std::string& list) { return "UpdateMode  \"" + list + "\""; }},
    };
    for (const Case& c : cases) {
        // The folder name has two blanks in a row, and the whole path is nested two folders deep.
        ProgramFolder pf("Program Files\\Vindalex  Assistant");
        ASSERT_TRUE(pf.ok()) << c.name;
        pf.Put("Vindalex.ex_", "new program", Day(3));
        pf.Put("Trellane.dll", "old library", Day(1));
        pf.Put("Trellane.dl_", "new library", Day(3));
        pf.Put("vnd2U.dat", "Trellane.dll\r\n");
        RunResult run = pf.Start(c.args(pf.Path("vnd2U.dat")));
        ASSERT_TRUE(run.finished) << c.name << ": " << run.output;
        EXPECT_EQ(run.exitCode, 0u) << c.name << "\n" << run.output;
        EXPECT_EQ(run.output, std::string(kListHead) + "Processing file (Trellane.dll)\nComplete.\n") << c.name;
        EXPECT_EQ(pf.Read("Trellane.dll"), "new library") << c.name;
        EXPECT_EQ(pf.Read("backup\\Trellane.dll"), "old library") << c.name;
        EXPECT_FALSE(pf.Has("vnd2U.dat")) << c.name;
        EXPECT_TRUE(pf.MainProgramStarted()) << c.name;
    }
}

// The assistant runs in UTF-8 and names its folder so on the copier's command
// line and in its list (these tests run in UTF-8 too).
TEST_F(LindrowTest, ProgramFolderAndNamesInAnyScript) {
    ProgramFolder pf("\xd0\x9f\xd1\x80\xd0\xbe\xd0\xb3\xd1\x80\xd0\xb0\xd0\xbc\xd0\xbc\xd1\x8b\\Vindalex "
                     "\xce\x92\xce\xbf\xce\xb7\xce\xb8\xcf\x8c\xcf\x82 \xe5\x8a\xa9\xe6\x89\x8b");
    ASSERT_TRUE(pf.ok());
    const std::string name = "\xd0\x9e\xd1\x82\xd1\x87\xd1\x91\xd1\x82.txt";  // a Cyrillic file name
    pf.PutWithCopy(name, "old text", "new text");
    pf.Put("vnd2U.dat", name + "\r\n");
    // The list's path is passed in quotes and must be found despite the non-ASCII folder names.
    RunResult run = pf.Start("UpdateMode \"" + pf.Path("vnd2U.dat") + "\"");
    ASSERT_TRUE(run.finished) << run.output;
    EXPECT_EQ(run.exitCode, 0u) << run.output;
    EXPECT_EQ(pf.Read(name), "new text");
    EXPECT_EQ(pf.Read("backup\\" + name), "old text");
    EXPECT_FALSE(pf.Has("vnd2U.dat"));
    EXPECT_TRUE(pf.MainProgramStarted());
}

TEST_F(LindrowTest, LongNamesInTheList) {
    ProgramFolder pf;
    ASSERT_TRUE(pf.ok());
    // Longer than the old fixed buffers, still within Windows' path limit.
    const std::string longName = std::string(150, 'L') + ".txt";
    std::string longCopy = longName;
    longCopy.back() = '_';
    pf.Put(longName, "long 1", Day(0));
    pf.Put(longCopy, "long 2", Day(1));
    // Beyond any path limit: reported and skipped.
    const std::string overlong = std::string(5000, 'O') + ".txt";
    pf.PutWithCopy("ReadMe.txt", "readme 1", "readme 2");
    pf.Put("vnd2U.dat", overlong + "\r\n" + longName + "\r\nReadMe.txt\r\n");

    RunResult run = pf.Start("UpdateMode vnd2U.dat");
    ASSERT_TRUE(run.finished) << run.output;
    EXPECT_EQ(run.exitCode, 0u);
    EXPECT_EQ(run.output, std::string(kListHead) +
                              "Processing file (" + overlong + ")\n"
                              "File name too long.\n"
                              "Processing file (" + longName + ")\n"
                              "Processing file (ReadMe.txt)\n"
                              "Complete.\n");
    EXPECT_EQ(pf.Read(longName), "long 2");
    EXPECT_EQ(pf.Read("backup\\" + longName), "long 1");
    EXPECT_EQ(pf.Read("ReadMe.txt"), "readme 2");
    EXPECT_FALSE(pf.Has("vnd2U.dat"));
    EXPECT_TRUE(pf.MainProgramStarted());
}

// Only the list's first 20480 bytes are read; a name cut there is not used half.
TEST_F(LindrowTest, ListIsReadUpToItsLimit) {
    ProgramFolder pf;
    ASSERT_TRUE(pf.ok());
    pf.PutWithCopy("ReadMe.txt", "readme 1", "readme 2");
    // "Read" and its copy "Rea_" exist, so a half-used cut name would show as a change; "Read"
    // must keep "read 1".
    pf.PutWithCopy("Read", "read 1", "read 2");  // what the cut name would become
    pf.PutWithCopy("Late.txt", "late 1", "late 2");
    std::string list = "ReadMe.txt\r\n";
    // "ReadMe.txt\r\n" is 12 bytes, and 20464 newlines bring the list to 20476 bytes, so bytes
    // 20476 to 20479 are "Read" and the limit of 20480 falls right after it; "Late.txt" lies
    // beyond.
    list += std::string(20476 - list.size(), '\n');
    list += "ReadMe.txt\r\nLate.txt\r\n";  // the limit falls after "Read"
    pf.Put("vnd2U.dat", list);

    RunResult run = pf.Start("UpdateMode vnd2U.dat");
    ASSERT_TRUE(run.finished) << run.output;
    EXPECT_EQ(run.exitCode, 0u);
    EXPECT_EQ(run.output, std::string(kListHead) + "Processing file (ReadMe.txt)\nComplete.\n");
    EXPECT_EQ(pf.Read("ReadMe.txt"), "readme 2");
    EXPECT_EQ(pf.Read("Read"), "read 1");
    EXPECT_EQ(pf.Read("Late.txt"), "late 1");
}

// A new copy that cannot be renamed into place: the installed file comes back from
// backup, the failure is reported and the list stays for the next run.
TEST_F(LindrowTest, FailedRenameRestoresTheFileAndKeepsTheList) {
    ProgramFolder pf;
    ASSERT_TRUE(pf.ok());
    pf.PutWithCopy("ReadMe.txt", "readme 1", "readme 2");
    pf.PutWithCopy("Other.txt", "other 1", "other 2");
    pf.Put("vnd2U.dat", "ReadMe.txt\r\nOther.txt\r\n");

    // Holding the copy makes its rename into place fail after the installed file has gone to
    // backup.
    OpenHold hold(pf.Path("ReadMe.tx_"));
    ASSERT_NE(hold.h, INVALID_HANDLE_VALUE);
    RunResult run = pf.Start("UpdateMode vnd2U.dat");
    ASSERT_TRUE(run.finished) << run.output;
    // A failed replacement gives a nonzero exit code, the backup copy is moved back, and the list
    // is kept.
    EXPECT_NE(run.exitCode, 0u);
    EXPECT_EQ(run.output, std::string(kListHead) +
                              "Processing file (ReadMe.txt)\n"
                              "Error renaming new file into place; previous version restored.\n"
                              "Processing file (Other.txt)\n"
                              "Not every file could be replaced; the update list was kept for another try.\n");
    EXPECT_EQ(pf.Read("ReadMe.txt"), "readme 1");
    EXPECT_FALSE(pf.Has("backup\\ReadMe.txt"));
    EXPECT_TRUE(pf.Has("ReadMe.tx_"));
    EXPECT_EQ(pf.Read("Other.txt"), "other 2");
    EXPECT_TRUE(pf.Has("vnd2U.dat"));
    EXPECT_TRUE(pf.MainProgramStarted());

    // Once nothing holds the new copy, the kept list finishes the update.
    hold.Release();
    // The marker is deleted so the second check below sees a new start.
    DeleteFileA(pf.Path(kMarker).c_str());
    // Other.txt has no copy left by now; the run still ends with 0 and removes the list.
    run = pf.Start("UpdateMode vnd2U.dat");
    ASSERT_TRUE(run.finished) << run.output;
    EXPECT_EQ(run.exitCode, 0u) << run.output;
    EXPECT_EQ(pf.Read("ReadMe.txt"), "readme 2");
    EXPECT_EQ(pf.Read("backup\\ReadMe.txt"), "readme 1");
    EXPECT_EQ(pf.Read("Other.txt"), "other 2");
    EXPECT_FALSE(pf.Has("vnd2U.dat"));
    EXPECT_TRUE(pf.MainProgramStarted());
}

TEST_F(LindrowTest, FailedMoveToBackupLeavesTheFileInPlace) {
    ProgramFolder pf;
    ASSERT_TRUE(pf.ok());
    pf.PutWithCopy("ReadMe.txt", "readme 1", "readme 2");
    pf.Put("vnd2U.dat", "ReadMe.txt\r\n");

    // Holding the installed file makes its move into backup fail, so neither file is touched.
    OpenHold hold(pf.Path("ReadMe.txt"));
    ASSERT_NE(hold.h, INVALID_HANDLE_VALUE);
    RunResult run = pf.Start("UpdateMode vnd2U.dat");
    ASSERT_TRUE(run.finished) << run.output;
    EXPECT_NE(run.exitCode, 0u);
    EXPECT_EQ(run.output, std::string(kListHead) +
                              "Processing file (ReadMe.txt)\n"
                              "Error moving file to backup; file left as it was.\n"
                              "Not every file could be replaced; the update list was kept for another try.\n");
    EXPECT_EQ(pf.Read("ReadMe.txt"), "readme 1");
    EXPECT_EQ(pf.Read("ReadMe.tx_"), "readme 2");
    EXPECT_TRUE(pf.Has("vnd2U.dat"));
    EXPECT_TRUE(pf.MainProgramStarted());
}

TEST_F(LindrowTest, SingleFileModeChecksTheTimes) {
    // Any value far from the days used marks a file that is not created.
    const int kNone = -1000;
    struct Case {
        const char* name;
        int current, copy;  // days, kNone: no such file
        const char* args;
        DWORD exitCode;
        const char* output;
        const char* result;  // ReadMe.txt afterwards
        const char* backup;  // backup\ReadMe.txt afterwards, nullptr: none
    } cases[] = {
        {"newer copy", 0, 5, "ReadMe.txt", 0, "", "copy", "current"},
        {"second argument ignored", 0, 5, "ReadMe.txt ignored", 0, "", "copy", "current"},
        {"equal times", 3, 3, "ReadMe.txt", 1, "Current file is newer.\n", "current", nullptr},
        {"older copy", 5, 1, "ReadMe.txt", 1, "Current file is newer.\n", "current", nullptr},
        {"no copy", 0, kNone, "ReadMe.txt", 1, "Error accessing file\n", "current", nullptr},
        {"nothing installed", kNone, 2, "ReadMe.txt", 0, "", "copy", nullptr},
        {"name in quotes", 0, 5, "\"ReadMe.txt\"", 0, "", "copy", "current"},
    };
    for (const Case& c : cases) {
        ProgramFolder pf;
        ASSERT_TRUE(pf.ok());
        // Each case starts in a fresh folder, so files from one case cannot affect another.
        if (c.current != kNone) pf.Put("ReadMe.txt", "current", Day(c.current));
        if (c.copy != kNone) pf.Put("ReadMe.tx_", "copy", Day(c.copy));
        RunResult run = pf.Start(c.args);
        ASSERT_TRUE(run.finished) << c.name << ": " << run.output;
        EXPECT_EQ(run.exitCode, c.exitCode) << c.name;
        EXPECT_EQ(run.output, c.output) << c.name;
        EXPECT_EQ(pf.Read("ReadMe.txt"), c.result) << c.name;
        if (c.backup)
            EXPECT_EQ(pf.Read("backup\\ReadMe.txt"), c.backup) << c.name;
        else
            EXPECT_FALSE(pf.Has("backup\\ReadMe.txt")) << c.name;
        EXPECT_FALSE(pf.Has(kMarker)) << c.name;  // only the update restarts the main program
    }
}

TEST_F(LindrowTest, SingleFileModeFailedRenameRestoresTheFile) {
    ProgramFolder pf;
    ASSERT_TRUE(pf.ok());
    pf.PutWithCopy("ReadMe.txt", "current", "copy");
    OpenHold hold(pf.Path("ReadMe.tx_"));
    ASSERT_NE(hold.h, INVALID_HANDLE_VALUE);
    // In single-file mode a failed rename also restores the installed file, leaves the copy and
    // ends with 1.
    RunResult run = pf.Start("ReadMe.txt");
    ASSERT_TRUE(run.finished) << run.output;
    EXPECT_EQ(run.exitCode, 1u);
    EXPECT_EQ(run.output, "Error renaming new file into place; previous version restored.\n");
    EXPECT_EQ(pf.Read("ReadMe.txt"), "current");
    EXPECT_EQ(pf.Read("ReadMe.tx_"), "copy");
}

TEST_F(LindrowTest, NamesThatCannotHaveASeparateCopy) {
    ProgramFolder pf;
    ASSERT_TRUE(pf.ok());
    pf.Put("Odd_", "odd");
    pf.PutWithCopy("ReadMe.txt", "readme 1", "readme 2");
    // A name ending in "_" is its own "_" copy; a NUL byte would cut a name short.
    pf.Put("vnd2U.dat", std::string("Odd_\r\nReadMe.txt\0junk\r\n", 23));
    RunResult run = pf.Start("UpdateMode vnd2U.dat");
    ASSERT_TRUE(run.finished) << run.output;
    EXPECT_EQ(run.exitCode, 0u);
    // Both names are reported as invalid and skipped; the 15-byte name is echoed with its NUL, and
    // the run still ends with 0.
    EXPECT_EQ(run.output, std::string(kListHead) +
                              "Processing file (Odd_)\n"
                              "Invalid file name.\n"
                              "Processing file (" + std::string("ReadMe.txt\0junk", 15) + ")\n"
                              "Invalid file name.\n"
                              "Complete.\n");
    EXPECT_EQ(pf.Read("Odd_"), "odd");
    EXPECT_EQ(pf.Read("ReadMe.txt"), "readme 1");
    EXPECT_TRUE(pf.MainProgramStarted());

    // In single-file mode the same invalid name gives exit code 1.
    run = pf.Start("Odd_");
    ASSERT_TRUE(run.finished) << run.output;
    EXPECT_EQ(run.exitCode, 1u);
    EXPECT_EQ(run.output, "Invalid file name.\n");
    EXPECT_EQ(pf.Read("Odd_"), "odd");

    // A 304-character name given as the single argument is refused as too long, with exit code 1.
    run = pf.Start(std::string(300, 'O') + ".txt");
    ASSERT_TRUE(run.finished) << run.output;
    EXPECT_EQ(run.exitCode, 1u);
    EXPECT_EQ(run.output, "File name too long.\n");
}

} // namespace
