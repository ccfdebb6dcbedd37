// The request engine under Wine with real test plug-ins and the parser's
// fixture grammar: request lines, the ticks on an injected clock, and - when
// engine_mail_peer.py runs a case with a Maildir that it filled through
// Python's email package - the whole mail road through VxMail.dll.
#include "request_engine.h"

#include "desktop_road.h"
#include "dictionary_check.h"
#include "local_words.h"
#include "request_outcome.h"

#include "assistant_settings.h"
#include "plugin_table.h"
#include "running_log.h"

#include "assistant_site.h"
#include "mapi/text_scramble.h"
#include "mapi/zlm_mapi.h"
#include "parser/options/parse_options.h"
#include "parser/sentence/linkage.h"
#include "reply/reply.h"
#include "parser/sentence/sentence.h"
#include "parser/tests/fixture_grammar.h"
#include "testsupport/testsupport.h"
#include "testsupport/win_wait.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

time_t g_now = 1700000000;
time_t FakeNow() { return g_now; }

std::string ExeFolder()
{
    char path[MAX_PATH] = {};
    ::GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string p(path);
    return p.substr(0, p.find_last_of("\\/") + 1);
}

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty())
            lines.push_back(line);
    }
    return lines;
}

bool Has(const std::vector<std::string>& lines, const std::string& prefix)
{
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
}

int IndexOf(const std::vector<std::string>& lines, const std::string& prefix)
{
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i].rfind(prefix, 0) == 0)
            return static_cast<int>(i);
    return -1;
}

// A current folder with the engine's test plug-ins, their table, the fixture
// grammar and an engine wired to them; the clock is ours.
class EngineFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        char old[MAX_PATH] = {};
        ::GetCurrentDirectoryA(MAX_PATH, old);
        m_old = old;
        PreparePluginsAndGrammar();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(m_dictionary && m_dictionary->IsLoaded());
        ASSERT_TRUE(::SetCurrentDirectoryA(m_dir.path().c_str()));
        m_table = std::make_unique<CPluginTable>();
        ASSERT_EQ(m_table->GetNumberOfRows(), ExpectedRows());

        g_Settings.ClearOKAddresses();
        g_Settings.ClearShortAddresses();
        g_Settings.ClearForwardAddresses();
        g_Settings.SetCheckFIFO(0);
        g_Settings.SetMyName("Vindi");
        g_Settings.SetCheckMAPI(1);
        g_Settings.SetAutoLogin(0);
        g_Settings.SetRefreshRate(60);
        g_strLog.Empty();
        g_DocumentStrings.RemoveAll();
        g_strLastProcessedID.Empty();
        m_oldClock = fx::SetTimeSource(&FakeNow);

        m_engine.m_pPlugins = m_table.get();
        m_engine.m_pDictionary = m_dictionary.get();
        m_engine.m_pParseOptions = m_options.p;
        m_engine.m_pSession = &m_session;
        m_engine.m_strAppPath = m_dir.path().c_str();
        m_engine.m_SendCommand = [this](unsigned id) {
            m_commands.push_back(id);
            if (id == ID_PROCESS)
                m_engine.OnProcess();
        };
        m_engine.m_PostCommand = [this](unsigned id) { m_posted.push_back(id); };
        CRequestEngine::SetCurrent(&m_engine);
    }

    void TearDown() override
    {
        CRequestEngine::SetCurrent(nullptr);
        if (m_session.GetSessionHandle())
            m_session.Logoff(0, nullptr);
        fx::SetTimeSource(m_oldClock);
        m_table.reset();
        ::SetCurrentDirectoryA(m_old.c_str());
    }

    // The engine's test plug-ins in the current folder and the parser's
    // fixture grammar.
    virtual void PreparePluginsAndGrammar()
    {
        for (const char* name : {"EngineTestA", "EngineTestB", "EngineTestC"}) {
            std::string from = ExeFolder() + "engine_plugins\\" + name + ".kVX";
            ASSERT_TRUE(::CopyFileA(from.c_str(), m_dir.file(std::string(name) + ".kVX").c_str(), FALSE)) << from;
        }
        m_dictionary = fixture::LoadDictionaryText(fixture::FixtureText("fixture.dict"));
    }
    virtual int ExpectedRows() const { return 5; }

    std::vector<std::string> Events() const { return Lines(testsupport::ReadFile(m_dir.file("events.txt"))); }
    void ClearEvents() const { ::DeleteFileA(m_dir.file("events.txt").c_str()); }

    // Mail ticks, one clock second apart, until a whole sweep dispatched
    // nothing more. Returns the number of mails handed to the mail road.
    int DriveMail(int maxTicks = 200)
    {
        int dispatched = 0;
        bool dispatchedThisSweep = false;
        int emptySweeps = 0;
        for (int i = 0; i < maxTicks && emptySweeps < 2; ++i) {
            g_now += 1;
            size_t before = m_commands.size();
            m_engine.OnMailTick();
            EXPECT_EQ(m_engine.m_Gate.m_bBusy, 0) << "busy flag left set by tick " << i;
            for (size_t c = before; c < m_commands.size(); ++c)
                if (m_commands[c] == ID_PROCESS) {
                    ++dispatched;
                    dispatchedThisSweep = true;
                }
            if (m_engine.m_strMessageID.IsEmpty()) {
                emptySweeps = dispatchedThisSweep ? 0 : emptySweeps + 1;
                dispatchedThisSweep = false;
            }
        }
        return dispatched;
    }

    // The profile that engine_mail_peer.py filled; skips without one.
    bool LogOnToPeerMaildir()
    {
        const char* maildir = std::getenv("VX_ENGINE_MAILDIR");
        const char* outbox = std::getenv("VX_ENGINE_OUTBOX");
        const char* profile = std::getenv("VX_ENGINE_PROFILE");
        if (!maildir || !outbox || !profile)
            return false;
        std::string key = std::string("Software\\Vindalex\\VxMail\\Profiles\\") + profile;
        HKEY h = nullptr;
        EXPECT_EQ(::RegCreateKeyExA(HKEY_CURRENT_USER, key.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &h, nullptr),
                  ERROR_SUCCESS);
        auto set = [h](const char* name, const char* value) {
            ::RegSetValueExA(h, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value),
                             static_cast<DWORD>(std::strlen(value) + 1));
        };
        set("Password", "");
        set("Maildir", maildir);
        set("Outbox", outbox);
        set("From", "vindi@localhost");
        const char* smtp = std::getenv("VX_ENGINE_SMTP");  // host:port, else the outbox keeps the mail
        set("SmtpServer", smtp ? smtp : "");
        ::RegCloseKey(h);
        // The plug-ins log on with the program's (scrambled) mail settings.
        CString user = profile, password;
        ZLMScrambleText(user, kScrambleKeyMailProfile);
        ZLMScrambleText(password, kScrambleKeyMailPassword);
        g_Settings.SetUNM(user);
        g_Settings.SetUPM(password);
        EXPECT_EQ(m_session.Logon(profile, 0, "", nullptr), 0u);
        return m_session.GetSessionHandle() != 0;
    }

    testsupport::TempDir m_dir;
    std::string m_old;
    std::unique_ptr<CGrammarDictionary> m_dictionary;
    fixture::Options m_options;
    std::unique_ptr<CPluginTable> m_table;
    CZLMMapi m_session;
    CRequestEngine m_engine;
    std::vector<unsigned> m_commands;
    std::vector<unsigned> m_posted;
    fx::TimeSource m_oldClock = nullptr;
};

TEST_F(EngineFixture, RequestLineWakesOnlyItsRowsAndActsOnTheBestLinkage)
{
    CString sender = "someone@example.org", name = "Someone", subject = "subject";
    auto process = [&](const char* text) {
        CString line = text, message = text;
        return ProcessRequest(&line, &sender, &name, &subject, &message, nullptr, 0, 0, MODE_EMAIL);
    };

    EXPECT_EQ(process("Send me new mail"), 1);
    std::vector<std::string> events = Events();
    // The best reading in the fixture grammar leaves "me" out (its rules allow
    // no singular object after an indirect object) and links, in order: wall
    // to wall (RW), wall to "send" (Wi), "send" to "mail" (Osn), "new" to
    // "mail" (A). The row is offered the object link, index 2, with the six
    // words (walls included).
    ASSERT_EQ(IndexOf(events, "A send "), static_cast<int>(events.size()) - 1);
    EXPECT_EQ(events.back(), "A send Send me new mail|2|Osn|send.v|mail.n|6");
    EXPECT_TRUE(Has(events, "A mode 0"));
    EXPECT_FALSE(Has(events, "B ")) << "no trigger word of B in the line";
    // The line's parser budget goes with the line: the dictionary test, which
    // shares the options, runs without it.
    EXPECT_EQ(ParseOptionsGetTimeLimitMs(m_options.p), -1);
    EXPECT_EQ(ParseOptionsGetMemoryLimit(m_options.p), kNoMemoryLimit);
    EXPECT_FALSE(ParseOptionsResourcesExhausted(m_options.p));

    // The inactive plug-in gets the mode reset but is never parsed for or called.
    ClearEvents();
    EXPECT_EQ(process("list the files"), 0);
    events = Events();
    EXPECT_TRUE(Has(events, "B mode 0"));
    EXPECT_FALSE(Has(events, "B list"));

    // No row's word in the line: B hears nothing ("*" rows wake on every line
    // but match no linkage label).
    ClearEvents();
    EXPECT_EQ(process("what is the weather"), 0);
    EXPECT_FALSE(Has(Events(), "B "));
    EXPECT_FALSE(Has(Events(), "A send"));

    // A plug-in whose own grammar block does not load: one log text naming
    // its first trigger word, and the start-up grammar serves the row.
    ClearEvents();
    g_strLog.Empty();
    EXPECT_EQ(process("tell me new mail"), 1);
    EXPECT_TRUE(Has(Events(), "C tell tell me new mail|"));
    // Then the line's own note: its plug-in answered it. The log says no
    // more than that, since the answer may be a refusal or a missing folder.
    EXPECT_EQ(g_strLog.Find(ENGINE_TEXT_DICTIONARY_LOAD "tell.v)"), 0) << static_cast<const char*>(g_strLog);
    EXPECT_GT(g_strLog.Find(", answered: \"tell me new mail\""), 0) << static_cast<const char*>(g_strLog);

    // A trigger word in a line the grammar cannot parse: no action.
    ClearEvents();
    EXPECT_EQ(process("send send send"), 0);
    EXPECT_FALSE(Has(Events(), "A send"));
}

namespace {
// The parser's clock for the budget of a line: the read that starts the
// line and the next `g_clockChecks` (the start of each parse among them)
// stand still, then it jumps a minute on, which spends the line's budget
// whatever the machine's speed.
int g_clockChecks = 0;
double BudgetClock() { return g_clockChecks-- >= 0 ? 0.0 : 60.0; }

// A request of `phrases` noun phrases joined by "and": long lines of the
// kind people write, and any sender can.
std::string LongRequest(int phrases)
{
    const char* const nouns[] = {"the new mail", "the old files", "my big report", "all unread messages",
                                 "the weather in paris", "the mail from john", "the files from alice",
                                 "the report about the weather"};
    std::string line = "send me";
    for (int i = 0; i < phrases; ++i)
        line += std::string(i ? " and " : " ") + nouns[i % 8];
    return line;
}
} // namespace

// A long line is answered from the parse found within the line's budget or,
// when the budget is spent first, as not understood; either way the line
// ends, and the next one gets a budget of its own.
TEST_F(EngineFixture, LongRequestLineEndsWithAReadingOrNotUnderstood)
{
    struct Case {
        const char* what;
        int phrases;
        int clockChecks;  // checks of the budget before it is spent
        int handled;      // -1: either, as the parse found in time
    };
    const Case cases[] = {
        {"40 words, parsed within the budget", 8, 100000000, 1},
        {"the same line, budget spent at the start", 8, 0, 0},
        {"the same line, budget spent while preparing", 8, 10, 0},
        {"the same line, budget spent while counting", 8, 400, -1},
        {"200 words, budget spent at the start", 45, 0, 0},
        {"200 words, budget spent while preparing", 45, 20, 0},
        {"the next short line", 1, 100000000, 1},
    };
    SetParserClock(&BudgetClock);
    CString sender = "someone@example.org", name = "Someone", subject = "subject";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ClearEvents();
        g_clockChecks = c.clockChecks;
        CString line = LongRequest(c.phrases).c_str(), message = line;
        int handled = ProcessRequest(&line, &sender, &name, &subject, &message, nullptr, 0, 0, MODE_EMAIL);
        if (c.handled >= 0) {
            EXPECT_EQ(handled, c.handled);
        }
        EXPECT_EQ(Has(Events(), "A send " + std::string(line) + "|"), handled == 1);
        // The budget went with the line.
        EXPECT_EQ(ParseOptionsGetTimeLimitMs(m_options.p), -1);
        EXPECT_EQ(ParseOptionsGetMemoryLimit(m_options.p), kNoMemoryLimit);
        EXPECT_FALSE(ParseOptionsResourcesExhausted(m_options.p));
    }
    SetParserClock(nullptr);
}

namespace {
// The parser's clock standing still, counting its reads: a parse reads it at
// every check of the budget, so the reads tell how much parsing was done.
int g_clockReads = 0;
double CountingClock()
{
    ++g_clockReads;
    return 0.0;
}

// Both passes of a typed request as the web site runs them: one hold of the
// request lock on the web server's thread, the tentative pass, then the final
// one (which runs whatever the first gave). The passes that acted.
int WebRoad(const char* text)
{
    int handled = 0;
    std::thread web([&] {
        if (!EnterRequestLock(nullptr))
            return;
        CString sender = "Web Request7", name = "7";
        for (int pass = 1; pass >= 0; --pass) {
            CString t = text, a = sender, n = name, s = sender, m = text;
            handled += ProcessRequest(&t, &a, &n, &s, &m, nullptr, pass, 0, MODE_WEB);
        }
        LeaveRequestLock();
    });
    web.join();
    return handled;
}
} // namespace

// The desktop and web roads offer a line twice, tentative pass then final:
// the line is parsed once per grammar, a plug-in's own grammar is built once,
// and both passes share the one budget of the line.
TEST_F(EngineFixture, BothPassesOfALineShareItsParsesAndItsBudget)
{
    const char* line = "tell me new mail";
    auto blocks = [&] {
        std::vector<std::string> e = Events();
        return std::count(e.begin(), e.end(), std::string("C block"));
    };
    auto tells = [&] {
        std::vector<std::string> e = Events();
        return std::count_if(e.begin(), e.end(), [](const std::string& l) { return l.rfind("C tell", 0) == 0; });
    };
    SetParserClock(&CountingClock);
    // One pass, as the mail road makes it: what one line costs the parser.
    ClearEvents();
    g_clockReads = 0;
    CString sender = "someone@example.org", name = "Someone", subject = "subject", text = line, message = line;
    ASSERT_EQ(ProcessRequest(&text, &sender, &name, &subject, &message, nullptr, 0, 0, MODE_EMAIL), 1);
    const int onePass = g_clockReads;
    ASSERT_GT(onePass, 10) << "the parse reads its clock as it goes";
    EXPECT_EQ(blocks(), 1);

    struct Road {
        const char* what;
        std::function<int()> run;
        int handled;
    } roads[] = {
        {"desktop", [&] { return static_cast<int>(RunDesktopRequest(line, "")); }, DESKTOP_HANDLED},
        {"web", [&] { return WebRoad(line); }, 1},
    };
    for (const Road& road : roads) {
        SCOPED_TRACE(road.what);
        ClearEvents();
        g_clockReads = 0;
        EXPECT_EQ(road.run(), road.handled);
        EXPECT_EQ(tells(), 1) << "the row acts on the final pass";
        EXPECT_EQ(blocks(), 1) << "the plug-in's grammar is built once for the line";
        EXPECT_LT(g_clockReads, onePass + onePass / 2) << "one parse for both passes, not " << g_clockReads
                                                        << " reads against " << onePass;
        // The same line in a later request is parsed anew.
        ClearEvents();
        g_clockReads = 0;
        road.run();
        EXPECT_EQ(blocks(), 1);
        EXPECT_GT(g_clockReads, onePass / 2);
    }
    // A line offered again on the same pass in one hold (a mail that repeats
    // a line) is read anew, as the mail road always read it.
    ClearEvents();
    g_clockReads = 0;
    {
        CRequestLock hold(CRequestLock::WAIT_WEB_MS);
        ASSERT_TRUE(hold.Acquired());
        for (int i = 0; i < 2; ++i) {
            CString t = line, m = line;
            EXPECT_EQ(ProcessRequest(&t, &sender, &name, &subject, &m, nullptr, 0, 0, MODE_EMAIL), 1);
        }
    }
    EXPECT_EQ(blocks(), 2);
    EXPECT_GE(g_clockReads, 2 * onePass - 2);
    SetParserClock(nullptr);

    // A budget spent while the tentative pass parsed stays spent for the
    // final pass: it does not start a budget of its own.
    SetParserClock(&BudgetClock);
    for (const Road& road : roads) {
        SCOPED_TRACE(road.what);
        ClearEvents();
        g_clockChecks = 0;
        road.run();
        EXPECT_EQ(tells(), 0) << "a pass was given a fresh budget";
        EXPECT_EQ(ParseOptionsGetTimeLimitMs(m_options.p), -1);
        EXPECT_EQ(ParseOptionsGetMemoryLimit(m_options.p), kNoMemoryLimit);
    }
    SetParserClock(nullptr);
}

TEST_F(EngineFixture, GuiAndWebThreadsNeverProcessAtTheSameTime)
{
    auto requests = [](int n, std::atomic<int>& handled) {
        CString sender = "someone@example.org", name = "Someone", subject = "subject";
        for (int i = 0; i < n; ++i) {
            CString line = "tell me new mail", message = line;
            handled += ProcessRequest(&line, &sender, &name, &subject, &message, nullptr, 0, 0, MODE_WEB);
        }
    };
    std::atomic<int> gui{0}, web{0};
    std::thread listener([&] { requests(40, web); });  // the web server's thread
    requests(40, gui);                                  // the thread that runs the ticks
    listener.join();
    std::vector<std::string> events = Events();
    EXPECT_FALSE(Has(events, "C overlap"));
    EXPECT_EQ(web, 40) << "the web thread waits for the GUI's request";
    EXPECT_GT(gui, 0);
    EXPECT_EQ(std::count_if(events.begin(), events.end(),
                            [](const std::string& e) { return e.rfind("C tell", 0) == 0; }),
              gui + web);
}

// A web request that comes while the grammar is still loading waits for it
// and is understood; it gives up at once when its server stops meanwhile.
TEST_F(EngineFixture, WebRequestBeforeTheGrammarWaitsForIt)
{
    CGrammarDictionary* dictionary = m_engine.m_pDictionary;
    struct Case {
        const char* what;
        bool stop;   // the server stops instead
        int handled;
    };
    const Case cases[] = {{"the grammar comes", false, 1}, {"the server stops", true, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ClearEvents();
        m_engine.m_pDictionary = nullptr;
        std::atomic<int> cancel{0}, started{0}, handled{-1};
        std::thread web([&] {
            CRequestLock::SetCancelFlag(&cancel);
            CString line = "tell me new mail", message = line, sender = "someone@example.org", name = "Someone",
                    subject = "subject";
            started = 1;
            handled = ProcessRequest(&line, &sender, &name, &subject, &message, nullptr, 0, 0, MODE_WEB);
            CRequestLock::SetCancelFlag(nullptr);
        });
        for (int i = 0; i < 1000 && !started; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ASSERT_TRUE(started) << "the web thread did not start";
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (c.stop)
            cancel = 1;
        else
            m_engine.m_pDictionary = dictionary;
        web.join();
        m_engine.m_pDictionary = dictionary;
        EXPECT_EQ(handled, c.handled);
        EXPECT_EQ(Has(Events(), "C tell tell me new mail|"), c.handled == 1);
    }
}

TEST_F(EngineFixture, WholeRequestOffersFollowThePass)
{
    CString sender = "someone@example.org", name = "Someone", text = "anything";
    CString subject = "[whole-take]";
    EXPECT_EQ(TryPluginActions(nullptr, &sender, &name, nullptr, nullptr, &text, &text, &subject, 1, 0, 0), 0);
    EXPECT_EQ(TryPluginActions(nullptr, &sender, &name, nullptr, nullptr, &text, &text, &subject, 0, 0, 0), 1);
    std::vector<std::string> events = Events();
    EXPECT_TRUE(Has(events, "A alert [whole-take]|-1"));   // "**" row, tentative pass
    EXPECT_TRUE(Has(events, "A whole [whole-take]|-1"));   // "*" row, final pass
    EXPECT_LT(IndexOf(events, "A alert"), IndexOf(events, "A whole"));
}

TEST_F(EngineFixture, WatchdogReportsAStuckStepAndTheBackOffRisesOncePerStep)
{
    m_engine.OnMailTick();  // not logged on: nothing to probe, the deadline is set
    time_t deadline = m_engine.m_Gate.m_tWatchdogDeadline;
    EXPECT_EQ(deadline, g_now + 60 * 200 + 300);

    m_engine.m_Gate.BeginStep();  // a step that waits in a dialog
    for (int i = 0; i < 300; ++i) {
        g_now += 1;
        m_engine.OnMailTick();
        m_engine.OnFastTick();
    }
    EXPECT_EQ(m_engine.m_Gate.m_nBackOff, 1);
    EXPECT_EQ(g_strLog.Find("Watchdog"), -1);

    g_now = deadline + 1;
    g_bHoldLog = 1;
    m_engine.OnMailTick();
    EXPECT_GE(g_strLog.Find(ENGINE_TEXT_WATCHDOG), 0);
    EXPECT_EQ(g_bHoldLog, 0);
    m_engine.m_Gate.EndStep();
}

TEST_F(EngineFixture, ActiveHoursSendEachCommandOncePerChange)
{
    // The main frame's answer to the two commands: log the session on or off.
    m_engine.m_SendCommand = [this](unsigned id) {
        m_commands.push_back(id);
        if (id == ID_ACTIVATE)
            m_session.Logon("Vindalex", 0, "", nullptr);
        else if (id == ID_DEACTIVATE)
            m_session.Logoff(0, nullptr);
    };
    int webChecks = 0;
    m_engine.m_CheckWebForUpdate = [&webChecks] { ++webChecks; };
    g_Settings.SetCheckMAPI(0);
    g_Settings.SetAutoLogin(1);
    g_Settings.SetTimeStart(CTime(2026, 1, 1, 8, 0, 0));
    g_Settings.SetTimeEnd(CTime(2026, 1, 1, 17, 0, 0));
    auto tickAt = [&](int hour, int minute) {
        m_commands.clear();
        g_now = CTime(2026, 12, 10, hour, minute, 30).GetTime();
        m_engine.OnMailTick();
        return m_commands;
    };
    using C = std::vector<unsigned>;
    EXPECT_EQ(tickAt(7, 0), C{});
    EXPECT_EQ(tickAt(8, 0), C{ID_ACTIVATE});
    EXPECT_NE(m_session.GetSessionHandle(), 0u);
    EXPECT_EQ(tickAt(8, 1), C{});
    EXPECT_EQ(tickAt(16, 59), C{});
    // At the end one tick clears the flag and ends; the next deactivates.
    webChecks = 0;
    EXPECT_EQ(tickAt(17, 0), C{});
    EXPECT_EQ(webChecks, 0);
    EXPECT_EQ(tickAt(17, 1), C{ID_DEACTIVATE});
    EXPECT_EQ(webChecks, 0);
    EXPECT_EQ(m_session.GetSessionHandle(), 0u);
    EXPECT_EQ(tickAt(17, 2), C{});
    EXPECT_EQ(tickAt(23, 0), C{});

    // Start equal to end: no window; an activation on every tick that finds
    // the session logged off, and never a deactivation.
    g_Settings.SetTimeEnd(CTime(2026, 1, 1, 8, 0, 0));
    m_engine.m_bTimeWindowActed = 0;
    webChecks = 0;
    EXPECT_EQ(tickAt(3, 0), C{ID_ACTIVATE});
    EXPECT_EQ(tickAt(3, 1), C{});
    m_session.Logoff(0, nullptr);
    EXPECT_EQ(tickAt(20, 0), C{ID_ACTIVATE});
    // No mail probe with kVCheckMAPI off: the version check runs on every tick.
    EXPECT_EQ(webChecks, 3);
}

TEST_F(EngineFixture, AUserDeactivationHoldsUntilTheUserActivatesOrTheWindowNextOpens)
{
    m_engine.m_SendCommand = [this](unsigned id) {
        m_commands.push_back(id);
        if (id == ID_ACTIVATE)
            m_session.Logon("Vindalex", 0, "", nullptr);
        else if (id == ID_DEACTIVATE)
            m_session.Logoff(0, nullptr);
    };
    g_Settings.SetCheckMAPI(0);
    g_Settings.SetAutoLogin(1);
    int day = 10;
    auto tickAt = [&](int hour, int minute) {
        m_commands.clear();
        g_now = CTime(2026, 12, day, hour, minute, 30).GetTime();
        m_engine.OnMailTick();
        return m_commands;
    };
    auto userDeactivates = [&] {
        m_session.Logoff(0, nullptr);
        m_engine.HoldDeactivation();
    };
    using C = std::vector<unsigned>;

    // Start equal to end (no window): without the hold every tick would log
    // the session on again; with it nothing comes until the user activates.
    g_Settings.SetTimeStart(CTime(2026, 1, 1, 0, 0, 0));
    g_Settings.SetTimeEnd(CTime(2026, 1, 1, 0, 0, 0));
    EXPECT_EQ(tickAt(9, 0), C{ID_ACTIVATE});
    userDeactivates();
    for (int minute = 1; minute < 6; ++minute)
        EXPECT_EQ(tickAt(9, minute), C{}) << "tick at 9:0" << minute;
    EXPECT_EQ(tickAt(23, 59), C{});
    m_session.Logon("Vindalex", 0, "", nullptr);  // the user's Activate
    EXPECT_EQ(tickAt(10, 0), C{});
    EXPECT_FALSE(m_engine.DeactivationHeld());
    // A session ended otherwise (not by the user's Deactivate) comes back.
    m_session.Logoff(0, nullptr);
    EXPECT_EQ(tickAt(10, 1), C{ID_ACTIVATE});

    // Active hours 08:00 to 17:00: deactivated at 10:00, nothing for the
    // rest of the day; the next morning's opening activates again.
    g_Settings.SetTimeStart(CTime(2026, 1, 1, 8, 0, 0));
    g_Settings.SetTimeEnd(CTime(2026, 1, 1, 17, 0, 0));
    m_engine.m_bTimeWindowActed = 0;
    EXPECT_EQ(tickAt(10, 2), C{});
    userDeactivates();
    EXPECT_EQ(tickAt(10, 3), C{});
    EXPECT_EQ(tickAt(10, 4), C{});
    EXPECT_EQ(tickAt(16, 59), C{});
    EXPECT_EQ(tickAt(17, 30), C{});
    EXPECT_EQ(tickAt(23, 0), C{});
    day = 11;
    EXPECT_EQ(tickAt(7, 0), C{});
    EXPECT_EQ(tickAt(8, 0), C{ID_ACTIVATE});
    EXPECT_NE(m_session.GetSessionHandle(), 0u);
    EXPECT_FALSE(m_engine.DeactivationHeld());
}

TEST_F(EngineFixture, FastTickDrainsOneQueuedSentenceElseGivesAnIdleTurn)
{
    m_engine.QueueMessageBody("tell me new mail\r\n\r\ntell me new mail", "web@example.org", "Web", "", MODE_WEB, 0,
                              "queued", nullptr);
    m_engine.OnFastTick();
    auto tells = [this] {
        std::vector<std::string> e = Events();
        return std::count_if(e.begin(), e.end(), [](const std::string& l) { return l.rfind("C tell", 0) == 0; });
    };
    EXPECT_EQ(tells(), 1);
    EXPECT_TRUE(Has(Events(), "C mode 2"));
    EXPECT_EQ(m_engine.m_Gate.m_bBusy, 0);
    m_engine.OnFastTick();
    EXPECT_EQ(tells(), 2);
    EXPECT_FALSE(Has(Events(), "C idle"));
    m_engine.OnFastTick();  // the queue is empty: one idle turn
    EXPECT_TRUE(Has(Events(), "C idle"));
    EXPECT_EQ(m_engine.m_Gate.m_bBusy, 0);
}

// ---- The desktop road: requests typed into the desktop toolbar.

namespace {
// The roads a line comes by: a line of a mail (final pass only), the desktop
// toolbar and the web page (tentative pass, then final, in one hold).
enum class Road { MAIL, DESKTOP, WEB };
const char* RoadName(Road road) { return road == Road::MAIL ? "mail" : road == Road::DESKTOP ? "desktop" : "web"; }

int Offer(Road road, const char* text)
{
    CString sender = road == Road::WEB ? "Web Requestu1" : road == Road::DESKTOP ? "Current User" : "owner@example.org";
    CString name = "Owner", subject = "Vindi";
    if (road == Road::DESKTOP)
        return RunDesktopRequest(text, CString()) == DESKTOP_HANDLED ? 1 : 0;
    if (road == Road::MAIL) {
        CString line = text, message = text;
        return ProcessRequest(&line, &sender, &name, &subject, &message, nullptr, 0, 0, MODE_EMAIL);
    }
    CRequestLock hold(CRequestLock::DefaultWaitMs());
    int handled = 0;
    for (int pass = 1; pass >= 0; --pass) {
        CString line = text, message = text, a = sender, n = name, s = sender;
        handled += ProcessRequest(&line, &a, &n, &s, &message, nullptr, pass, 0, MODE_WEB);
    }
    return handled;
}
} // namespace

// One judgement of the whole line comes before any plug-in acts, on every
// road: a line that declines, takes back, sets a condition or a later time,
// reports someone else's words or asks about the past reaches no plug-in -
// not as it stands, not by a part of it, not by a reading that leaves its
// "don't" or "if" out (the fixture grammar knows neither word, so that reading
// is all it has) - and the road's answer says why.
TEST_F(EngineFixture, LinesThatAskForNothingNowReachNoPluginOnAnyRoad)
{
    const char* const refused[] = {
        "Don't send me new mail.",
        "Hi Vindi, please don't send me new mail.",
        "Ok don't send me new mail.",
        "Thanks! Don't send me new mail.",
        "Hi Vindi. Don't send me new mail. Thanks.",
        "I don't want you to send me new mail.",
        "There is no need to send me new mail.",
        "You must never send me new mail.",
        "Nobody should send me new mail.",
        "Did you send me new mail?",
        "My boss wrote: please send me new mail.",
        "If the backup fails, send me new mail.",
        "Send me new mail unless it is late.",
        "Send me new mail after five.",
        "Send me new mail when I ask.",
        "Send me new mail. No, wait, don't.",
        "Send me new mail. Actually, don't.",
        "Send me new mail, please don't.",
        "I heard you can send me new mail.",
        "Can you send mail at all?",
        "Send me new mail. Scratch that.",
        "Send me new mail. On second thought, I'll do it myself.",
        "Tom: send me new mail.",
        "> send me new mail",
        "My colleague suggested sending me new mail.",
    };
    for (Road road : {Road::MAIL, Road::DESKTOP, Road::WEB}) {
        for (const char* line : refused) {
            ClearEvents();
            ForgetRequestOutcomes();
            g_strLog.Empty();
            EXPECT_EQ(Offer(road, line), 0) << RoadName(road) << ": " << line;
            EXPECT_FALSE(Has(Events(), "A send")) << RoadName(road) << ": " << line;
            ASSERT_FALSE(RequestOutcomes().empty()) << RoadName(road) << ": " << line;
            const RequestLineOutcome outcome = RequestOutcomes().back();
            EXPECT_EQ(outcome.kind, RequestLineOutcome::REFUSED) << RoadName(road) << ": " << line;
            // The log window names the line and why.
            EXPECT_GE(g_strLog.Find(CString("not carried out: ") + RefusalReasonText(outcome.refusal)), 0)
                << RoadName(road) << ": " << static_cast<const char*>(g_strLog);
            EXPECT_GE(g_strLog.Find(line), 0) << static_cast<const char*>(g_strLog);
            const bool howToAsk = g_strLog.Find(" the request again") >= 0 || g_strLog.Find(" ask for it ") >= 0;
            EXPECT_TRUE(howToAsk) << "how to ask for it now: " << static_cast<const char*>(g_strLog);
            // The answer says what was not done, why, and how to ask now.
            CString answer = ExplainLastRequest(road == Road::MAIL ? 0 : 2, ENGINE_TEXT_AUTO_REPLY);
            EXPECT_GE(answer.Find(CString("I did not carry out \"") + line + "\""), 0) << static_cast<const char*>(answer);
            EXPECT_GE(answer.Find("Nothing was done."), 0) << static_cast<const char*>(answer);
            EXPECT_LT(answer.Find("trouble understanding"), 0) << static_cast<const char*>(answer);
        }
    }
}

// A line the judgement stops as a whole is told why on every road, though
// no plug-in's word woke on it; a line it let through, in whole or in part,
// that nobody read stays a line not understood.
TEST_F(EngineFixture, ALineStoppedWholeIsToldWhyThoughNoPluginWoke)
{
    const struct {
        const char* line;
        LineRefusal refusal;
    } refused[] = {
        {"When was the last time you ran \"C:\\x.bat\"?", LineRefusal::PAST},
        {"Hi Vindi, when was the last time you ran \"C:\\x.bat\"?", LineRefusal::PAST},
        {"Did you water the plants?", LineRefusal::PAST},
        {"Please don't water the plants.", LineRefusal::DECLINED},
        {"Water the plants. Actually, don't.", LineRefusal::CANCELLED},
        {"If it rains, water the garden.", LineRefusal::CONDITION},
        {"Water the plants after five.", LineRefusal::LATER},
        {"My boss wrote: water the plants.", LineRefusal::REPORTED},
        {"What would happen if you formatted the disk?", LineRefusal::HYPOTHETICAL},
    };
    const char* const notUnderstood[] = {
        "what is the weather",
        "Don't worry about the report. How is the weather?",
    };
    for (Road road : {Road::MAIL, Road::DESKTOP, Road::WEB}) {
        const int mode = road == Road::MAIL ? 0 : 2;
        for (const auto& c : refused) {
            ForgetRequestOutcomes();
            g_strLog.Empty();
            EXPECT_EQ(Offer(road, c.line), 0) << RoadName(road) << ": " << c.line;
            ASSERT_FALSE(RequestOutcomes().empty()) << RoadName(road) << ": " << c.line;
            const RequestLineOutcome outcome = RequestOutcomes().back();
            EXPECT_EQ(outcome.kind, RequestLineOutcome::REFUSED) << RoadName(road) << ": " << c.line;
            EXPECT_EQ(outcome.refusal, c.refusal) << RoadName(road) << ": " << c.line;
            EXPECT_FALSE(outcome.woke) << RoadName(road) << ": " << c.line;
            EXPECT_GE(g_strLog.Find(CString("not carried out: ") + RefusalReasonText(c.refusal)), 0)
                << RoadName(road) << ": " << static_cast<const char*>(g_strLog);
            const CString answer = ExplainLastRequest(mode, ENGINE_TEXT_AUTO_REPLY);
            EXPECT_GE(answer.Find(CString("I did not carry out \"") + c.line + "\": " + RefusalReasonText(c.refusal)), 0)
                << RoadName(road) << ": " << static_cast<const char*>(answer);
            EXPECT_GE(answer.Find("Nothing was done."), 0) << static_cast<const char*>(answer);
            EXPECT_LT(answer.Find("trouble understanding"), 0) << static_cast<const char*>(answer);
        }
        for (const char* line : notUnderstood) {
            ForgetRequestOutcomes();
            EXPECT_EQ(Offer(road, line), 0) << RoadName(road) << ": " << line;
            ASSERT_FALSE(RequestOutcomes().empty()) << RoadName(road) << ": " << line;
            EXPECT_EQ(RequestOutcomes().back().kind, RequestLineOutcome::NOT_UNDERSTOOD) << RoadName(road) << ": " << line;
            const CString answer = ExplainLastRequest(mode, ENGINE_TEXT_AUTO_REPLY);
            EXPECT_GE(answer.Find(CString("I could not read \"") + line + "\""), 0) << static_cast<const char*>(answer);
            EXPECT_LT(answer.Find("I did not carry out"), 0) << static_cast<const char*>(answer);
        }
    }
}

TEST_F(EngineFixture, RequestsActOnlyOnWhatTheyAskForNowOnEveryRoad)
{
    struct Case {
        const char* line;
        const char* acted;  // the sentence plug-in A was handed
    } cases[] = {
        {"Please send me new mail.", "Please send me new mail."},
        {"Don't tell me the report, send me new mail.", "send me new mail."},
        {"Do not forget to send me new mail.", "send me new mail."},
        {"Never mind the report, send me new mail.", "send me new mail."},
        {"If you could, send me new mail.", "send me new mail."},
        {"Hi Vindi, please send me new mail. Thanks.", "please send me new mail."},
    };
    for (Road road : {Road::MAIL, Road::DESKTOP, Road::WEB}) {
        for (const Case& c : cases) {
            ClearEvents();
            ForgetRequestOutcomes();
            EXPECT_EQ(Offer(road, c.line), 1) << RoadName(road) << ": " << c.line;
            std::vector<std::string> events = Events();
            EXPECT_TRUE(Has(events, std::string("A send ") + c.acted + "|"))
                << RoadName(road) << ": " << c.line << "\n" << testsupport::ReadFile(m_dir.file("events.txt"));
            EXPECT_FALSE(Has(events, "C tell")) << "the declined clause reached its plug-in: " << c.line;
            ASSERT_FALSE(RequestOutcomes().empty());
            EXPECT_EQ(RequestOutcomes().back().kind, RequestLineOutcome::ACTED) << c.line;
        }
    }
}

// "Do not forget" asks: the judgement sets its words aside before any
// reading, so the line acts as the request it frames even where the grammar
// has no reading of the frame (a reading that merely leaves out a negation
// is refused by DropsDecidingWord, tested with the judgement).
TEST_F(EngineFixture, AFrameThatAsksIsSetAsideBeforeTheLineIsRead)
{
    for (Road road : {Road::MAIL, Road::DESKTOP, Road::WEB}) {
        ClearEvents();
        EXPECT_EQ(Offer(road, "do not forget send me new mail"), 1) << RoadName(road);
        EXPECT_TRUE(Has(Events(), "A send")) << RoadName(road);
        ClearEvents();
        EXPECT_EQ(Offer(road, "send me new mail is"), 1) << RoadName(road);
    }
}

// What a request that was not carried out gets back: the line it could not
// read, with an example and the help hint, under the program's own text;
// the plug-in that would read it, when that one is off, and where to turn it
// on; thanks alone, nothing to explain. Each leaves its line in the log.
TEST_F(EngineFixture, ARequestNotCarriedOutIsToldWhatHappened)
{
    ForgetRequestOutcomes();
    g_strLog.Empty();
    EXPECT_EQ(Offer(Road::MAIL, "what is the weather"), 0);
    CString answer = ExplainRequestOutcomes(RequestOutcomes(), 0, ENGINE_TEXT_AUTO_REPLY);
    EXPECT_EQ(answer.Find(ENGINE_TEXT_AUTO_REPLY), 0) << static_cast<const char*>(answer);
    EXPECT_GE(answer.Find("I could not read \"what is the weather\"."), 0) << static_cast<const char*>(answer);
    EXPECT_GE(answer.Find("for example: Send me my new mail."), 0) << static_cast<const char*>(answer);
    EXPECT_GE(answer.Find("\"HELP\" in its subject"), 0) << static_cast<const char*>(answer);
    EXPECT_GE(g_strLog.Find("not understood: \"what is the weather\""), 0) << static_cast<const char*>(g_strLog);

    ForgetRequestOutcomes();
    EXPECT_EQ(Offer(Road::WEB, "list the files"), 0);
    answer = ExplainLastRequest(2, "not understood");
    // The plug-in's description is quoted, never made to stand as a name.
    EXPECT_GE(answer.Find("the plug-in \"EngineTestB\" does"), 0) << static_cast<const char*>(answer);
    EXPECT_GE(g_strLog.Find("the plug-in \"EngineTestB\" is turned off"), 0) << static_cast<const char*>(g_strLog);
    EXPECT_GE(answer.Find("turned off"), 0) << static_cast<const char*>(answer);
    EXPECT_GE(answer.Find("Options"), 0) << static_cast<const char*>(answer);
    EXPECT_LT(answer.Find("not understood"), 0) << static_cast<const char*>(answer);

    ForgetRequestOutcomes();
    EXPECT_EQ(Offer(Road::MAIL, "Thanks Vindi, that's all for now!"), 0);
    ASSERT_EQ(RequestOutcomes().size(), 1u);
    EXPECT_EQ(RequestOutcomes().back().kind, RequestLineOutcome::SMALL_TALK);
    EXPECT_TRUE(ExplainRequestOutcomes(RequestOutcomes(), 0, ENGINE_TEXT_AUTO_REPLY).IsEmpty());

    // A line a plug-in read but does not serve by mail: the answer says so
    // in the plug-in's words, not "not understood"; by the web the plug-in acts.
    ForgetRequestOutcomes();
    g_strLog.Empty();
    EXPECT_EQ(Offer(Road::MAIL, "tell me the time"), 0);
    ASSERT_EQ(RequestOutcomes().size(), 1u);
    EXPECT_EQ(RequestOutcomes().back().kind, RequestLineOutcome::NOT_BY_THIS_ROAD);
    answer = ExplainRequestOutcomes(RequestOutcomes(), 0, ENGINE_TEXT_AUTO_REPLY);
    EXPECT_GE(answer.Find("I understood \"tell me the time\", but I cannot answer it by mail: the time is told only "
                          "at the desk."), 0) << static_cast<const char*>(answer);
    EXPECT_LT(answer.Find(ENGINE_TEXT_AUTO_REPLY), 0) << static_cast<const char*>(answer);
    EXPECT_LT(answer.Find("could not read"), 0) << static_cast<const char*>(answer);
    EXPECT_GE(g_strLog.Find("the time is told only at the desk"), 0) << static_cast<const char*>(g_strLog);
    // The note is the last call's: a later line the plug-in serves is no such line.
    ForgetRequestOutcomes();
    EXPECT_EQ(Offer(Road::MAIL, "tell me new mail"), 1);
    EXPECT_EQ(RequestOutcomes().back().kind, RequestLineOutcome::ACTED);
    ForgetRequestOutcomes();
    EXPECT_EQ(Offer(Road::WEB, "tell me the time"), 1);
    EXPECT_EQ(RequestOutcomes().back().kind, RequestLineOutcome::ACTED);
    // Beside a line that was carried out, it is still told.
    ForgetRequestOutcomes();
    EXPECT_EQ(Offer(Road::MAIL, "Send me new mail."), 1);
    EXPECT_EQ(Offer(Road::MAIL, "tell me the time"), 0);
    answer = ExplainRequestOutcomes(RequestOutcomes(), 0, ENGINE_TEXT_AUTO_REPLY);
    EXPECT_GE(answer.Find("cannot answer it by mail"), 0) << static_cast<const char*>(answer);

    // Several plug-ins that are off share the line's words: none is picked,
    // all are named as the ones it may be for.
    RequestLineOutcome several;
    several.kind = RequestLineOutcome::PLUGIN_OFF;
    several.line = "show me the files";
    several.plugin = "\"Listing files.\" or \"Sending files.\"";
    several.severalOff = true;
    answer = ExplainRequestOutcomes({several}, 0, ENGINE_TEXT_AUTO_REPLY);
    EXPECT_GE(answer.Find("one of the plug-ins that are turned off does (\"Listing files.\" or \"Sending files.\")"), 0)
        << static_cast<const char*>(answer);
    EXPECT_LT(answer.Find("asks for something the"), 0) << static_cast<const char*>(answer);

    // A mail that was carried out in part names every line that was not,
    // each with why: the one it could not read, the one it would not do, the
    // one for a plug-in that is off; never the line that was done, never as
    // a request not understood as a whole.
    ForgetRequestOutcomes();
    EXPECT_EQ(Offer(Road::MAIL, "Send me new mail."), 1);
    EXPECT_EQ(Offer(Road::MAIL, "what is the weather"), 0);
    EXPECT_EQ(Offer(Road::MAIL, "If it rains, send me new mail."), 0);
    EXPECT_EQ(Offer(Road::MAIL, "list the files"), 0);
    answer = ExplainRequestOutcomes(RequestOutcomes(), 0, ENGINE_TEXT_AUTO_REPLY);
    EXPECT_GE(answer.Find("I did not carry out \"If it rains, send me new mail.\""), 0) << static_cast<const char*>(answer);
    EXPECT_GE(answer.Find("condition"), 0) << static_cast<const char*>(answer);
    EXPECT_GE(answer.Find("I could not read \"what is the weather\" as a request"), 0) << static_cast<const char*>(answer);
    EXPECT_GE(answer.Find("\"list the files\" asks for something the plug-in \"EngineTestB\" does"), 0)
        << static_cast<const char*>(answer);
    EXPECT_LT(answer.Find("\"Send me new mail.\""), 0) << static_cast<const char*>(answer);
    EXPECT_LT(answer.Find(ENGINE_TEXT_AUTO_REPLY), 0) << static_cast<const char*>(answer);
    // A whole mail taken by a plug-in counts as done, though no line acted.
    std::vector<RequestLineOutcome> unread(1);
    unread[0].line = "what is the weather";
    answer = ExplainRequestOutcomes(unread, 0, ENGINE_TEXT_AUTO_REPLY, true);
    EXPECT_GE(answer.Find("I could not read \"what is the weather\" as a request"), 0) << static_cast<const char*>(answer);
    EXPECT_LT(answer.Find(ENGINE_TEXT_AUTO_REPLY), 0) << static_cast<const char*>(answer);
    // A long mail: the first lines are named, the rest counted.
    std::vector<RequestLineOutcome> many(9);
    for (size_t k = 0; k < many.size(); ++k)
        many[k].line.Format("zork %d", static_cast<int>(k));
    answer = ExplainRequestOutcomes(many, 0, ENGINE_TEXT_AUTO_REPLY, true);
    EXPECT_GE(answer.Find("\"zork 4\""), 0) << static_cast<const char*>(answer);
    EXPECT_LT(answer.Find("\"zork 5\""), 0) << static_cast<const char*>(answer);
    EXPECT_GE(answer.Find("4 more lines were not carried out either."), 0) << static_cast<const char*>(answer);
    ForgetRequestOutcomes();
}

TEST_F(EngineFixture, DesktopLocalWordsActOnlyOnTheFinalPassWhenNothingElseDid)
{
    struct Case {
        const char* text;
        std::vector<unsigned> posted;  // on the final pass
        std::vector<unsigned> sent;
        int handled;
        bool held;  // automatic log-on waits for the user's Activate
    };
    using U = std::vector<unsigned>;
    const Case cases[] = {
        {"quit", U{ID_APP_EXIT_COMMAND}, U{}, 1, false},
        {"console window", U{}, U{ID_CONSOLE_COMMAND}, 1, false},
        // The user's own Deactivate, typed: it holds as the menus' does.
        {"mail off", U{ID_DEACTIVATE}, U{}, 1, true},
        {"mapi deactivate", U{ID_DEACTIVATE}, U{}, 1, true},
        {"mail on", U{ID_ACTIVATE}, U{}, 1, false},
        // An action took the text on the final pass: not even quit is looked at.
        {"quit [whole-take]", U{}, U{}, 1, false},
        {"what is the weather", U{}, U{}, 0, false},
        // Only what the line asks for now.
        {"Don't switch the mail off.", U{}, U{}, 0, false},
        {"If nothing comes, quit.", U{}, U{}, 0, false},
    };
    for (const Case& c : cases) {
        CString text = c.text, file;
        m_posted.clear();
        m_commands.clear();
        m_engine.m_bDeactivationHeld = 0;
        EXPECT_EQ(ProcessLocalRequest(&text, &file, 1, 0, 1), 0) << c.text;
        EXPECT_TRUE(m_posted.empty() && m_commands.empty()) << c.text << ": the tentative pass acted";
        EXPECT_EQ(ProcessLocalRequest(&text, &file, 1, 0, 0) != 0, c.handled != 0) << c.text;
        EXPECT_EQ(m_posted, c.posted) << c.text;
        EXPECT_EQ(m_commands, c.sent) << c.text;
        EXPECT_EQ(m_engine.DeactivationHeld(), c.held) << c.text;
        EXPECT_EQ(text, c.text) << "the caller's text is left as it was";
    }
}

TEST_F(EngineFixture, DesktopHelpSendsTheListingToTheUserAtTheComputer)
{
    CString text = "Options and HELP", file;
    g_strLog.Empty();
    EXPECT_EQ(ProcessLocalRequest(&text, &file, 1, 0, 0), 1);
    EXPECT_EQ(m_posted, std::vector<unsigned>{ID_OPTIONS_COMMAND});
    EXPECT_GE(g_strLog.Find(" Request for help by Current User\r\n"), 0) << static_cast<const char*>(g_strLog);
}

TEST_F(EngineFixture, DesktopDroppedFileGoesWithTheWholeRequestOffer)
{
    std::string path = m_dir.file("report.final.txt");
    ASSERT_TRUE(testsupport::WriteFile(path, "numbers"));
    CString text, file = path.c_str();
    EXPECT_EQ(ProcessLocalRequest(&text, &file, 1, 0, 0), 0);
    std::vector<std::string> events = Events();
    EXPECT_TRUE(Has(events, "A whole Appbar request {vndLocalReq}|-1"));
    EXPECT_TRUE(Has(events, "A whole attachment " + path + "|report.final.txt")) << testsupport::ReadFile(m_dir.file("events.txt"));
    // An empty text is not parsed: no row is woken for it.
    EXPECT_FALSE(Has(events, "B mode"));
    EXPECT_FALSE(Has(events, "C mode"));
}

TEST_F(EngineFixture, DesktopRequestRunsAtHighPriorityUntilTheOuterCallEnds)
{
    HANDLE self = ::GetCurrentProcess();
    ASSERT_EQ(::GetPriorityClass(self), static_cast<DWORD>(NORMAL_PRIORITY_CLASS));
    {
        CPriorityBoost outer;
        EXPECT_EQ(::GetPriorityClass(self), static_cast<DWORD>(HIGH_PRIORITY_CLASS));
        {
            CPriorityBoost inner;
            CString text = "what is the weather", file;
            ProcessLocalRequest(&text, &file, 1, 0, 0);  // a third level inside
        }
        EXPECT_EQ(::GetPriorityClass(self), static_cast<DWORD>(HIGH_PRIORITY_CLASS));
        EXPECT_EQ(CPriorityBoost::Nesting(), 1);
    }
    EXPECT_EQ(::GetPriorityClass(self), static_cast<DWORD>(NORMAL_PRIORITY_CLASS));
    EXPECT_EQ(CPriorityBoost::Nesting(), 0);
}

TEST_F(EngineFixture, DesktopRequestWhileTheWebHoldsTheLockIsBusyNotMisunderstood)
{
    CRequestLock::SetTickThread();
    std::atomic<int> held{0}, release{0};
    std::thread web([&] {
        if (!EnterRequestLock(nullptr)) {
            held = -1;
            return;
        }
        held = 1;
        // Released by the test thread, whose own waits are bounded.
        testsupport::WaitUntil([&] { return release != 0; }, INFINITE);
        LeaveRequestLock();
    });
    testsupport::WaitUntil([&] { return held != 0; });
    EXPECT_EQ(held, 1) << "the web thread did not take the request lock (0: still waiting after "
                       << testsupport::kWindowWaitMs << " ms, -1: refused)";
    if (held == 1) {
        EXPECT_EQ(RunDesktopRequest("quit", ""), DESKTOP_BUSY);
        EXPECT_TRUE(m_posted.empty()) << "a busy request must not reach the local words";
    }
    release = 1;
    web.join();
    EXPECT_EQ(RunDesktopRequest("quit", ""), DESKTOP_HANDLED);
    EXPECT_EQ(m_posted, std::vector<unsigned>{ID_APP_EXIT_COMMAND});
    EXPECT_EQ(RunDesktopRequest("tell me new mail", ""), DESKTOP_HANDLED);
    EXPECT_EQ(RunDesktopRequest("what is the weather", ""), DESKTOP_NOT_HANDLED);
}

// ---- The dictionary test.

TEST_F(EngineFixture, DictionaryTestLogsABlockPerPluginAndEachFailedSentence)
{
    g_strLog.Empty();
    EXPECT_EQ(RunDictionaryTest(), 1);
    EXPECT_EQ(g_bHoldLog, 0);
    const std::string log = static_cast<const char*>(g_strLog);
    const size_t a = log.find("----------\r\nName : EngineTestA | Ver: 1.0\r\n");
    const size_t b = log.find("----------\r\nName : EngineTestB | Ver: \r\n");
    const size_t c = log.find("----------\r\nName : EngineTestC | Ver: 2.5\r\n");
    ASSERT_NE(a, std::string::npos) << log;
    ASSERT_NE(b, std::string::npos) << log;
    ASSERT_NE(c, std::string::npos) << log;
    // The sentence that reaches no row of its plug-in, with its row number;
    // the one that acts and the empty one give no line.
    const std::string failed = "!Dictionary Test Failed: \"send send send\" (-2)\r\n";
    const size_t f = log.find(failed);
    ASSERT_NE(f, std::string::npos) << log;
    EXPECT_EQ(log.find("Dictionary Test Failed: \"send me new mail\""), std::string::npos) << log;
    EXPECT_EQ(log.find("(-3)"), std::string::npos) << log;
    EXPECT_EQ(log.find("(-1)"), std::string::npos) << "B and C have no sentence to fail: " << log;
    // Each block in one piece: A's failure line sits inside A's block.
    EXPECT_GT(f, a);
    EXPECT_TRUE(f < b || b < a) << log;
    // The plug-in went into test mode and out again; the acting sentence
    // reached its action.
    std::vector<std::string> events = Events();
    int on = IndexOf(events, "A test mode on"), off = IndexOf(events, "A test mode off");
    ASSERT_GE(on, 0);
    EXPECT_GT(off, on);
    int sent = IndexOf(events, "A send send me new mail|");
    EXPECT_GT(sent, on);
    EXPECT_LT(sent, off);
}

TEST_F(EngineFixture, DictionaryTestHoldsTheRequestLockThroughout)
{
    // Web requests keep coming while the test runs: none may reach a plug-in
    // between its test mode going on and off.
    std::atomic<int> stop{0};
    std::atomic<int> served{0};
    std::thread web([&] {
        while (!stop) {
            CString line = "tell me new mail", sender = "w@example.org", name = "W", subject = "s", message = line;
            served += ProcessRequest(&line, &sender, &name, &subject, &message, nullptr, 0, 0, MODE_WEB);
        }
    });
    const bool serving = testsupport::WaitUntil([&] { return served != 0; });
    EXPECT_TRUE(serving) << "no web request was served within " << testsupport::kWindowWaitMs << " ms";
    if (serving) {
        EXPECT_EQ(RunDictionaryTest(), 1);
        const int before = served;
        EXPECT_TRUE(testsupport::WaitUntil([&] { return served != before; }))
            << "no web request was served after the dictionary test within " << testsupport::kWindowWaitMs << " ms";
    }
    stop = 1;
    web.join();
    std::vector<std::string> events = Events();
    const int on = IndexOf(events, "A test mode on"), off = IndexOf(events, "A test mode off");
    ASSERT_GE(on, 0);
    ASSERT_GT(off, on);
    for (int i = on; i < off; ++i)
        EXPECT_NE(events[static_cast<size_t>(i)].rfind("C tell", 0), 0u) << "a web request inside the test at " << i;
}

TEST(EngineSeams, WebSiteTakesTheEnginesEntriesAndLock)
{
    // What the application lends the web site: the engine's entries and its lock.
    WebRequestCore core;
    core.processRequest = &ProcessRequest;
    core.sendReply = &SendReply;
    core.setCancelFlag = &CRequestLock::SetCancelFlag;
    core.enterRequest = &EnterRequestLock;
    core.leaveRequest = &LeaveRequestLock;
    EXPECT_TRUE(core.enterRequest(nullptr));
    core.leaveRequest();
}

TEST_F(EngineFixture, MailLeftUnansweredByTheLastRunIsLoggedOnceAtStart)
{
    // What the mail road leaves when the program dies between marking a mail
    // read and sending its answer.
    ASSERT_TRUE(testsupport::WriteFile(m_dir.file("Answering.txt"), "1700.M1P1.x \"Vindi, x\" from a@example.org"));
    m_engine.ReportUnansweredMail();
    EXPECT_GE(g_strLog.Find("A request was marked read but never answered: 1700.M1P1.x \"Vindi, x\" from "
                            "a@example.org\r\n"),
              0)
        << static_cast<const char*>(g_strLog);
    EXPECT_FALSE(testsupport::FileExists(m_dir.file("Answering.txt")));
    g_strLog.Empty();
    m_engine.ReportUnansweredMail();
    EXPECT_TRUE(g_strLog.IsEmpty());

    // The note goes only once its line is on disk: a log that could not be
    // written keeps it for the next start.
    ASSERT_TRUE(testsupport::WriteFile(m_dir.file("Answering.txt"), "1700.M2P1.y \"Vindi, y\" from b@example.org"));
    m_engine.ReportUnansweredMail([] { return false; });
    EXPECT_TRUE(testsupport::FileExists(m_dir.file("Answering.txt")));
    m_engine.ReportUnansweredMail([] { return true; });
    EXPECT_FALSE(testsupport::FileExists(m_dir.file("Answering.txt")));

    // The record of both outlives the log's rotation at the next starts, and
    // holds each once.
    g_strLog.Empty();
    m_engine.ReportUnansweredMail();
    m_engine.ReportUnansweredMail();
    const std::string record = testsupport::ReadFile(m_dir.file("Unanswered.txt"));
    for (const char* id : {"1700.M1P1.x", "1700.M2P1.y"}) {
        const std::string line = std::string("A request was marked read but never answered: ") + id;
        EXPECT_NE(record.find(line), std::string::npos) << record;
        EXPECT_EQ(record.find(line), record.rfind(line)) << record;
    }
    EXPECT_FALSE(testsupport::FileExists(m_dir.file("Unanswered.txt.tmp")));
}

TEST_F(EngineFixture, RequestBegunTooOftenIsGivenUpAndReported)
{
    ASSERT_TRUE(testsupport::WriteFile(m_dir.file("PendingRequests.txt"), "1700.M3P1.z 3\r\n1700.M4P1.w 1\r\n"));
    ASSERT_TRUE(testsupport::WriteFile(m_dir.file("Answering.txt"), "1700.M3P1.z \"Vindi, z\" from c@example.org"));
    m_engine.ReportUnansweredMail();
    EXPECT_GE(g_strLog.Find("never answered: 1700.M3P1.z"), 0) << static_cast<const char*>(g_strLog);
    // Given up, it stays listed as such (it may still be unread in the box),
    // for the road to mark read without carrying it out.
    EXPECT_TRUE(m_engine.Pending().GivenUp("1700.M3P1.z"));
    EXPECT_TRUE(m_engine.Pending().Contains("1700.M4P1.w"));
    EXPECT_FALSE(m_engine.Pending().GivenUp("1700.M4P1.w"));
    EXPECT_EQ(m_engine.Pending().Attempts("1700.M4P1.w"), 1);
    // The list as the next start reads it.
    CPendingRequests again;
    again.Open(PendingRequestsPath(m_dir.path().c_str()));
    EXPECT_EQ(again.GetCount(), 2);
    EXPECT_TRUE(again.GivenUp("1700.M3P1.z"));
    EXPECT_EQ(again.Attempts("1700.M4P1.w"), 1);
}

// A run killed while it answered a request still unread in the box leaves
// only the note, which counts the attempts: the next start lists the
// request with them, to be carried out again, or gives it up once they are
// spent (and says so once, without the count).
TEST_F(EngineFixture, RequestLeftUnreadByAKilledRunComesBackWithItsAttempts)
{
    ASSERT_TRUE(testsupport::WriteFile(m_dir.file("Answering.txt"),
                                       "1700.M5P1.v \"Vindi, v\" from d@example.org\r\nattempts 2\r\n"));
    m_engine.ReportUnansweredMail();
    EXPECT_EQ(g_strLog.Find("never answered"), -1) << static_cast<const char*>(g_strLog);
    EXPECT_FALSE(testsupport::FileExists(m_dir.file("Answering.txt")));
    EXPECT_EQ(m_engine.Pending().Attempts("1700.M5P1.v"), 2);
    EXPECT_FALSE(m_engine.Pending().GivenUp("1700.M5P1.v"));

    ASSERT_TRUE(testsupport::WriteFile(m_dir.file("Answering.txt"),
                                       "1700.M6P1.u \"Vindi, u\" from e@example.org\r\nattempts 3\r\n"));
    m_engine.ReportUnansweredMail();
    const std::string log = static_cast<const char*>(g_strLog);
    const std::string line = "never answered: 1700.M6P1.u \"Vindi, u\" from e@example.org\r\n";
    EXPECT_NE(log.find(line), std::string::npos) << log;
    EXPECT_EQ(log.find("never answered"), log.rfind("never answered")) << log;
    EXPECT_TRUE(m_engine.Pending().GivenUp("1700.M6P1.u"));

    // The list as the next start reads it.
    CPendingRequests again;
    again.Open(PendingRequestsPath(m_dir.path().c_str()));
    EXPECT_EQ(again.Attempts("1700.M5P1.v"), 2);
    EXPECT_TRUE(again.GivenUp("1700.M6P1.u"));
}

// Requests taken at once are listed in one write, all of them or none: a
// list too full for the whole batch takes none, and each stays unread in the
// box for a later round. What the next start reads is what was written.
TEST(PendingRequestsList, TakesABatchWholeOrNotAtAll)
{
    testsupport::TempDir dir;
    const CString path = PendingRequestsPath(dir.path().c_str());
    CPendingRequests list;
    list.Open(path);
    ASSERT_TRUE(list.Add("1700.M1P1.a"));
    ASSERT_TRUE(list.AddAll({"1700.M2P1.b", "1700.M1P1.a", "1700.M3P1.c"}));
    EXPECT_EQ(list.GetCount(), 3);
    EXPECT_EQ(list.Begin("1700.M2P1.b"), 1);
    EXPECT_FALSE(list.AddAll({"1700.M4P1.d", "not an id"})) << "an identifier with a blank was listed";
    EXPECT_FALSE(list.Contains("1700.M4P1.d"));
    std::vector<CString> tooMany;
    for (int i = 0; i < list.Room() + 1; ++i) {
        CString id;
        id.Format("1800.M%dP1.x", i);
        tooMany.push_back(id);
    }
    EXPECT_FALSE(list.AddAll(tooMany));
    EXPECT_EQ(list.GetCount(), 3);
    list.Remove("1700.M1P1.a");
    list.GiveUp("1700.M3P1.c");

    CPendingRequests again;
    again.Open(path);
    EXPECT_EQ(again.GetCount(), 2);
    EXPECT_FALSE(again.Contains("1700.M1P1.a"));
    EXPECT_EQ(again.Attempts("1700.M2P1.b"), 1);
    EXPECT_FALSE(again.GivenUp("1700.M2P1.b"));
    EXPECT_TRUE(again.GivenUp("1700.M3P1.c"));
    EXPECT_EQ(again.Front(), CString("1700.M2P1.b"));
}

TEST_F(EngineFixture, NoMainWindowNoTick)
{
    m_engine.m_SendCommand = nullptr;
    m_engine.OnMailTick();
    m_engine.OnFastTick();
    EXPECT_EQ(m_engine.m_Gate.m_tWatchdogDeadline, 0);
}

TEST_F(EngineFixture, NetworkPresenceAnswersWithoutHanging)
{
    int present = GetLocalIPAddress();
    EXPECT_TRUE(present == TRUE || present == FALSE);
}

// ---- The mail road, fed by engine_mail_peer.py.

class EngineMail : public EngineFixture {
protected:
    void GivenUpRequestIsMarkedReadNotCarriedOut(bool noted);
};

TEST_F(EngineMail, Requests)
{
    if (!LogOnToPeerMaildir())
        GTEST_SKIP() << "run by engine_mail_peer.py";
    int dispatched = DriveMail();
    EXPECT_EQ(dispatched, 7);
    // The last whole sweep saw only the mail that is not for the assistant
    // and the bounce (automatic mail is left alone, unread).
    EXPECT_EQ(m_engine.m_nUnreadCount, 2);
    std::vector<std::string> events = Events();
    // Not for the assistant: the tentative pass only.
    EXPECT_TRUE(Has(events, "A alert hello there|-1"));
    EXPECT_FALSE(Has(events, "A whole hello there"));
    // A "**" row that took the mail does not stop the final pass.
    int alert = IndexOf(events, "A alert Vindi [alert-take]|-1");
    int whole = IndexOf(events, "A whole Vindi [alert-take]|-1");
    ASSERT_GE(alert, 0);
    EXPECT_GT(whole, alert);
    // Help: no row is offered the mail.
    EXPECT_FALSE(Has(events, "A alert vindi, help please"));
    EXPECT_GE(g_strLog.Find(" Request for help by carol@example.org\r\n"), 0) << static_cast<const char*>(g_strLog);

    // Mail that stayed unread is not offered again in later sweeps.
    ClearEvents();
    EXPECT_EQ(DriveMail(), 0);
    EXPECT_TRUE(Events().empty());
    // Every answer was finished: no note of an unanswered mail is left.
    EXPECT_FALSE(testsupport::FileExists(m_dir.file("Answering.txt")));
}

TEST_F(EngineMail, ShortRepliesForwardsAndOddMail)
{
    if (!LogOnToPeerMaildir())
        GTEST_SKIP() << "run by engine_mail_peer.py";
    g_Settings.AddShortAddress("*@sms.example");
    g_Settings.AddForwardAddress("PHONE@Carrier.example", "desk@office.example");
    EXPECT_EQ(DriveMail(), 6);
    std::vector<std::string> events = Events();
    // An empty body for the assistant: the tentative pass asks for no final one.
    EXPECT_TRUE(Has(events, "A alert Vindi empty|-1"));
    EXPECT_FALSE(Has(events, "A whole Vindi empty"));
    EXPECT_GE(g_strLog.Find("I can't find a return email address for this message. Subject was: Vindi nobody\r\n"), 0)
        << static_cast<const char*>(g_strLog);

    // The same identifier again: the road does nothing.
    ClearEvents();
    m_engine.m_strMessageID = g_strLastProcessedID;
    m_engine.OnProcess();
    EXPECT_TRUE(Events().empty());
}

TEST_F(EngineMail, AutoReplyLoopGuard)
{
    if (!LogOnToPeerMaildir())
        GTEST_SKIP() << "run by engine_mail_peer.py";
    g_Settings.SetMyName("");
    EXPECT_EQ(DriveMail(), 12);
    // Only gina's mail reached an action.
    EXPECT_FALSE(Has(Events(), "A send"));
}

TEST_F(EngineMail, AcceptedSenders)
{
    if (!LogOnToPeerMaildir())
        GTEST_SKIP() << "run by engine_mail_peer.py";
    g_Settings.AddOKAddress("boss@example.org");
    ASSERT_EQ(g_DocumentStrings.GetCount(), 0);  // no ".kvn" document opened
    EXPECT_EQ(DriveMail(), 3);
    for (const char* who : {"mallory@example.org", "stranger@elsewhere.example"})
        EXPECT_GE(g_strLog.Find(CString("A request for services came in from an unauthorized user. (") + who + ")\r\n"),
                  0)
            << static_cast<const char*>(g_strLog);
    EXPECT_FALSE(Has(Events(), "A send"));
}

TEST_F(EngineMail, ThrowingStepClearsTheBusyFlag)
{
    if (!LogOnToPeerMaildir())
        GTEST_SKIP() << "run by engine_mail_peer.py";
    g_now += 1;
    m_engine.OnMailTick();
    ASSERT_EQ(std::count(m_commands.begin(), m_commands.end(), unsigned(ID_PROCESS)), 1);
    EXPECT_TRUE(Has(Events(), "A alert Vindi [throw]|-1"));
    // The log says why the mail went unanswered.
    EXPECT_GE(g_strLog.Find("Plugin- Catch(...)\r\n"), 0) << static_cast<const char*>(g_strLog);
    EXPECT_EQ(m_engine.m_Gate.m_bBusy, 0);
    // The next tick runs (it is not taken for a busy one) and ends the sweep.
    g_now += 1;
    m_engine.OnMailTick();
    EXPECT_EQ(m_engine.m_Gate.m_nBackOff, 0);
    EXPECT_TRUE(m_engine.m_strMessageID.IsEmpty());
}

// Mail that comes while the program is still loading its grammar waits for
// it: it is neither taken nor answered as not understood meanwhile.
TEST_F(EngineMail, RequestsBeforeTheGrammarWaitForIt)
{
    if (!LogOnToPeerMaildir())
        GTEST_SKIP() << "run by engine_mail_peer.py";
    CGrammarDictionary* dictionary = m_engine.m_pDictionary;
    ParseOptions* options = m_engine.m_pParseOptions;
    struct Case {
        const char* what;
        bool dictionary, options;
    };
    const Case notReady[] = {{"no grammar yet", false, true}, {"no parse options yet", true, false}};
    for (const Case& c : notReady) {
        SCOPED_TRACE(c.what);
        m_engine.m_pDictionary = c.dictionary ? dictionary : nullptr;
        m_engine.m_pParseOptions = c.options ? options : nullptr;
        EXPECT_EQ(DriveMail(20), 0);
        EXPECT_TRUE(Events().empty());
        EXPECT_EQ(m_engine.m_Gate.m_bBusy, 0);
    }
    m_engine.m_pDictionary = dictionary;
    m_engine.m_pParseOptions = options;
    EXPECT_EQ(DriveMail(), 1);
}

// A web request that comes while a mail of several lines is read has its
// turn between two of the mail's lines, not after the whole mail; the mail's
// lines are all answered.
TEST_F(EngineMail, WebRequestGetsItsTurnBetweenTheLinesOfAMail)
{
    if (!LogOnToPeerMaildir())
        GTEST_SKIP() << "run by engine_mail_peer.py";
    std::atomic<int> webHandled{-1};
    std::thread web;
    {
        // The tick thread is inside a step already (as the mail probe is)
        // when the web request comes, so the request waits for the engine.
        CRequestLock step(CRequestLock::WAIT_GUI_MS);
        ASSERT_TRUE(step.Acquired());
        web = std::thread([&] {
            CString line = "tell me new mail", message = line, sender = "Web Request 7", name = "7",
                    subject = "Web Request 7";
            webHandled = ProcessRequest(&line, &sender, &name, &subject, &message, nullptr, 0, 0, MODE_WEB);
        });
        for (int i = 0; i < 2000 && CRequestLock::Waiting() == 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        EXPECT_GT(CRequestLock::Waiting(), 0) << "the web request never waited";
        EXPECT_EQ(DriveMail(), 1);
    }
    web.join();
    EXPECT_EQ(webHandled, 1);
    std::vector<std::string> events = Events();
    int first = IndexOf(events, "A send send me new mail|");
    int webTurn = IndexOf(events, "C tell tell me new mail|");
    int second = IndexOf(events, "A send send me the new mail|");
    ASSERT_GE(first, 0);
    ASSERT_GE(second, 0);
    EXPECT_GT(webTurn, first) << "the mail's first line went first";
    EXPECT_LT(webTurn, second) << "the web request waited for the whole mail";
}

// A mail whose engine another request keeps past the wait between two of
// its lines: the rest of the mail is not read, not answered as not
// understood, and the log says which mail it was.
TEST_F(EngineMail, AMailCutShortByABusyEngineSaysSo)
{
    if (!LogOnToPeerMaildir())
        GTEST_SKIP() << "run by engine_mail_peer.py";
    std::atomic<int> giveUp{0}, roadDone{0};
    std::thread web;
    {
        CRequestLock step(CRequestLock::WAIT_GUI_MS);
        ASSERT_TRUE(step.Acquired());
        // The web request takes the engine between the mail's lines and
        // keeps it; the mail road's wait to take it back is cut short by its
        // thread's cancel flag instead of lasting the whole wait.
        web = std::thread([&] {
            if (!EnterRequestLock(nullptr))
                return;
            giveUp = 1;
            for (int i = 0; i < 12000 && !roadDone; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            LeaveRequestLock();
        });
        for (int i = 0; i < 2000 && CRequestLock::Waiting() == 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        EXPECT_GT(CRequestLock::Waiting(), 0) << "the web request never waited";
        CRequestLock::SetCancelFlag(&giveUp);
        DriveMail(20);
        CRequestLock::SetCancelFlag(nullptr);
    }
    roadDone = 1;
    web.join();
    runlog::Append("");  // what was logged while the web request held the log joins it
    std::vector<std::string> events = Events();
    EXPECT_GE(IndexOf(events, "A send send me new mail|"), 0) << "the first line was answered";
    EXPECT_LT(IndexOf(events, "A send send me the new mail|"), 0) << "the line after the cut was read";
    EXPECT_GE(g_strLog.Find("The rest of a request was not read: the assistant stayed busy with another "
                            "request. (Vindi, two requests from lines@example.org)"),
              0)
        << static_cast<const char*>(g_strLog);
    EXPECT_LT(g_strLog.Find("I'm sorry"), 0) << "answered as not understood";
}

TEST_F(EngineMail, RefusedRequestsStayHandled)
{
    if (!LogOnToPeerMaildir())
        GTEST_SKIP() << "run by engine_mail_peer.py";
    g_Settings.AddOKAddress("boss@example.org");
    EXPECT_EQ(DriveMail(), 5);
    EXPECT_FALSE(Has(Events(), "A send"));
    EXPECT_GE(g_strLog.Find("unauthorized user. (stranger@elsewhere.example)"), 0) << static_cast<const char*>(g_strLog);
    for (const char* subject : {"Vindi no sender", "Vindi empty sender"})
        EXPECT_GE(g_strLog.Find(CString("I can't find a return email address for this message. Subject was: ") +
                                subject + "\r\n"),
                  0)
            << static_cast<const char*>(g_strLog);

    // A later run on other settings (every sender served): the box holds no
    // request for it to take up.
    g_Settings.ClearOKAddresses();
    m_engine.m_HandledIDs.ClearHandled();
    g_strLastProcessedID.Empty();
    ClearEvents();
    EXPECT_EQ(DriveMail(), 0);
    EXPECT_TRUE(Events().empty());
}

TEST_F(EngineMail, AlertsSeeEveryMail)
{
    if (!LogOnToPeerMaildir())
        GTEST_SKIP() << "run by engine_mail_peer.py";
    // The accepted list names who may command the assistant, not whose mail
    // an alert may watch.
    g_Settings.AddOKAddress("jane@example.org");
    EXPECT_EQ(DriveMail(), 5);
    std::vector<std::string> events = Events();
    for (const char* sender : {"john@example.com", "ann@example.org", "MAILER-DAEMON@mx.example.org",
                               "mallory@example.org"})
        EXPECT_TRUE(Has(events, std::string("A alert from ") + sender)) << sender;
    EXPECT_FALSE(Has(events, "A alert FW: Hello")) << "the assistant's own forward came back to an alert";
    EXPECT_FALSE(Has(events, "A whole")) << "only mallory's mail was a request, and it was refused";
    EXPECT_EQ(g_strLog.Find("unauthorized user. (john"), -1) << static_cast<const char*>(g_strLog);
    EXPECT_GE(g_strLog.Find("unauthorized user. (mallory@example.org)"), 0) << static_cast<const char*>(g_strLog);
}

TEST_F(EngineMail, ForwardLeavesPendingRequests)
{
    if (!LogOnToPeerMaildir())
        GTEST_SKIP() << "run by engine_mail_peer.py";
    DriveMail();
    std::vector<std::string> events = Events();
    EXPECT_TRUE(Has(events, "A forwarded Lunch"));
    EXPECT_FALSE(Has(events, "A forwarded Vindi")) << "a forward took a request for new mail";
    EXPECT_EQ(std::count_if(events.begin(), events.end(),
                            [](const std::string& e) { return e.rfind("A send send me new mail|", 0) == 0; }),
              10);
    EXPECT_FALSE(testsupport::FileExists(m_dir.file("PendingRequests.txt")));
    EXPECT_FALSE(testsupport::FileExists(m_dir.file("PendingRequests.txt.tmp")));
}

// A request that lands after the take, while a forward walks the unread
// mail, is not the user's new mail: the forward passes over it, it stays
// unread, and the next tick answers it.
TEST_F(EngineMail, ARequestLandingDuringAForwardIsAnsweredNotForwarded)
{
    if (!LogOnToPeerMaildir())
        GTEST_SKIP() << "run by engine_mail_peer.py";
    DriveMail();
    std::vector<std::string> events = Events();
    ASSERT_TRUE(Has(events, "A landed a request"));
    EXPECT_TRUE(Has(events, "A forwarded Lunch"));
    EXPECT_FALSE(Has(events, "A forwarded Vindi, a late request")) << "a forward took a request for new mail";
    EXPECT_TRUE(Has(events, "A send send me new mail|")) << "the late request was not answered";
    EXPECT_FALSE(testsupport::FileExists(m_dir.file("PendingRequests.txt")));
}

// A request whose every start ended the program is given up: the road marks
// it read, whether it is still unread or not, and carries out nothing of it.
// The log says so once: at the start that found the note naming it, or (a
// run that ended as it began on it, before the note) when the road drops it.
void EngineMail::GivenUpRequestIsMarkedReadNotCarriedOut(bool noted)
{
    CString seed, id, type;
    ASSERT_EQ(m_session.FindNext(id, type, MAPI_UNREAD_ONLY, seed, nullptr), 0u);
    const std::string request = static_cast<const char*>(id);
    ASSERT_TRUE(testsupport::WriteFile(m_dir.file("PendingRequests.txt"), request + " 3\r\n"));
    if (noted) {
        ASSERT_TRUE(testsupport::WriteFile(m_dir.file("Answering.txt"),
                                           request + " \"Vindi, again\" from user0@example.org"));
    }
    m_engine.ReportUnansweredMail();
    EXPECT_EQ(g_strLog.Find("never answered") >= 0, noted) << static_cast<const char*>(g_strLog);
    DriveMail();
    EXPECT_FALSE(Has(Events(), "A send")) << "a request given up was carried out";
    const std::string log = static_cast<const char*>(g_strLog);
    const std::string line = "A request was marked read but never answered: " + request +
                             " \"Vindi, again\" from user0@example.org";
    const size_t at = log.find(line);
    EXPECT_NE(at, std::string::npos) << log;
    EXPECT_EQ(log.find("never answered"), at == std::string::npos ? at : at + line.find("never answered")) << log;
    EXPECT_EQ(log.find("never answered", at == std::string::npos ? 0 : at + line.size()), std::string::npos)
        << "reported twice: " << log;
    EXPECT_EQ(m_engine.Pending().GetCount(), 0);
    EXPECT_FALSE(testsupport::FileExists(m_dir.file("PendingRequests.txt")));
}

TEST_F(EngineMail, GivenUpRequestIsMarkedReadNotCarriedOut)
{
    if (!LogOnToPeerMaildir())
        GTEST_SKIP() << "run by engine_mail_peer.py";
    GivenUpRequestIsMarkedReadNotCarriedOut(true);
}

TEST_F(EngineMail, GivenUpRequestWithoutItsNoteIsReportedWhenDropped)
{
    if (!LogOnToPeerMaildir())
        GTEST_SKIP() << "run by engine_mail_peer.py";
    GivenUpRequestIsMarkedReadNotCarriedOut(false);
}

// One run over the box in a program folder that engine_mail_peer.py keeps
// from run to run: it has a run end at a step of the road, as a kill would,
// and starts another, which must finish the work.
TEST_F(EngineMail, RoadStoppedAtAStepIsFinishedOnce)
{
    const char* folder = std::getenv("VX_ENGINE_APP_PATH");
    if (!folder || !LogOnToPeerMaildir())
        GTEST_SKIP() << "run by engine_mail_peer.py";
    m_engine.m_strAppPath = folder;
    m_engine.ReportUnansweredMail();
    DriveMail();
    EXPECT_EQ(m_engine.Pending().GetCount(), 0);
}

TEST_F(EngineMail, TakenRequestsSurviveTheRun)
{
    if (!LogOnToPeerMaildir())
        GTEST_SKIP() << "run by engine_mail_peer.py";
    // What a run leaves that ended after taking the requests (a forward of
    // new mail first, then three others): the list on disk (with a
    // half-written copy beside it), all but the last marked read (the run
    // ended before it marked that one), and the one it had begun on in the note.
    std::vector<std::string> ids;
    CString seed, id, type;
    while (m_session.FindNext(id, type, MAPI_UNREAD_ONLY, seed, nullptr) == 0 && ids.size() < 10) {
        ids.push_back(static_cast<const char*>(id));
        seed = id;
    }
    ASSERT_EQ(ids.size(), 4u);
    for (size_t i = 0; i < 3; ++i) {
        CZLMMapiMessage scratch;
        CString mid = ids[i].c_str();
        ASSERT_EQ(m_session.ReadMail(mid, MAPI_ENVELOPE_ONLY, scratch, nullptr), 0u);
    }
    // The second was begun on, and its answer went out, noted under its name
    // by the mail client; the run was killed before it was done with it.
    ASSERT_TRUE(testsupport::WriteFile(m_dir.file("PendingRequests.txt"),
                                       ids[0] + "\r\n" + ids[1] + " 1\r\n" + ids[2] + "\r\n" + ids[3] + "\r\n"));
    ASSERT_TRUE(testsupport::WriteFile(m_dir.file("PendingRequests.txt.tmp"), ids[1] + "\r\n"));
    ASSERT_TRUE(testsupport::WriteFile(m_dir.file("Answering.txt"), ids[1] + " \"Vindi request 0\" from user0@example.org"));
    CString dummy = "Done: send me new mail", text = "Sent as asked.", to = "user0@example.org", from = "Vindi";
    ::SetEnvironmentVariableA("VXMAIL_ANSWERING", (ids[1] + "/killed-run").c_str());
    {
        MAPIOutgoingMessage answered(&m_session, &g_strLog, &to, &from, MODE_EMAIL);
        answered.Subject(&dummy);
        answered.Text(&text);
    }
    ::SetEnvironmentVariableA("VXMAIL_ANSWERING", nullptr);

    // Each is carried out; the second without a second answer, and the
    // forward leaves the last out although it was still unread.
    g_strLog.Empty();
    m_engine.ReportUnansweredMail();
    EXPECT_EQ(g_strLog.Find("never answered"), -1) << static_cast<const char*>(g_strLog);
    DriveMail();
    std::vector<std::string> events = Events();
    EXPECT_FALSE(Has(events, "A forwarded Vindi")) << "a forward took a pending request";
    EXPECT_EQ(std::count_if(events.begin(), events.end(),
                            [](const std::string& e) { return e.rfind("A send send me new mail|", 0) == 0; }),
              3);
    EXPECT_FALSE(testsupport::FileExists(m_dir.file("PendingRequests.txt")));
    EXPECT_FALSE(testsupport::FileExists(m_dir.file("PendingRequests.txt.tmp")));
}

namespace {

// Lands a mail in the box's new/ as a mail server does (written aside, then
// moved in), delivered now or, when given, at `unixTime`.
bool LandMail(const std::string& name, const std::string& text, long long unixTime = 0)
{
    const char* maildir = std::getenv("VX_ENGINE_MAILDIR");
    if (!maildir)
        return false;
    const std::string tmp = std::string(maildir) + "\\tmp\\" + name;
    if (!testsupport::WriteFile(tmp, text))
        return false;
    if (unixTime) {
        HANDLE h = ::CreateFileA(tmp.c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        if (h == INVALID_HANDLE_VALUE)
            return false;
        ULARGE_INTEGER t;
        t.QuadPart = static_cast<unsigned long long>(unixTime) * 10000000ull + 116444736000000000ull;
        FILETIME ft{t.LowPart, t.HighPart};
        const bool set = ::SetFileTime(h, nullptr, nullptr, &ft) != 0;
        ::CloseHandle(h);
        if (!set)
            return false;
    }
    return ::MoveFileA(tmp.c_str(), (std::string(maildir) + "\\new\\" + name).c_str()) != 0;
}

int CountEvents(const std::vector<std::string>& events, const std::string& prefix)
{
    return static_cast<int>(std::count_if(events.begin(), events.end(),
                                          [&](const std::string& e) { return e.rfind(prefix, 0) == 0; }));
}

} // namespace

// A request behind 1,001 unread mails not for the assistant (more than the
// handled list held before it was kept by the unread mail itself).
TEST_F(EngineMail, RequestBehindUnreadMail)
{
    if (!LogOnToPeerMaildir())
        GTEST_SKIP() << "run by engine_mail_peer.py";
    auto tick = [&] {
        g_now += 1;
        const size_t before = m_commands.size();
        m_engine.OnMailTick();
        EXPECT_EQ(m_engine.m_Gate.m_bBusy, 0);
        return std::count(m_commands.begin() + before, m_commands.end(), unsigned(ID_PROCESS));
    };
    // Fresh: the request is the newest mail, and the first tick reads it.
    EXPECT_EQ(tick(), 1);
    std::vector<std::string> events = Events();
    EXPECT_EQ(CountEvents(events, "A send send me new mail|"), 1) << "the request waited for the mail ahead of it";
    EXPECT_EQ(CountEvents(events, "A alert News "), 0) << "other mail went before the request";

    // Every other mail reaches the alerts, one a tick, oldest first, once.
    ClearEvents();
    EXPECT_EQ(DriveMail(1100), 1001);
    events = Events();
    std::vector<std::string> alerts;
    for (const std::string& e : events)
        if (e.rfind("A alert News ", 0) == 0)
            alerts.push_back(e);
    ASSERT_EQ(alerts.size(), 1001u);
    EXPECT_EQ(alerts.front(), "A alert News 0|-1");
    EXPECT_EQ(alerts.back(), "A alert News 1000|-1");
    std::sort(alerts.begin(), alerts.end());
    EXPECT_EQ(std::unique(alerts.begin(), alerts.end()), alerts.end()) << "a mail was offered twice";
    EXPECT_EQ(m_engine.m_nUnreadCount, 1001);

    // Sitting: all of it already looked at, a new request comes and is read
    // on the next tick; later sweeps offer nothing again.
    ClearEvents();
    ASSERT_TRUE(LandMail("1800000000.M1P1.behind", "From: jane@example.org\r\nTo: vindi@localhost\r\n"
                                                   "Subject: Vindi, another request\r\n\r\nsend me new mail\r\n"));
    EXPECT_EQ(tick(), 1);
    EXPECT_EQ(CountEvents(Events(), "A send send me new mail|"), 1);
    ClearEvents();
    EXPECT_EQ(DriveMail(), 0);
    EXPECT_TRUE(Events().empty());
}

// A request delivered with an old time lands ahead of two mails already
// looked at, and the walk stops on it; its mail is gone before the next
// tick, so that walk loses its place. The mail after it, unread and looked
// at, is still not offered again.
TEST_F(EngineMail, AWalkThatLostItsPlaceOffersNothingTwice)
{
    if (!LogOnToPeerMaildir())
        GTEST_SKIP() << "run by engine_mail_peer.py";
    EXPECT_EQ(DriveMail(), 2);   // the two news mails, looked at and left unread
    ClearEvents();
    ASSERT_TRUE(LandMail("1700000000.M5P1.between", "From: jane@example.org\r\nTo: vindi@localhost\r\n"
                                                    "Subject: Vindi, a request\r\n\r\nsend me new mail\r\n",
                         1700000000));
    g_now += 1;
    m_engine.OnMailTick();
    ASSERT_EQ(CountEvents(Events(), "A send send me new mail|"), 1);
    ASSERT_FALSE(m_engine.m_strMessageID.IsEmpty()) << "the walk did not stop at the request";
    // The answered request is deleted by the user's mail program.
    CString id = m_engine.m_strMessageID;
    ASSERT_EQ(m_session.DeleteMail(id, nullptr), 0u);
    ClearEvents();
    EXPECT_EQ(DriveMail(), 0);
    EXPECT_TRUE(Events().empty()) << Events().front();
}

// ---- The program's own Relvane plug-in and packed grammar on the mail road,
// fed by relvane_mail_peer.py; the answers go out through its SMTP server.

class RelvaneMail : public EngineFixture {
protected:
    static std::string BinFolder()
    {
        std::string path = std::string("Z:") + std::getenv("VX_BIN_DIR");
        std::replace(path.begin(), path.end(), '/', '\\');
        return path;
    }

    void SetUp() override
    {
        if (!std::getenv("VX_ENGINE_MAILDIR") || !std::getenv("VX_BIN_DIR"))
            GTEST_SKIP() << "run by relvane_mail_peer.py";
        m_bSetUp = true;
        // The plug-in keeps its settings in the one test prefix when it
        // unloads; values that were absent are removed again afterwards.
        for (const char* name : kRelvaneValues)
            m_existed.push_back(RelvaneValueExists(name));
        EngineFixture::SetUp();
        // The plug-in forwards only mail received before the request's time:
        // the driven clock starts at the real one.
        g_now = std::time(nullptr) + 60;
    }

    void TearDown() override
    {
        if (!m_bSetUp)
            return;
        EngineFixture::TearDown();  // unloads the plug-in, which saves its settings
        HKEY key;
        if (::RegOpenKeyExA(HKEY_CURRENT_USER, "Korvaneant1", 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS)
            return;
        for (size_t i = 0; i < m_existed.size(); ++i)
            if (!m_existed[i])
                ::RegDeleteValueA(key, kRelvaneValues[i]);
        ::RegCloseKey(key);
    }

    void PreparePluginsAndGrammar() override
    {
        std::string bin = BinFolder();
        std::string from = bin + "\\Relvane.kVX";
        ASSERT_TRUE(::CopyFileA(from.c_str(), m_dir.file("Relvane.kVX").c_str(), FALSE)) << from;
        m_dictionary = std::make_unique<CGrammarDictionary>((bin + "\\VindalexW.Vqt").c_str(),
                                                            (bin + "\\VindalexR.Vqt").c_str(), nullptr,
                                                            0xFFFFFFFFu, nullptr);
        m_engine.m_strAppPath = bin.c_str();
    }
    // Relvane's rows: "send", "show", "what", "which" with three labels each,
    // and "give", "have", "want", "need", "like", "love", "display", "put".
    int ExpectedRows() const override { return 20; }

    static bool RelvaneValueExists(const char* name)
    {
        HKEY key;
        if (::RegOpenKeyExA(HKEY_CURRENT_USER, "Korvaneant1", 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
            return false;
        bool found = ::RegQueryValueExA(key, name, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
        ::RegCloseKey(key);
        return found;
    }
    static constexpr const char* kRelvaneValues[] = {"Relvane-Active", "Relvane-DefaultNew",
                                                     "Relvane-DefaultAttach"};
    bool m_bSetUp = false;
    std::vector<bool> m_existed;
};

TEST_F(RelvaneMail, ForwardsAndAnswers)
{
    ASSERT_TRUE(LogOnToPeerMaildir());
    EXPECT_GT(DriveMail(), 0);
    EXPECT_EQ(m_engine.m_Gate.m_bBusy, 0);
    // The running log, for the peer's report when a check fails.
    std::printf("---- log\n%s\n---- end of log\n", static_cast<const char*>(g_strLog));
}

} // namespace
