// The request engine's small decisions, free of mail, windows and plug-ins:
// which mail is meant for the assistant, which senders are served and where
// their answers go, how a body is cut into request lines, which action rows a
// line wakes, the busy flag with its watchdog and back-off, the list of mail
// already handed to the mail road, and the classes of local network addresses.
#pragma once

#include "fx/fx.h"
#include "quoted_mail.h"

#include <ctime>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

class CAssistantSettings;

// The engine's texts.
#define ENGINE_TEXT_WATCHDOG "Watchdog timer suggests that we may be locked, forcing unlock.\r\n"     // 61218
#define ENGINE_TEXT_HELP_HEAD "These plugins are currently active:\r\n------------------\r\n"        // 61219
#define ENGINE_TEXT_HELP_SUBJECT "Help you requested"                                              // 61220
#define ENGINE_TEXT_HELP_LOG " Request for help by %s\r\n"                                         // 61221
#define ENGINE_TEXT_HELP_BLOCK "Name: %s\r\nDescription: %s\r\nSample: %s\r\n------------------\r\n\r\n"  // 61222
#define ENGINE_TEXT_UNANSWERED_MARK "A request was marked read but never answered: "
#define ENGINE_TEXT_UNANSWERED ENGINE_TEXT_UNANSWERED_MARK "%s\r\n"
#define ENGINE_TEXT_UNAUTHORIZED "A request for services came in from an unauthorized user. (%s)\r\n"  // 61227
#define ENGINE_TEXT_AUTO_REPLY                                                                       \
    "I'm sorry, I had trouble understanding what it is you wanted me to do, perhaps I was "         \
    "instructed to ignore these types of requests?"                                                 // 61248
#define ENGINE_TEXT_AUTO_REPLY_SUBJECT "Regarding your last message.[Auto reply]"                   // 61249
#define ENGINE_TEXT_LINES_NOT_READ                                                                   \
    "The rest of a request was not read: the assistant stayed busy with another request. (%s)\r\n"
#define ENGINE_TEXT_REST_NOT_READ                                                                    \
    "Only the first %u lines of your mail, within its first %d KB, were read as requests; the rest of it " \
    "was not read. Please send any further request in a mail of its own.\r\n"
#define ENGINE_TEXT_REST_NOT_READ_LOG "Only the head of a long request mail was read, the rest was not. (%s)\r\n"
#define ENGINE_TEXT_NO_RETURN_ADDRESS                                                                \
    "I can't find a return email address for this message. Subject was: %s\r\n"                    // 61251
#define ENGINE_TEXT_DICTIONARY_ALLOC                                                                 \
    "There was a problem allocating the Grammar Parser -- Please close some open applications. (QTkvD851)"
#define ENGINE_TEXT_DICTIONARY_LOAD "There was a problem loading the Grammar Parser -- Please Re-install KVXs. (QTkvD846 - "

// Commands the engine sends to the main window.
enum {
    ID_ACTIVATE = 32771,
    ID_DEACTIVATE = 32773,
    ID_PROCESS = 32775,
};

// Every log line of the engine starts with the local time ("%c") and a blank.
CString EngineLogTime();

// Request lines of a body: CR and LF both end a line and a run of them is one
// separator, so no line is empty.
std::vector<CString> CutRequestLines(const CString& body);

// How much of a mail's body is read as request lines: the writer's own lines
// (SplitQuotedMail: the mail it quotes is someone else's words) that end
// within the first kMailRequestBytes of them, at most kMailRequestLines of
// them. A request mail is a few lines, and every line read holds the engine,
// so a long body (a mail may be 32 MB) is read only this far, and nothing of
// it past that is copied; a line that runs past the bound is not read at
// all, since its cut head might ask what the whole does not.
constexpr int kMailRequestBytes = 64 * 1024;
constexpr size_t kMailRequestLines = 200;
struct MailRequestLines {
    std::vector<CString> lines;
    bool more = false;  // the writer's text goes on past the lines read
    MailOwnText own;    // the split, its lines those read
};
MailRequestLines CutMailRequestLines(std::string_view body);

// Whether an action row with this trigger word is offered a request line.
// lowerLine is the line in lower case. "send.v" wakes on any line holding
// "send"; a word beginning with "*" wakes on every line, except "**", which
// only ever sees whole mails.
bool TriggerWordWakes(const CString& triggerWord, const CString& lowerLine);

// The assistant's name (already upper-cased) anywhere in text, letter case ignored.
bool NameOccursIn(const CString& upperName, const CString& text);

// address matches one of the short-reply patterns.
bool IsShortReplySender(const CAssistantSettings& settings, const CString& address);

// Whether a sender may use the assistant. A non-empty accepted-sender list is
// always in force (the address equal to an entry, its domain in any letter
// case: SameMailAddress); with an empty list every
// sender is served unless a loaded ".kvn" document switched the check on,
// which then leaves nobody accepted. (Served, not trusted: with the list
// empty the plug-ins hand the owner's mail, files, listings and address book,
// run programs and set alerts only for the owner's own address, and refuse
// everyone else.) The display name is never compared: the sender writes it,
// so "you@localhost" <stranger@elsewhere> would pass.
bool IsSenderAccepted(const CAssistantSettings& settings, const CString& address, bool documentStringsLoaded);

// Where answers to address go: the reply-to address of the first forward rule
// whose mail-from address equals it without regard to case. A rule without a
// reply-to address is passed over.
CString ApplyForwardRules(const CAssistantSettings& settings, const CString& address);

// Mail that a machine sent: bounces, postmaster and no-reply senders,
// vacation and auto-reply senders, and automatic replies by their subjects
// (ours, another assistant's, out-of-office notices). Such mail is never
// answered, so two assistants cannot answer each other for ever. The mail
// provider tells the rest by the message type (ZLM_MESSAGE_TYPE_AUTOMATIC).
bool IsAutomaticMail(const CString& senderAddress, const CString& subject);

// Answers to one sender, in RFC 3834's spirit: a program that answers every
// answer with a new request (two assistants, or a responder that ignores
// Auto-Submitted) would be answered without end, whatever its text. Such a
// loop is known by its pace: each of its requests comes after our answer to
// the one before, and within PACE_SECONDS of it, again and again - which a
// person cannot do: reading an answer and writing a new request takes
// longer, every time. (Measured from request to request, as each is first
// seen, so that a slow answer on a loaded machine does not make a person
// look quick.) After LOOP_AFTER such requests in a row the sender's answers
// pause: PAUSE_FIRST seconds, doubled each time it goes on right after a
// pause, at most PAUSE_MAX. It is told once per pause (HOLD_AND_TELL), and
// every request not answered is held (the caller logs each). A request that
// only sends our answer back counts twice, but only at that pace: a person
// pasting lines of an answer, at a person's pace, is never held. A batch,
// seen before it was answered, is no pace at all.
class CAnswerRate {
public:
    enum {
        PACE_SECONDS = 8,           // a request this soon after the last, and after its answer, is machine-paced
        SEEN_SLACK_MAX_SECONDS = 30,  // the most a request may be seen late (a slow mail tick) that widens that
        LOOP_AFTER = 5,             // so many machine-paced requests in a row make a loop: its answers pause
        PAUSE_FIRST_SECONDS = 300,  // long enough to stop a loop; short enough for a person taken for one
        PAUSE_MAX_SECONDS = 7200,
        MAX_SENDERS = 2000,         // the oldest are forgotten beyond it
    };
    enum Verdict {
        ANSWER,          // answer it (and it is counted)
        HOLD_AND_TELL,   // not answered; answers pause, and the sender is told until when
        HOLD,            // not answered; the sender was told of this pause already
    };
    // A request is first seen up to slackMs after it arrived (the mail tick's
    // period, bounded by SEEN_SLACK_MAX_SECONDS): the pace's window grows by it.
    void SetSeenSlackMs(long long slackMs);
    // The verdict on a request of sender, first seen at seenMs, at nowMs
    // (both milliseconds of one clock); echo: the request only sends back an
    // answer it got. When held, untilMs is when the pause ends.
    Verdict Judge(const CString& sender, long long seenMs, long long nowMs, bool echo, long long& untilMs);
    // Whether the sender's answers pause at nowMs (untilMs: until when):
    // its requests may be set aside without being read.
    bool Paused(const CString& sender, long long nowMs, long long& untilMs) const;
    // Whether any sender's answers pause at nowMs (cheap: no sender looked up).
    bool AnyPaused(long long nowMs) const { return nowMs < m_lastPauseEnd; }

private:
    struct Sender {
        long long lastAnswer = 0;   // our last answer (or request held) to it
        long long lastSeen = 0;     // when its last request was first seen
        int paced = 0;              // machine-paced requests in a row (an echo counts twice)
        int pauses = 0;             // pauses in a row: the next one lasts longer
        long long pausedUntil = 0;
    };
    static long long PauseMs(int pauses);
    long long m_slackMs = 0;
    long long m_lastPauseEnd = 0;
    std::vector<std::pair<CString, Sender>> m_senders;  // most recent last
};

// The busy flag with its watchdog and back-off, shared by both ticks.
class CEngineGate {
public:
    enum {
        BACKOFF_DECAY_TICKS = 50,  // executed ticks per level dropped
        BACKOFF_MAX = 10,          // at worst every eleventh tick runs
    };

    // 1 = skip this tick, 0 = run it. stuck is set when the busy state ran past
    // its deadline (the caller logs it); the tick then runs.
    int Check(time_t now, int refreshRate, bool& stuck);

    // A step runs between these; the back-off rises at most once per step,
    // however many ticks the step lets by.
    void BeginStep()
    {
        m_bBusy = 1;
        ++m_nStep;
    }
    void EndStep() { m_bBusy = 0; }

    static time_t Deadline(time_t now, int refreshRate) { return now + static_cast<time_t>(refreshRate) * 200 + 300; }

    int m_bBusy = 0;
    int m_nBackOff = 0;
    int m_nSkipTicks = 0;
    int m_nBackOffCountdown = BACKOFF_DECAY_TICKS;
    time_t m_tWatchdogDeadline = 0;

private:
    unsigned m_nStep = 0;
    unsigned m_nStepBackedOff = 0;
};

// Sets the busy flag for one step and clears it however the step ends, also
// when it throws.
class CBusyStep {
public:
    explicit CBusyStep(CEngineGate& gate) : m_gate(gate) { m_gate.BeginStep(); }
    ~CBusyStep() { m_gate.EndStep(); }
    CBusyStep(const CBusyStep&) = delete;
    CBusyStep& operator=(const CBusyStep&) = delete;

private:
    CEngineGate& m_gate;
};

// Identifiers of mail already handed to the mail road. An identifier stays
// listed while the mail is still unread: a sweep of the unread mail marks the
// ones it saw, and only the others go when it ends, so mail that stays unread
// (not for the assistant) is never offered a second time, however much of it
// the box holds.
class CHandledIDs {
public:
    // A list this long is cleared at a sweep's start whatever it holds: it is
    // the bound on its memory, far beyond the unread mail of a real box.
    enum { TRIM_ABOVE = 200000 };
    int IsHandled(const CString& id) const;
    void AddHandled(const CString& id);
    // Drops the identifiers the sweep that just ended did not see (read,
    // deleted, or gone from the box).
    void KeepOnly(const std::unordered_set<std::string>& seen);
    // Empties the list once it holds more than TRIM_ABOVE identifiers.
    void TrimHandled();
    void ClearHandled() { m_ids.clear(); }
    int GetCount() const { return static_cast<int>(m_ids.size()); }

private:
    std::unordered_set<std::string> m_ids;
};

// Local network addresses, classed by their first two bytes.
enum AddressClass { ADDRESS_PUBLIC, ADDRESS_PRIVATE, ADDRESS_LINK_LOCAL };
// The class of an address of `length` bytes; text receives its dotted form as
// far as it was built (the building stops once the class is decided).
AddressClass ClassifyAddress(const unsigned char* bytes, int length, CString& text);
// Whether a host with these addresses (each `length` bytes) counts as
// connected: one public address other than the loopback, or any private one.
bool AddressesShowPresence(const std::vector<std::vector<unsigned char>>& addresses);
