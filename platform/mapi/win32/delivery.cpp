#include "delivery.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <vector>

#include "../core/answer_journal.h"
#include "../core/charset.h"
#include "../core/encoded_words.h"
#include "../core/mail_os.h"
#include "../core/mail_address.h"
#include "../core/maildir.h"
#include "../core/mime_composer.h"
#include "../core/outbox_queue.h"
#include "../core/smtp_client.h"
#include "mail_operations.h"
#include "winsock_transport.h"

namespace vxmail {

namespace {

constexpr unsigned kConnectTimeoutMs = 10000;
constexpr char kUndeliverable[] = ".Undeliverable";
// A message being sent is first moved here under a name of this process's
// own: the move is one step of the file system, so of several programs on
// one outbox exactly one takes each message. A claim older than a send can
// take (its program died in between) goes back to the queue.
constexpr const char* kClaims = kSendingFolder;
constexpr long long kStaleClaimSeconds = 30 * 60;
// The moment the relay took a message, its claim is moved here under the
// same name: that one move is the mark that it went out. What follows it
// (the log line, removing the copy) may be cut short by a crash; the next
// round finishes it, and never sends a marked message again.
constexpr const char* kRelayed = kRelayedFolder;
constexpr size_t kMaxNews = 200;

struct Route {
    Profile profile;
    bool pending = false;         // the outbox may hold mail to send
    unsigned kicks = 0;           // mail queued (or found) since the table knew the route
    std::set<std::string> ours;   // messages this process queued, not yet sent
    bool attempting = false;      // the worker is at it now
    unsigned failures = 0;        // failed attempts in a row
    ULONGLONG nextTry = 0;        // GetTickCount64() of the next attempt
    ULONGLONG lastProgress = 0;   // the attempt's start, or its last message sent
    struct Waiting {
        MessageTries tries;
        ULONGLONG nextTry = 0;    // GetTickCount64() of its next attempt
        bool reported = false;    // the user was told it waits
    };
    std::map<std::string, Waiting> messages;   // by file name: messages that failed on their own
    bool relayReported = false;   // the user was told the relay takes no mail
};

std::mutex g_lock;
std::condition_variable g_changed;
bool g_running = false;
std::atomic<bool> g_claimed{false};   // this process took a message out of a queue

std::map<std::string, Route>& Routes() {
    static std::map<std::string, Route> routes;
    return routes;
}

std::string KeyOf(const Profile& p) { return AsciiLower(p.outbox); }

// Lines for the user about mail that cannot go, until the program takes them.
std::vector<std::string>& News() {
    static std::vector<std::string> news;
    return news;
}

void TellUser(const std::string& line) {
    std::lock_guard<std::mutex> g(g_lock);
    if (News().size() >= kMaxNews) News().erase(News().begin());
    News().push_back(line);
}

// "Mail to a@x.org (subject "...")" in the words the user knows it by.
std::string MailNamed(const QueuedMail& mail) {
    std::string to = mail.recipients.empty() ? std::string("nobody") : mail.recipients.front();
    if (mail.recipients.size() > 1) to += " and " + std::to_string(mail.recipients.size() - 1) + " more";
    std::string subject = DecodeHeaderText(mail.subject);
    for (char& c : subject)
        if ((unsigned char)c < 32) c = ' ';
    // The blank after the header's colon is not the subject's.
    const size_t text = subject.find_first_not_of(' ');
    subject = text == std::string::npos ? std::string() : subject.substr(text, subject.find_last_not_of(' ') - text + 1);
    if (subject.size() > 120) subject = subject.substr(0, 120) + "...";
    return "Mail to " + to + " (subject \"" + subject + "\")";
}

// This installation's mark: a value of its own registry (each Wine prefix
// has one), made once. Claims name it, so that a claim left by a program of
// this installation that is no longer running can be told from one that a
// program elsewhere (another prefix on a shared outbox) is sending now.
std::string InstanceMark() {
    static const std::string mark = [] {
        char text[40] = "";
        DWORD size = sizeof text - 1, type = 0;
        HKEY key = nullptr;
        std::string found;
        if (RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Vindalex\\VxMail", 0, nullptr, 0, KEY_READ | KEY_WRITE,
                            nullptr, &key, nullptr) == ERROR_SUCCESS) {
            if (RegQueryValueExA(key, "Instance", nullptr, &type, reinterpret_cast<BYTE*>(text), &size) ==
                    ERROR_SUCCESS && type == REG_SZ)
                found.assign(text, strnlen(text, size));
            bool usable = found.size() >= 8;
            for (char c : found) usable = usable && std::isxdigit((unsigned char)c);
            if (!usable) {
                LARGE_INTEGER counter{};
                QueryPerformanceCounter(&counter);
                const unsigned long long seed = counter.QuadPart ^ (GetTickCount64() << 20) ^ os::ProcessId() ^
                                                (unsigned long long)os::NowTicks();
                std::snprintf(text, sizeof text, "%016llx", seed * 6364136223846793005ull + 1442695040888963407ull);
                found = text;
                RegSetValueExA(key, "Instance", 0, REG_SZ, reinterpret_cast<const BYTE*>(found.c_str()),
                               DWORD(found.size() + 1));
            }
            RegCloseKey(key);
        }
        return found.empty() ? std::string("0") : found;
    }();
    return mark;
}

// This process's part of a claimed file's name: "<mark>-<process id>-<run>".
// The run tells this process from an earlier one of the same id: Wine gives
// a killed program's id to the next one it starts.
std::string ClaimToken() {
    static const std::string token = [] {
        LARGE_INTEGER counter{};
        QueryPerformanceCounter(&counter);
        char run[24];
        std::snprintf(run, sizeof run, "%llx", (unsigned long long)(counter.QuadPart ^ (GetTickCount64() << 16)));
        return InstanceMark() + "-" + std::to_string(os::ProcessId()) + "-" + run;
    }();
    return token;
}

// A claim is left when its program is gone: at once for a program of this
// installation that no longer runs, else once it is older than any send
// could take. Whether a claim ("<seconds>.<mark>-<pid>.<name in new/>") is no longer
// its program's: with ownOnly, whether it is this process's own. Its name in
// new/ comes back in queuedName.
bool ClaimLeft(const std::string& name, bool ownOnly, std::string& queuedName) {
    const size_t first = name.find('.');
    const size_t second = first == std::string::npos ? first : name.find('.', first + 1);
    if (second == std::string::npos) return false;
    queuedName = name.substr(second + 1);
    const std::string token = name.substr(first + 1, second - first - 1);
    const std::string mine = ClaimToken();
    if (ownOnly) return token == mine;
    if (token == mine) return false;
    // "<mark>-<pid>[-<run>]"
    const size_t dash = token.find('-');
    const bool here = dash != std::string::npos && token.substr(0, dash) == InstanceMark();
    const unsigned pid = dash == std::string::npos ? 0 : unsigned(std::strtoul(token.c_str() + dash + 1, nullptr, 10));
    // Of this installation: gone when its process no longer runs, or when
    // this process now has its id (it is not this run's).
    return (here && (pid == os::ProcessId() || !os::ProcessRunning(pid))) ||
           os::NowSeconds() - std::atoll(name.substr(0, first).c_str()) >= kStaleClaimSeconds;
}

// What programs that are gone left half-way. A message marked as taken by
// the relay went out: its copy goes (the answer's journal line first). A
// claim without that mark may or may not have reached the relay: it goes
// back to the queue and is sent again, since an answer sent twice is better
// than one lost. With ownOnly, this process's own (it ends).
void ReturnClaims(const Profile& p, bool ownOnly) {
    std::vector<std::string> names;
    std::string queuedName;
    const std::string relayed = os::Join(p.outbox, kRelayed);
    if (os::ListNames(relayed, names))
        for (const std::string& name : names) {
            if (!ClaimLeft(name, ownOnly, queuedName)) continue;
            const std::string path = os::Join(relayed, name);
            std::string head;
            if (os::ReadFile(path, head, 4096)) {
                const std::string key = StoredAnswerKey(head);
                if (!key.empty()) AnswerJournal(os::Join(p.outbox, kAnswerJournal)).MakeDurable(key, queuedName);
            }
            if (os::RemoveFile(path))
                LogLine(p.maildir, "Outbox: message " + queuedName + " had been taken by the relay before its "
                                   "program ended; it is not sent again.");
        }
    names.clear();
    const std::string claims = os::Join(p.outbox, kClaims);
    if (!os::ListNames(claims, names)) return;
    for (const std::string& name : names) {
        if (!ClaimLeft(name, ownOnly, queuedName)) continue;
        if (os::RenameFile(os::Join(claims, name), os::Join(os::Join(p.outbox, "new"), queuedName), false) && !ownOnly)
            LogLine(p.maildir, "Outbox: message " + queuedName + " was being sent when its program ended; it "
                               "goes back to the queue and is sent again.");
    }
}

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
    if (o.code) text += (text.empty() ? "" : " ") + std::to_string(o.code);
    std::string reply = o.reply.substr(0, std::min<size_t>(o.reply.find('\n'), 160));
    for (char& c : reply)
        if ((unsigned char)c < 32) c = ' ';
    if (!reply.empty()) text += " \"" + reply + "\"";
    if (!o.code) text += o.stage == "connect" ? ": no connection" : ": no answer";
    return text;
}

// The owner (the profile's sender address) hears by mail of an answer that
// cannot be delivered: a notice queued like any mail, marked as written by
// the mail client itself, so that it is never answered and, should it not
// go either, brings no notice of its own.
bool QueueOwnerNotice(const Profile& p, const QueuedMail& mail, const std::string& line) {
    const std::string owner = PlainAddress(p.from);
    const size_t at = owner.rfind('@');
    if (owner.empty() || at == std::string::npos) return false;
    OutgoingMessage notice;
    notice.from.address = owner;
    notice.to.push_back(Address{std::string(), owner});
    std::string subject = DecodeHeaderText(mail.subject);
    for (char& c : subject)
        if ((unsigned char)c < 32) c = ' ';
    const size_t text = subject.find_first_not_of(' ');
    subject = text == std::string::npos ? std::string() : subject.substr(text);
    if (subject.size() > 200) {
        size_t cut = 200;
        while (cut > 0 && ((unsigned char)subject[cut] & 0xC0) == 0x80) --cut;   // at a whole letter
        subject = subject.substr(0, cut) + "...";
    }
    notice.subject = "Undeliverable: " + subject;
    notice.text = line + "\r\n";
    notice.automatic = notice.generated = notice.nullReturnPath = true;
    notice.date = os::LocalTime(os::NowSeconds(), &notice.dateOffset);
    notice.messageId = Maildir("").NewUniqueName() + owner.substr(at);
    notice.writeBcc = true;
    std::string id;
    return Maildir(p.outbox).Deliver(ComposeMessage(notice), false, "", id);
}

// A queued answer leaves the outbox (sent, or set aside) only once its line
// in the journal is on the disk: a power loss after it left cannot have the
// request answered again.
void MarkAnswerLeaving(const Profile& p, const QueuedMail& mail, const std::string& name) {
    if (!mail.answerKey.empty()) AnswerJournal(os::Join(p.outbox, kAnswerJournal)).MakeDurable(mail.answerKey, name);
}

// A message given up leaves the queue for the outbox's ".Undeliverable"
// folder; the user is told which, and why.
void SetAside(Route& r, const std::string& claimed, const std::string& name, const std::string& bytes,
              const QueuedMail* mail, const std::string& why) {
    Maildir aside(os::Join(r.profile.outbox, kUndeliverable));
    std::string id;
    const bool moved = (aside.Exists() || aside.Create()) && aside.Deliver(WithoutAnswerKey(bytes), false, "", id);
    {
        std::lock_guard<std::mutex> g(g_lock);
        r.messages.erase(name);
    }
    const std::string folder = os::Join(r.profile.outbox, kUndeliverable);
    LogLine(r.profile.maildir, "Outbox: message " + name + " cannot be sent (" + why + "); it was moved to " + folder + ".");
    if (mail) {
        const std::string line = MailNamed(*mail) + " cannot be delivered (" + why + "). It was moved to the "
                                 "Outbox's undeliverable folder, " + folder + ".";
        TellUser(line);
        // A notice is never about a notice: one that cannot go ends here.
        // It is queued before the claim goes, so that a program that ends in
        // between has the message tried again rather than its notice lost.
        if (!mail->generated && QueueOwnerNotice(r.profile, *mail, line)) {
            std::lock_guard<std::mutex> g(g_lock);
            ++r.kicks;   // the round that set it aside is followed by one that sends it
        }
    }
    if (!moved) return;
    if (mail) MarkAnswerLeaving(r.profile, *mail, name);
    os::RemoveFile(claimed);
}

struct Round {
    bool failed = false;      // the relay itself takes no mail
    size_t sent = 0, left = 0;
    std::string reason;
    std::string first;        // the first message that waits, as the user knows it
    std::string firstName;    // and its file's name
    ULONGLONG nextTry = 0;    // when a message that failed on its own is due (0: none waits)
};

// Sends what the outbox holds, in order, each message claimed first. A
// message that fails on its own waits its own pause while the others go; a
// relay that takes no mail ends the round.
Round SendWaiting(Route& r) {
    Round round;
    Maildir outbox(r.profile.outbox);
    const std::string claims = os::Join(r.profile.outbox, kClaims);
    const std::string relayed = os::Join(r.profile.outbox, kRelayed);
    if (!os::MakeDirectory(claims) || !os::MakeDirectory(relayed)) {
        round.failed = true;
        round.reason = "the outbox cannot be written";
        return round;
    }
    ReturnClaims(r.profile, false);
    std::vector<StoredMessage> waiting = Waiting(outbox);
    {
        // Forget messages that left the queue some other way.
        std::set<std::string> names;
        for (const StoredMessage& m : waiting) names.insert(m.fileName);
        std::lock_guard<std::mutex> g(g_lock);
        for (auto it = r.messages.begin(); it != r.messages.end();)
            it = names.count(it->first) ? std::next(it) : r.messages.erase(it);
    }
    for (size_t i = 0; i < waiting.size(); ++i) {
        const StoredMessage& m = waiting[i];
        const ULONGLONG now = GetTickCount64();
        Route::Waiting state;
        {
            std::lock_guard<std::mutex> g(g_lock);
            auto found = r.messages.find(m.fileName);
            if (found != r.messages.end()) state = found->second;
        }
        if (state.nextTry > now) {
            if (!round.nextTry || state.nextTry < round.nextTry) round.nextTry = state.nextTry;
            continue;
        }
        const std::string queued = outbox.PathOf(m);
        const std::string claimed =
            os::Join(claims, std::to_string(os::NowSeconds()) + "." + ClaimToken() + "." + m.fileName);
        g_claimed = true;
        if (!os::RenameFile(queued, claimed, false)) continue;   // another program took it, or it is gone
        auto giveBack = [&] { os::RenameFile(claimed, queued, false); };
        std::string bytes;
        if (!os::ReadFile(claimed, bytes, kMaxOutgoingBytes * 2)) {
            giveBack();
            continue;
        }
        QueuedMail mail;
        if (!ReadQueuedMail(bytes, mail)) {   // addressed to nobody: it waits for the user
            giveBack();
            continue;
        }
        // An answer's journal line is on the disk before the relay may
        // take the answer, so that nothing but the mark below stands
        // between the relay's acceptance and the answer's being out.
        MarkAnswerLeaving(r.profile, mail, m.fileName);
        StopForTestIfAsked("claimed");
        const std::string marked = os::Join(relayed, claimed.substr(claims.size() + 1));
        bool markedSent = false;
        WinsockTransport transport;
        SmtpOutcome outcome;
        if (!transport.Connect(r.profile.smtpHost, r.profile.smtpPort, kConnectTimeoutMs))
            outcome.stage = "connect";
        else
            outcome = SmtpDeliver(transport, HeloName(), mail.envelopeFrom, mail.recipients, mail.wire, [&] {
                StopForTestIfAsked("relay-accepted");
                // The one write between the relay's 250 and the mark. Should
                // the move fail, the copy goes instead: either way it has
                // left the queue.
                markedSent = os::RenameFile(claimed, marked, false) || os::RemoveFile(claimed);
                StopForTestIfAsked("relay-marked");
            });
        if (outcome.delivered) {
            LogLine(r.profile.maildir, "Outbox: message " + m.fileName + " sent: " + MailNamed(mail) + ", the relay " +
                                           Relay(r.profile) + " took it (" + Reason(outcome) + ")" +
                                           (mail.envelopeFrom.empty() ? ", with the null sender." : "."));
            if (!markedSent)
                LogLine(r.profile.maildir, "Outbox: message " + m.fileName + " could not be marked sent: " +
                                               claimed + " may be sent again.");
            os::RemoveFile(marked);
            ++round.sent;
            std::lock_guard<std::mutex> g(g_lock);
            r.ours.erase(m.id);
            r.messages.erase(m.fileName);
            r.lastProgress = GetTickCount64();
            g_changed.notify_all();
            continue;
        }
        const long long age = os::NowSeconds() - m.modified / 10000000;
        const AfterFailure after = JudgeFailure(outcome, state.tries, age);
        if (after == AfterFailure::GiveUp) {
            std::string why = RefusedForGood(outcome) ? "the relay " + Relay(r.profile) + " refused it: " + Reason(outcome)
                              : state.tries.unconfirmed >= kMaxUnconfirmed
                                  ? "the relay " + Relay(r.profile) + " never confirmed it, " +
                                        std::to_string(state.tries.unconfirmed) + " times"
                                  : "it waited a day; last: " + Reason(outcome);
            SetAside(r, claimed, m.fileName, bytes, &mail, why);
            std::lock_guard<std::mutex> g(g_lock);
            r.ours.erase(m.id);
            continue;
        }
        giveBack();
        if (after == AfterFailure::RelayTrouble) {
            round.failed = true;
            round.reason = Reason(outcome);
            round.left = waiting.size() - i;
            round.first = MailNamed(mail);
            round.firstName = m.fileName;
            return round;
        }
        // This message alone waits.
        state.nextTry = GetTickCount64() + RetryDelaySeconds(state.tries.failures) * 1000ull;
        if (!round.nextTry || state.nextTry < round.nextTry) round.nextTry = state.nextTry;
        const bool tell = state.tries.failures >= kReportAfterFailures && !state.reported;
        state.reported = state.reported || tell;
        {
            std::lock_guard<std::mutex> g(g_lock);
            r.messages[m.fileName] = state;
        }
        LogLine(r.profile.maildir, "Outbox: message " + m.fileName + " waits: " + MailNamed(mail) + ", the relay " +
                                       Relay(r.profile) + " did not take it (" + Reason(outcome) + "). Next try in " +
                                       std::to_string(RetryDelaySeconds(state.tries.failures)) + " s.");
        if (tell)
            TellUser(MailNamed(mail) + " still waits: the mail relay " + Relay(r.profile) + " did not take it (" +
                     Reason(outcome) + "). It is tried again for a day; mail that cannot go is moved to the "
                     "Outbox's undeliverable folder, " + os::Join(r.profile.outbox, kUndeliverable) + ".");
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
        if (round.failed) {
            // A relay that took mail in this round before it failed works
            // by turns: its pause starts again from the shortest, rather
            // than growing to minutes while it takes mail half the time.
            due->failures = round.sent > 0 ? 1 : due->failures + 1;
            const unsigned delay = RetryDelaySeconds(due->failures);
            due->nextTry = GetTickCount64() + delay * 1000ull;
            LogLine(due->profile.maildir,
                    round.firstName.empty()
                        ? "Outbox: the relay " + Relay(due->profile) + " takes no mail (" + round.reason +
                              "). Next try in " + std::to_string(delay) + " s."
                        : "Outbox: message " + round.firstName + " waits: " + round.first + ", the relay " +
                              Relay(due->profile) + " did not take it (" + round.reason + "); " +
                              std::to_string(round.left) + " message(s) waiting. Next try in " +
                              std::to_string(delay) + " s.");
            if (due->failures == kReportAfterFailures && !due->relayReported) {
                due->relayReported = true;
                const std::string line = std::to_string(round.left) + " mail(s) wait: the mail relay " +
                                         Relay(due->profile) + " takes no mail (" + round.reason + "). The first waiting: " +
                                         round.first + ". They are tried again for a day; mail that cannot go "
                                         "is moved to the Outbox's undeliverable folder, " +
                                         os::Join(due->profile.outbox, kUndeliverable) + ".";
                if (News().size() >= kMaxNews) News().erase(News().begin());
                News().push_back(line);
            }
        } else {
            if (failuresBefore > 0) {
                char text[300];
                std::snprintf(text, sizeof text, "Outbox: the relay %s takes mail again; %zu message(s) sent.",
                              Relay(due->profile).c_str(), round.sent);
                LogLine(due->profile.maildir, text);
            }
            if (due->relayReported) {
                due->relayReported = false;
                if (News().size() >= kMaxNews) News().erase(News().begin());
                News().push_back("The mail relay " + Relay(due->profile) + " takes mail again; the mail that waited "
                                 "goes out.");
            }
            due->failures = 0;
            // Messages that failed on their own are due later; otherwise sent
            // out, unless a message came meanwhile.
            due->nextTry = round.nextTry;
            if (due->kicks == kicksBefore && round.nextTry == 0) due->pending = false;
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
        // At a logon: mail that waits, or that a program which ended was
        // sending (it is finished, or goes back to the queue, in the round).
        std::vector<std::string> names, left;
        os::ListNames(os::Join(profile.outbox, "new"), names);
        earlier = names.size();
        os::ListNames(os::Join(profile.outbox, kClaims), left);
        os::ListNames(os::Join(profile.outbox, kRelayed), left);
        if (names.empty() && left.empty()) return;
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
    return found != Routes().end() && (found->second.failures > 0 || !found->second.messages.empty());
}

void ReturnOwnClaims() {
    if (!g_claimed) return;
    // The worker threads are gone (the process ends): nothing else holds the table.
    for (auto& entry : Routes()) ReturnClaims(entry.second.profile, true);
}

std::string TakeDeliveryNews() {
    std::lock_guard<std::mutex> g(g_lock);
    std::string text;
    for (const std::string& line : News()) text += line + "\r\n";
    News().clear();
    return text;
}

} // namespace vxmail
