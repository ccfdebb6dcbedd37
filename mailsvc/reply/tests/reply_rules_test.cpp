// How an answer chooses its road and names its web copies.
#include "reply/answer_memory.h"
#include "reply/reply_rules.h"

#include <gtest/gtest.h>

TEST(ReplyRules, RequesterDecidesBeforeTheCallersMode)
{
    struct Case {
        const char* to;
        int mode, expect;
    } cases[] = {
        {"Current User", 0, 1},
        {"Current User", 2, 1},
        {"current user", 0, 0},        // exact case only
        {"Current User ", 0, 0},       // whole text only
        {"Web Request7", 0, 2},
        {"Web Request", 9, 2},
        {"Web Reques", 0, 0},          // ten characters are not enough
        {"web request7", 0, 0},
        {"someone@example.com", 0, 0},
        {"someone@example.com", 5, 5},
        {"alice", 9, 9},
        {"", -1, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(reply::DeliveryMode(c.to, c.mode), c.expect) << c.to << " " << c.mode;
}

TEST(ReplyRules, WebUserFollowsTheMarkerOrIsTheWholeRequester)
{
    EXPECT_STREQ(reply::WebUser("Web Request7", 2), "7");
    EXPECT_STREQ(reply::WebUser("Web Request", 2), "");
    EXPECT_STREQ(reply::WebUser("short", 2), "");
    EXPECT_STREQ(reply::WebUser("Web Requestuser 42", 2), "user 42");
    EXPECT_STREQ(reply::WebUser("alice", 9), "alice");
}

TEST(ReplyRules, AWebRequestersSessionIdIsNeverShown)
{
    EXPECT_STREQ(reply::ShownRequester("Web Request0123456789abcdef0123456789abcdef"), "the web user");
    EXPECT_STREQ(reply::ShownRequester("Web Requestt42"), "the web user");
    EXPECT_STREQ(reply::ShownRequester("Current User"), "Current User");
    EXPECT_STREQ(reply::ShownRequester("ann@example.com"), "ann@example.com");
}

TEST(ReplyRules, WebCopyNames)
{
    EXPECT_STREQ(reply::WebCopyName("12ab", "C:\\t\\pic.jpg"), "12ab-pic.jpg");
    EXPECT_STREQ(reply::WebCopyName("3", "C:\\b\\y"), "3-y");
    EXPECT_STREQ(reply::WebCopyName("1", "archive.tar.gz"), "1-archive.tar.gz");
}

// A mail that only sends back what the assistant answered its sender (a
// responder quoting it) is told from a request that brings something new.
TEST(ReplyRules, AMailThatOnlyRepeatsAnAnswerIsKnown)
{
    reply::AnswerMemory memory;
    memory.Note("bot@Example.org", "It is 10:42 in London.\r\nHave a good day.\r\n");
    memory.Note("person@example.org", "Your file is attached.\r\n");
    struct Case {
        const char* from;
        const char* text;
        bool repeats;
    } cases[] = {
        {"bot@example.org", "It is 10:42 in London.\r\nHave a good day.\r\n", true},
        {"bot@EXAMPLE.ORG", "On Monday, Vindi wrote:\r\n> It is 10:42   in London.\r\n>\r\n> Have a good day.", true},
        {"bot@example.org", "have a good day.", true},
        // Part of a line is written anew: lines are compared whole.
        {"bot@example.org", "London.", false},
        {"bot@example.org", "It is 10:42\r\n> in London.", false},
        {"bot@example.org", "Have a good day", false},
        {"bot@example.org", "What time is it in Paris?\r\n> It is 10:42 in London.", false},
        {"bot@example.org", "", false},
        {"bot@example.org", "\r\n>\r\n", false},
        {"Bot@example.org", "It is 10:42 in London.", false},  // another mailbox
        {"person@example.org", "It is 10:42 in London.", false},
        {"stranger@example.org", "Your file is attached.", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(memory.OnlyRepeats(c.from, c.text), c.repeats) << c.from << ": " << c.text;

    // The newest few answers of an address are kept, and a bounded number of addresses.
    for (int i = 0; i < reply::AnswerMemory::kPerAddress; ++i) {
        CString text;
        text.Format("Answer number %c", 'a' + i);
        memory.Note("bot@example.org", text);
    }
    EXPECT_FALSE(memory.OnlyRepeats("bot@example.org", "It is 10:42 in London."));
    EXPECT_TRUE(memory.OnlyRepeats("bot@example.org", "answer number a"));
    for (int i = 0; i < reply::AnswerMemory::kAddresses; ++i) {
        CString address;
        address.Format("p%d@example.org", i);
        memory.Note(address, "x");
    }
    EXPECT_FALSE(memory.OnlyRepeats("bot@example.org", "answer number a"));
}
