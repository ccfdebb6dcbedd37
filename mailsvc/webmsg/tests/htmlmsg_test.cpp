// Web messages and sessions through the process-wide manager.
#include "options/wmoptions.h"
#include "testsupport/testsupport.h"
#include "webmsg/htmlmsg.h"
#include "webmsg/htmltext.h"
#include "webmsg/webfiles.h"
#include "webmsg/web_mail_news.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

time_t g_now = 1700000000;
time_t TestClock() { return g_now; }

std::vector<std::string> g_closed;  // "<user>:<reason>"

// A message that notes how it was closed.
class NotingMsg : public CHTMLMsg {
public:
    NotingMsg(const char* user, const char* subject)
    {
        m_strUserID = user;
        m_strSubject = subject;
    }
    void Close(CString reason) override
    {
        g_closed.push_back(std::string(m_strUserID) + ":" + std::string(reason));
        CHTMLMsg::Close(reason);
    }
};

size_t Count(const std::string& hay, const std::string& needle)
{
    size_t n = 0;
    for (size_t p = hay.find(needle); p != std::string::npos; p = hay.find(needle, p + 1))
        ++n;
    return n;
}

class WebMsgTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_now = 1700000000;
        m_oldClock = fx::SetTimeSource(&TestClock);
        g_closed.clear();
        m_oldLoader = CZLMHTMLMgr::SetResourceLoader([](int id) -> CString {
            const char* name = id == 186 ? "page_head.html" : id == 187 ? "page_foot.html" : id == 189 ? "message.html" : nullptr;
            if (!name)
                return CString();
            std::string bytes = testsupport::ReadFile(testsupport::SourcePath(std::string("mailsvc/webmsg/res/") + name));
            return CString(bytes.c_str(), static_cast<int>(bytes.size()));
        });
        m_oldDir = CWMOptions::m_strAssistantWWWDir;
        CWMOptions::m_strAssistantWWWDir = m_web.path().c_str();
    }
    void TearDown() override
    {
        for (const char* user : {"7", "8", "alice", "bob", ""})
            g_HTMLMgr.EndUserSession(user);
        EXPECT_EQ(g_HTMLMgr.GetMessageCount(), 0);
        EXPECT_EQ(g_HTMLMgr.GetSessionCount(), 0);
        CWMOptions::m_strAssistantWWWDir = m_oldDir;
        CZLMHTMLMgr::SetResourceLoader(m_oldLoader);
        fx::SetTimeSource(m_oldClock);
    }
    testsupport::TempDir m_web;
    CString m_oldDir;
    fx::TimeSource m_oldClock = nullptr;
    CZLMHTMLMgr::ResourceLoader m_oldLoader;
};

TEST_F(WebMsgTest, HostileMailTextIsEscapedAndCannotFillPlaceholders)
{
    CHTMLMsg* m = new CHTMLMsg;
    m->m_strUserID = "7";
    m->m_strSubject = "<script>alert(1)</script> @msgid@";
    m->m_strSender = "\"Eve\" <eve@example.com>";
    m->m_strDate = "Thu Dec 10 12:00:00 2026";
    m->m_strBody = "line one\nline two{_cr_}@userid@ @assistant@ @body@ </td></form>";
    m->m_AttachmentNames.AddTail("Photo.JPEG");
    m->m_AttachmentNames.AddTail("notes.txt");
    m->m_AttachmentNames.AddTail("x\"><script>.txt");
    g_HTMLMgr.AttachMessage(m);

    const std::string page = static_cast<const char*>(g_HTMLMgr.RenderHTMLForUser("7"));
    EXPECT_EQ(page.find("<script>"), std::string::npos);
    EXPECT_NE(page.find("<b>&lt;script&gt;alert(1)&lt;/script&gt; &#64;msgid&#64;</b>"), std::string::npos);
    EXPECT_NE(page.find("&quot;Eve&quot; &lt;eve&#64;example.com&gt;"), std::string::npos);
    EXPECT_NE(page.find("line one<br>line two\n&#64;userid&#64; &#64;assistant&#64; &#64;body&#64; &lt;/td&gt;&lt;/form&gt;"),
              std::string::npos);
    // The placeholders that stay for the web server are only the pages' own:
    // head and block each hold one "UserID" field.
    EXPECT_EQ(Count(page, "@userid@"), 2u);
    EXPECT_NE(page.find("value=\"" + std::to_string(m->GetMessageID()) + "\""), std::string::npos);
    EXPECT_EQ(Count(page, "@msgid@"), 0u);
    // Attachments: a picture shows as an image, a text file by its name.
    // The links carry the user's id (the server serves a copy to its owner only);
    // names are data in the link.
    EXPECT_NE(page.find("<tr><td><center><a href=\"/~@assistant@/Photo.JPEG?UserID=7\"><img src=\"/~@assistant@/Photo.JPEG?UserID=7\" alt=\"Photo.JPEG\"></a></center></td></tr>"),
              std::string::npos);
    EXPECT_NE(page.find("<a href=\"/~@assistant@/notes.txt?UserID=7\">notes.txt</a></center></td></tr>"), std::string::npos);
    EXPECT_NE(page.find("<a href=\"/~@assistant@/x%22%3E%3Cscript%3E.txt?UserID=7\">x&quot;&gt;&lt;script&gt;.txt</a>"),
              std::string::npos);
    // Head first, foot last.
    EXPECT_EQ(page.find("<!DOCTYPE html>\n<html>"), 0u);
    EXPECT_NE(page.rfind("</html>"), std::string::npos);
    EXPECT_GT(page.find("name=\"MessageID\""), page.find("name=\"COMPOSE\""));
}

// A page that composes its own body markup (links, a form) shows it as markup,
// and only that page: its plain body text stays escaped on every other message.
class LinkPage : public CHTMLMsg {
protected:
    CString BodyMarkup() override { return "<a href=\"go\">[go]</a> " + CHTMLMsg::BodyMarkup(); }
};

TEST_F(WebMsgTest, PagesMayComposeTheirOwnBodyMarkup)
{
    LinkPage* m = new LinkPage;
    m->m_strUserID = "8";
    m->m_strBody = "<i>from a mail</i>";
    g_HTMLMgr.AttachMessage(m);
    const std::string page = static_cast<const char*>(g_HTMLMgr.RenderHTMLForUser("8"));
    EXPECT_NE(page.find("<a href=\"go\">[go]</a> &lt;i&gt;from a mail&lt;/i&gt;"), std::string::npos) << page;
}

TEST_F(WebMsgTest, PagesShowTheUsersMessagesNewestFirst)
{
    g_HTMLMgr.AttachMessage(new NotingMsg("alice", "first"));
    g_HTMLMgr.AttachMessage(new NotingMsg("bob", "other"));
    g_HTMLMgr.AttachMessage(new NotingMsg("alice", "second"));
    const std::string page = static_cast<const char*>(g_HTMLMgr.RenderHTMLForUser("alice"));
    ASSERT_NE(page.find("<b>first</b>"), std::string::npos);
    EXPECT_LT(page.find("<b>second</b>"), page.find("<b>first</b>"));
    EXPECT_EQ(page.find("other"), std::string::npos);
}

TEST_F(WebMsgTest, CloseOlderClosesOnlyThatUsersMessages)
{
    for (int i = 0; i < 3; ++i)
        g_HTMLMgr.AttachMessage(new NotingMsg("alice", "old"));
    NotingMsg* bobs = new NotingMsg("bob", "keep");
    g_HTMLMgr.AttachMessage(bobs);
    NotingMsg* fresh = new NotingMsg("alice", "new");
    fresh->m_bCloseOlder = true;
    g_HTMLMgr.AttachMessage(fresh);
    EXPECT_EQ(g_closed, (std::vector<std::string>{"alice:force", "alice:force", "alice:force"}));
    EXPECT_EQ(g_HTMLMgr.GetMessageCount(), 2);
    EXPECT_EQ(g_HTMLMgr.FindMessage(bobs->GetMessageID()), bobs);
    EXPECT_EQ(g_HTMLMgr.FindMessage(fresh->GetMessageID()), fresh);
}

TEST_F(WebMsgTest, LookupIsPerUserAndClosingNeedsTheExactWord)
{
    NotingMsg* a = new NotingMsg("alice", "a");
    NotingMsg* b = new NotingMsg("bob", "b");
    g_HTMLMgr.AttachMessage(a);
    g_HTMLMgr.AttachMessage(b);
    const int idA = a->GetMessageID(), idB = b->GetMessageID();
    EXPECT_NE(idA, idB);
    EXPECT_GT(idA, 0);
    EXPECT_EQ(g_HTMLMgr.FindMessage(idA, "alice"), a);
    EXPECT_EQ(g_HTMLMgr.FindMessage(idB, "alice"), nullptr);
    EXPECT_EQ(g_HTMLMgr.FindMessage(0), nullptr);

    EXPECT_FALSE(g_HTMLMgr.ExecuteMessageAction(idB, "alice", "ClosE"));
    EXPECT_TRUE(g_HTMLMgr.ExecuteMessageAction(idA, "alice", "close"));  // lower case: ignored
    EXPECT_EQ(g_HTMLMgr.FindMessage(idA), a);
    EXPECT_TRUE(g_HTMLMgr.ExecuteMessageAction(idA, "alice", "ClosE B3"));
    EXPECT_EQ(g_closed, (std::vector<std::string>{"alice:ClosE B3"}));
    EXPECT_EQ(g_HTMLMgr.FindMessage(idA), nullptr);
    EXPECT_EQ(g_HTMLMgr.FindMessage(idB, "bob"), b);
}

TEST_F(WebMsgTest, SessionsStartRenewAndExpire)
{
    EXPECT_FALSE(g_HTMLMgr.IsActiveSession("alice"));
    g_HTMLMgr.ActivateSession("alice");
    g_HTMLMgr.ActivateSession("alice");
    EXPECT_EQ(g_HTMLMgr.GetSessionCount(), 1);  // one record per user
    EXPECT_TRUE(g_HTMLMgr.IsActiveSession("alice"));

    // A message an hour later renews the session for two more hours.
    g_now += 3600;
    g_HTMLMgr.AttachMessage(new NotingMsg("alice", "renews"));
    EXPECT_EQ(g_HTMLMgr.GetSessionCount(), 1);
    g_now += 2 * 3600 - 1;
    EXPECT_TRUE(g_HTMLMgr.IsActiveSession("alice"));
    g_HTMLMgr.CheckForSessionTimeouts();
    EXPECT_EQ(g_HTMLMgr.GetMessageCount(), 1);

    // Expired: the check on use ends it even before a timeout sweep.
    g_now += 1;
    EXPECT_FALSE(g_HTMLMgr.IsActiveSession("alice"));
    EXPECT_EQ(g_closed, (std::vector<std::string>{"alice:shutdown"}));
    EXPECT_EQ(g_HTMLMgr.GetSessionCount(), 0);
    EXPECT_EQ(g_HTMLMgr.GetMessageCount(), 0);
}

TEST_F(WebMsgTest, TimeoutSweepEndsEveryExpiredSession)
{
    g_HTMLMgr.ActivateSession("alice");
    g_HTMLMgr.AttachMessage(new NotingMsg("alice", "a"));
    g_now += 600;
    g_HTMLMgr.ActivateSession("bob");
    g_HTMLMgr.AttachMessage(new NotingMsg("bob", "b"));
    g_now += 3600;
    g_HTMLMgr.ActivateSession("7");
    g_now += 3600;  // alice and bob expired, 7 not
    g_HTMLMgr.CheckForSessionTimeouts();
    EXPECT_EQ(g_closed, (std::vector<std::string>{"alice:shutdown", "bob:shutdown"}));
    EXPECT_TRUE(g_HTMLMgr.IsActiveSession("7"));
    EXPECT_EQ(g_HTMLMgr.GetSessionCount(), 1);

    // Activating an expired session starts afresh: its old messages are gone.
    g_HTMLMgr.AttachMessage(new NotingMsg("7", "old"));
    g_now += 3 * 3600;
    g_HTMLMgr.ActivateSession("7");
    EXPECT_EQ(g_HTMLMgr.GetMessageCount(), 0);
    EXPECT_TRUE(g_HTMLMgr.IsActiveSession("7"));
}

TEST_F(WebMsgTest, SessionsAreBoundedOldestUnusedFirst)
{
    // Proven sessions (a password login, an answer) and a flood of unused ones.
    g_HTMLMgr.ActivateSession("alice");
    g_now += 1;
    g_HTMLMgr.ActivateSession("bob", false);
    g_HTMLMgr.AttachMessage(new NotingMsg("bob", "proves bob"));
    std::vector<std::string> flood;
    for (int i = 0; i < CZLMHTMLMgr::kMaxSessions + 50; ++i) {
        flood.push_back("visitor" + std::to_string(i));
        g_HTMLMgr.ActivateSession(flood.back().c_str(), false);
        g_now += 1;
    }
    EXPECT_EQ(g_HTMLMgr.GetSessionCount(), CZLMHTMLMgr::kMaxSessions);
    EXPECT_TRUE(g_HTMLMgr.IsActiveSession("alice"));
    EXPECT_TRUE(g_HTMLMgr.IsActiveSession("bob"));
    EXPECT_EQ(g_HTMLMgr.GetMessageCount(), 1);
    // The oldest unused ones went, the newest stay.
    EXPECT_FALSE(g_HTMLMgr.IsActiveSession(flood[0].c_str()));
    EXPECT_FALSE(g_HTMLMgr.IsActiveSession(flood[51].c_str()));
    EXPECT_TRUE(g_HTMLMgr.IsActiveSession(flood[52].c_str()));
    EXPECT_TRUE(g_HTMLMgr.IsActiveSession(flood.back().c_str()));

    // With only proven sessions left, the one that expires first goes.
    for (size_t i = 52; i < flood.size(); ++i)
        g_HTMLMgr.ActivateSession(flood[i].c_str());  // proven now, and renewed after alice and bob
    g_HTMLMgr.ActivateSession("newcomer", false);
    EXPECT_FALSE(g_HTMLMgr.IsActiveSession("alice"));
    EXPECT_TRUE(g_HTMLMgr.IsActiveSession("bob"));
    EXPECT_TRUE(g_HTMLMgr.IsActiveSession("newcomer"));
    EXPECT_EQ(g_HTMLMgr.GetSessionCount(), CZLMHTMLMgr::kMaxSessions);

    // Expired sessions are removed by the next look at any session.
    g_now += CZLMHTMLMgr::kSessionHours * 3600 + 100;
    EXPECT_FALSE(g_HTMLMgr.IsActiveSession("bob"));
    EXPECT_EQ(g_HTMLMgr.GetSessionCount(), 0);
    EXPECT_EQ(g_HTMLMgr.GetMessageCount(), 0);
}

TEST_F(WebMsgTest, AFloodOfUsedSessionsFromOneAddressEndsNoneOfAnothers)
{
    const std::uint32_t owner = 0x7F000001u, flood = 0x7F000002u;
    // Sessions in use (each used once) from the owner's address.
    for (int i = 0; i < 10; ++i) {
        g_HTMLMgr.ActivateSession(("mine" + std::to_string(i)).c_str(), true, owner);
        g_now += 1;
    }
    // 1,100 sessions, each used, from one other address.
    std::vector<std::string> made;
    for (int i = 0; i < 1100; ++i) {
        made.push_back("flood" + std::to_string(i));
        g_HTMLMgr.ActivateSession(made.back().c_str(), false, flood);
        g_HTMLMgr.ActivateSession(made.back().c_str(), true, flood);
        g_now += 1;
    }
    // The flood holds at most its share; it gave up its own.
    EXPECT_EQ(g_HTMLMgr.GetSessionCount(), 10 + CZLMHTMLMgr::kMaxPerAddress);
    for (int i = 0; i < 10; ++i)
        EXPECT_TRUE(g_HTMLMgr.IsActiveSession(("mine" + std::to_string(i)).c_str())) << i;
    EXPECT_FALSE(g_HTMLMgr.IsActiveSession(made[0].c_str()));  // used longest ago, not lately
    EXPECT_TRUE(g_HTMLMgr.IsActiveSession(made.back().c_str()));
    g_now += CZLMHTMLMgr::kSessionHours * 3600 + 2000;
    g_HTMLMgr.CheckForSessionTimeouts();
}

TEST_F(WebMsgTest, AFloodFromTheOwnersOwnAddressEndsNoSessionInUse)
{
    // The owner's session in use, with its answer, and 1,100 sessions opened
    // from the same address within seconds: as entry pages only, and each
    // used at once.
    const std::uint32_t owner = 0x7F000001u;
    for (bool used : {false, true}) {
        SCOPED_TRACE(used ? "a flood of used sessions" : "a flood of entry pages");
        g_HTMLMgr.ActivateSession("alice", false, owner);
        g_HTMLMgr.ActivateSession("alice", true, owner);
        g_HTMLMgr.AttachMessage(new NotingMsg("alice", "the answer"));
        // An idle session of the same address, used before the last minutes.
        g_now += 60;
        g_HTMLMgr.ActivateSession("bob", true, owner);
        g_now += CZLMHTMLMgr::kRecentMinutes * 60 + 1;
        g_HTMLMgr.ActivateSession("alice", true, owner);  // in use
        g_now += 30;
        for (int i = 0; i < 1100; ++i) {
            const std::string id = "flood" + std::to_string(i);
            g_HTMLMgr.ActivateSession(id.c_str(), false, owner);
            if (used)
                g_HTMLMgr.ActivateSession(id.c_str(), true, owner);
            if (i % 400 == 399)
                g_now += 1;
        }
        EXPECT_TRUE(g_HTMLMgr.IsActiveSession("alice"));
        EXPECT_NE(g_HTMLMgr.RenderHTMLForUser("alice").Find("the answer"), -1);
        EXPECT_EQ(g_HTMLMgr.GetSessionCount(), CZLMHTMLMgr::kMaxPerAddress);
        // Used, but not lately: it goes before any session in use.
        EXPECT_EQ(g_HTMLMgr.IsActiveSession("bob"), !used);
        EXPECT_TRUE(g_HTMLMgr.IsActiveSession("flood1099"));
        g_now += CZLMHTMLMgr::kSessionHours * 3600 + 2000;
        g_HTMLMgr.CheckForSessionTimeouts();
        g_closed.clear();
    }
}

TEST_F(WebMsgTest, ASessionOpenedBetweenTwoFloodsKeepsItsAnswer)
{
    // Floods of sessions used once with nothing asked, from the user's own
    // address; the user opens a session between them and gets an answer:
    // newer than the first flood's sessions, it still outlives the second.
    const std::uint32_t here = 0x7F000004u;
    int made = 0;
    auto flood = [&](int count) {
        for (int i = 0; i < count; ++i) {
            const std::string id = "flood" + std::to_string(made++);
            g_HTMLMgr.ActivateSession(id.c_str(), false, here);
            g_HTMLMgr.ActivateSession(id.c_str(), true, here);
        }
    };
    flood(CZLMHTMLMgr::kMaxPerAddress + 50);
    g_now += 5;
    g_HTMLMgr.ActivateSession("alice", false, here);
    g_HTMLMgr.ActivateSession("alice", true, here);
    g_HTMLMgr.AttachMessage(new NotingMsg("alice", "the answer"));
    g_now += 5;
    flood(CZLMHTMLMgr::kMaxPerAddress + 50);
    EXPECT_TRUE(g_HTMLMgr.IsActiveSession("alice"));
    EXPECT_NE(g_HTMLMgr.RenderHTMLForUser("alice").Find("the answer"), -1);
    EXPECT_EQ(g_HTMLMgr.GetSessionCount(), CZLMHTMLMgr::kMaxPerAddress);
    // The flood gave up its own newest, as before.
    EXPECT_TRUE(g_HTMLMgr.IsActiveSession("flood0"));
    EXPECT_TRUE(g_HTMLMgr.IsActiveSession(("flood" + std::to_string(made - 1)).c_str()));
    EXPECT_FALSE(g_HTMLMgr.IsActiveSession(("flood" + std::to_string(made - 2)).c_str()));
    g_now += CZLMHTMLMgr::kSessionHours * 3600 + 2000;
    g_HTMLMgr.CheckForSessionTimeouts();
}

TEST_F(WebMsgTest, AnAddressAtItsShareGivesUpItsUnusedSessionsFirst)
{
    const std::uint32_t a = 0x0A000001u;
    g_HTMLMgr.ActivateSession("used", true, a);
    g_now += 1;
    for (int i = 0; i < CZLMHTMLMgr::kMaxPerAddress + 20; ++i) {
        g_HTMLMgr.ActivateSession(("entry" + std::to_string(i)).c_str(), false, a);
        g_now += 1;
    }
    EXPECT_EQ(g_HTMLMgr.GetSessionCount(), CZLMHTMLMgr::kMaxPerAddress);
    EXPECT_TRUE(g_HTMLMgr.IsActiveSession("used"));
    EXPECT_FALSE(g_HTMLMgr.IsActiveSession("entry0"));
    EXPECT_FALSE(g_HTMLMgr.IsActiveSession("entry20"));
    EXPECT_TRUE(g_HTMLMgr.IsActiveSession("entry21"));
    g_now += CZLMHTMLMgr::kSessionHours * 3600 + 2000;
    g_HTMLMgr.CheckForSessionTimeouts();
}

TEST_F(WebMsgTest, AFullTableOfUsedSessionsGivesUpTheBusiestAddresssOldest)
{
    // Four addresses fill the table with used sessions; the unused ones go
    // first, then the one used longest ago of the address that holds the most.
    std::vector<std::string> names;
    for (int i = 0; i < CZLMHTMLMgr::kMaxSessions; ++i) {
        const std::uint32_t address = 0x0A000001u + static_cast<std::uint32_t>(i % 4);
        names.push_back("u" + std::to_string(i));
        g_HTMLMgr.ActivateSession(names.back().c_str(), i != 5, address);
        g_now += 1;
    }
    EXPECT_EQ(g_HTMLMgr.GetSessionCount(), CZLMHTMLMgr::kMaxSessions);
    g_HTMLMgr.ActivateSession("late", true, 0x0A000009u);
    EXPECT_FALSE(g_HTMLMgr.IsActiveSession("u5"));  // the one nobody used
    EXPECT_TRUE(g_HTMLMgr.IsActiveSession("u0"));
    g_HTMLMgr.ActivateSession("later", true, 0x0A000009u);
    // Every address holds 250 but 0x0A000002 (249 after u5): the lowest of the
    // busiest gives up the session it used longest ago.
    EXPECT_FALSE(g_HTMLMgr.IsActiveSession("u0"));
    EXPECT_TRUE(g_HTMLMgr.IsActiveSession("u1"));
    EXPECT_TRUE(g_HTMLMgr.IsActiveSession("late"));
    EXPECT_TRUE(g_HTMLMgr.IsActiveSession("later"));
    g_now += CZLMHTMLMgr::kSessionHours * 3600 + 2000;
    g_HTMLMgr.CheckForSessionTimeouts();
}

TEST_F(WebMsgTest, OwnerMarksOfSessionsAndWebRequests)
{
    g_HTMLMgr.ActivateSession("alice", true, 0x0A000001u);
    EXPECT_FALSE(g_HTMLMgr.IsOwnerSession("alice"));
    g_HTMLMgr.MarkOwnerSession("alice");
    EXPECT_TRUE(g_HTMLMgr.IsOwnerSession("alice"));
    g_HTMLMgr.MarkOwnerSession("nobody");  // no session: nothing marked
    EXPECT_FALSE(g_HTMLMgr.IsOwnerSession("nobody"));
    g_HTMLMgr.EndUserSession("alice");
    EXPECT_FALSE(g_HTMLMgr.IsOwnerSession("alice"));

    // Nothing marked: no web requester acts for the owner.
    EXPECT_FALSE(WebRequestActsForOwner("Web Requestalice"));
    SetWebRequestOwner("alice", true);
    EXPECT_TRUE(WebRequestActsForOwner("Web Requestalice"));
    EXPECT_FALSE(WebRequestActsForOwner("Web Requestbob"));
    EXPECT_FALSE(WebRequestActsForOwner("Web Requestalice2"));
    EXPECT_FALSE(WebRequestActsForOwner("alice"));
    // The mark is the calling thread's own.
    bool other = true;
    std::thread([&] { other = WebRequestActsForOwner("Web Requestalice"); }).join();
    EXPECT_FALSE(other);
    SetWebRequestOwner("alice", false);
    EXPECT_FALSE(WebRequestActsForOwner("Web Requestalice"));
    SetWebRequestOwner("", true);
    EXPECT_TRUE(WebRequestActsForOwner("Web Request"));
    ClearWebRequestOwner();
    EXPECT_FALSE(WebRequestActsForOwner("Web Request"));
}

// Web workers come and go (all of them at each restart of the server) while
// other threads allocate: each keeps its own mark while it works, and its end
// gives back only what the mark owns. Under Wine this suite runs with heap
// checking, which reports a mark destroyed from storage already freed.
TEST_F(WebMsgTest, MarksOfWebWorkersThatEndAreTheirOwn)
{
    const int kWorkers = 6;
    for (int round = 0; round < 20; ++round) {
        std::atomic<int> ready{0};
        std::atomic<bool> go{false};
        std::vector<std::thread> workers;
        std::vector<int> right(kWorkers, 0);
        for (int w = 0; w < kWorkers; ++w) {
            workers.emplace_back([&, w] {
                // A session id as the site makes them: too long for a string's own buffer.
                const std::string user = "0123456789abcdef0123456789abcd" + std::to_string(10 + w);
                const bool owner = w % 2 == 0;
                SetWebRequestOwner(user.c_str(), owner);
                ++ready;
                while (!go)
                    std::this_thread::yield();
                const std::string other = "0123456789abcdef0123456789abcd" + std::to_string(10 + (w + 1) % kWorkers);
                right[w] = WebRequestActsForOwner(("Web Request" + user).c_str()) == owner &&
                           !WebRequestActsForOwner(("Web Request" + other).c_str());
                ClearWebRequestOwner();
                right[w] = right[w] && !WebRequestActsForOwner(("Web Request" + user).c_str());
            });
        }
        while (ready < kWorkers)
            std::this_thread::yield();
        go = true;
        // The ending workers' memory goes back while this thread takes some.
        std::vector<std::unique_ptr<std::string>> churn;
        for (int i = 0; i < 200; ++i)
            churn.push_back(std::make_unique<std::string>(40, 'x'));
        for (std::thread& t : workers)
            t.join();
        for (int w = 0; w < kWorkers; ++w)
            EXPECT_TRUE(right[w]) << "round " << round << ", worker " << w;
    }
    EXPECT_FALSE(WebRequestActsForOwner("Web Request0123456789abcdef0123456789abcd10"));
}

TEST_F(WebMsgTest, ClosingDeletesOnlyItsOwnFilesInTheWebFolder)
{
    const std::string kept = m_web.file("victim.txt");
    ASSERT_TRUE(testsupport::WriteFile(m_web.file("1-pic.jpg"), "jpeg"));
    ASSERT_TRUE(testsupport::WriteFile(kept, "keep me"));
    testsupport::TempDir inner;
    CWMOptions::m_strAssistantWWWDir = inner.path().c_str();
    ASSERT_TRUE(testsupport::WriteFile(inner.file("1-pic.jpg"), "jpeg"));

    CHTMLMsg* m = new CHTMLMsg;
    m->m_strUserID = "8";
    m->m_AttachmentNames.AddTail("1-pic.jpg");
    m->m_AttachmentNames.AddTail("missing.txt");  // a missing file does not stop the others
    m->m_AttachmentNames.AddTail((std::string("..") + (kept.find('\\') != std::string::npos ? "\\" : "/") +
                                  "victim.txt").c_str());
    m->m_AttachmentNames.AddTail(kept.c_str());
    g_HTMLMgr.AttachMessage(m);
    m->ExecuteAction("ClosE");
    EXPECT_FALSE(testsupport::FileExists(inner.file("1-pic.jpg")));
    EXPECT_TRUE(testsupport::FileExists(kept));
    EXPECT_TRUE(testsupport::FileExists(m_web.file("1-pic.jpg")));

    // With no web folder set, nothing is resolved at all.
    EXPECT_TRUE(webmsg::WebFilePath("", "1-pic.jpg").IsEmpty());
    CWMOptions::m_strAssistantWWWDir = "";
    CHTMLMsg* n = new CHTMLMsg;
    n->m_AttachmentNames.AddTail("1-pic.jpg");
    delete n;
}

TEST_F(WebMsgTest, AttachmentCopiesBelongToTheirMessagesUser)
{
    CHTMLMsg* m = new CHTMLMsg;
    m->m_strUserID = "8";
    const CString tag = webmsg::NewWebFileTag();
    m->m_AttachmentNames.AddTail(tag + "-pic.jpg");
    g_HTMLMgr.AttachMessage(m);
    CString owner;
    EXPECT_TRUE(g_HTMLMgr.FindAttachmentOwner(tag + "-PIC.JPG", owner));
    EXPECT_STREQ(owner, "8");
    EXPECT_FALSE(g_HTMLMgr.FindAttachmentOwner("pic.jpg", owner));
    m->ExecuteAction("ClosE");
    EXPECT_FALSE(g_HTMLMgr.FindAttachmentOwner(tag + "-pic.jpg", owner));

    // Tags: 32 hex digits, never the same twice.
    const std::string a = static_cast<const char*>(webmsg::NewWebFileTag());
    const std::string b = static_cast<const char*>(webmsg::NewWebFileTag());
    EXPECT_EQ(a.size(), 32u);
    EXPECT_EQ(a.find_first_not_of("0123456789abcdef"), std::string::npos) << a;
    EXPECT_NE(a, b);
}

TEST_F(WebMsgTest, AStoppingServerClosesEveryMessageAndKeepsTheSessions)
{
    for (const char* user : {"alice", "bob"}) {
        g_HTMLMgr.ActivateSession(user);
        g_HTMLMgr.AttachMessage(new NotingMsg(user, "a"));
        g_HTMLMgr.AttachMessage(new NotingMsg(user, "b"));
    }
    g_HTMLMgr.CloseAllMessages();
    EXPECT_EQ(g_HTMLMgr.GetMessageCount(), 0);
    EXPECT_EQ(g_closed.size(), 4u);
    EXPECT_TRUE(g_HTMLMgr.IsActiveSession("alice"));
    EXPECT_TRUE(g_HTMLMgr.IsActiveSession("bob"));
}

TEST_F(WebMsgTest, TheBlockShowsNamesNotInternalIds)
{
    // An attachment link says the file's own name, not its stored copy's
    // tag; a web requester's id is no sender to show.
    const CString tag = webmsg::NewWebFileTag();
    const struct {
        const char* sender;
        const char* shown;
    } senders[] = {{"Web Request0123456789abcdef0123456789abcdef", ""},
                   {"Web Requestt42", ""},
                   {"Alice Example", "Alice Example"}};
    for (const auto& c : senders) {
        SCOPED_TRACE(c.sender);
        CHTMLMsg* m = new CHTMLMsg;
        m->m_strUserID = "8";
        m->m_strSender = c.sender;
        m->m_AttachmentNames.AddTail(tag + "-notes.txt");
        m->m_AttachmentNames.AddTail(tag + "-pic.jpg");
        g_HTMLMgr.AttachMessage(m);
        const std::string block = static_cast<const char*>(m->RenderHTML());
        EXPECT_EQ(block.find(std::string("<td>") + c.shown + "</td>") != std::string::npos, true) << block;
        EXPECT_EQ(block.find("Web Request"), std::string::npos);
        EXPECT_NE(block.find(">notes.txt</a>"), std::string::npos) << block;
        EXPECT_NE(block.find("alt=\"pic.jpg\""), std::string::npos) << block;
        // The links still name the stored copies.
        EXPECT_NE(block.find(std::string("/") + static_cast<const char*>(tag) + "-notes.txt?UserID=8"),
                  std::string::npos);
        // Shown as a name, never as the tag.
        EXPECT_EQ(block.find(std::string(">") + static_cast<const char*>(tag)), std::string::npos);
        m->m_AttachmentNames.RemoveAll();  // no files of these in the web folder
        m->ExecuteAction("ClosE");
    }
    // Only the tag goes from a stored name: a name's own dashes stay.
    EXPECT_STREQ(webmsg::WebFileOriginalName(tag + "-my-notes.txt"), "my-notes.txt");
    EXPECT_STREQ(webmsg::WebFileOriginalName("my-notes.txt"), "my-notes.txt");
    EXPECT_STREQ(webmsg::WebFileOriginalName("0123-x.txt"), "0123-x.txt");
}

TEST_F(WebMsgTest, AMessagesActionLeavesItsMailForWhenNoLockIsHeld)
{
    // The action defers its work; the work runs only once the manager's lock
    // is free (another thread can take it at once), and after the action.
    class SendingMsg : public CHTMLMsg {
    public:
        explicit SendingMsg(std::vector<std::string>* steps) : m_steps(steps) { m_strUserID = "8"; }
        void ExecuteAction(CString action) override
        {
            std::vector<std::string>* steps = m_steps;
            DeferWebWork([steps] {
                auto other = std::async(std::launch::async, [] { return g_HTMLMgr.GetMessageCount(); });
                const bool free = other.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
                steps->push_back(free ? "sent, the manager free" : "sent under the manager's lock");
                if (!free)
                    other.wait();
            });
            steps->push_back("action");
            CHTMLMsg::ExecuteAction(action);
        }
        std::vector<std::string>* m_steps;
    };
    std::vector<std::string> steps;
    g_HTMLMgr.ActivateSession("8");
    SendingMsg* m = new SendingMsg(&steps);
    g_HTMLMgr.AttachMessage(m);
    EXPECT_TRUE(g_HTMLMgr.ExecuteMessageAction(m->GetMessageID(), "8", "ClosE"));
    EXPECT_EQ(steps, (std::vector<std::string>{"action", "sent, the manager free"}));

    // A caller further out keeps the work until it ends: after its own locks.
    steps.clear();
    m = new SendingMsg(&steps);
    g_HTMLMgr.AttachMessage(m);
    {
        WebWorkLater later;
        EXPECT_TRUE(g_HTMLMgr.ExecuteMessageAction(m->GetMessageID(), "8", "ClosE"));
        EXPECT_EQ(steps, std::vector<std::string>{"action"});
    }
    EXPECT_EQ(steps, (std::vector<std::string>{"action", "sent, the manager free"}));

    // A notice reaches a running session only.
    PostWebNotice("8", "Mail queued.", "Your mail is queued.");
    EXPECT_NE(g_HTMLMgr.RenderHTMLForUser("8").Find("Your mail is queued."), -1);
    PostWebNotice("nobody", "Mail queued.", "Your mail is queued.");
    EXPECT_FALSE(g_HTMLMgr.IsActiveSession("nobody"));
    EXPECT_EQ(g_HTMLMgr.GetMessageCount(), 1);
}

TEST_F(WebMsgTest, CopiesGetTheirOwnIdentifiers)
{
    CHTMLMsg a;
    a.m_strSubject = "s";
    a.m_AttachmentNames.AddTail("n.txt");
    CHTMLMsg b(a);
    EXPECT_NE(b.GetMessageID(), a.GetMessageID());
    EXPECT_STREQ(b.m_szFrontTag, "HTMLMsg");
    EXPECT_STREQ(b.m_szBackTag, "gsMLMTH");
    EXPECT_STREQ(b.m_strSubject, "s");
    EXPECT_EQ(b.m_AttachmentNames.GetCount(), 1);
    CHTMLMsg c;
    const int idC = c.GetMessageID();
    c = a;
    EXPECT_EQ(c.GetMessageID(), idC);
    EXPECT_STREQ(c.m_strSubject, "s");
}

TEST_F(WebMsgTest, GuiAndListenerThreadsAtOnce)
{
    std::atomic<bool> stop{false};
    std::atomic<int> rounds{0};
    std::thread listener([&] {
        while (!stop) {
            ++rounds;
            g_HTMLMgr.CheckForSessionTimeouts();
            if (!g_HTMLMgr.IsActiveSession("bob"))
                g_HTMLMgr.ActivateSession("bob");
            CString page = g_HTMLMgr.RenderHTMLForUser("alice");
            (void)page;
            g_HTMLMgr.AttachMessage(new NotingMsg("bob", "web"));
            for (int id = 1; id < 200; ++id)
                g_HTMLMgr.ExecuteMessageAction(id, "bob", "ClosE");
        }
    });
    // Both sides keep going until each has done a fair share alongside the
    // other; a listener that stops making progress fails the test, not hangs it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(90);
    for (int i = 0; i < 2000 || (rounds < 50 && std::chrono::steady_clock::now() < deadline); ++i) {
        NotingMsg* m = new NotingMsg("alice", "gui");
        m->m_bCloseOlder = (i % 3) == 0;
        g_HTMLMgr.AttachMessage(m);
        if (i % 5 == 0)
            g_HTMLMgr.EndUserSession("alice");
    }
    EXPECT_GE(rounds.load(), 50) << "the listener thread did not get its rounds in alongside the GUI thread";
    stop = true;
    listener.join();
    g_HTMLMgr.EndUserSession("alice");
    g_HTMLMgr.EndUserSession("bob");
    EXPECT_EQ(g_HTMLMgr.GetMessageCount(), 0);
}

#ifdef _WIN32
TEST_F(WebMsgTest, PagePartsComeFromTheLibrarysResources)
{
    CZLMHTMLMgr::SetResourceLoader(nullptr);
    const std::string head = static_cast<const char*>(g_HTMLMgr.LoadHTMLResource(186));
    const std::string foot = static_cast<const char*>(g_HTMLMgr.LoadHTMLResource(187));
    const std::string block = static_cast<const char*>(g_HTMLMgr.LoadHTMLResource(189));
    EXPECT_NE(head.find("name=\"dialoge\""), std::string::npos);
    EXPECT_NE(foot.find("@brand@"), std::string::npos);
    EXPECT_NE(block.find("@msgid@"), std::string::npos);
    EXPECT_EQ(g_HTMLMgr.LoadHTMLResource(188).GetLength(), 0);
}
#endif

} // namespace

TEST_F(WebMsgTest, DeliveryNewsOfMailWrittenOnTheSiteReachesItsWriter)
{
    ForgetWebMails();
    g_HTMLMgr.ActivateSession("alice");
    g_HTMLMgr.ActivateSession("bob");
    FinishWebMail("alice", "Pal@Example.com, kim@example.com", "Lunch \"at noon\"", {}, false, 0);
    FinishWebMail("alice", "pal@example.com", "Other", {}, false, 0);
    FinishWebMail("alice", "kim@example.com", "Lunch \"at noon\"", {}, false, 0);
    FinishWebMail("bob", "ann@example.com", std::string(130, 'x').c_str(), {}, false, 0);
    FinishWebMail("bob", "gone@example.com", "Never queued", {}, false, 1);  // the mail system refused it
    const std::string longSubject = std::string(120, 'x') + "...";
    struct Case {
        std::string line, told;  // told: the user whose page shows the line ("" nobody)
        const char* heading;
    } cases[] = {
        // Another mail of the same recipient, or someone else's recipient: nobody.
        {"Mail to pal@example.com (subject \"Lunch\") still waits: the mail relay 127.0.0.1:25 did not take it.", "", ""},
        {"Mail to eve@example.com (subject \"Other\") cannot be delivered (refused). It was moved to X.", "", ""},
        {"Mail to gone@example.com (subject \"Never queued\") cannot be delivered (refused).", "", ""},
        // Waiting is told once; the domain's case and further recipients do not matter.
        {"Mail to pal@EXAMPLE.com and 1 more (subject \"Lunch \"at noon\"\") still waits: the relay did not take it.",
         "alice", "Mail waits."},
        {"Mail to pal@example.com and 1 more (subject \"Lunch \"at noon\"\") still waits: told already.", "", ""},
        // The blank a header's decoded subject may keep in front is no difference.
        {"Mail to kim@example.com (subject \" Lunch \"at noon\"\") cannot be delivered (550).", "alice",
         "Mail not delivered."},
        // As the first of several that wait for the relay.
        {"3 mail(s) wait: the mail relay 127.0.0.1:25 takes no mail (451). The first waiting: Mail to ann@example.com "
         "(subject \"" + longSubject + "\"). They are tried again for a day.", "bob", "Mail waits."},
        {"The mail relay 127.0.0.1:25 takes mail again; the mail that waited goes now.", "", ""},
        // Refused for good: told, and the end of its story.
        {"Mail to pal@example.com (subject \"Other\") cannot be delivered (the relay refused it: 550 no such user). "
         "It was moved to the Outbox's undeliverable folder, C:\\Mail\\Outbox\\.Undeliverable.", "alice", "Mail not delivered."},
        {"Mail to pal@example.com (subject \"Other\") cannot be delivered (again).", "", ""},
        {"Mail to ann@example.com (subject \"" + longSubject + "\") cannot be delivered (it waited a day).", "bob",
         "Mail not delivered."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const std::string alice = static_cast<const char*>(g_HTMLMgr.RenderHTMLForUser("alice"));
        const std::string bob = static_cast<const char*>(g_HTMLMgr.RenderHTMLForUser("bob"));
        EXPECT_EQ(TellWebMailNews(c.line.c_str()), !c.told.empty());
        for (const auto& [user, before] : {std::pair<std::string, std::string>{"alice", alice}, {"bob", bob}}) {
            const std::string after = static_cast<const char*>(g_HTMLMgr.RenderHTMLForUser(user.c_str()));
            const std::string shown = webmsg::EscapeHTML(c.line.c_str());
            if (user == c.told) {
                EXPECT_EQ(Count(after, c.heading), Count(before, c.heading) + 1) << user;
                EXPECT_NE(after.find(shown), std::string::npos) << user << after;
            } else {
                EXPECT_EQ(after, before) << user;
            }
        }
    }
    // A writer whose session ended is not told, nor given a session.
    FinishWebMail("bob", "zed@example.com", "Late", {}, false, 0);
    g_HTMLMgr.EndUserSession("bob");
    EXPECT_FALSE(TellWebMailNews("Mail to zed@example.com (subject \"Late\") cannot be delivered (refused)."));
    EXPECT_FALSE(g_HTMLMgr.IsActiveSession("bob"));
    ForgetWebMails();
}
