#include "request_gate.h"

#include <algorithm>
#include <chrono>

CRequestGate g_RequestGate;

bool CRequestGate::Enter(const std::atomic<int>* cancel, int timeoutMs)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
    for (;;) {
        if (cancel && cancel->load())
            return false;
        if (m_lock.try_lock_for(std::chrono::milliseconds(100)))
            return true;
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
// Clients remembered with the time of their last turn; the longest unserved
// are forgotten first (a forgotten client counts as never served).
const std::size_t kRememberedClients = 1024;
}  // namespace

std::uint64_t CFairTurns::LastServedLocked(const std::string& client) const
{
    auto it = m_lastServed.find(client);
    return it == m_lastServed.end() ? 0 : it->second;
}

const CFairTurns::Waiter* CFairTurns::NextLocked() const
{
    const Waiter* next = nullptr;
    std::uint64_t nextServed = 0;
    for (const Waiter* w : m_waiting) {
        const std::uint64_t served = LastServedLocked(w->client);
        if (!next || served < nextServed || (served == nextServed && w->arrival < next->arrival)) {
            next = w;
            nextServed = served;
        }
    }
    return next;
}

void CFairTurns::ForgetLocked(const std::string& client, std::uint32_t address)
{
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
    const int perAddress = room > 1 ? room * 3 / 4 : 1;
    auto clientCount = m_perClient.find(client);
    auto addressCount = m_perAddress.find(address);
    if (m_count >= room || (clientCount != m_perClient.end() && clientCount->second >= kPerClient) ||
        (address != 0 && addressCount != m_perAddress.end() && addressCount->second >= perAddress))
        return FULL;
    ++m_count;
    ++m_perClient[client];
    ++m_perAddress[address];
    const Waiter me = {client, address, ++m_serial};
    m_waiting.push_back(&me);
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
    for (;;) {
        if (!m_busy && NextLocked() == &me) {
            m_waiting.erase(std::find(m_waiting.begin(), m_waiting.end(), &me));
            m_busy = true;
            m_holder = client;
            m_holderAddress = address;
            if (m_lastServed.size() >= kRememberedClients && !m_lastServed.count(client)) {
                auto oldest = std::min_element(m_lastServed.begin(), m_lastServed.end(),
                                               [](const auto& a, const auto& b) { return a.second < b.second; });
                m_lastServed.erase(oldest);
            }
            m_lastServed[client] = ++m_serial;
            return TURN;
        }
        if ((cancel && cancel->load()) || (timeoutMs >= 0 && std::chrono::steady_clock::now() >= end)) {
            m_waiting.erase(std::find(m_waiting.begin(), m_waiting.end(), &me));
            ForgetLocked(client, address);
            // The next in line may be another now.
            m_changed.notify_all();
            return GAVE_UP;
        }
        m_changed.wait_for(guard, std::chrono::milliseconds(100));
    }
}

void CFairTurns::Done()
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (!m_busy)
        return;
    m_busy = false;
    ForgetLocked(m_holder, m_holderAddress);
    m_changed.notify_all();
}

int CFairTurns::Waiting()
{
    std::lock_guard<std::mutex> guard(m_lock);
    return static_cast<int>(m_waiting.size());
}
