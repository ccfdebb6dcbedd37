// The engine's decisions: line cutting, trigger words, senders, forward rules,
// automatic mail, the watchdog and back-off, the handled list, address classes
// and the request lock.
#include "engine_rules.h"
#include "request_lock.h"

#include "assistant_settings.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <chrono>
#include <thread>
#include <string>
#include <unordered_set>
#include <vector>

namespace {

std::vector<std::string> Lines(const char* body)
{
    std::vector<std::string> out;
    for (const CString& l : CutRequestLines(body))
        out.push_back(static_cast<const char*>(l));
    return out;
}

TEST(EngineRules, BodyIsCutAtEveryRunOfLineBreaks)
{
    using V = std::vector<std::string>;
    EXPECT_EQ(Lines(""), V{});
    EXPECT_EQ(Lines("\r\n\r\n"), V{});
    EXPECT_EQ(Lines("send me mail"), V{"send me mail"});
    EXPECT_EQ(Lines("first line\r\n\r\nsecond line\r\n"), (V{"first line", "second line"}));
    EXPECT_EQ(Lines("\na\rb\n\r\nc"), (V{"a", "b", "c"}));
    EXPECT_EQ(Lines("  \r\nx"), (V{"  ", "x"}));  // a blank line is still a line
}

// A mail is read for requests only so far: whole lines within its first
// 64 KB, at most 200 of them, and it is known whether more of it follows.
TEST(EngineRules, OnlyTheHeadOfALongBodyIsReadAsRequestLines)
{
    std::string manyLines;
    for (size_t k = 0; k < kMailRequestLines + 50; ++k)
        manyLines += "line " + std::to_string(k) + "\r\n";
    const std::string longLine(kMailRequestBytes, 'x');
    struct Case {
        const char* what;
        std::string body;
        size_t lines;
        std::string last;  // the last line read
        bool more;
    } cases[] = {
        {"a short body", "send me my new mail\r\nthanks\r\n\r\n", 2, "thanks", false},
        {"as many lines as are read", manyLines.substr(0, manyLines.find("line 200")), kMailRequestLines, "line 199", false},
        {"more lines than are read", manyLines, kMailRequestLines, "line 199", true},
        {"a line that runs past 64 KB", "run \"a.bat\"\r\nrun \"b.bat\" " + longLine + "\r\nrun \"c.bat\"", 1,
         "run \"a.bat\"", true},
        {"a line that ends at 64 KB", std::string(kMailRequestBytes, 'y') + "\r\n", 1, std::string(kMailRequestBytes, 'y'),
         false},
    };
    for (const Case& c : cases) {
        const MailRequestLines read = CutMailRequestLines(c.body.c_str());
        ASSERT_EQ(read.lines.size(), c.lines) << c.what;
        EXPECT_EQ(std::string(static_cast<const char*>(read.lines.back())), c.last) << c.what;
        EXPECT_EQ(read.more, c.more) << c.what;
    }
}

// A huge mail is read, and copied, only as far as its head: what the writer
// wrote past the bound is neither kept nor read, however much of it there
// is; a quote above the writer's lines is passed over, not kept.
TEST(EngineRules, AHugeBodyIsCopiedOnlyAsFarAsItIsRead)
{
    std::string shortLines;
    while (shortLines.size() < (16u << 20))
        shortLines += "send me line " + std::to_string(shortLines.size()) + "\r\n";
    std::string longLines;
    for (int k = 0; k < 4000; ++k)
        longLines += std::string(999, 'a' + k % 26) + "\n";
    std::string quote = "On Monday, Bob wrote:\n";
    while (quote.size() < (4u << 20))
        quote += "> run \"old.bat\"\n";
    const std::string hugeLine(20u << 20, 'x');
    struct Case {
        const char* what;
        const std::string body;
        size_t lines;
        std::string first;  // the first line read
        bool more;
        size_t readAtMost;  // where the reading stopped, at most
    } cases[] = {
        {"16 MB of short lines", shortLines, kMailRequestLines, "send me line 0", true, 8 * 1024},
        {"4 MB of long lines", longLines, kMailRequestBytes / 1000, std::string(999, 'a'), true, kMailRequestBytes},
        {"a request under a 4 MB quote", quote + "Send me my new mail.\r\n", 1, "Send me my new mail.", false,
         quote.size() + 22},
        {"a first line of 20 MB", hugeLine + "\nSend me my new mail.\n", 0, "", true, 0},
    };
    for (const Case& c : cases) {
        const MailRequestLines read = CutMailRequestLines(c.body);
        ASSERT_EQ(read.lines.size(), c.lines) << c.what;
        EXPECT_EQ(read.more, c.more) << c.what;
        if (c.lines > 0)
            EXPECT_EQ(std::string(static_cast<const char*>(read.lines.front())), c.first) << c.what;
        // What was kept, joined as lines, is within the bound, and the text
        // was read no further than the line past it.
        size_t joined = 0;
        for (const std::string& line : read.own.lines)
            joined += line.size() + 1;
        EXPECT_LE(joined, static_cast<size_t>(kMailRequestBytes) + 1) << c.what;
        EXPECT_EQ(read.own.lines.size(), read.lines.size()) << c.what;
        EXPECT_LE(read.own.readTo, c.readAtMost) << c.what;
    }
}

TEST(EngineRules, TriggerWordsWakeRowsOnTheLowerCasedLine)
{
    struct Case {
        const char* word;
        const char* line;  // already lower-cased, as the engine hands it
        bool wakes;
    } cases[] = {
        {"send.v", "please send me the report", true},
        {"send.v", "resend it", true},          // a plain substring test
        {"send.v", "show the files", false},
        {"Send.v", "send it", true},            // the word is compared lower-cased too
        {"*", "anything at all", true},
        {"*x", "anything", true},
        {"**", "anything", false},              // whole mails only
        {"list", "", false},
        {"", "anything", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TriggerWordWakes(c.word, c.line), c.wakes) << c.word << " / " << c.line;
}

TEST(EngineRules, NameIsFoundInAnyLetterCase)
{
    EXPECT_TRUE(NameOccursIn("VINDI", "hello vindi, please"));
    EXPECT_TRUE(NameOccursIn("VINDI", "VINDIGO"));
    EXPECT_FALSE(NameOccursIn("VINDI", "vind i"));
}

class SenderRules : public ::testing::Test {
protected:
    CAssistantSettings s;
};

TEST_F(SenderRules, AcceptedListIsAlwaysInForceWhenNotEmpty)
{
    // Empty list: everyone, until a ".kvn" document switches the check on.
    EXPECT_TRUE(IsSenderAccepted(s, "a@x.org", false));
    EXPECT_FALSE(IsSenderAccepted(s, "a@x.org", true));

    s.AddOKAddress("boss@x.org");
    s.AddOKAddress("Jane Doe");
    for (bool docs : {false, true}) {
        EXPECT_TRUE(IsSenderAccepted(s, "boss@x.org", docs));
        EXPECT_FALSE(IsSenderAccepted(s, "BOSS@x.org", docs));  // the local part as written
        EXPECT_TRUE(IsSenderAccepted(s, "boss@X.ORG", docs));   // the domain in any case
        EXPECT_FALSE(IsSenderAccepted(s, "boss@x.org.evil", docs));
        EXPECT_FALSE(IsSenderAccepted(s, "mallory@x.org", docs)) << "documents loaded: " << docs;
        // The display name is the sender's own text: it never lets anyone in.
        EXPECT_FALSE(IsSenderAccepted(s, "jane@y.org", docs));
        EXPECT_FALSE(IsSenderAccepted(s, "stranger@elsewhere.example", docs));
    }
    // "?" is what the mail client gives for a letter the code page lacks:
    // such an address matches no entry, even one that spells the same.
    s.AddOKAddress("b?ss@x.org");
    EXPECT_FALSE(IsSenderAccepted(s, "b?ss@x.org", false));
}

TEST_F(SenderRules, AnEmptyAcceptedEntryLetsNoSenderIn)
{
    // A stored list with an empty row (an older options sheet could write one).
    s.AddOKAddress("");
    s.AddOKAddress("boss@x.org");
    for (bool docs : {false, true}) {
        EXPECT_FALSE(IsSenderAccepted(s, "", docs)) << "a sender without an address";
        EXPECT_TRUE(IsSenderAccepted(s, "boss@x.org", docs));
    }
}

TEST_F(SenderRules, ShortReplySendersMatchWildcards)
{
    s.AddShortAddress("*@pager.example");
    s.AddShortAddress("sms-??@x.org");
    EXPECT_TRUE(IsShortReplySender(s, "555@pager.example"));
    EXPECT_TRUE(IsShortReplySender(s, "sms-12@x.org"));
    EXPECT_FALSE(IsShortReplySender(s, "sms-123@x.org"));
    EXPECT_FALSE(IsShortReplySender(s, "me@x.org"));
}

TEST_F(SenderRules, FirstForwardRuleEqualWithoutCaseRedirectsAnswers)
{
    s.AddForwardAddress("Phone@Carrier.example", "desk@office.example");
    s.AddForwardAddress("phone@carrier.example", "second@office.example");
    s.AddForwardAddress("lost@x.org", "");
    EXPECT_EQ(ApplyForwardRules(s, "phone@carrier.example"), "desk@office.example");
    EXPECT_EQ(ApplyForwardRules(s, "other@carrier.example"), "other@carrier.example");
    // A rule without a reply-to address never sends answers nowhere.
    EXPECT_EQ(ApplyForwardRules(s, "lost@x.org"), "lost@x.org");
}

TEST(EngineRules, MachineSendersAndAutomaticRepliesAreAutomaticMail)
{
    struct Case {
        const char* from;
        const char* subject;
        bool automatic;
    } cases[] = {
        {"MAILER-DAEMON@mx.example", "Undelivered Mail Returned to Sender", true},
        {"mailer_daemon@mx.example", "x", true},
        {"postmaster@example.org", "Delivery Status Notification", true},
        {"no-reply@shop.example", "Your order", true},
        {"noreply@shop.example", "Your order", true},
        {"do-not-reply@bank.example", "Statement", true},
        {"SMTP:MAILER-DAEMON@mx", "x", true},
        {"other.assistant@example.org", "Regarding your last message.[Auto reply]", true},
        {"other.assistant@example.org", "re: regarding your last message.[auto reply]", true},
        {"vacation@example.org", "Re: lunch", true},
        {"Auto-Reply@example.org", "Re: lunch", true},
        {"autoresponder@example.org", "Re: lunch", true},
        {"ann@example.org", "Out of Office: back on Monday", true},
        {"ann@example.org", "Re: OUT OF OFFICE", true},
        {"ann@example.org", "Automatic reply: Vindi, send me new mail", true},
        {"ann@example.org", "  Auto: Vindi, send me new mail", true},
        {"ann@example.org", "[Auto-Reply] Vindi", true},
        {"ann@example.org", "Autoreply: Vindi", true},
        {"jane@example.org", "send me the weather", false},
        {"jane@example.org", "Vindi, automobile prices", false},
        {"jane@example.org", "My auto: a red one", false},
        {"mavacation@example.org", "x", false},
        {"replyall@example.org", "no reply needed", false},
        {"daemon@example.org", "x", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsAutomaticMail(c.from, c.subject), c.automatic) << c.from << " / " << c.subject;
}

// The watchdog and back-off on a clock of our own.
class Gate : public ::testing::Test {
protected:
    // Runs one tick; true when it ran.
    bool Tick()
    {
        bool stuck = false;
        int skip = gate.Check(now, 60, stuck);
        stuckSeen = stuckSeen || stuck;
        return skip == 0;
    }
    CEngineGate gate;
    time_t now = 1000000;
    bool stuckSeen = false;
};

TEST_F(Gate, IdleEngineRunsEveryTickAndSetsTheDeadline)
{
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(Tick());
    EXPECT_EQ(gate.m_tWatchdogDeadline, now + 60 * 200 + 300);
    EXPECT_EQ(gate.m_nBackOff, 0);
}

TEST_F(Gate, LongStepRaisesTheBackOffOnceAndTheWatchdogFreesIt)
{
    ASSERT_TRUE(Tick());
    gate.BeginStep();  // a step that sits in a dialog
    for (int i = 0; i < 100; ++i) {
        now += 1;
        EXPECT_FALSE(Tick());
    }
    EXPECT_EQ(gate.m_nBackOff, 1) << "one busy spell, one level";
    EXPECT_FALSE(stuckSeen);
    now = gate.m_tWatchdogDeadline + 1;
    EXPECT_TRUE(Tick()) << "past the deadline the tick runs although busy";
    EXPECT_TRUE(stuckSeen);
    gate.EndStep();
}

TEST_F(Gate, BackOffIsCappedAndDecays)
{
    ASSERT_TRUE(Tick());  // sets the watchdog's deadline
    for (int spell = 0; spell < 30; ++spell) {
        gate.BeginStep();
        Tick();
        gate.EndStep();
    }
    EXPECT_EQ(gate.m_nBackOff, CEngineGate::BACKOFF_MAX);
    // Now every (level + 1)-th tick runs; the level drops by one per 50 runs.
    int ran = 0, ticks = 0;
    while (gate.m_nBackOff == CEngineGate::BACKOFF_MAX) {
        ran += Tick() ? 1 : 0;
        ++ticks;
        ASSERT_LT(ticks, 10000);
    }
    EXPECT_EQ(ran, 50);
    EXPECT_GE(ticks, 50 * CEngineGate::BACKOFF_MAX);
    EXPECT_LE(ticks, 51 * (CEngineGate::BACKOFF_MAX + 1));
    while (gate.m_nBackOff > 0) {
        Tick();
        ASSERT_LT(++ticks, 100000);
    }
    for (int i = 0; i < 3; ++i)
        Tick();
    EXPECT_TRUE(Tick());
    EXPECT_TRUE(Tick());
}

TEST_F(Gate, ThrowingStepClearsTheBusyFlag)
{
    try {
        CBusyStep step(gate);
        EXPECT_EQ(gate.m_bBusy, 1);
        throw 42;
    } catch (int) {
    }
    EXPECT_EQ(gate.m_bBusy, 0);
    EXPECT_TRUE(Tick());
}

TEST(EngineRules, HandledListSearchesWholeIdsAndKeepsWhatIsStillUnread)
{
    CHandledIDs ids;
    ids.AddHandled("abc");
    EXPECT_EQ(ids.IsHandled("abc"), 1);
    EXPECT_EQ(ids.IsHandled("ABC"), 0);
    EXPECT_EQ(ids.IsHandled("ab"), 0);
    // More handled mail than a thousand, all of it still unread: a sweep
    // that saw it all keeps it all, so none of it is offered again.
    std::unordered_set<std::string> seen = {"abc"};
    for (int i = 1; i < 1500; ++i) {
        CString id;
        id.Format("id%d", i);
        ids.AddHandled(id);
        if (i % 3)
            seen.insert(static_cast<const char*>(id));
    }
    ids.TrimHandled();
    EXPECT_EQ(ids.GetCount(), 1500);
    // What the sweep did not see is no longer unread, and goes.
    ids.KeepOnly(seen);
    EXPECT_EQ(ids.GetCount(), static_cast<int>(seen.size()));
    EXPECT_EQ(ids.IsHandled("id2"), 1);
    EXPECT_EQ(ids.IsHandled("id3"), 0);
    EXPECT_EQ(ids.IsHandled("abc"), 1);
    // Past its bound on memory the list is emptied.
    for (int i = ids.GetCount(); i <= CHandledIDs::TRIM_ABOVE; ++i) {
        CString id;
        id.Format("more%d", i);
        ids.AddHandled(id);
    }
    ids.TrimHandled();
    EXPECT_EQ(ids.GetCount(), 0);
}

namespace {

// What a sender got from the rate, request by request.
struct RateRun {
    int answered = 0;
    int told = 0;     // notices that its answers pause
    int held = 0;     // requests not answered (each logged)
    long long firstUntil = 0;
    long long firstPausedAt = 0;
};

void Count(RateRun& run, CAnswerRate::Verdict verdict, long long now, long long until)
{
    switch (verdict) {
    case CAnswerRate::ANSWER: ++run.answered; break;
    case CAnswerRate::HOLD_AND_TELL:
        if (!run.told++) {
            run.firstUntil = until;
            run.firstPausedAt = now;
        }
        ++run.held;
        break;
    case CAnswerRate::HOLD: ++run.held; break;
    }
}

// A responder that answers every mail it gets (our answers and our notice
// alike, Auto-Submitted or not) with a fresh request, replyMs after it; each
// request is judged workMs after it was seen, and answered at once.
RateRun Responder(CAnswerRate& rate, const char* who, long long replyMs, bool echo, int most = 1000)
{
    RateRun run;
    const long long workMs = 300;
    long long seen = 1700000000000LL;
    for (int i = 0; i < most; ++i) {
        long long until = 0;
        const long long now = seen + workMs;
        const CAnswerRate::Verdict verdict = rate.Judge(who, seen, now, echo, until);
        Count(run, verdict, now, until);
        if (verdict == CAnswerRate::HOLD)
            break;  // nothing came back: nothing to answer
        seen = now + replyMs;
    }
    return run;
}

// A person (or a script) writing every apartMs[i % n], whatever it got back;
// each request judged workMs after it was seen.
RateRun Writer(CAnswerRate& rate, const char* who, std::vector<long long> apartMs, int requests, bool echo,
               long long workMs = 3000, long long start = 1700000000000LL)
{
    RateRun run;
    long long seen = start;
    for (int i = 0; i < requests; ++i) {
        long long until = 0;
        const long long now = seen + workMs;
        const CAnswerRate::Verdict verdict = rate.Judge(who, seen, now, echo, until);
        Count(run, verdict, now, until);
        seen += apartMs[i % apartMs.size()];
    }
    return run;
}

} // namespace

// A responder whose requests come back within seconds of each answer gets a
// few answers, then a pause, told once; it answers the notice too, which is
// held (and logged) like every request during the pause - and the loop is over.
// An echo of our answer at that pace pauses sooner. A person is never held.
TEST(EngineRules, AMachinePacedSenderPausesAndAPersonIsAlwaysAnswered)
{
    struct Case {
        const char* what;
        long long replyMs;
        bool echo;
        int answered;
        int held;  // the request that started the pause, and its answer to the notice
    } responders[] = {
        {"a fresh request at once", 200, false, CAnswerRate::LOOP_AFTER, 2},
        {"a fresh request after 7 s", 7000, false, CAnswerRate::LOOP_AFTER, 2},
        {"our answer sent back at once", 200, true, (CAnswerRate::LOOP_AFTER + 1) / 2, 2},
        {"a fresh request after 15 s (a person's pace)", 15000, false, 1000, 0},
        {"our answer sent back after 30 s", 30000, true, 1000, 0},
    };
    for (const Case& c : responders) {
        CAnswerRate rate;
        const RateRun run = Responder(rate, "loop@example.org", c.replyMs, c.echo);
        EXPECT_EQ(run.answered, c.answered) << c.what;
        EXPECT_EQ(run.held, c.held) << c.what;
        EXPECT_EQ(run.told, c.held ? 1 : 0) << c.what << ": told once";
        if (run.told) {
            EXPECT_EQ(run.firstUntil - run.firstPausedAt, CAnswerRate::PAUSE_FIRST_SECONDS * 1000LL) << c.what;
        }
    }

    struct Person {
        const char* what;
        std::vector<long long> apartMs;
        int requests;
        bool echo;  // every line pasted from an earlier answer (help samples)
        long long workMs;
    } people[] = {
        {"the owner pasting help samples once a minute for 10 minutes", {60000}, 10, true, 3000},
        {"the owner pasting help samples once a minute, answered at once", {60000}, 10, true, 100},
        {"a person replying every 20 to 60 s", {20000, 45000, 31000, 60000, 22000}, 30, false, 3000},
        {"a person pasting lines back every 20 to 60 s", {20000, 45000, 31000, 60000, 22000}, 30, true, 100},
        {"the owner every 20 s, each judged 9 s after it came", {20000}, 30, false, 9000},
        {"the owner every 10 s, seen a tick early or late", {10000, 9400, 10600}, 60, false, 500},
        // A batch (or requests that come faster than they are answered):
        // each is seen before the answer to the one before it.
        {"a batch of 40 seen at once", {0}, 40, false, 700},
        {"the owner every 2 s, answered 3 s after each", {2000}, 200, false, 3000},
    };
    for (const Person& p : people) {
        CAnswerRate rate;
        rate.SetSeenSlackMs(600);  // the program's default mail tick
        const RateRun run = Writer(rate, "boss@example.org", p.apartMs, p.requests, p.echo, p.workMs);
        EXPECT_EQ(run.answered, p.requests) << p.what;
        EXPECT_EQ(run.told, 0) << p.what;
    }
}

// A pause is bounded and grows while the loop goes on: a sender still
// sending at once when it ends pauses again at once, for twice as long (up
// to PAUSE_MAX), told once per pause. When it has stopped, its next request
// is answered and the next loop starts from the first pause's length. Its
// requests during a pause are all held; other senders are never touched.
TEST(EngineRules, APauseEndsGrowsWhileTheLoopGoesOnAndTouchesNobodyElse)
{
    CAnswerRate rate;
    const long long start = 1700000000000LL;
    // A script sending every 2 s whatever it gets, for 10 hours.
    const int requests = 10 * 3600 / 2;
    const RateRun flood = Writer(rate, "Flood@Example.org", {2000}, requests, false, 300, start);
    // It gets the first few, then one answer at the end of each pause.
    const long long most = CAnswerRate::PAUSE_MAX_SECONDS;
    long long pause = CAnswerRate::PAUSE_FIRST_SECONDS, at = 0;
    int pauses = 0;
    while (at < 10 * 3600) {
        at += pause;
        ++pauses;
        pause = pause * 2 < most ? pause * 2 : most;
    }
    EXPECT_LE(flood.answered, CAnswerRate::LOOP_AFTER + pauses) << "answers in 10 hours";
    EXPECT_GE(flood.told, pauses - 1);
    EXPECT_LE(flood.told, pauses);
    EXPECT_EQ(flood.answered + flood.held, requests);

    long long until = 0;
    const long long later = start + 10 * 3600 * 1000LL;
    // While it pauses, in any letter case, it is paused; others are not.
    EXPECT_TRUE(rate.Paused("flood@example.org", later, until));
    EXPECT_GT(until, later);
    EXPECT_LE(until - later, CAnswerRate::PAUSE_MAX_SECONDS * 1000LL);
    EXPECT_FALSE(rate.Paused("other@example.org", later, until));
    EXPECT_TRUE(rate.AnyPaused(later));
    EXPECT_EQ(rate.Judge("other@example.org", later, later + 300, false, until), CAnswerRate::ANSWER);
    // The flood stopped: after its pause, a request at a person's pace is
    // answered, and a new loop pauses after a few answers, for the first length.
    const long long calm = later + CAnswerRate::PAUSE_MAX_SECONDS * 1000LL + 60000;
    EXPECT_FALSE(rate.Paused("flood@example.org", calm, until));
    EXPECT_FALSE(rate.AnyPaused(calm));
    CAnswerRate fresh;
    EXPECT_FALSE(fresh.AnyPaused(calm));
    const RateRun again = Writer(rate, "flood@example.org", {1000}, 50, false, 300, calm);
    const RateRun first = Writer(fresh, "flood@example.org", {1000}, 50, false, 300, calm);
    EXPECT_EQ(again.answered, CAnswerRate::LOOP_AFTER);
    EXPECT_EQ(again.firstUntil - again.firstPausedAt, CAnswerRate::PAUSE_FIRST_SECONDS * 1000LL);
    EXPECT_EQ(again.answered, first.answered);

    // Many other senders never end a pause by crowding it out of memory.
    CAnswerRate crowd;
    Writer(crowd, "loop@example.org", {500}, 20, false, 100, start);
    ASSERT_TRUE(crowd.Paused("loop@example.org", start + 20000, until));
    for (int i = 0; i < CAnswerRate::MAX_SENDERS * 2; ++i) {
        CString who;
        who.Format("p%d@example.org", i);
        crowd.Judge(who, start + 20000 + i, start + 20000 + i, false, until);
    }
    EXPECT_TRUE(crowd.Paused("loop@example.org", start + 60000, until));
}

// A slow mail tick sees a request late: the pace's window grows by the
// tick's period, up to a bound, so a responder behind a slow tick is still
// one, and a person is not taken for one behind a very slow tick.
TEST(EngineRules, ThePacesWindowGrowsByHowLateARequestIsSeen)
{
    struct Case {
        long long slackMs;
        long long replyMs;  // from our answer to the next request being seen
        bool loop;
    } cases[] = {
        {0, 7000, true},
        {0, 12000, false},
        {25000, 30000, true},
        {600000, 35000, true},  // bounded at 30 s
        {600000, 45000, false},
    };
    for (const Case& c : cases) {
        CAnswerRate rate;
        rate.SetSeenSlackMs(c.slackMs);
        const RateRun run = Responder(rate, "slow@example.org", c.replyMs, false, 50);
        EXPECT_EQ(run.told, c.loop ? 1 : 0) << c.slackMs << " ms late, seen " << c.replyMs << " ms after";
    }
}

TEST(EngineRules, AddressClassesDecideNetworkPresence)
{
    using A = std::vector<unsigned char>;
    struct Case {
        std::vector<A> addresses;
        bool present;
    } cases[] = {
        {{}, false},
        {{A{127, 0, 0, 1}}, false},
        {{A{127, 0, 1, 1}}, false},  // Debian's name for the host itself
        {{A{169, 254, 10, 20}}, false},
        {{A{192, 168, 1, 5}}, true},
        {{A{172, 20, 0, 1}}, true},
        {{A{172, 32, 0, 1}}, true},  // public
        {{A{10, 1, 2, 3}}, true},
        {{A{127, 0, 0, 1}, A{169, 254, 1, 1}, A{93, 184, 216, 34}}, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AddressesShowPresence(c.addresses), c.present) << c.addresses.size();

    CString text;
    const unsigned char ten[] = {10, 9, 8, 7};
    EXPECT_EQ(ClassifyAddress(ten, 4, text), ADDRESS_PRIVATE);
    EXPECT_EQ(text, "10");
    const unsigned char pub[] = {8, 8, 4, 4};
    EXPECT_EQ(ClassifyAddress(pub, 4, text), ADDRESS_PUBLIC);
    EXPECT_EQ(text, "8.8.4.4");
}

TEST(RequestLock, SecondThreadWaitsBoundedAndTheOwnerMayReenter)
{
    CRequestLock outer(0);
    ASSERT_TRUE(outer.Acquired());
    {
        CRequestLock inner(0);  // a nested message loop on the same thread
        EXPECT_TRUE(inner.Acquired());
    }
    std::atomic<int> got{-1};
    std::thread other([&] {
        CRequestLock l(50);
        got = l.Acquired() ? 1 : 0;
    });
    other.join();
    EXPECT_EQ(got, 0) << "a request runs: the other thread gives up after its wait";
}

TEST(RequestLock, StoppingThreadGivesUpItsWait)
{
    CRequestLock guiRequest(0);  // a long request on this thread
    ASSERT_TRUE(guiRequest.Acquired());
    std::atomic<int> stop{0};
    std::atomic<int> waiting{0};
    std::atomic<int> got{-1};
    std::thread listener([&] {
        CRequestLock::SetCancelFlag(&stop);
        waiting = 1;
        CRequestLock l(120000);  // would outlast the test's time limit
        got = l.Acquired() ? 1 : 0;
        CRequestLock::SetCancelFlag(nullptr);
    });
    while (!waiting)
        std::this_thread::yield();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    stop = 1;  // the web server stops
    listener.join();
    EXPECT_EQ(got, 0);

    // A flag already set: no wait at all, whatever the lock's state.
    std::thread late([&] {
        CRequestLock::SetCancelFlag(&stop);
        CRequestLock l(120000);
        got = l.Acquired() ? 1 : 0;
    });
    late.join();
    EXPECT_EQ(got, 0);
}

TEST(RequestLock, HeldAcrossCallsUntilLeftOrTheServerStops)
{
    std::atomic<int> stop{0};
    ASSERT_TRUE(EnterRequestLock(&stop));
    {
        CRequestLock nested(0);  // the engine entered from the holder's thread
        EXPECT_TRUE(nested.Acquired());
    }
    std::atomic<int> got{-1};
    std::thread gui([&] {
        CRequestLock l(0);
        got = l.Acquired() ? 1 : 0;
    });
    gui.join();
    EXPECT_EQ(got, 0);
    LeaveRequestLock();

    std::thread web([&] { got = EnterRequestLock(&stop) ? 1 : 0; if (got) LeaveRequestLock(); });
    web.join();
    EXPECT_EQ(got, 1) << "free again after the leave";

    CRequestLock held(0);
    stop = 1;
    std::thread stopping([&] { got = EnterRequestLock(&stop) ? 1 : 0; });
    stopping.join();
    EXPECT_EQ(got, 0);
}

// A long step (a mail of many lines) lets a waiting thread in between two of
// its lines and goes on holding the lock as deeply as before; with nobody
// waiting it keeps the lock.
TEST(RequestLock, LongStepLetsAWaiterInBetweenLines)
{
    auto waitFor = [](const std::function<bool()>& what) {
        for (int i = 0; i < 2000 && !what(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return what();
    };
    std::atomic<int> webRan{0}, stepHolds{0}, overlap{0};
    {
        CRequestLock road(0);   // the mail road
        CRequestLock line(0);   // the request line inside it
        ASSERT_TRUE(road.Acquired() && line.Acquired());
        stepHolds = 1;

        // Nobody waits: the step keeps the lock.
        EXPECT_TRUE(CRequestLock::LetWaitersIn());
        std::atomic<int> got{-1};
        std::thread probe([&] {
            CRequestLock l(0);
            got = l.Acquired() ? 1 : 0;
        });
        probe.join();
        EXPECT_EQ(got, 0);

        // A web request waits: it runs between the lines, not beside them.
        std::thread web([&] {
            CRequestLock l(CRequestLock::WAIT_WEB_MS);
            if (!l.Acquired())
                return;
            if (stepHolds)
                ++overlap;
            ++webRan;
        });
        EXPECT_TRUE(waitFor([] { return CRequestLock::Waiting() > 0; })) << "the web thread never waited";
        stepHolds = 0;
        EXPECT_TRUE(CRequestLock::LetWaitersIn());
        stepHolds = 1;
        web.join();
        EXPECT_EQ(webRan, 1) << "the waiter got its turn";
        EXPECT_EQ(overlap, 0);

        // The step holds the lock again, as deeply as before.
        std::thread after([&] {
            CRequestLock l(0);
            got = l.Acquired() ? 1 : 0;
        });
        after.join();
        EXPECT_EQ(got, 0);
        stepHolds = 0;
    }
    // Both levels let go: another thread takes it.
    std::atomic<int> got{-1};
    std::thread next([&] {
        CRequestLock l(CRequestLock::WAIT_WEB_MS);
        got = l.Acquired() ? 1 : 0;
    });
    next.join();
    EXPECT_EQ(got, 1);
}

// A step that cannot take the lock back (the other thread keeps it past the
// wait) holds nothing, and its holders let go of nothing when they end.
TEST(RequestLock, LongStepThatLosesTheLockHoldsNothing)
{
    std::atomic<int> release{0}, holding{0};
    std::thread web;
    {
        CRequestLock road(0);
        ASSERT_TRUE(road.Acquired());
        web = std::thread([&] {
            if (!EnterRequestLock(nullptr))
                return;
            holding = 1;
            for (int i = 0; i < 12000 && !release; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            LeaveRequestLock();
        });
        for (int i = 0; i < 2000 && CRequestLock::Waiting() == 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        EXPECT_GT(CRequestLock::Waiting(), 0) << "the web thread never waited";
        // The web thread keeps it past the step's wait to take it back; that
        // wait is cut short here by the thread's cancel flag.
        std::atomic<int> giveUp{1};
        CRequestLock::SetCancelFlag(&giveUp);
        EXPECT_FALSE(CRequestLock::LetWaitersIn());
        CRequestLock::SetCancelFlag(nullptr);
    }   // `road` ends holding nothing: the web thread's hold stays intact
    for (int i = 0; i < 2000 && !holding; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_TRUE(holding) << "the web thread never took the lock";
    {
        std::atomic<int> got{-1};
        std::thread probe([&] {
            CRequestLock l(0);
            got = l.Acquired() ? 1 : 0;
        });
        probe.join();
        EXPECT_EQ(got, 0) << "the web thread still holds the lock";
    }
    release = 1;
    web.join();
    CRequestLock l(CRequestLock::WAIT_WEB_MS);
    EXPECT_TRUE(l.Acquired());
}

TEST(RequestLock, RequestsOfTwoThreadsNeverOverlap)
{
    std::atomic<int> inside{0}, overlaps{0}, done{0};
    auto worker = [&] {
        for (int i = 0; i < 200; ++i) {
            CRequestLock l(CRequestLock::WAIT_WEB_MS);  // a loaded machine may hold a thread off for long
            if (!l.Acquired())
                continue;
            if (++inside > 1)
                ++overlaps;
            std::this_thread::yield();
            --inside;
            ++done;
        }
    };
    std::thread a(worker), b(worker);
    a.join();
    b.join();
    EXPECT_EQ(overlaps, 0);
    EXPECT_EQ(done, 400);
}

} // namespace
