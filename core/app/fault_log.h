// The program's last word when it faults: an exception nobody handled (an
// access violation on any thread) is written to the program's log file with
// the faulting module and offset and a short stack, then the program ends
// with the exception's code. Without it such an end leaves no trace in the log.
#pragma once

#include <windows.h>

#include <cstddef>

// Installs the process-wide handler; logPath is copied (the log file's path).
void InstallFaultLog(const char* logPath);

// The report of one exception as text, one line ending in "\r\n", at most
// size - 1 characters (the handler's own buffer; no heap is used).
size_t FormatFaultLine(const EXCEPTION_POINTERS* info, char* out, size_t size);

// Tests only: when the environment variable VINDALEX_TEST_FAULT is "main"
// the calling thread reads an unmapped address, when "thread" a thread of
// its own does; otherwise nothing.
void FaultForTestIfAsked();
