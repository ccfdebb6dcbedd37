// Writing messages: what we send must read back through our own parser, and
// (under Wine, in the interoperability test) through Python's email package.
#include <gtest/gtest.h>

#include "core/message_ids.h"
#include "core/mime_composer.h"
#include "core/mime_parser.h"

using namespace vxmail;

namespace {
// Builds one message that exercises the composer's encodings: display names that are empty,
// contain a comma or hold UTF-8 bytes, a non-ASCII subject, and a body mixing LF and CRLF with a
// line that starts with a dot.
OutgoingMessage Sample() {
    OutgoingMessage m;
    m.from = {"Vindalex Assistant", "assistant@example.com"};
    // The comma inside the second display name must be quoted on output, or the parser would split
    // it into three recipients instead of the two checked later.
    m.to = {{"", "john@example.org"}, {"Smith, Anna", "anna@example.net"}};
    m.cc = {{"J\xC3\xBCrgen", "j@example.de"}};
    m.bcc = {{"", "hidden@example.org"}};
    m.subject = "Re: caf\xC3\xA9 prices \xE2\x82\xAC";
    m.text = "Line one\nLine two\r\n.starts with a dot\n";
    // The local wall-clock time is paired with an offset of 7200 seconds, which the Date header
    // renders as +0200.
    m.date = {2001, 5, 8, 14, 7, 0};
    m.dateOffset = 7200;
    m.messageId = "123.P1Q0.host@example.com";
    return m;
}
} // namespace

TEST(MimeComposer, PlainMessageReadsBack) {
    OutgoingMessage m = Sample();
    std::string raw = ComposeMessage(m);
    EXPECT_NE(raw.find("Date: Tue, 8 May 2001 14:07:00 +0200\r\n"), std::string::npos);
    EXPECT_NE(raw.find("Message-ID: <123.P1Q0.host@example.com>\r\n"), std::string::npos);
    EXPECT_NE(raw.find("MIME-Version: 1.0\r\n"), std::string::npos);
    // Bcc recipients are omitted from the composed text unless writeBcc is set, as the end of this
    // test shows.
    EXPECT_EQ(raw.find("hidden@example.org"), std::string::npos);   // blind copies stay blind
    // Every line must end in CRLF and every byte must be 7-bit, so the UTF-8 subject and names
    // have to reach the output in encoded form.
    for (size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] == '\n') {
            ASSERT_TRUE(i > 0 && raw[i - 1] == '\r') << "bare LF at " << i;
        }
        ASSERT_LT((unsigned char)raw[i], 0x80) << "8-bit byte at " << i;
    }
    MimeMessage back = ParseMime(raw);
    EXPECT_EQ(back.subject, m.subject);
    EXPECT_EQ(back.originator.name, "Vindalex Assistant");
    EXPECT_EQ(back.originator.address, "assistant@example.com");
    ASSERT_EQ(back.to.size(), 2u);
    EXPECT_EQ(back.to[1].name, "Smith, Anna");
    ASSERT_EQ(back.cc.size(), 1u);
    EXPECT_EQ(back.cc[0].name, "J\xC3\xBCrgen");
    // Both LF and CRLF in the source come back as LF, and the leading dot survives the round trip
    // unchanged.
    EXPECT_EQ(back.text, "Line one\nLine two\n.starts with a dot\n");
    // 14:07 at +0200 is 12:07 UTC, which is 11450 days plus 43620 seconds after the epoch, giving
    // 989323620.
    EXPECT_EQ(back.date, 989323620);

    m.writeBcc = true;
    EXPECT_NE(ComposeMessage(m).find("Bcc: <hidden@example.org>\r\n"), std::string::npos);
}

TEST(MimeComposer, AutomaticAnswersAreMarkedAndReadBackAsAutomatic) {
    OutgoingMessage m = Sample();
    // With neither flag set, no Auto-Submitted field is written, and the parser reports the
    // message as not automatic.
    EXPECT_EQ(ComposeMessage(m).find("Auto-Submitted"), std::string::npos);
    EXPECT_FALSE(ParseMime(ComposeMessage(m)).automatic);
    m.automatic = true;
    const std::string raw = ComposeMessage(m);
    EXPECT_NE(raw.find("\r\nAuto-Submitted: auto-replied\r\n"), std::string::npos);
    EXPECT_TRUE(ParseMime(raw).automatic);
    // A notice the mail client writes itself: auto-generated, once.
    m.generated = true;
    const std::string notice = ComposeMessage(m);
    EXPECT_NE(notice.find("\r\nAuto-Submitted: auto-generated\r\n"), std::string::npos);
    EXPECT_EQ(notice.find("auto-replied"), std::string::npos);
    EXPECT_TRUE(ParseMime(notice).automatic);
}

TEST(MimeComposer, AttachmentsAreBase64PartsWithTheirNames) {
    OutgoingMessage m = Sample();
    std::string binary;
    // Because 7 is coprime with 256, the 1000 values of i*7 cover every byte value, including NUL,
    // CR and LF, so the base64 round trip is tested on arbitrary data.
    for (int i = 0; i < 1000; ++i) binary += char(i * 7);
    // The second attachment holds CRLFs and a line that looks like a multipart delimiter, and its
    // content must still read back intact; the third attachment is empty.
    m.attachments = {{"picture.jpg", binary}, {"r\xC3\xA9sum\xC3\xA9.txt", "text\r\n--=_VxMail_ inside\r\n"}, {"empty", ""}};
    std::string raw = ComposeMessage(m);
    EXPECT_NE(raw.find("Content-Type: image/jpeg; name=\"picture.jpg\""), std::string::npos);
    // A non-ASCII file name is carried as an extended filename* parameter, with its UTF-8 bytes
    // percent-encoded.
    EXPECT_NE(raw.find("filename*=utf-8''r%C3%A9sum%C3%A9.txt"), std::string::npos);
    MimeMessage back = ParseMime(raw);
    EXPECT_EQ(back.text, "Line one\nLine two\n.starts with a dot\n");
    ASSERT_EQ(back.attachments.size(), 3u);
    EXPECT_EQ(back.attachments[0].fileName, "picture.jpg");
    EXPECT_EQ(back.attachments[0].data, binary);
    EXPECT_EQ(back.attachments[1].fileName, "r\xC3\xA9sum\xC3\xA9.txt");
    EXPECT_EQ(back.attachments[1].data, "text\r\n--=_VxMail_ inside\r\n");
    EXPECT_EQ(back.attachments[2].data, "");
}

TEST(MimeComposer, LongAsciiLinesAreEncoded) {
    OutgoingMessage m = Sample();
    // A single line of 2000 characters is longer than a mail line may be, so the body is sent as
    // quoted-printable, and its soft line breaks must vanish again on reading.
    m.text = std::string(2000, 'a');
    std::string raw = ComposeMessage(m);
    EXPECT_NE(raw.find("quoted-printable"), std::string::npos);
    EXPECT_EQ(ParseMime(raw).text, m.text);
    // The extension is matched without regard to case, and a name with no extension falls back to
    // application/octet-stream.
    EXPECT_EQ(MediaTypeFor("x.PNG"), "image/png");
    EXPECT_EQ(MediaTypeFor("noext"), "application/octet-stream");
}

// The conversation a reply joins, read from a message's own fields: only ids
// that are safe to write into a header again are kept.
TEST(MessageIds, TheConversationOfAMessageKeepsOnlyUsableIds) {
    // This id is 274 characters long, which is enough for it to be refused as too long.
    const std::string longId = "<" + std::string(260, 'x') + "@example.org>";
    // Each case pairs a Message-ID and a References value with the expected conversation, given as
    // one space-separated string that ends with the message's own id.
    const struct {
        const char* what;
        std::string messageId, references, conversation;
    } cases[] = {
        {"own id only", "<1@example.org>", "", "<1@example.org>"},
        {"references first", "<3@example.org>", "<1@example.org> <2@example.org>",
         "<1@example.org> <2@example.org> <3@example.org>"},
        {"folded and commented references", "<3@b>", "<1@b>\r\n\t(first) <2@b>", "<1@b> <2@b> <3@b>"},
        {"own id among the references is named once, last", "<2@b>", "<2@b> <1@b>", "<1@b> <2@b>"},
        {"no own id: nothing to answer", "", "<1@b>", ""},
        {"own id without brackets", "1@example.org", "", ""},
        {"own id without @", "<12345>", "", ""},
        {"line break inside the id", "<1@b\r\nBcc: victim@example.org>", "", ""},
        {"blank inside the id", "<1@b Bcc: victim@example.org>", "", ""},
        {"8-bit byte inside the id", "<1\xC3\xA9@b>", "", ""},
        {"an id too long", longId, "", ""},
        {"bad references are passed over", "<3@b>", "<x\r\ny@b> <<2@b> <a b@c> <1@b", "<2@b> <3@b>"},
        {"brackets only", "<", "<<<<>>>>", ""},
    };
    for (const auto& c : cases) {
        // The trace labels any failing expectation with the case's description.
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ConversationOf(c.messageId, c.references), c.conversation);
    }

    // A long thread keeps its first message and its latest ones within the bound.
    std::string refs;
    // With 200 referenced ids, the conversation must be trimmed to kMaxConversationLength, keeping
    // the first id and the newest ones, followed by the message's own id.
    for (int i = 0; i < 200; ++i) refs += "<" + std::to_string(i) + ".thread@example.org> ";
    const std::string thread = ConversationOf("<own@example.org>", refs);
    EXPECT_LE(thread.size(), kMaxConversationLength);
    EXPECT_EQ(thread.rfind("<0.thread@example.org> ", 0), 0u) << thread;
    EXPECT_NE(thread.find("<199.thread@example.org> <own@example.org>"), std::string::npos) << thread;
    EXPECT_EQ(thread.find("<1.thread@example.org>"), std::string::npos);

    // A field of nothing but brackets is read in one pass (no answer is the check).
    EXPECT_TRUE(MessageIds(std::string(64 * 1024, '<')).empty());
    // Neither field contains a valid id, so the result is empty; the point of these inputs is that
    // they must not take long to scan.
    EXPECT_TRUE(MessageIds(std::string(32 * 1024, '<') + std::string(32 * 1024, '>')).empty());
}

TEST(MimeComposer, AnAnswerNamesItsConversation) {
    OutgoingMessage m = Sample();
    EXPECT_EQ(ComposeMessage(m).find("In-Reply-To"), std::string::npos);
    EXPECT_EQ(ComposeMessage(m).find("References"), std::string::npos);

    // In-Reply-To names only the last id, while References lists all of them, folding each id
    // after the first onto a continuation line that starts with a space.
    m.references = MessageIds("<1@example.org> <2@example.org>");
    std::string raw = ComposeMessage(m);
    EXPECT_NE(raw.find("\r\nIn-Reply-To: <2@example.org>\r\nReferences: <1@example.org>\r\n <2@example.org>\r\n"),
              std::string::npos)
        << raw.substr(0, raw.find("MIME-Version"));
    MimeMessage back = ParseMime(raw);
    EXPECT_EQ(back.references, "<1@example.org> <2@example.org>");
    EXPECT_EQ(back.text, "Line one\nLine two\n.starts with a dot\n");

    // Whoever hands the ids over, one that could start a field of its own is left out.
    m.references = {"<1@b>\r\nBcc: victim@example.org", "<ok@b>", "<2@b\nX-Evil: 1>", "no-brackets@b"};
    raw = ComposeMessage(m);
    EXPECT_EQ(raw.find("victim"), std::string::npos);
    EXPECT_EQ(raw.find("X-Evil"), std::string::npos);
    EXPECT_NE(raw.find("In-Reply-To: <ok@b>\r\nReferences: <ok@b>\r\n"), std::string::npos);
    // When no usable id remains, neither In-Reply-To nor References is written.
    m.references = {"<1@b>\r\nBcc: victim@example.org"};
    EXPECT_EQ(ComposeMessage(m).find("In-Reply-To"), std::string::npos);
}
