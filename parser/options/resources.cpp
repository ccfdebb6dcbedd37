/*
 * Keeps the time and memory limits of one parse in a ParserResources record. Time is read from a
 * clock a test may replace. Create and Reset record the start time and the parser memory in use;
 * TimerExpired and MemoryExhausted compare against the limits, and ResourcesExhausted latches
 * their answers in flags that stay set until the next reset. The request-budget functions reset,
 * then derive a millisecond limit from the time left in the line and a memory limit above the
 * memory in use now.
 */
#include "parser/options/resources.h"

#include "parser/core/parser_memory.h"

#include <chrono>
#include <new>

namespace {
ParserClock g_clock = nullptr;

// An installed clock replaces the monotonic one for every time the limits read.
double Now() { return g_clock ? g_clock() : MonotonicSeconds(); }
} // namespace

double MonotonicSeconds()
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

void SetParserClock(ParserClock clock) { g_clock = clock; }

ParserResources* CreateResources()
{
    // Raw parser memory with each field set below; DeleteResources frees it with the same size.
    void* p = ParserAlloc(sizeof(ParserResources));
    if (!p)
        throw std::bad_alloc();
    ParserResources* r = static_cast<ParserResources*>(p);
    double now = Now();
    r->timeLimit = -1;
    r->timeLimitMs = -1;
    // With both time limits at -1 and memory at kNoMemoryLimit, both checks return false at once.
    r->memoryLimit = kNoMemoryLimit;
    r->timeWhenParseStarted = now;
    r->spaceInUseAtCreation = GetParserMemoryCounters().inUse;
    r->whenCreated = now;
    r->whenLastReset = now;
    r->cumulativeTime = 0;
    r->memoryExhausted = 0;
    r->timerExpired = 0;
    return r;
}

void DeleteResources(ParserResources* r) { ParserFree(r, sizeof(ParserResources)); }

void ResetResources(ParserResources* r)
{
    // The limits themselves are kept; only the start time, the memory baseline and the latched
    // flags change.
    r->timeWhenParseStarted = Now();
    r->whenLastReset = r->timeWhenParseStarted;
    r->spaceInUseAtCreation = GetParserMemoryCounters().inUse;
    r->memoryExhausted = 0;
    r->timerExpired = 0;
}

void ResetSpace(ParserResources* r) { r->spaceInUseAtCreation = GetParserMemoryCounters().inUse; }

bool TimerExpired(ParserResources* r)
{
    if (r->timeLimit == -1 && r->timeLimitMs == -1)
        return false;
    // A latched flag answers true without reading the clock, but only while some time limit is
    // set.
    if (r->timerExpired)
        return true;
    double elapsed = Now() - r->timeWhenParseStarted;
    // Either limit is enough: with timeLimitMs 700 and 0.71 s elapsed, 710 > 700, so the timer has
    // expired.
    return (r->timeLimit != -1 && elapsed > r->timeLimit) ||
           (r->timeLimitMs != -1 && elapsed * 1000.0 > r->timeLimitMs);
}

bool MemoryExhausted(ParserResources* r)
{
    if (r->memoryLimit == kNoMemoryLimit)
        return false;
    if (r->memoryExhausted)
        return true;
    // Compares the total parser memory in use against the limit, not the growth since the
    // baseline.
    return GetParserMemoryCounters().inUse > r->memoryLimit;
}

bool ResourcesExhausted(ParserResources* r)
{
    if (TimerExpired(r))
        r->timerExpired = 1;
    if (MemoryExhausted(r))
        r->memoryExhausted = 1;
    return r->timerExpired || r->memoryExhausted;
}

double ParserNow() { return Now(); }

namespace {
// Limits for the parse that ResetResources has just started.
void SetParseBudget(ParserResources* r, double lineStarted)
{
    // Time left in the line. A line begun at 10.0 s whose parse starts at 10.5 s has 900 - 500 =
    // 400 ms, under 700, so 400 is the limit. A first parse gets min(900, 700) = 700.
    double left = kRequestLineTimeMs - (r->timeWhenParseStarted - lineStarted) * 1000.0;
    // A spent line gets limit 0 and a latched flag, so TimerExpired is true from the start.
    if (left <= 0) {
        r->timeLimitMs = 0;
        r->timerExpired = 1;
    } else {
        r->timeLimitMs = left < kRequestParseTimeMs ? static_cast<int32_t>(left) : kRequestParseTimeMs;
    }
    int64_t limit = GetParserMemoryCounters().inUse + kRequestLineMemoryBytes;
    // An active limit is any value but the "none" one; the counter is 32-bit.
    if (limit >= kNoMemoryLimit)
        limit = kNoMemoryLimit - 1;
    if (limit > INT32_MAX)
        limit = INT32_MAX;
    r->memoryLimit = static_cast<int32_t>(limit);
}
} // namespace

void StartRequestParseBudget(ParserResources* r, double lineStarted)
{
    // The reset must come first: it sets timeWhenParseStarted, which SetParseBudget measures the
    // line's elapsed time from.
    ResetResources(r);
    SetParseBudget(r, lineStarted);
}

void StartRequestLineBudget(ParserResources* r)
{
    ResetResources(r);
    // The line starts with this parse, so the full 900 ms is left and the 700 ms parse cap
    // applies.
    SetParseBudget(r, r->timeWhenParseStarted);
}
