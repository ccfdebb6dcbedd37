// The SMTP dialogue against scripted server replies.
#include <gtest/gtest.h>

#include <deque>

#include "core/mime_composer.h"
#include "core/outbox_queue.h"
#include "core/smtp_client.h"

using namespace vxmail;

namespace {
// Answers each command with the next scripted reply lines; records what was sent.
class ScriptedServer : public SmtpTransport {
public:
    explicit ScriptedServer(std::deque<std::string> replies) : m_replies(std::move(replies)) {}
    bool Send(const std::string& bytes) override {
        sent += bytes;
        return !failSends;
    }
    bool ReadLine(std::string& line) override {
        if (m_replies.empty()) return false;
        line = m_replies.front();
        m_replies.pop_front();
        return true;
    }
    std::string sent;
    bool failSends = false;

private:
    std::deque<std::string> m_replies;
};
} // namespace

TEST(SmtpClient, FullDialogueWithDotStuffing) {
    ScriptedServer s({"220 ready", "250-hello", "250-SIZE 1000", "250 OK", "250 sender ok", "250 rcpt 1",
                      "251 rcpt 2", "354 go", "250 queued", "221 bye"});
    SmtpOutcome r = SmtpDeliver(s, "client.example", "a@x.org", {"b@y.org", "c@z.org"},
                                "Subject: t\r\n\r\n.leading dot\nbare LF\r\nend");
    EXPECT_TRUE(r.delivered);
    EXPECT_EQ(s.sent,
              "EHLO client.example\r\nMAIL FROM:<a@x.org>\r\nRCPT TO:<b@y.org>\r\nRCPT TO:<c@z.org>\r\nDATA\r\n"
              "Subject: t\r\n\r\n..leading dot\r\nbare LF\r\nend\r\n.\r\nQUIT\r\n");
}

TEST(SmtpClient, FallsBackToHelo) {
    ScriptedServer s({"220 old", "502 no EHLO", "250 hi", "250 ok", "250 ok", "354 go", "250 ok", "221 bye"});
    EXPECT_TRUE(SmtpDeliver(s, "h", "a@x.org", {"b@y.org"}, "x").delivered);
    EXPECT_NE(s.sent.find("HELO h\r\n"), std::string::npos);
}

TEST(SmtpClient, FailuresNameTheirStage) {
    struct Case { std::deque<std::string> replies; const char* stage; int code; } cases[] = {
        {{"554 go away"}, "greeting", 554},
        {{}, "greeting", 0},                                             // silence / timeout
        {{"220 ok", "250 ok", "451 try later"}, "mail", 451},
        {{"220 ok", "250 ok", "250 ok", "550 no such user", "250 reset"}, "rcpt", 550},
        {{"220 ok", "250 ok", "250 ok", "250 ok", "554 no data"}, "data", 554},
        {{"220 ok", "250 ok", "250 ok", "250 ok", "354 go", "552 too big"}, "message", 552},
        {{"garbage"}, "greeting", 0},
    };
    for (Case& c : cases) {
        ScriptedServer s(c.replies);
        SmtpOutcome r = SmtpDeliver(s, "h", "a@x.org", {"b@y.org"}, "body");
        EXPECT_FALSE(r.delivered);
        EXPECT_EQ(r.stage, c.stage);
        EXPECT_EQ(r.code, c.code);
    }
}

TEST(SmtpClient, RefusesInjectedAddressesAndEndlessReplies) {
    ScriptedServer s({"220 ok"});
    EXPECT_FALSE(SmtpDeliver(s, "h", "a@x.org\r\nRCPT TO:<evil@x>", {"b@y.org"}, "x").delivered);
    EXPECT_TRUE(s.sent.empty());
    std::deque<std::string> endless(500, "220-more");
    ScriptedServer e(endless);
    EXPECT_FALSE(SmtpDeliver(e, "h", "a@x.org", {"b@y.org"}, "x").delivered);
    EXPECT_EQ(DotStuff(".\r\n..\n"), "..\r\n...\r\n");
}

TEST(OutboxQueue, QueuedMailKeepsBlindCopiesOffTheWire) {
    const std::string stored =
        "From: Vindi <vindi@example.org>\r\nTo: Anna <anna@example.net>, bob@example.net\r\n"
        "Cc: \"Carl, C.\" <carl@example.net>\r\nBcc: hidden@example.org,\r\n second@example.org\r\n"
        "Subject: Bcc: not a field\r\n\r\nBcc: a body line stays\r\n";
    QueuedMail q;
    ASSERT_TRUE(ReadQueuedMail(stored, q));
    EXPECT_EQ(q.from, "vindi@example.org");
    EXPECT_EQ(q.recipients, (std::vector<std::string>{"anna@example.net", "bob@example.net", "carl@example.net",
                                                      "hidden@example.org", "second@example.org"}));
    EXPECT_EQ(q.wire,
              "From: Vindi <vindi@example.org>\r\nTo: Anna <anna@example.net>, bob@example.net\r\n"
              "Cc: \"Carl, C.\" <carl@example.net>\r\nSubject: Bcc: not a field\r\n\r\nBcc: a body line stays\r\n");
}

// A stored answer names its key first; the key never goes on the wire, nor
// into the copy kept for the user, and a key that would break the header is
// not written at all.
TEST(OutboxQueue, AnAnswersKeyStaysInTheOutbox) {
    OutgoingMessage m;
    m.from = {"", "vindi@example.org"};
    m.to = {{"", "anna@example.net"}};
    m.bcc = {{"", "hidden@example.org"}};
    m.subject = "Done";
    m.text = "Sent.";
    m.messageId = "1@example.org";
    m.answerKey = "1700.M1P1.x 11bb#0";
    m.writeBcc = true;
    const std::string stored = ComposeMessage(m);
    EXPECT_EQ(stored.rfind("X-VxMail-Answer: 1700.M1P1.x 11bb#0\r\nDate: ", 0), 0u) << stored;
    QueuedMail q;
    ASSERT_TRUE(ReadQueuedMail(stored, q));
    EXPECT_EQ(q.answerKey, m.answerKey);
    EXPECT_EQ(q.wire.find("X-VxMail"), std::string::npos);
    EXPECT_EQ(q.wire.find("Bcc:"), std::string::npos);
    EXPECT_EQ(q.recipients, (std::vector<std::string>{"anna@example.net", "hidden@example.org"}));
    const std::string kept = WithoutAnswerKey(stored);
    EXPECT_EQ(kept.find("X-VxMail"), std::string::npos);
    EXPECT_NE(kept.find("hidden@example.org"), std::string::npos);
    EXPECT_EQ(kept, stored.substr(stored.find("Date: ")));

    for (const char* unsafe : {"a\r\nBcc: x@example.org", "a\nb", ""}) {
        m.answerKey = unsafe;
        EXPECT_EQ(ComposeMessage(m).find("X-VxMail"), std::string::npos) << unsafe;
    }
    // What is sent as it is written carries no key.
    m.answerKey = "1700.M1P1.x 11bb#0";
    m.writeBcc = false;
    EXPECT_EQ(ComposeMessage(m).find("X-VxMail"), std::string::npos);
}

TEST(OutboxQueue, ANoticeOfTheClientsOwnIsKnownByItsAutoSubmittedField) {
    // (field, whether the queued mail is a notice the client wrote itself)
    const std::pair<const char*, bool> cases[] = {
        {"", false},
        {"Auto-Submitted: auto-generated\r\n", true},
        {"AUTO-SUBMITTED:   Auto-Generated; x=1\r\n", true},
        {"Auto-Submitted:\r\n auto-generated\r\n", true},
        {"Auto-Submitted: auto-replied\r\n", false},
        {"Auto-Submitted: no\r\n", false},
        {"X-Auto-Submitted: auto-generated\r\n", false},
    };
    for (const auto& c : cases) {
        QueuedMail q;
        ASSERT_TRUE(ReadQueuedMail(std::string("From: v@example.org\r\nTo: a@example.net\r\n") + c.first +
                                       "Subject: s\r\n\r\nAuto-Submitted: auto-generated\r\n",
                                   q))
            << c.first;
        EXPECT_EQ(q.generated, c.second) << c.first;
    }
}

// Whose bounces an answer brings: the envelope sender. A copy marked
// "Return-Path: <>", and a notice of the client's own, go with the null
// sender; Return-Path never goes on the wire (the receiving end writes it).
TEST(OutboxQueue, TheEnvelopeSenderIsNullForMailWhoseBouncesReachNobody) {
    struct Case { const char* fields; const char* envelope; } cases[] = {
        {"", "v@example.org"},
        {"Auto-Submitted: auto-replied\r\n", "v@example.org"},
        {"Return-Path: <>\r\n", ""},
        {"Return-Path:   <>  \r\n", ""},
        {"Auto-Submitted: auto-generated\r\n", ""},
        // Only the null sender is taken from the field: an address there is
        // no one's to choose but the profile's.
        {"Return-Path: <other@example.net>\r\n", "v@example.org"},
        {"Return-Path: <> x\r\n", "v@example.org"},
    };
    for (const Case& c : cases) {
        QueuedMail q;
        ASSERT_TRUE(ReadQueuedMail(std::string("From: Vindi <v@example.org>\r\nTo: a@example.net\r\n") + c.fields +
                                       "Subject: s\r\n\r\nReturn-Path: <>\r\n",
                                   q))
            << c.fields;
        EXPECT_EQ(q.envelopeFrom, c.envelope) << c.fields;
        EXPECT_EQ(q.from, "v@example.org") << c.fields;
        EXPECT_EQ(q.wire.find("Return-Path"), q.wire.find("\r\n\r\n") + 4) << c.fields;   // the body's line alone
    }
    // As the composer stores it: after the answer key, which stays first.
    OutgoingMessage m;
    m.from = {"", "v@example.org"};
    m.to = {{"", "stranger@example.net"}};
    m.subject = "Request refused.";
    m.text = "No.";
    m.messageId = "2@example.org";
    m.answerKey = "1700.M2P1.x 22cc#0";
    m.automatic = m.nullReturnPath = m.writeBcc = true;
    const std::string stored = ComposeMessage(m);
    EXPECT_EQ(stored.rfind("X-VxMail-Answer: 1700.M2P1.x 22cc#0\r\nReturn-Path: <>\r\nDate: ", 0), 0u) << stored;
    QueuedMail q;
    ASSERT_TRUE(ReadQueuedMail(stored, q));
    EXPECT_EQ(q.answerKey, m.answerKey);
    EXPECT_EQ(q.envelopeFrom, "");
    EXPECT_EQ(q.wire.find("Return-Path"), std::string::npos);
    // What is sent as it is written names no envelope.
    m.writeBcc = false;
    EXPECT_EQ(ComposeMessage(m).find("Return-Path"), std::string::npos);
}

TEST(OutboxQueue, MailWithoutSenderOrRecipientCannotGo) {
    const char* cases[] = {
        "To: a@example.net\r\n\r\nno From\r\n",
        "From: <>\r\nTo: a@example.net\r\n\r\nempty From\r\n",
        "From: v@example.org\r\nSubject: nobody\r\n\r\nno recipient\r\n",
        "From: v@example.org\r\nTo: Undisclosed recipients:;\r\n\r\nonly a group name\r\n",
    };
    for (const char* c : cases) {
        QueuedMail q;
        EXPECT_FALSE(ReadQueuedMail(c, q)) << c;
    }
}

TEST(OutboxQueue, RetriesPauseLongerUpToABound) {
    unsigned last = 0;
    for (unsigned failures = 1; failures < 40; ++failures) {
        unsigned d = RetryDelaySeconds(failures);
        EXPECT_GE(d, last);
        EXPECT_LE(d, 300u);
        last = d;
    }
    EXPECT_LE(RetryDelaySeconds(1), 10u);
    EXPECT_EQ(last, 300u);
}

TEST(OutboxQueue, OnlyARefusalOfTheMessageIsFinal) {
    struct Case { const char* stage; int code; bool final; } cases[] = {
        {"rcpt", 550, true}, {"message", 552, true}, {"data", 554, true},
        {"rcpt", 450, false}, {"message", 451, false}, {"message", 0, false},   // passing, or silence
        {"greeting", 554, false}, {"mail", 550, false}, {"connect", 0, false},  // the relay's or the profile's
    };
    for (const Case& c : cases) {
        SmtpOutcome o;
        o.stage = c.stage;
        o.code = c.code;
        EXPECT_EQ(RefusedForGood(o), c.final) << c.stage << " " << c.code;
    }
}

TEST(SmtpClient, AcceptedMessageIsReportedWithoutWaitingForQuit) {
    // The relay took the message; its answer to QUIT never comes.
    ScriptedServer s({"220 ok", "250 ok", "250 ok", "250 ok", "354 go", "250 queued"});
    SmtpOutcome r = SmtpDeliver(s, "h", "a@x.org", {"b@y.org"}, "x");
    EXPECT_TRUE(r.delivered);
    EXPECT_EQ(s.sent.substr(s.sent.size() - 6), "QUIT\r\n");
}

// The caller's mark comes right after the relay's final 250: nothing else
// is said to the relay before it, and no mark comes for a message the
// relay did not take.
TEST(SmtpClient, TheAcceptedMarkComesRightAfterTheFinalReply) {
    struct Case { std::deque<std::string> replies; bool marked; } cases[] = {
        {{"220 ok", "250 ok", "250 ok", "250 ok", "354 go", "250 queued"}, true},
        {{"220 ok", "250 ok", "250 ok", "250 ok", "354 go", "451 later"}, false},
        {{"220 ok", "250 ok", "250 ok", "250 ok", "354 go"}, false},
        {{"220 ok", "250 ok", "250 ok", "550 no"}, false},
    };
    for (const Case& c : cases) {
        ScriptedServer s(c.replies);
        std::string sentAtMark;
        int marks = 0;
        SmtpOutcome r = SmtpDeliver(s, "h", "a@x.org", {"b@y.org"}, "x", [&] {
            ++marks;
            sentAtMark = s.sent;
        });
        EXPECT_EQ(r.delivered, c.marked);
        EXPECT_EQ(marks, c.marked ? 1 : 0) << c.replies.back();
        if (c.marked) {
            EXPECT_EQ(sentAtMark.substr(sentAtMark.size() - 5), "\r\n.\r\n");
            EXPECT_EQ(s.sent, sentAtMark + "QUIT\r\n");
        }
    }
}

TEST(SmtpClient, TheNullSenderIsAnEmptyPath) {
    ScriptedServer s({"220 ok", "250 ok", "250 ok", "250 ok", "354 go", "250 queued"});
    EXPECT_TRUE(SmtpDeliver(s, "h", "", {"b@y.org"}, "x").delivered);
    EXPECT_NE(s.sent.find("\r\nMAIL FROM:<>\r\nRCPT TO:<b@y.org>\r\n"), std::string::npos) << s.sent;
}

// A relay that takes the whole message and drops the connection before its
// answer leaves the message unconfirmed; one that fails before leaves it not.
TEST(SmtpClient, ADroppedAnswerToTheMessageIsUnconfirmed) {
    struct Case { std::deque<std::string> replies; bool failSends; bool unconfirmed; } cases[] = {
        {{"220 ok", "250 ok", "250 ok", "250 ok", "354 go"}, false, true},
        {{"220 ok", "250 ok", "250 ok", "250 ok", "354 go", "451 later"}, false, false},
        {{"220 ok", "250 ok", "250 ok", "250 ok"}, false, false},   // dropped at DATA: nothing went
        {{"220 ok", "250 ok", "250 ok", "250 ok", "354 go"}, true, false},   // the message never went whole
    };
    for (const Case& c : cases) {
        ScriptedServer s(c.replies);
        s.failSends = c.failSends;
        SmtpOutcome r = SmtpDeliver(s, "h", "a@x.org", {"b@y.org"}, "x");
        EXPECT_FALSE(r.delivered);
        EXPECT_EQ(r.unconfirmed, c.unconfirmed) << c.replies.size() << " replies, sends fail " << c.failSends;
    }
}

// One message's trouble holds that message alone, and its tries are bounded;
// the relay's own trouble holds the outbox and costs the message nothing.
TEST(OutboxQueue, FailuresOfOneMessageAreItsOwnAndBounded) {
    auto outcome = [](const char* stage, int code, bool unconfirmed = false) {
        SmtpOutcome o;
        o.stage = stage;
        o.code = code;
        o.unconfirmed = unconfirmed;
        return o;
    };
    struct Case {
        const char* what;
        std::vector<SmtpOutcome> attempts;
        long long age;
        AfterFailure last;
        unsigned failures;
    } cases[] = {
        {"no connection", {outcome("connect", 0), outcome("connect", 0)}, 60, AfterFailure::RelayTrouble, 0},
        {"greeting 421", {outcome("greeting", 421)}, 60, AfterFailure::RelayTrouble, 0},
        {"sender 451", {outcome("mail", 451)}, 60, AfterFailure::RelayTrouble, 0},
        {"lost at a recipient", {outcome("rcpt", 0)}, 60, AfterFailure::RelayTrouble, 0},
        {"a recipient's 450", {outcome("rcpt", 450), outcome("rcpt", 450)}, 60, AfterFailure::RetryLater, 2},
        {"451 to the message", {outcome("message", 451)}, 60, AfterFailure::RetryLater, 1},
        {"one dropped answer", {outcome("message", 0, true)}, 60, AfterFailure::RetryLater, 1},
        {"a second dropped answer", {outcome("message", 0, true), outcome("rcpt", 450), outcome("message", 0, true)},
         60, AfterFailure::GiveUp, 3},
        {"refused for good", {outcome("rcpt", 550)}, 60, AfterFailure::GiveUp, 1},
        {"a 450 after a day", {outcome("rcpt", 450)}, 24 * 3600, AfterFailure::GiveUp, 1},
        {"no relay for a day", {outcome("connect", 0)}, 24 * 3600 + 5, AfterFailure::GiveUp, 1},
    };
    for (const Case& c : cases) {
        MessageTries tries;
        AfterFailure after = AfterFailure::RetryLater;
        for (const SmtpOutcome& o : c.attempts) after = JudgeFailure(o, tries, c.age);
        EXPECT_EQ(after, c.last) << c.what;
        EXPECT_EQ(tries.failures, c.failures) << c.what;
    }
}
