// Time and memory limits of one parse.
#pragma once
#include <cstdint>

// Seconds on a monotonic clock; replaceable so tests need not wait.
using ParserClock = double (*)();
double MonotonicSeconds();
void SetParserClock(ParserClock clock); // null restores the monotonic clock

constexpr int32_t kNoMemoryLimit = 128000000;

struct ParserResources {
    int32_t timeLimit;   // seconds, -1 = none
    int32_t timeLimitMs; // milliseconds, -1 = none: a budget finer than a second
    int32_t memoryLimit; // bytes, kNoMemoryLimit = none
    double timeWhenParseStarted;
    int64_t spaceInUseAtCreation;
    double whenCreated;
    double whenLastReset;
    double cumulativeTime;
    int32_t memoryExhausted;
    int32_t timerExpired;
};

ParserResources* CreateResources();
void DeleteResources(ParserResources* r);
void ResetResources(ParserResources* r);
void ResetSpace(ParserResources* r);
bool TimerExpired(ParserResources* r);
bool MemoryExhausted(ParserResources* r);
bool ResourcesExhausted(ParserResources* r);

// The budget of a request line. The line may be parsed with several grammars
// (the start-up one and plug-ins' own), one after the other: each parse may
// take at most kRequestParseTimeMs, and all of them together end
// kRequestLineTimeMs after the line began, so one grammar's parse cannot
// starve the next and the line as a whole never holds up the engine for
// long. Each parse may hold at most kRequestLineMemoryBytes more than the
// parser held when it began. What a parse found in time stays usable.
constexpr int32_t kRequestParseTimeMs = 700;
constexpr int32_t kRequestLineTimeMs = 900;
constexpr int32_t kRequestLineMemoryBytes = 64 * 1024 * 1024;
// Now on the parser's clock (the one the limits are measured on).
double ParserNow();
// The budget of one parse of a line that began at `lineStarted` (ParserNow);
// a line whose time is spent leaves the parse spent from the start.
void StartRequestParseBudget(ParserResources* r, double lineStarted);
// The budget of a line parsed once: StartRequestParseBudget from now.
void StartRequestLineBudget(ParserResources* r);
