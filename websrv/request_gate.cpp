/*
 * Serialises request processing through one global timed mutex, and separately orders web
 * requests' turns fairly. CRequestGate polls its timed mutex in 100 ms slices, so between tries it
 * can notice cancellation or a deadline. CFairTurns keeps all its state under its own mutex. That
 * state is a list of pointers to Waiter objects that live on the stack of each running Wait call,
 * counts per client and per address, and an account of the microseconds each client held the turn.
 * Wait admits or refuses a request, then loops until no turn is busy and it is the chosen waiter.
 * Each TURN from Wait needs one Done, which charges the time held and wakes the waiters.
 */
#include "request_gate.h"

#include <algorithm>
#include <chrono>

CRequestGate g_RequestGate;

bool CRequestGate::Enter(const std::atomic<int>* cancel, int timeoutMs)
{
    // A negative timeout is clamped here only to build a valid deadline; the deadline is checked
    // only when timeoutMs is not negative, so -1 waits until the lock is taken or cancel is set.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
    for (;;) {
        if (cancel && cancel->load())
            return false;
        // Waiting in 100 ms slices bounds how late a cancel is noticed to about one slice.
        if (m_lock.try_lock_for(std::chrono::milliseconds(100)))
            return true;
        // The deadline is checked only after a try, so a timeout of 0 still waits up to 100 ms
        // once.
        if (timeoutMs >= 0 && std::chrono::steady_clock::now() >= end)
            return false;
    }
}

bool CRequestGate::TryEnter()
{
    return m_lock.try_lock();
}

void CRequestGate::Leave()
{
    m_lock.unlock();
}

// ---- turns ----

namespace {
// Clients remembered with the time they held turns; those that used least are
// forgotten first (a forgotten client starts level with the one at work).
const std::size_t kRememberedClients = 1024;
}  // namespace

std::uint64_t CFairTurns::UsedLocked(const std::string& client) const
{
    // A client not seen lately starts level with the one at work: it neither
    // jumps ahead of those waiting already nor makes up for its absence.
    auto it = m_used.find(client);
    // The floor m_level keeps an idle client from jumping the queue: with m_level 500, an account
    // of 200 (or none) counts as 500, while 800 stays 800.
    return it == m_used.end() || it->second < m_level ? m_level : it->second;
}

const CFairTurns::Waiter* CFairTurns::NextLocked() const
{
    const Waiter* next = nullptr;
    std::uint64_t nextUsed = 0;
    for (const Waiter* w : m_waiting) {
        const std::uint64_t used = UsedLocked(w->client);
        // The smallest account wins, and a tie goes to the lower arrival serial, i.e. the earlier
        // request.
        if (!next || used < nextUsed || (used == nextUsed && w->arrival < next->arrival)) {
            next = w;
            nextUsed = used;
        }
    }
    return next;
}

void CFairTurns::ForgetLocked(const std::string& client, std::uint32_t address)
{
    // Undoes exactly the three increments Wait made; entries that reach zero are erased so the
    // maps do not keep every client ever seen.
    --m_count;
    auto c = m_perClient.find(client);
    if (c != m_perClient.end() && --c->second <= 0)
        m_perClient.erase(c);
    auto a = m_perAddress.find(address);
    if (a != m_perAddress.end() && --a->second <= 0)
        m_perAddress.erase(a);
}

CFairTurns::Result CFairTurns::Wait(const std::string& client, std::uint32_t address, int room,
                                    const std::atomic<int>* cancel, int timeoutMs)
{
    std::unique_lock<std::mutex> guard(m_lock);
    room = room < 1 ? 1 : room;
    // Per-address limit: room 4 gives 3, room 2 gives 1 (2*3/4 rounds down), and room 1 gives 1.
    const int perAddress = room > 1 ? room * 3 / 4 : 1;
    auto clientCount = m_perClient.find(client);
    auto addressCount = m_perAddress.find(address);
    // Address 0 is never checked against the per-address limit, though it is still counted.
    if (m_count >= room || (clientCount != m_perClient.end() && clientCount->second >= kPerClient) ||
        (address != 0 && addressCount != m_perAddress.end() && addressCount->second >= perAddress))
        return FULL;
    ++m_count;
    ++m_perClient[client];
    ++m_perAddress[address];
    // me lives in this stack frame; both return paths below remove its pointer from m_waiting
    // before the frame ends.
    const Waiter me = {client, address, ++m_serial};
    m_waiting.push_back(&me);
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
    for (;;) {
        if (!m_busy && NextLocked() == &me) {
            m_waiting.erase(std::find(m_waiting.begin(), m_waiting.end(), &me));
            m_busy = true;
            m_holder = client;
            m_holderAddress = address;
            // The new holder's account becomes the floor that idle and new clients start at.
            m_level = UsedLocked(client);
            // When the memory is full and this client is new, the client with the smallest account
            // is dropped to make room.
            if (m_used.size() >= kRememberedClients && !m_used.count(client)) {
                auto least = std::min_element(m_used.begin(), m_used.end(),
                                              [](const auto& a, const auto& b) { return a.second < b.second; });
                m_used.erase(least);
            }
            m_used[client] = m_level;
            m_turnStart = std::chrono::steady_clock::now();
            return TURN;
        }
        if ((cancel && cancel->load()) || (timeoutMs >= 0 && std::chrono::steady_clock::now() >= end)) {
            m_waiting.erase(std::find(m_waiting.begin(), m_waiting.end(), &me));
            ForgetLocked(client, address);
            // The next in line may be another now.
            m_changed.notify_all();
            return GAVE_UP;
        }
        // The timed wait re-checks cancel and the deadline at least every 100 ms, even without a
        // notify.
        m_changed.wait_for(guard, std::chrono::milliseconds(100));
    }
}

void CFairTurns::Done()
{
    std::lock_guard<std::mutex> guard(m_lock);
    // Done without a running turn changes nothing.
    if (!m_busy)
        return;
    m_busy = false;
    // The client's account grows by the time it held the turn (at least a
    // microsecond, so that turns alone count too).
    const auto held = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() -
                                                                            m_turnStart).count();
    m_used[m_holder] += held > 0 ? static_cast<std::uint64_t>(held) : 1;
    // The holder's counts are released only now, so a request at work still uses room, its
    // client's limit and its address's limit.
    ForgetLocked(m_holder, m_holderAddress);
    m_changed.notify_all();
}

int CFairTurns::Waiting()
{
    std::lock_guard<std::mutex> guard(m_lock);
    return static_cast<int>(m_waiting.size());
}
