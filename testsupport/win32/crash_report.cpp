// A test program that crashes under Wine says which test was running and
// where: the exception, the faulting module and offset, and the frames that
// called it, each as module+offset (addr2line or objdump finds the function).
// Wine's own report names only a relocated address and the thread.
#include "crash_report.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

namespace {

void PrintAddress(const char* label, DWORD64 pc)
{
    HMODULE module = nullptr;
    char path[MAX_PATH] = "";
    if (::GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                             reinterpret_cast<LPCSTR>(pc), &module) &&
        ::GetModuleFileNameA(module, path, sizeof path)) {
        const char* name = std::strrchr(path, '\\');
        std::fprintf(stderr, "  %s %s+0x%llx\n", label, name ? name + 1 : path,
                     static_cast<unsigned long long>(pc - reinterpret_cast<DWORD64>(module)));
    } else {
        std::fprintf(stderr, "  %s 0x%llx\n", label, static_cast<unsigned long long>(pc));
    }
}

LONG WINAPI ReportCrash(EXCEPTION_POINTERS* info)
{
    const EXCEPTION_RECORD* rec = info->ExceptionRecord;
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    std::fprintf(stderr, "\n*** exception 0x%08lx in test %s.%s\n", static_cast<unsigned long>(rec->ExceptionCode),
                 test ? test->test_suite_name() : "(none running)", test ? test->name() : "");
    if (rec->ExceptionCode == EXCEPTION_ACCESS_VIOLATION && rec->NumberParameters >= 2)
        std::fprintf(stderr, "  %s of address 0x%llx\n", rec->ExceptionInformation[0] ? "write" : "read",
                     static_cast<unsigned long long>(rec->ExceptionInformation[1]));
#ifdef _WIN64
    CONTEXT ctx = *info->ContextRecord;
    for (int frame = 0; frame < 24 && ctx.Rip; ++frame) {
        PrintAddress(frame == 0 ? "at  " : "from", ctx.Rip);
        DWORD64 imageBase = 0;
        PRUNTIME_FUNCTION fn = ::RtlLookupFunctionEntry(ctx.Rip, &imageBase, nullptr);
        if (fn) {
            void* handlerData = nullptr;
            DWORD64 establisher = 0;
            ::RtlVirtualUnwind(UNW_FLAG_NHANDLER, imageBase, ctx.Rip, fn, &ctx, &handlerData, &establisher, nullptr);
        } else {
            // A leaf function: its return address is on top of the stack.
            if (::IsBadReadPtr(reinterpret_cast<void*>(ctx.Rsp), sizeof(DWORD64)))
                break;
            ctx.Rip = *reinterpret_cast<DWORD64*>(ctx.Rsp);
            ctx.Rsp += sizeof(DWORD64);
        }
    }
#else
    PrintAddress("at  ", reinterpret_cast<DWORD64>(rec->ExceptionAddress));
#endif
    std::fflush(stderr);
    return EXCEPTION_CONTINUE_SEARCH;  // Wine still reports it and ends the program
}

} // namespace

void InstallCrashReport()
{
    ::SetUnhandledExceptionFilter(ReportCrash);
}
