#include "delivery.h"

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <map>
#include <mutex>
#include <set>
#include <vector>

#include "../core/charset.h"
#include "../core/mail_os.h"
#include "../core/maildir.h"
#include "../core/outbox_queue.h"
#include "../core/smtp_client.h"
#include "mail_operations.h"
#include "winsock_transport.h"

namespace vxmail {

namespace {

constexpr unsigned kConnectTimeoutMs = 10000;
constexpr unsigned kBusyOutboxRetryMs = 30000;   // another process sends from it
constexpr char kLockName[] = "Sending.lock";
constexpr char kUndeliverable[] = ".Undeliverable";

struct Route {
    Profile profile;
    bool pending = false;         // the outbox may hold mail to send
    unsigned kicks = 0;           // mail queued (or found) since the table knew the route
    std::set<std::string> ours;   // messages this process queued, not yet sent
    bool attempting = false;      // the worker is at it now
    unsigned failures = 0;        // failed attempts in a row
    ULONGLONG nextTry = 0;        // GetTickCount64() of the next attempt
    ULONGLONG lastProgress = 0;   // the attempt's start, or its last message sent
    HANDLE lock = INVALID_HANDLE_VALUE;   // held while this process sends from the outbox
};

std::mutex g_lock;
std::condition_variable g_changed;
bool g_running = false;

std::map<std::string, Route>& Routes() {
    static std::map<std::string, Route> routes;
    return routes;
}

std::string KeyOf(const Profile& p) { return AsciiLower(p.outbox); }

std::string Relay(const Profile& p) { return p.smtpHost + ":" + std::to_string(p.smtpPort); }

// New messages of the outbox, oldest first.
std::vector<StoredMessage> Waiting(const Maildir& outbox) {
    std::vector<StoredMessage> all, out;
    if (!outbox.List(all)) return out;
    for (StoredMessage& m : all)
        if (m.folder == "new") out.push_back(std::move(m));
    return out;
}

std::string Reason(const SmtpOutcome& o) {
    std::string text = o.stage;
    if (o.code) text += " " + std::to_string(o.code);
    std::string reply = o.reply.substr(0, std::min<size_t>(o.reply.find('\n'), 160));
    for (char& c : reply)
        if ((unsigned char)c < 32) c = ' ';
    if (!reply.empty()) text += " \"" + reply + "\"";
    if (!o.code) text += o.stage == "connect" ? ": no connection" : ": no answer";
    return text;
}

// A message the relay refused for good leaves the queue for the outbox's ".Undeliverable" folder.
void SetAside(Route& r, const Maildir& outbox, const StoredMessage& m, const std::string& bytes,
              const std::string& why) {
    Maildir aside(os::Join(r.profile.outbox, kUndeliverable));
    std::string id;
    if ((aside.Exists() || aside.Create()) && aside.Deliver(bytes, false, "", id) && outbox.Remove(m)) {
        std::lock_guard<std::mutex> g(g_lock);
        r.ours.erase(m.id);
    }
    LogLine(r.profile.maildir, "Outbox: message " + m.id + " cannot be sent (" + why + "); it was moved to " +
                                   os::Join(r.profile.outbox, kUndeliverable) + ".");
}

struct Round {
    bool busy = false;        // another process sends from this outbox
    bool failed = false;
    size_t sent = 0, left = 0;
    std::string reason;
};

// Sends what the outbox holds, in order, until it is empty or the relay fails.
Round SendWaiting(Route& r) {
    Round round;
    if (r.lock == INVALID_HANDLE_VALUE) {
        r.lock = CreateFileA(os::Join(r.profile.outbox, kLockName).c_str(), GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
        if (r.lock == INVALID_HANDLE_VALUE) {
            round.busy = GetLastError() == ERROR_SHARING_VIOLATION;
            round.failed = !round.busy;
            round.reason = "the outbox cannot be locked";
            return round;
        }
    }
    Maildir outbox(r.profile.outbox);
    std::vector<StoredMessage> waiting = Waiting(outbox);
    for (size_t i = 0; i < waiting.size(); ++i) {
        const StoredMessage& m = waiting[i];
        std::string bytes;
        if (!os::ReadFile(outbox.PathOf(m), bytes, kMaxOutgoingBytes * 2)) continue;   // gone meanwhile
        QueuedMail mail;
        if (!ReadQueuedMail(bytes, mail)) continue;   // addressed to nobody: it waits for the user
        WinsockTransport transport;
        SmtpOutcome outcome;
        if (!transport.Connect(r.profile.smtpHost, r.profile.smtpPort, kConnectTimeoutMs))
            outcome.stage = "connect";
        else
            outcome = SmtpDeliver(transport, HeloName(), mail.from, mail.recipients, mail.wire);
        if (outcome.delivered) {
            // Out of the queue at once: the relay has it.
            outbox.Remove(m);
            ++round.sent;
            std::lock_guard<std::mutex> g(g_lock);
            r.ours.erase(m.id);
            r.lastProgress = GetTickCount64();
            g_changed.notify_all();
            continue;
        }
        if (RefusedForGood(outcome)) {
            SetAside(r, outbox, m, bytes, "the relay " + Relay(r.profile) + " refused it: " + Reason(outcome));
            continue;
        }
        round.failed = true;
        round.reason = Reason(outcome);
        round.left = waiting.size() - i;
        return round;
    }
    return round;
}

DWORD WINAPI Worker(void*) {
    std::unique_lock<std::mutex> lk(g_lock);
    for (;;) {
        const ULONGLONG now = GetTickCount64();
        ULONGLONG wake = now + 60000;
        Route* due = nullptr;
        bool any = false;
        for (auto& entry : Routes()) {
            Route& r = entry.second;
            if (!r.pending) continue;
            any = true;
            if (r.nextTry <= now) {
                due = &r;
                break;
            }
            wake = std::min(wake, r.nextTry);
        }
        if (!any) break;
        if (!due) {
            g_changed.wait_for(lk, std::chrono::milliseconds(wake - now));
            continue;
        }
        due->attempting = true;
        due->lastProgress = now;
        const unsigned failuresBefore = due->failures;
        const unsigned kicksBefore = due->kicks;
        lk.unlock();
        // The route stays in the table (never erased), so it may be used unlocked;
        // only this thread changes its profile copy and lock handle meanwhile.
        Round round = SendWaiting(*due);
        lk.lock();
        due->attempting = false;
        if (round.busy) {
            due->nextTry = GetTickCount64() + kBusyOutboxRetryMs;
        } else if (round.failed) {
            ++due->failures;
            const unsigned delay = RetryDelaySeconds(due->failures);
            due->nextTry = GetTickCount64() + delay * 1000ull;
            char text[600];
            std::snprintf(text, sizeof text,
                          "Outbox: %zu message(s) waiting; the relay %s did not take them (%s). Next try in %u s.",
                          round.left, Relay(due->profile).c_str(), round.reason.c_str(), delay);
            LogLine(due->profile.maildir, text);
        } else {
            if (failuresBefore > 0) {
                char text[300];
                std::snprintf(text, sizeof text, "Outbox: the relay %s takes mail again; %zu message(s) sent.",
                              Relay(due->profile).c_str(), round.sent);
                LogLine(due->profile.maildir, text);
            }
            due->failures = 0;
            due->nextTry = 0;
            // Sent out, unless a message came meanwhile.
            if (due->kicks == kicksBefore) {
                due->pending = false;
                if (due->lock != INVALID_HANDLE_VALUE) CloseHandle(due->lock);
                due->lock = INVALID_HANDLE_VALUE;
            }
        }
        g_changed.notify_all();
    }
    g_running = false;
    g_changed.notify_all();
    lk.unlock();
    // The thread held the module; it lets go of it as it ends.
    HMODULE self = nullptr;
    GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCSTR>(&Worker), &self);
    FreeLibraryAndExitThread(self, 0);
    return 0;
}

// With g_lock held: a worker runs.
void EnsureWorker() {
    if (g_running) return;
    // The module stays loaded while the worker runs, whoever unloads it.
    HMODULE self = nullptr;
    if (!GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, reinterpret_cast<LPCSTR>(&Worker), &self)) return;
    HANDLE thread = CreateThread(nullptr, 0, Worker, nullptr, 0, nullptr);
    if (!thread) {
        FreeLibrary(self);
        return;
    }
    CloseHandle(thread);
    g_running = true;
}

} // namespace

std::string HeloName() {
    std::string host;
    for (char c : os::HostName()) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.';
        if (ok) host += c;
    }
    return host.empty() ? std::string("localhost") : host;
}

void StartDelivery(const Profile& profile, const std::string& queuedId) {
    const bool queuedNow = !queuedId.empty();
    if (profile.smtpHost.empty() || profile.outbox.empty()) return;
    size_t earlier = 0;
    if (!queuedNow) {
        std::vector<std::string> names;
        if (!os::ListNames(os::Join(profile.outbox, "new"), names) || names.empty()) return;
        earlier = names.size();
    }
    std::lock_guard<std::mutex> g(g_lock);
    auto found = Routes().find(KeyOf(profile));
    const bool known = found != Routes().end();
    Route& r = Routes()[KeyOf(profile)];
    if (!r.attempting) r.profile = profile;
    r.pending = true;
    ++r.kicks;
    if (queuedNow) r.ours.insert(queuedId);
    // New mail is tried at once unless the relay is in a pause after failing.
    if (!known || r.failures == 0) r.nextTry = 0;
    if (!known && earlier > 0) {
        char text[400];
        std::snprintf(text, sizeof text, "Outbox: %zu message(s) left waiting by an earlier run go to the relay %s now.",
                      earlier, Relay(profile).c_str());
        LogLine(profile.maildir, text);
    }
    EnsureWorker();
    g_changed.notify_all();
}

void SettleDelivery(unsigned boundMs, unsigned stallMs) {
    const ULONGLONG deadline = GetTickCount64() + boundMs;
    std::unique_lock<std::mutex> lk(g_lock);
    for (;;) {
        const ULONGLONG now = GetTickCount64();
        if (!g_running || now >= deadline) return;
        bool busy = false;
        for (const auto& entry : Routes()) {
            const Route& r = entry.second;
            if (!r.pending || r.ours.empty()) continue;
            if (r.attempting ? now < r.lastProgress + stallMs : r.nextTry <= now) busy = true;
        }
        if (!busy) return;
        g_changed.wait_for(lk, std::chrono::milliseconds(std::min<ULONGLONG>(deadline - now, 200)));
    }
}

bool RelayFailing(const Profile& profile) {
    std::lock_guard<std::mutex> g(g_lock);
    auto found = Routes().find(KeyOf(profile));
    return found != Routes().end() && found->second.failures > 0;
}

} // namespace vxmail
