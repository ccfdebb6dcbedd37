// Names the running test and the faulting code when a test program crashes.
#pragma once

void InstallCrashReport();
