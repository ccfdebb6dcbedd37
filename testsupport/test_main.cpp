// Common test entry point.
#include <gtest/gtest.h>
#include <cstdio>

#ifdef _WIN32
#include "win32/crash_report.h"
#endif

int main(int argc, char** argv) {
    // Unbuffered output so that a crash under Wine still shows what ran.
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    testing::InitGoogleTest(&argc, argv);
#ifdef _WIN32
    InstallCrashReport();
#endif
    return RUN_ALL_TESTS();
}
