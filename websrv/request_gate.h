// Requests are processed one at a time: mail and desktop requests on the GUI
// thread, web requests on the web server's worker threads. All hold this
// gate while the core, the parser or a plug-in runs for them.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

class CRequestGate {
public:
    // Waits for the gate; gives up (false) once *cancel becomes nonzero, so a
    // stopping web server never waits on a request of the GUI thread, or
    // after timeoutMs when that is not negative.
    bool Enter(const std::atomic<int>* cancel, int timeoutMs = -1);
    // For the GUI thread's timers: take the gate only when it is free, so
    // the GUI thread never blocks while the listener's request may need it
    // (a plug-in may send messages to the GUI thread's windows).
    bool TryEnter();
    void Leave();

private:
    std::timed_mutex m_lock;
};

extern CRequestGate g_RequestGate;

// Holds the gate for a scope.
class CRequestGateHold {
public:
    CRequestGateHold(CRequestGate& gate, const std::atomic<int>* cancel) : m_gate(gate), m_held(gate.Enter(cancel)) {}
    ~CRequestGateHold()
    {
        if (m_held)
            m_gate.Leave();
    }
    bool Held() const { return m_held; }
    CRequestGateHold(const CRequestGateHold&) = delete;
    CRequestGateHold& operator=(const CRequestGateHold&) = delete;

private:
    CRequestGate& m_gate;
    bool m_held;
};

// The web requests' turns at the request lock. Each client (a web user's
// session) has at most kPerClient requests waiting or at work, one address
// (other than 0: not counted) at most three quarters of the room, all of them
// together at most the room the caller gives; beyond that a request is turned
// away at once. Among those waiting, the client that has held the turns for
// the least time goes first (a new one starts level with the one at work), so
// a user of short requests waits behind at most the long request at work,
// and users of long requests take turns among themselves.
class CFairTurns {
public:
    static constexpr int kPerClient = 2;
    enum Result { TURN, FULL, GAVE_UP };
    // Waits for the client's turn; GAVE_UP once *cancel becomes nonzero or
    // after timeoutMs; FULL when there is no room for it.
    Result Wait(const std::string& client, std::uint32_t address, int room, const std::atomic<int>* cancel,
                int timeoutMs);
    // The turn Wait gave is over.
    void Done();
    // Requests waiting for their turn now.
    int Waiting();

private:
    struct Waiter {
        std::string client;
        std::uint32_t address;
        std::uint64_t arrival;
    };
    const Waiter* NextLocked() const;
    void ForgetLocked(const std::string& client, std::uint32_t address);
    std::uint64_t UsedLocked(const std::string& client) const;

    std::mutex m_lock;
    std::condition_variable m_changed;
    std::vector<const Waiter*> m_waiting;
    bool m_busy = false;
    std::string m_holder;
    std::uint32_t m_holderAddress = 0;
    int m_count = 0;  // waiting and at work
    std::unordered_map<std::string, int> m_perClient;
    std::unordered_map<std::uint32_t, int> m_perAddress;
    // Microseconds each client held the turn (a bounded memory of them), on
    // one scale with m_level: what the client at work had when its turn began.
    std::unordered_map<std::string, std::uint64_t> m_used;
    std::uint64_t m_level = 0;
    std::chrono::steady_clock::time_point m_turnStart;
    std::uint64_t m_serial = 0;
};
