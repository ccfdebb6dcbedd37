// Reading real mail: the fixtures are written by make_fixtures.py with Python's
// email package (plus two hand-damaged files).
#include <gtest/gtest.h>

#include "core/mime_parser.h"
#include "testsupport/testsupport.h"

using namespace vxmail;

namespace {
// Reads a fixture from the source tree. The EXPECT is non-fatal, so a missing or empty file is
// reported with its name and the empty string is still returned and parsed.
std::string Fixture(const std::string& name) {
    std::string data = testsupport::ReadFile(testsupport::SourcePath("platform/mapi/tests/fixtures/" + name));
    EXPECT_FALSE(data.empty()) << name;
    return data;
}
} // namespace

// Each row pins the envelope and the exact note text one fixture must give. Expected strings are
// UTF-8 byte literals, so the check covers decoding into UTF-8 from whatever charset and transfer
// encoding the fixture uses.
TEST(MimeParser, EnvelopeAndTextOfEachFixture) {
    struct Case {
        const char* file;
        const char* subject;
        const char* fromName;
        const char* fromAddress;
        std::string text;        // expected note text (exact)
        size_t attachments;
    } cases[] = {
        {"plain_utf8.eml", "Gr\xC3\xBC\xC3\x9F" "e aus K\xC3\xB6ln", "J\xC3\xBCrgen M\xC3\xBCller", "juergen@example.org",
         "Hallo Vindalex,\nbitte sende mir die Liste.\nDanke \xE2\x80\x93 J\xC3\xBCrgen\n", 0},
        {"alternative.eml", "Two forms", "", "sender@example.org", "The plain form.\n", 0},
        {"html_only.eml", "Your order", "Web Shop", "shop@example.org",
         "Price: 5\xE2\x82\xAC & more\n\nLine one\nLine two\n\n* first\n* second", 0},
        {"mixed_attach.eml", "Files", "", "sender@example.org", "See the files.\n", 2},
        {"nested.eml", "Nested", "", "nest@example.org", "Nested plain text.\n", 1},
        {"qp_latin1.eml", "Prix: 10 \xE2\x82\xAC net", "", "latin@example.org",
         "Voil\xC3\xA0 le caf\xC3\xA9 \xC3\xA0 3,50 F.\n" + std::string(100, 'x') + "\n", 0},
        {"lf_no_from_no_date.eml", "No sender, no date", "", "", "Body with LF only.\nSecond line.\n", 0},
        {"forwarded.eml", "Fwd: Original note", "", "sender@example.org", "Forwarding this.\n", 1},
        {"cp1252.eml", "\xE2\x80\x9CQuoted\xE2\x80\x9D text", "", "win@example.org",
         "\xE2\x80\x9CSmart\xE2\x80\x9D quotes \xE2\x80\x93 and \xE2\x82\xAC.\n", 0},
    };
    // SCOPED_TRACE adds the fixture's name to every failure inside the loop, because the EXPECTs
    // below carry no file name of their own.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        MimeMessage m = ParseMime(Fixture(c.file));
        EXPECT_EQ(m.subject, c.subject);
        EXPECT_EQ(m.originator.name, c.fromName);
        EXPECT_EQ(m.originator.address, c.fromAddress);
        // An empty expected address means the message has no sender. hasOriginator must then be
        // false, as in the lf_no_from_no_date row, and true otherwise.
        EXPECT_EQ(m.hasOriginator, *c.fromAddress != '\0');
        EXPECT_EQ(m.text, c.text);
        EXPECT_EQ(m.attachments.size(), c.attachments);
    }
}

// Only one Cc entry is expected even though its name "Smith, Anna" holds a comma, so a comma
// inside a display name must not split the address list.
TEST(MimeParser, RecipientsAndDate) {
    MimeMessage m = ParseMime(Fixture("plain_utf8.eml"));
    ASSERT_EQ(m.to.size(), 2u);
    EXPECT_EQ(m.to[0].name, "Vindalex");
    EXPECT_EQ(m.to[1].address, "second@example.com");
    ASSERT_EQ(m.cc.size(), 1u);
    EXPECT_EQ(m.cc[0].name, "Smith, Anna");
    EXPECT_TRUE(m.hasDate);
    EXPECT_EQ(m.date, 989323620);   // 2001-05-08 12:07 UTC
    // A message without a Date field leaves hasDate false instead of producing some date value.
    EXPECT_FALSE(ParseMime(Fixture("lf_no_from_no_date.eml")).hasDate);
}

// The first attachment must hold the bytes 0 through 255 in order, each value once. Any decoding
// step that drops, merges or alters high or control bytes would fail here.
TEST(MimeParser, AttachmentsAreDecodedWithTheirNames) {
    MimeMessage m = ParseMime(Fixture("mixed_attach.eml"));
    ASSERT_EQ(m.attachments.size(), 2u);
    EXPECT_EQ(m.attachments[0].fileName, "data.bin");
    ASSERT_EQ(m.attachments[0].data.size(), 256u);
    for (int i = 0; i < 256; ++i) EXPECT_EQ((unsigned char)m.attachments[0].data[size_t(i)], i);
    EXPECT_EQ(m.attachments[1].fileName, "r\xC3\xA9sum\xC3\xA9.txt");   // RFC 2231 name
    EXPECT_EQ(m.attachments[1].data, "R\xC3\xA9sum\xC3\xA9 text\n");

    // The part named report.pdf must still come out as the single attachment, with its bytes as
    // written.
    MimeMessage nested = ParseMime(Fixture("nested.eml"));
    ASSERT_EQ(nested.attachments.size(), 1u);
    EXPECT_EQ(nested.attachments[0].fileName, "report.pdf");
    EXPECT_EQ(nested.attachments[0].data, "%PDF-1.4 fake");

    // The forwarded fixture's subject is "Fwd: Original note" and its note text is only
    // "Forwarding this.". The enclosed message becomes an attachment named after its own subject
    // with ".eml". Its raw text, including its body, is kept in the attachment data rather than
    // merged into the note.
    MimeMessage fwd = ParseMime(Fixture("forwarded.eml"));
    ASSERT_EQ(fwd.attachments.size(), 1u);
    EXPECT_EQ(fwd.attachments[0].fileName, "Original note.eml");
    EXPECT_NE(fwd.attachments[0].data.find("Original body."), std::string::npos);
}

// MimeReadOptions is built in member order. The {true, false} case gives text but no attachments,
// so the first member governs the note text and the second governs attachments. With both off,
// header fields such as Subject are still read.
TEST(MimeParser, OptionsLeaveOutBodyOrAttachments) {
    std::string raw = Fixture("mixed_attach.eml");
    MimeReadOptions envelope{false, false};
    MimeMessage e = ParseMime(raw, envelope);
    EXPECT_EQ(e.subject, "Files");
    EXPECT_TRUE(e.text.empty());
    EXPECT_TRUE(e.attachments.empty());
    MimeReadOptions noAttach{true, false};
    MimeMessage t = ParseMime(raw, noAttach);
    EXPECT_EQ(t.text, "See the files.\n");
    EXPECT_TRUE(t.attachments.empty());
}

// A damaged head still yields the fields that could be read, and the line that is no header is
// expected to turn up in the note text rather than be lost.
TEST(MimeParser, DamagedMessagesAreReadAsFarAsTheyGo) {
    MimeMessage h = ParseMime(Fixture("malformed_header.eml"));
    EXPECT_EQ(h.subject, "Broken");
    EXPECT_EQ(h.originator.address, "broken@example.org");
    EXPECT_NE(h.text.find("This line is no header"), std::string::npos);

    MimeMessage m = ParseMime(Fixture("malformed_multipart.eml"));
    EXPECT_EQ(m.text, "Text survives.");
    ASSERT_EQ(m.attachments.size(), 1u);
    EXPECT_EQ(m.attachments[0].fileName, "cut.bin");
    // The length argument is needed because the expected bytes begin with a NUL, at which a plain
    // C-string constructor would stop.
    EXPECT_EQ(m.attachments[0].data, std::string("\x00\x01\x02\x03\x04\x05\x06\x07\x08\x09", 10));
}

TEST(MimeParser, HostileStructuresStayBounded) {
    // Deep nesting, a missing boundary parameter, endless headers.
    std::string deep = "Content-Type: multipart/mixed; boundary=b0\r\n\r\n";
    // Builds 200 nested multipart levels with boundaries b0 through b199, each part opening the
    // next level. The innermost part holds only text. The test asks only that parsing returns with
    // at most 1000 attachments, not for any particular result.
    for (int i = 1; i < 200; ++i)
        deep += "--b" + std::to_string(i - 1) + "\r\nContent-Type: multipart/mixed; boundary=b" + std::to_string(i) + "\r\n\r\n";
    deep += "--b199\r\n\r\ninnermost\r\n";
    MimeMessage d = ParseMime(deep);
    EXPECT_TRUE(d.attachments.size() <= 1000);

    // A multipart type without a boundary parameter is read as a single text body. The test also
    // expects the CRLF to come back as LF.
    MimeMessage nb = ParseMime("Content-Type: multipart/mixed\r\n\r\nno boundary given\r\n");
    EXPECT_EQ(nb.text, "no boundary given\n");

    std::string many;
    // 5000 header fields precede Subject. The body after them must still be reached and read as
    // the note.
    for (int i = 0; i < 5000; ++i) many += "X-H" + std::to_string(i) + ": v\r\n";
    many += "Subject: late\r\n\r\nbody";
    MimeMessage mh = ParseMime(many);
    EXPECT_EQ(mh.text, "body");

    // A parameter section number too long to be one is ignored, not read
    // into an overflowing counter (found by the fuzzer).
    MimeMessage sec = ParseMime("Content-Type: multipart/mixed; boundary=b\r\n\r\n--b\r\n"
                                "Content-Disposition: attachment; filename*96311711411930=x.bin;"
                                " filename=kept.bin\r\n\r\ndata\r\n--b--\r\n");
    // The part still counts as one attachment and takes its name from the plain filename parameter
    // that follows.
    ASSERT_EQ(sec.attachments.size(), 1u);
    EXPECT_EQ(sec.attachments[0].fileName, "kept.bin");

    // A zero-length input must parse to an empty message with no subject and no originator.
    MimeMessage empty = ParseMime("");
    EXPECT_TRUE(empty.subject.empty());
    EXPECT_FALSE(empty.hasOriginator);
}

TEST(MimeParser, AttachmentsUpToTheBoundAreKeptTheRestCounted) {
    // A note and n attachments in one multipart/mixed.
    auto mail = [](size_t n) {
        // The first part has no name and becomes the note. Each later text/plain part carries a
        // name parameter and counts as an attachment. Part i holds its own index as its body, so
        // the last kept attachment shows exactly where keeping stopped.
        std::string m = "Subject: many\r\nContent-Type: multipart/mixed; boundary=zz\r\n\r\n"
                        "--zz\r\nContent-Type: text/plain\r\n\r\nthe note\r\n";
        for (size_t i = 0; i < n; ++i)
            m += "--zz\r\nContent-Type: text/plain; name=\"f" + std::to_string(i) + ".txt\"\r\n\r\n" +
                 std::to_string(i) + "\r\n";
        return m + "--zz--\r\n";
    };
    // For example, kMaxMimeAttachments + 1 parts keep the first kMaxMimeAttachments, ending with
    // f(kMax-1).txt, and count one as dropped. The earliest parts are kept and later ones are
    // counted.
    struct Case { size_t given, kept, dropped; } cases[] = {
        {kMaxMimeAttachments - 1, kMaxMimeAttachments - 1, 0},
        {kMaxMimeAttachments, kMaxMimeAttachments, 0},
        {kMaxMimeAttachments + 1, kMaxMimeAttachments, 1},
        {kMaxMimeAttachments * 5, kMaxMimeAttachments, kMaxMimeAttachments * 4},
    };
    for (const Case& c : cases) {
        MimeMessage m = ParseMime(mail(c.given));
        // No trailing newline is expected: the CRLF before each "--zz" delimiter belongs to the
        // boundary, not to the part. The same holds for each attachment's data.
        EXPECT_EQ(m.text, "the note") << c.given;
        ASSERT_EQ(m.attachments.size(), c.kept) << c.given;
        EXPECT_EQ(m.droppedParts, c.dropped) << c.given;
        EXPECT_EQ(m.attachments.back().fileName, "f" + std::to_string(c.kept - 1) + ".txt");
        EXPECT_EQ(m.attachments.back().data, std::to_string(c.kept - 1));
    }
    // Without attachments asked for, nothing counts as dropped.
    MimeReadOptions textOnly;
    textOnly.attachments = false;
    // With attachments off, parts past the bound are not counted as dropped either, so
    // droppedParts only reports attachments that were asked for.
    EXPECT_EQ(ParseMime(mail(kMaxMimeAttachments + 5), textOnly).droppedParts, 0u);
}

TEST(MimeParser, AutomaticMailByItsHeaderFields) {
    // Field names and values compare without regard to case, and anything after a ';' is ignored
    // ("No ; comment" still means no). X-Auto-Response-Suppress does not count although its name
    // starts like the X-Auto fields.
    struct Case { const char* fields; bool automatic; } cases[] = {
        {"Auto-Submitted: auto-replied\r\n", true},
        {"AUTO-SUBMITTED: Auto-Generated; x=y\r\n", true},
        {"Auto-Submitted: no\r\n", false},
        {"Auto-Submitted: No ; comment\r\n", false},
        {"Precedence: bulk\r\n", true},
        {"Precedence: JUNK\r\n", true},
        {"Precedence: list\r\n", true},
        {"Precedence: first-class\r\n", false},
        {"X-Autoreply: yes\r\n", true},
        {"X-Autorespond: Out of office\r\n", true},
        {"X-Auto-Response-Suppress: All\r\n", false},
        {"List-Id: Users of Vindalex <users.lists.example.org>\r\n", true},
        {"list-id: <x.example>\r\n", true},
        {"", false},
    };
    for (const Case& c : cases) {
        // The case's fields go between Subject and the blank line, so they are always part of the
        // message's own head.
        std::string mail = std::string("From: a@x.org\r\nSubject: s\r\n") + c.fields + "\r\nbody\r\n";
        EXPECT_EQ(ParseMime(mail).automatic, c.automatic) << c.fields;
    }
    // Only the message's own head counts, not an attached message's.
    EXPECT_FALSE(ParseMime("From: a@x.org\r\nContent-Type: message/rfc822\r\n\r\nAuto-Submitted: auto-replied\r\n\r\nx")
                     .automatic);
}

TEST(MimeParser, OriginatorIsTheFromAddressOnly) {
    // Whoever relays or forges a mail sets Sender, Reply-To and Return-Path:
    // none of them makes the mail somebody's.
    struct Case {
        // Every case with an address expects only the From field's first address to count: Sender,
        // Reply-To and Return-Path never supply one. "From: Nobody <>" keeps the name but still
        // gives no originator. With two From fields, the first one wins.
        const char* head;
        const char* name;
        const char* address;   // empty: no sender
    } cases[] = {
        {"From: Boss <boss@x.org>\r\nSender: s@x.org\r\nReply-To: rt@x.org\r\n", "Boss", "boss@x.org"},
        {"Sender: s@x.org\r\n", "", ""},
        {"Return-Path: <r@x.org>\r\n", "", ""},
        {"From: \r\nReply-To: rt@x.org\r\n", "", ""},
        {"From: <>\r\nReply-To: rt@x.org\r\nReturn-Path: <r@x.org>\r\n", "", ""},
        {"From: Nobody <>\r\nSender: s@x.org\r\n", "Nobody", ""},
        {"From: undisclosed\r\nReply-To: rt@x.org\r\n", "", ""},
        {"From: <not an address>\r\n", "", ""},
        {"From: a@x.org, b@y.org\r\n", "", "a@x.org"},
        // The owner's address written where it names nobody: the mail is the
        // sender's, whose address is also where its answers go.
        {"From: \"owner@x.org\" <s@evil.org>\r\n", "owner@x.org", "s@evil.org"},
        {"From: s@evil.org (owner@x.org)\r\n", "owner@x.org", "s@evil.org"},
        {"From: =?utf-8?q?owner=40x.org?= <s@evil.org>\r\n", "owner@x.org", "s@evil.org"},
        {"From: owner@x.org <s@evil.org>\r\n", "owner@x.org", "s@evil.org"},
        {"From: s@evil.org\r\nFrom: owner@x.org\r\n", "", "s@evil.org"},
    };
    for (const Case& c : cases) {
        // Subject and a body are appended so each head forms a complete message.
        MimeMessage m = ParseMime(std::string(c.head) + "Subject: s\r\n\r\nbody\r\n");
        EXPECT_EQ(m.originator.address, c.address) << c.head;
        EXPECT_EQ(m.hasOriginator, *c.address != '\0') << c.head;
        // The name is compared only when there is an address. Without an originator, the name is
        // left unchecked.
        if (*c.address) EXPECT_EQ(m.originator.name, c.name) << c.head;
    }
}

// Directory parts are cut at either slash. Each of < > : " | ? * and tab becomes '_'. Device names
// such as con and NUL get a leading '_' whatever their case or extension. Trailing dots and spaces
// are trimmed, and ".." leaves nothing.
TEST(SafeFileName, DefusesHostileNames) {
    struct Case { const char* in; const char* out; } cases[] = {
        {"report.pdf", "report.pdf"},
        {"..\\..\\windows\\system.ini", "system.ini"},
        {"/etc/passwd", "passwd"},
        {"a<b>c:d\"e|f?g*h.txt", "a_b_c_d_e_f_g_h.txt"},
        {"con.txt", "_con.txt"},
        {"NUL", "_NUL"},
        {"trailing. . ", "trailing"},
        {"..", ""},
        {"tab\there", "tab_here"},
    };
    for (const Case& c : cases) EXPECT_EQ(SafeFileName(c.in), c.out) << c.in;
    std::string longName = std::string(300, 'a') + ".txt";
    std::string safe = SafeFileName(longName);
    // A 304-byte name is shortened to at most 120 bytes, and its extension is kept at the end.
    EXPECT_LE(safe.size(), 120u);
    EXPECT_EQ(safe.substr(safe.size() - 4), ".txt");
}

// The control bytes the cases remove are E2 80 AA–AE and E2 81 A6–A9. They are removed whether the
// name came as raw UTF-8, RFC 2231 percent-encoding or an encoded word. The neighbouring sequences
// E2 80 A9 and E2 81 AA stay.
TEST(SafeFileName, BidirectionalControlsNeverReachAName) {
    // Each name as a sender's mail program may write it; the name read back
    // shows its letters in the order they are written, so "gnp.bat" stays a
    // .bat whatever the controls around it would make it look like.
    struct Case { const char* disposition; const char* name; } cases[] = {
        // UTF-8 (RFC 6532) as it stands.
        {"attachment; filename=\"photo\xE2\x80\xAEgnp.bat\"", "photognp.bat"},
        {"attachment; filename=\"\xE2\x80\xAEgnp.bat\"", "gnp.bat"},
        // RFC 2231, every control of both ranges.
        {"attachment; filename*=utf-8''a%E2%80%AAb%E2%80%ABc%E2%80%ACd%E2%80%ADe%E2%80%AEf.exe", "abcdef.exe"},
        {"attachment; filename*=utf-8''a%E2%81%A6b%E2%81%A7c%E2%81%A8d%E2%81%A9.scr", "abcd.scr"},
        // Encoded words, base64 and Q.
        {"attachment; filename=\"=?utf-8?B?4oCuZ25wLmJhdA==?=\"", "gnp.bat"},
        {"attachment; filename=\"=?utf-8?Q?report=E2=81=A7fdp.exe?=\"", "reportfdp.exe"},
        // A name of controls alone is no name.
        {"attachment; filename*=utf-8''%E2%80%AE%E2%81%A6", "attachment1.dat"},
        // Letters beside the controls' range are kept as written.
        {"attachment; filename*=utf-8''%E2%80%A9x%E2%81%AA.txt", "\xE2\x80\xA9x\xE2\x81\xAA.txt"},
        {"attachment; filename*=utf-8''r%C3%A9sum%C3%A9.txt", "r\xC3\xA9sum\xC3\xA9.txt"},
    };
    for (const Case& c : cases) {
        // The first part is an unnamed text/plain note, so exactly one attachment is expected: the
        // octet-stream part whose Content-Disposition each case supplies.
        const std::string raw = std::string("From: a@x.org\r\nMIME-Version: 1.0\r\n"
                                            "Content-Type: multipart/mixed; boundary=b\r\n\r\n"
                                            "--b\r\nContent-Type: text/plain\r\n\r\nhi\r\n"
                                            "--b\r\nContent-Type: application/octet-stream\r\nContent-Disposition: ") +
                                c.disposition + "\r\n\r\ndata\r\n--b--\r\n";
        MimeMessage m = ParseMime(raw);
        ASSERT_EQ(m.attachments.size(), 1u) << c.disposition;
        EXPECT_EQ(m.attachments[0].fileName, c.name) << c.disposition;
    }
    // A name that reaches the cleaner directly (an outgoing attachment's).
    EXPECT_EQ(SafeFileName("\xE2\x80\xAEgnp.bat"), "gnp.bat");
    // The drive and backslash path are cut to their last component before or along with the
    // removal of the controls, leaving evil.bat.
    EXPECT_EQ(SafeFileName("C:\\x\\\xE2\x81\xA8" "evil\xE2\x81\xA9.bat"), "evil.bat");
}
