#include "site_rules.h"

#include <gtest/gtest.h>

using namespace websrv;

namespace {

HttpRequest Parse(const std::string& head, const std::string& body = std::string())
{
    HttpRequest r;
    EXPECT_TRUE(ParseRequest(head, body, r)) << head;
    return r;
}

ServedNames Served(unsigned port, std::initializer_list<const char*> extra = {})
{
    ServedNames s;
    s.port = port;
    for (const char* name : extra)
        s.Add(name);
    return s;
}

}  // namespace

TEST(SiteRules, HostMustNameTheServerAndItsPort)
{
    const ServedNames served = Served(8088, {"Assistant.Example", "192.0.2.7"});
    struct Case {
        const char* host;
        bool ok;
    } cases[] = {
        {"127.0.0.1:8088", true},
        {"localhost:8088", true},
        {"LOCALHOST:8088", true},
        {"localhost.:8088", true},
        {"assistant.example:8088", true},
        {"192.0.2.7:8088", true},
        // Another name pointed at this machine (DNS rebinding), or another port.
        {"evil.example:8088", false},
        {"attacker.localhost.evil:8088", false},
        {"127.0.0.1:8089", false},
        {"127.0.0.1", false},  // port 80
        {"127.0.0.1:", false},
        {":8088", false},
        {"127.0.0.1:8088/x", false},
        {"user@127.0.0.1:8088", false},
        {"127.0.0.1:99999", false},
        {"[::1]:8088", false},
    };
    for (const Case& c : cases) {
        HttpRequest r = Parse(std::string("GET / HTTP/1.0\r\nHost: ") + c.host + "\r\n\r\n");
        EXPECT_EQ(HostIsServed(r, served), c.ok) << c.host;
    }
    // Port 80 may be left out.
    HttpRequest plain = Parse("GET / HTTP/1.1\r\nHost: localhost\r\n\r\n");
    EXPECT_TRUE(HostIsServed(plain, Served(80)));
    EXPECT_FALSE(HostIsServed(plain, Served(8080)));
    // An HTTP/1.0 or 0.9 client need not name the host at all.
    EXPECT_TRUE(HostIsServed(Parse("GET / HTTP/1.0\r\n\r\n"), served));
    EXPECT_TRUE(HostIsServed(Parse("GET /\r\n"), served));
    // Two Host lines: refused, whichever would pass.
    EXPECT_FALSE(HostIsServed(Parse("GET / HTTP/1.0\r\nHost: evil.example\r\nHost: 127.0.0.1:8088\r\n\r\n"),
                              served));
    EXPECT_FALSE(HostIsServed(Parse("GET / HTTP/1.0\r\nHost: 127.0.0.1:8088\r\nhost: evil.example\r\n\r\n"),
                              served));
}

TEST(SiteRules, PostsFromAnotherSiteAreRefused)
{
    const ServedNames served = Served(8088);
    auto post = [](const std::string& headers) {
        return Parse("POST /~Ann-Lee/AssistantReply.kvx HTTP/1.0\r\nHost: 127.0.0.1:8088\r\n" + headers +
                     "Content-Length: 3\r\n\r\n", "a=b");
    };
    EXPECT_FALSE(FromOtherSite(post(""), served));  // not a browser: neither header
    EXPECT_FALSE(FromOtherSite(post("Origin: http://127.0.0.1:8088\r\n"), served));
    EXPECT_FALSE(FromOtherSite(post("Origin: http://LOCALHOST:8088\r\n"), served));
    EXPECT_FALSE(FromOtherSite(post("Referer: http://localhost:8088/~Ann-Lee/login.html\r\n"), served));
    EXPECT_FALSE(FromOtherSite(post("Referer: http://127.0.0.1:8088?x\r\n"), served));
    EXPECT_TRUE(FromOtherSite(post("Origin: http://evil.example\r\n"), served));
    EXPECT_TRUE(FromOtherSite(post("Origin: http://127.0.0.1:8089\r\n"), served));
    EXPECT_FALSE(FromOtherSite(post("Origin: https://127.0.0.1:8088\r\n"), served));  // same name and port
    EXPECT_TRUE(FromOtherSite(post("Origin: null\r\n"), served));
    EXPECT_TRUE(FromOtherSite(post("Origin: \r\n"), served));
    EXPECT_TRUE(FromOtherSite(post("Referer: http://evil.example/page.html\r\n"), served));
    EXPECT_TRUE(FromOtherSite(post("Referer: http://127.0.0.1:8088@evil.example/\r\n"), served));
    EXPECT_TRUE(FromOtherSite(post("Referer: file:///C:/page.html\r\n"), served));
    // The Origin decides when both came.
    EXPECT_TRUE(FromOtherSite(post("Origin: http://evil.example\r\nReferer: http://127.0.0.1:8088/\r\n"), served));
    // A GET is a page or a link, never refused for where it came from.
    EXPECT_FALSE(FromOtherSite(Parse("GET / HTTP/1.0\r\nReferer: http://evil.example/\r\n\r\n"), served));
}

TEST(SiteRules, OnlyTheOwnersAddressOrAPasswordLoginActsForTheOwner)
{
    EXPECT_TRUE(ActsForOwner(0x7F000001u, false));
    EXPECT_TRUE(ActsForOwner(0x7F000001u, true));
    EXPECT_FALSE(ActsForOwner(0xC0000207u, false));  // 192.0.2.7
    EXPECT_TRUE(ActsForOwner(0xC0000207u, true));
    EXPECT_FALSE(ActsForOwner(0x7F000002u, false));  // another loopback address is not the owner's browser
    EXPECT_FALSE(ActsForOwner(0, false));
}

TEST(SiteRules, NoPasswordReachesTheLog)
{
    EXPECT_EQ(LogRequestLine("GET /~Ann-Lee/AssistantReply.kvx?req=sesame&PW=GO&UserID=t1 HTTP/1.0"),
              "GET /~Ann-Lee/AssistantReply.kvx?req=*&PW=GO&UserID=t1 HTTP/1.0");
    EXPECT_EQ(LogRequestLine("GET /~Ann-Lee/AssistantReply.kvx?UserID=1?r%65q=open+sesame?PW=GO HTTP/1.0"),
              "GET /~Ann-Lee/AssistantReply.kvx?UserID=1?r%65q=*?PW=GO HTTP/1.0");
    // Without the login field the typed request is kept.
    EXPECT_EQ(LogRequestLine("GET /~Ann-Lee/AssistantReply.kvx?req=what+time&UserID=1 HTTP/1.0"),
              "GET /~Ann-Lee/AssistantReply.kvx?req=what+time&UserID=1 HTTP/1.0");
    EXPECT_EQ(LogRequestLine("GET /ann:pw@/~private/ HTTP/1.0"), "GET /ann:*@/~private/ HTTP/1.0");
    EXPECT_EQ(LogRequestLine("GET http://ann:pw@host/x HTTP/1.0"), "GET http:*@host/x HTTP/1.0");
    EXPECT_EQ(LogRequestLine("GET /a HTTP/1.0"), "GET /a HTTP/1.0");
    EXPECT_EQ(LogRequestLine("GET /a"), "GET /a");
    EXPECT_EQ(LogRequestLine("garbage"), "garbage");
    const std::string line = LogRequestLine("GET /x?PW=1&req=hunter2 HTTP/1.0");
    EXPECT_EQ(line.find("hunter2"), std::string::npos) << line;
}

TEST(SiteRules, FailedLoginsWaitLongerPerAddressUpToABound)
{
    LoginThrottle t;
    const std::uint32_t a = 0x7F000001u, b = 0x7F000002u;
    std::uint64_t now = 1000000, at = 0;
    ASSERT_TRUE(t.MayTry(a, now, at));
    EXPECT_EQ(at, now);
    // 1 s, 2 s, 4 s ... after each failure in a row.
    std::uint64_t expected = LoginThrottle::kFirstDelayMs;
    for (int i = 0; i < 10; ++i) {
        ASSERT_TRUE(t.MayTry(a, now, at)) << i;
        const std::uint64_t answer = t.Failed(a, now);
        EXPECT_EQ(answer - now, expected) << i;
        // Meanwhile the address is not even checked; its answer waits too.
        EXPECT_FALSE(t.MayTry(a, now + 1, at));
        EXPECT_EQ(at, answer);
        // Another address is not slowed down.
        std::uint64_t other = 0;
        EXPECT_TRUE(t.MayTry(b, now + 1, other));
        EXPECT_EQ(other, now + 1);
        now = answer;
        expected = std::min<std::uint64_t>(expected * 2, LoginThrottle::kMaxDelayMs);
    }
    EXPECT_EQ(expected, LoginThrottle::kMaxDelayMs);
    // A success forgets the address.
    t.Succeeded(a);
    ASSERT_TRUE(t.MayTry(a, now, at));
    EXPECT_EQ(t.Failed(a, now) - now, LoginThrottle::kFirstDelayMs);
    // So does a quiet quarter of an hour.
    now += 2000;
    t.Failed(a, now);
    now += LoginThrottle::kForgetMs;
    ASSERT_TRUE(t.MayTry(a, now, at));
    EXPECT_EQ(t.Failed(a, now) - now, LoginThrottle::kFirstDelayMs);
}

TEST(SiteRules, TheLoginDelayKeepsABoundedTable)
{
    LoginThrottle t;
    for (std::uint32_t i = 0; i < LoginThrottle::kMaxAddresses + 100; ++i)
        t.Failed(0x0A000000u + i, 1000 + i);
    EXPECT_EQ(t.Size(), LoginThrottle::kMaxAddresses);
    std::uint64_t at = 0;
    // The newest stay slowed down; the oldest were forgotten first.
    EXPECT_FALSE(t.MayTry(0x0A000000u + LoginThrottle::kMaxAddresses + 99, 1001 + LoginThrottle::kMaxAddresses, at));
    EXPECT_TRUE(t.MayTry(0x0A000000u, 1001 + LoginThrottle::kMaxAddresses, at));
}

TEST(SiteRules, TheAssistantFormAndItsSteps)
{
    const std::vector<std::string> exits = {"exit", "quit", "bye"};
    auto post = [&](const std::string& body) {
        return ReadAssistantForm(Parse("POST /f HTTP/1.0\r\nContent-Length: " + std::to_string(body.size()) +
                                       "\r\n\r\n", body),
                                 exits);
    };
    AssistantForm f = post("UserID=t42&req=what+time+is+it%3F&B1=Go%21");
    EXPECT_EQ(f.user, "t42");
    EXPECT_TRUE(f.smallDevice);
    EXPECT_EQ(f.req, "what time is it?");
    EXPECT_EQ(ChooseAssistantStep(f, true), STEP_REQUEST);
    EXPECT_EQ(ChooseAssistantStep(f, false), STEP_NO_SESSION);

    // "|" typed by the user opens no field of the message's text.
    f = post("UserID=a&MessageID=12&EmAddr=x%7CB3%3DX&MBody=1+%7C+2");
    EXPECT_EQ(f.messageId, 12);
    EXPECT_EQ(ChooseAssistantStep(f, true), STEP_MESSAGE);
    FormFields back = SplitFormText(f.actionText);
    EXPECT_EQ(FormValue(back, "EmAddr"), "x\xA6" "B3=X");
    EXPECT_EQ(FormValue(back, "MBody"), "1 \xA6 2");
    bool closed = false;
    FormValue(back, "B3", &closed);
    EXPECT_FALSE(closed);
    f = post("UserID=a&MessageID=12&B3=X");
    EXPECT_EQ(f.actionText, "ClosE");

    EXPECT_EQ(ChooseAssistantStep(post("UserID=a&req=sesame&PW=GO"), false), STEP_LOGIN);
    EXPECT_EQ(ChooseAssistantStep(post("UserID=a&req=bye&PW=GO"), true), STEP_LOGOUT);
    EXPECT_EQ(ChooseAssistantStep(post("UserID=a&req=goodbye+now&B1=Go"), true), STEP_LOGOUT);
    EXPECT_EQ(ChooseAssistantStep(post("UserID=a&B2=X"), true), STEP_LOGOUT);
    EXPECT_EQ(ChooseAssistantStep(post("UserID=a&COMPOSE=Compose"), true), STEP_COMPOSE);
    EXPECT_EQ(ChooseAssistantStep(post("UserID=a&COMPOSE=Compose&B1=Go"), true), STEP_REQUEST);
    EXPECT_EQ(ChooseAssistantStep(post("UserID=a&MessageID=x1"), true), STEP_REQUEST);
    // An id of more than nine digits is no id, however many digits it has.
    for (const char* id : {"1234567890", "55555555555555555555555555"})
        EXPECT_EQ(post(std::string("UserID=a&MessageID=") + id).messageId, 0) << id;
    EXPECT_EQ(ChooseAssistantStep(post("req=x&B1=Go"), true), STEP_NOT_ANSWERED);

    // The pages' links join their fields with "?".
    AssistantForm link = ReadAssistantForm(
        Parse("GET /~Ann-Lee/AssistantReply.kvx?req=FullMsgRead?UserID=u1?MessageID=7 HTTP/1.0\r\n\r\n"), exits);
    EXPECT_EQ(link.user, "u1");
    EXPECT_EQ(link.messageId, 7);
    EXPECT_EQ(ChooseAssistantStep(link, true), STEP_MESSAGE);

    // A login in a URL (any page can make a browser fetch one) is no login
    // attempt, with a session or without.
    AssistantForm got = ReadAssistantForm(
        Parse("GET /~Ann-Lee/AssistantReply.kvx?req=wrong?PW=GO?UserID=u1 HTTP/1.0\r\n\r\n"), exits);
    EXPECT_FALSE(got.posted);
    EXPECT_EQ(ChooseAssistantStep(got, false), STEP_NO_SESSION);
    EXPECT_EQ(ChooseAssistantStep(got, true), STEP_NO_SESSION);
    EXPECT_TRUE(post("UserID=u1&req=wrong&PW=GO").posted);
}

TEST(SiteRules, RoutesByFileName)
{
    EXPECT_EQ(RouteSiteRequest("favicon.ico", false, false, true, false), ROUTE_FAVICON);
    EXPECT_EQ(RouteSiteRequest("zlm_vnd_logo.jpg", true, false, false, true), ROUTE_LOGO);
    EXPECT_EQ(RouteSiteRequest("login.html", true, false, false, true), ROUTE_ENTRY);
    EXPECT_EQ(RouteSiteRequest("login.html", false, false, false, true), ROUTE_FILE);
    EXPECT_EQ(RouteSiteRequest("log.htm", true, false, false, true), ROUTE_SMALL_ENTRY);
    EXPECT_EQ(RouteSiteRequest("AssistantReply.kvx", true, false, true, false), ROUTE_UNAUTHORIZED);
    EXPECT_EQ(RouteSiteRequest("AssistantReply.kvx", true, false, false, true), ROUTE_FORM);
    EXPECT_EQ(RouteSiteRequest("AssistantReply.kvx", true, false, false, true, true), ROUTE_ATTACHMENT);
    EXPECT_EQ(RouteSiteRequest("x.txt", false, false, true, false), ROUTE_UNAUTHORIZED);
    EXPECT_EQ(RouteSiteRequest("x.txt", true, false, false, true), ROUTE_ATTACHMENT);
    EXPECT_EQ(RouteSiteRequest("sub/", false, true, true, true), ROUTE_FOLDER);
    EXPECT_EQ(RouteSiteRequest("a.txt", false, false, false, true), ROUTE_FILE);
}
