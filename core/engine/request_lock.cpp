// The process-wide request lock.
#include "request_lock.h"

#include "running_log.h"

#include <chrono>
#include <mutex>
#include <thread>

namespace {
// The running log's lock: the web thread's writers of the log are the
// requests it processes, so one lock covers both.
std::recursive_timed_mutex& RequestMutex() { return runlog::Lock(); }

std::thread::id& TickThread()
{
    static std::thread::id id = std::this_thread::get_id();
    return id;
}
} // namespace

static thread_local const std::atomic<int>* t_pCancel = nullptr;
// Levels of the lock that this thread took through Take and has not let go.
static thread_local int t_held = 0;
// The serial of this thread's present hold (set when its first level is taken).
static thread_local unsigned t_holdSerial = 0;

namespace {
std::atomic<int> g_waiting{0};        // threads inside Take
std::atomic<unsigned> g_taken{0};     // successful takes, by any thread
std::atomic<unsigned> g_holds{0};     // holds begun, by any thread
std::atomic<void (*)()> g_holdEnd{nullptr};

void HoldEnded()
{
    if (void (*handler)() = g_holdEnd.load())
        handler();
}

bool TakeWithin(int waitMs, const std::atomic<int>* cancel)
{
    using Clock = std::chrono::steady_clock;
    const auto slice = std::chrono::milliseconds(50);
    const auto end = Clock::now() + std::chrono::milliseconds(waitMs < 0 ? 0 : waitMs);
    for (;;) {
        if ((t_pCancel && t_pCancel->load()) || (cancel && cancel->load()))
            return false;
        auto left = end - Clock::now();
        if (left <= Clock::duration::zero())
            return RequestMutex().try_lock();
        if (RequestMutex().try_lock_for(left < slice ? left : Clock::duration(slice)))
            return true;
    }
}

bool Take(int waitMs, const std::atomic<int>* cancel)
{
    ++g_waiting;
    bool taken = TakeWithin(waitMs, cancel);
    if (taken) {
        if (t_held++ == 0) {
            unsigned serial = ++g_holds;
            t_holdSerial = serial ? serial : ++g_holds;  // 0 means no hold
        }
        ++g_taken;
    }
    --g_waiting;
    return taken;
}

void Release()
{
    // A thread that gave the lock up in LetWaitersIn and could not take it
    // back holds nothing: its remaining holders let go of nothing.
    if (t_held <= 0)
        return;
    --t_held;
    RequestMutex().unlock();
    if (t_held == 0)
        HoldEnded();
}
} // namespace

CRequestLock::CRequestLock(int waitMs) : m_bAcquired(Take(waitMs, nullptr)) {}

bool EnterRequestLock(const std::atomic<int>* cancel) { return Take(CRequestLock::WAIT_WEB_MS, cancel); }

void LeaveRequestLock() { Release(); }

void CRequestLock::SetCancelFlag(const std::atomic<int>* cancel) { t_pCancel = cancel; }

bool CRequestLock::Cancelled() { return t_pCancel && t_pCancel->load(); }

CRequestLock::~CRequestLock()
{
    if (m_bAcquired)
        Release();
}

int CRequestLock::Waiting() { return g_waiting.load(); }

unsigned CRequestLock::HoldSerial() { return t_held > 0 ? t_holdSerial : 0; }

void CRequestLock::SetHoldEndHandler(void (*handler)()) { g_holdEnd = handler; }

bool CRequestLock::LetWaitersIn()
{
    const int levels = t_held;
    if (levels <= 0 || g_waiting.load() == 0)
        return true;
    const unsigned before = g_taken.load();
    for (int i = 0; i < levels; ++i)
        RequestMutex().unlock();
    t_held = 0;
    HoldEnded();
    // A waiter tries again at least every slice of its wait: give it that
    // long to take the lock before competing for it again.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(100);
    while (g_taken.load() == before && g_waiting.load() > 0 && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (!Take(WAIT_WEB_MS, nullptr))
        return false;
    for (int i = 1; i < levels; ++i) {
        RequestMutex().lock();  // recursive: the thread holds it already
        ++t_held;
    }
    return true;
}

int CRequestLock::DefaultWaitMs()
{
    return std::this_thread::get_id() == TickThread() ? WAIT_GUI_MS : WAIT_WEB_MS;
}

void CRequestLock::SetTickThread() { TickThread() = std::this_thread::get_id(); }
