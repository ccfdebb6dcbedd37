/*
 * Writes a single report line for an unhandled exception to a log file, then ends the process with
 * the exception's code. InstallFaultLog copies the log path and registers WriteCrashReport as the
 * process-wide filter. That handler lets only the first caller format a report. FormatFaultLine
 * builds the report in a fixed buffer through Line, with AddPlace giving module-relative addresses
 * and AddStack walking up to 12 frames. FaultForTestIfAsked triggers a real fault on demand so
 * tests can check the whole path.
 */
#include "fault_log.h"

#include <cstdlib>
#include <cstring>

namespace {

char g_logPath[MAX_PATH];
// Set to 1 by the first handler to enter; a nested or concurrent fault finds 1 and skips straight
// to termination.
volatile LONG g_reporting = 0;

// A bounded text builder over a caller's buffer: the handler runs on a
// broken process, so it formats without the heap or the C library's locale.
struct Line {
    char* out;
    size_t size, len = 0;
    // A zero-size buffer is never written, not even its terminator.
    Line(char* o, size_t s) : out(o), size(s) { if (size) out[0] = '\0'; }
    void Add(const char* s)
    {
        // Stops one short of size, so len stays at most size - 1 and the text is always
        // terminated; surplus input is dropped.
        while (s && *s && len + 1 < size)
            out[len++] = *s++;
        if (size)
            out[len] = '\0';
    }
    // v in base 16 or 10, at least digits digits.
    void Number(unsigned long long v, unsigned base, int digits)
    {
        // Digits come out lowest first and are reversed below; 20 digits cover any 64-bit value in
        // base 10, and the loop also stops at 20.
        char rev[21];
        int n = 0;
        do {
            rev[n++] = "0123456789ABCDEF"[v % base];
            v /= base;
        } while ((v || n < digits) && n < 20);
        char text[21];
        for (int i = 0; i < n; ++i)
            text[i] = rev[n - 1 - i];
        text[n] = '\0';
        Add(text);
    }
    void Hex(unsigned long long v, int digits) { Number(v, 16, digits); }
    void Dec(unsigned v, int digits) { Number(v, 10, digits); }
};

const char* ExceptionName(DWORD code)
{
    switch (code) {
    case EXCEPTION_ACCESS_VIOLATION: return "access violation";
    case EXCEPTION_IN_PAGE_ERROR: return "page error";
    case EXCEPTION_STACK_OVERFLOW: return "stack overflow";
    case EXCEPTION_ILLEGAL_INSTRUCTION: return "illegal instruction";
    case EXCEPTION_PRIV_INSTRUCTION: return "privileged instruction";
    case EXCEPTION_INT_DIVIDE_BY_ZERO: return "integer division by zero";
    case EXCEPTION_ARRAY_BOUNDS_EXCEEDED: return "array bounds exceeded";
    case EXCEPTION_DATATYPE_MISALIGNMENT: return "misaligned data";
    case EXCEPTION_BREAKPOINT: return "breakpoint";
    case 0x20474343: return "C++ exception";  // GCC's
    default: return "exception";
    }
}

// "module+0xOFFSET" for a code address, or the bare address outside every module.
void AddPlace(Line& line, DWORD64 address)
{
    HMODULE module = nullptr;
    char path[MAX_PATH];
    // UNCHANGED_REFCOUNT means the module handle needs no FreeLibrary, which suits a handler that
    // must not disturb loader state.
    if (::GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                             reinterpret_cast<LPCSTR>(static_cast<ULONG_PTR>(address)), &module) &&
        module && ::GetModuleFileNameA(module, path, sizeof path) > 0) {
        path[sizeof path - 1] = '\0';
        const char* name = path;
        // Keeps only the part after the last slash: for "C:\dir\app.exe" loaded at 0x400000,
        // address 0x401234 prints "app.exe+0x1234".
        for (const char* p = path; *p; ++p)
            if (*p == '\\' || *p == '/')
                name = p + 1;
        line.Add(name);
        line.Add("+0x");
        line.Hex(address - reinterpret_cast<ULONG_PTR>(module), 1);
        return;
    }
    line.Add("0x");
    line.Hex(address, 1);
}

void AddStack(Line& line, const CONTEXT* faulting)
{
#if defined(_WIN64) && defined(__x86_64__)
    CONTEXT ctx = *faulting;
    // Stops after 12 frames or when unwinding yields a zero instruction pointer; each frame after
    // the first is joined with " < ".
    for (int frame = 0; frame < 12 && ctx.Rip; ++frame) {
        line.Add(frame ? " < " : "");
        AddPlace(line, ctx.Rip);
        DWORD64 base = 0;
        // Functions with unwind data are stepped by RtlVirtualUnwind, which rewrites ctx in place
        // to the caller's registers.
        PRUNTIME_FUNCTION fn = ::RtlLookupFunctionEntry(ctx.Rip, &base, nullptr);
        if (!fn) {
            // A leaf function: the return address is on top of the stack.
            if (::IsBadReadPtr(reinterpret_cast<void*>(ctx.Rsp), sizeof(DWORD64)))
                break;
            ctx.Rip = *reinterpret_cast<DWORD64*>(ctx.Rsp);
            // Pops the 8-byte return address, as the return from the leaf would.
            ctx.Rsp += 8;
            continue;
        }
        void* handlerData = nullptr;
        DWORD64 establisher = 0;
        ::RtlVirtualUnwind(UNW_FLAG_NHANDLER, base, ctx.Rip, fn, &ctx, &handlerData, &establisher, nullptr);
    }
#else
    (void)faulting;
    line.Add("(not walked)");
#endif
}

LONG WINAPI WriteCrashReport(EXCEPTION_POINTERS* info)
{
    // A fault while reporting ends at once, with the first report written.
    if (::InterlockedExchange(&g_reporting, 1) == 0) {
        char text[2048];
        const size_t len = FormatFaultLine(info, text, sizeof text);
        // FILE_APPEND_DATA with OPEN_ALWAYS creates the log if needed and adds to its end.
        HANDLE f = ::CreateFileA(g_logPath, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                 OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (f != INVALID_HANDLE_VALUE) {
            DWORD written = 0;
            ::WriteFile(f, text, static_cast<DWORD>(len), &written, nullptr);
            ::FlushFileBuffers(f);
            ::CloseHandle(f);
        }
        ::OutputDebugStringA(text);
    }
    ::TerminateProcess(::GetCurrentProcess(), info && info->ExceptionRecord ? info->ExceptionRecord->ExceptionCode : 1);
    return EXCEPTION_EXECUTE_HANDLER;
}

DWORD WINAPI FaultingThread(LPVOID)
{
    // Reading this address is meant to raise an access violation that nobody handles, so the
    // report path runs end to end.
    volatile int* unmapped = reinterpret_cast<volatile int*>(static_cast<ULONG_PTR>(0x18));
    return static_cast<DWORD>(*unmapped);
}

}  // namespace

size_t FormatFaultLine(const EXCEPTION_POINTERS* info, char* out, size_t size)
{
    Line line(out, size);
    SYSTEMTIME t;
    ::GetLocalTime(&t);
    // Timestamp as MM/DD/YY HH:MM:SS, each field zero-padded to two digits.
    line.Dec(t.wMonth, 2);
    line.Add("/");
    line.Dec(t.wDay, 2);
    line.Add("/");
    line.Dec(t.wYear % 100, 2);
    line.Add(" ");
    line.Dec(t.wHour, 2);
    line.Add(":");
    line.Dec(t.wMinute, 2);
    line.Add(":");
    line.Dec(t.wSecond, 2);
    line.Add(" Vindalex stopped on an unhandled ");
    const EXCEPTION_RECORD* rec = info ? info->ExceptionRecord : nullptr;
    if (!rec) {
        line.Add("exception.\r\n");
        return line.len;
    }
    line.Add(ExceptionName(rec->ExceptionCode));
    line.Add(" (code ");
    line.Hex(rec->ExceptionCode, 8);
    if ((rec->ExceptionCode == EXCEPTION_ACCESS_VIOLATION || rec->ExceptionCode == EXCEPTION_IN_PAGE_ERROR) &&
        rec->NumberParameters >= 2) {
        const ULONG_PTR kind = rec->ExceptionInformation[0];
        // The first parameter gives the access kind: 0 prints reading, 1 prints writing, and any
        // other value prints executing. The second parameter is the address, printed as 16 hex
        // digits.
        line.Add(kind == 0 ? ", reading " : kind == 1 ? ", writing " : ", executing ");
        line.Hex(rec->ExceptionInformation[1], 16);
    }
    line.Add(") at ");
    AddPlace(line, reinterpret_cast<ULONG_PTR>(rec->ExceptionAddress));
    line.Add(" on thread ");
    line.Dec(::GetCurrentThreadId(), 1);
    if (info->ContextRecord) {
        line.Add("; stack: ");
        AddStack(line, info->ContextRecord);
    }
    // The line ends whole even when the stack filled the buffer.
    if (size >= 3) {
        // Three places are reserved for CR, LF and the terminator, so a long stack is cut short.
        // With size 2048, len is capped at 2045 and the result is 2047 characters.
        if (line.len > size - 3)
            line.len = size - 3;
        out[line.len++] = '\r';
        out[line.len++] = '\n';
        out[line.len] = '\0';
    }
    return line.len;
}

void InstallFaultLog(const char* logPath)
{
    ::lstrcpynA(g_logPath, logPath ? logPath : "", sizeof g_logPath);
    ::SetUnhandledExceptionFilter(&WriteCrashReport);
}

void FaultForTestIfAsked()
{
    const char* how = std::getenv("VINDALEX_TEST_FAULT");
    if (!how)
        return;
    if (std::strcmp(how, "main") == 0) {
        // "main" runs the faulting read on the caller's own thread.
        FaultingThread(nullptr);
    } else if (std::strcmp(how, "thread") == 0) {
        HANDLE t = ::CreateThread(nullptr, 0, &FaultingThread, nullptr, 0, nullptr);
        if (t) {
            ::WaitForSingleObject(t, 10000);
            ::CloseHandle(t);
        }
    }
}
