/*
 * Builds the wire form of an outgoing message from OutgoingMessage. Header fields are written in a
 * fixed order, and stored-copy fields are written only when writeBcc is set. With no attachments
 * the body is the single text part. Otherwise the text part comes first, followed by one base64
 * part per attachment, inside multipart/mixed. The boundary is derived from the message id and is
 * retried with a counter until no part contains it.
 */
#include "mime_composer.h"

#include <algorithm>
#include <cstdio>

#include "charset.h"
#include "encoded_words.h"
#include "message_ids.h"
#include "transfer_encoding.h"

namespace vxmail {

namespace {

// A zero byte counts as non-ASCII too, so a file name holding one takes the RFC 2231 form.
bool IsAscii(const std::string& s) {
    for (unsigned char c : s)
        if (c >= 0x80 || c == 0) return false;
    return true;
}

// Bare CR, bare LF and CRLF all become CRLF, and zero bytes are dropped: "a\rb\nc\r\n" gives
// "a\r\nb\r\nc\r\n".
std::string ToCrlf(const std::string& s) {
    std::string out;
    out.reserve(s.size() + s.size() / 32);
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\r') {
            out += "\r\n";
            if (i + 1 < s.size() && s[i + 1] == '\n') ++i;
        } else if (s[i] == '\n') {
            out += "\r\n";
        } else if (s[i] != '\0') {
            out += s[i];
        }
    }
    return out;
}

// A line longer than 998 bytes, not counting its CRLF, exceeds the RFC 5322 limit, so such text is
// sent quoted-printable even when it is ASCII.
bool HasLongLine(const std::string& crlf) {
    size_t start = 0;
    while (start < crlf.size()) {
        size_t end = crlf.find("\r\n", start);
        if (end == std::string::npos) end = crlf.size();
        if (end - start > 998) return true;
        start = end + 2;
    }
    return false;
}

std::string Mailbox(const Address& a) {
    // When the name is empty or just repeats the address, only "<address>" is written.
    if (a.name.empty() || a.name == a.address) return "<" + a.address + ">";
    return EncodeDisplayName(a.name) + " <" + a.address + ">";
}

std::string AddressField(const char* name, const std::vector<Address>& list) {
    std::string out = std::string(name) + ": ";
    size_t column = out.size();
    for (size_t i = 0; i < list.size(); ++i) {
        std::string box = Mailbox(list[i]);
        if (i > 0) {
            out += ",";
            // Before a further mailbox is added, the line is folded if ", " plus the mailbox would
            // pass column 76. For example, at column 70 a 10-byte mailbox gives 82, so the line
            // breaks and the next mailbox starts after the leading space at column 1.
            if (column + box.size() + 2 > 76) {
                out += "\r\n ";
                column = 1;
            } else {
                out += " ";
                column += 2;
            }
        }
        out += box;
        size_t nl = box.rfind("\r\n");
        // An encoded display name may already hold its own line breaks. The column then restarts
        // at the text after its last CRLF.
        column = nl == std::string::npos ? column + box.size() : box.size() - nl - 2;
    }
    return out + "\r\n";
}

std::string FileNameParameters(const std::string& name, const char* param) {
    // The quoted form is used only when no escaping is needed. Anything else becomes utf-8
    // percent-encoded, with every byte other than a letter, digit, ".", "-" or "_" encoded:
    // "é.txt" gives name*=utf-8''%C3%A9.txt.
    if (IsAscii(name) && name.find('"') == std::string::npos && name.find('\\') == std::string::npos)
        return std::string(param) + "=\"" + name + "\"";
    // RFC 2231 form, which every current reader understands.
    static const char kHex[] = "0123456789ABCDEF";
    std::string v = std::string(param) + "*=utf-8''";
    for (unsigned char c : name) {
        bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                     c == '-' || c == '_';
        if (plain) v += char(c);
        else { v += '%'; v += kHex[c >> 4]; v += kHex[c & 15]; }
    }
    return v;
}

std::string TextPart(const std::string& text, bool withContentHeaders) {
    std::string body = ToCrlf(text);
    std::string headers;
    // Text is sent as 7bit only when it is ASCII and every line fits. Otherwise it goes as
    // quoted-printable UTF-8, and bytes that are not valid UTF-8 are first read as windows-1252.
    if (IsAscii(body) && !HasLongLine(body)) {
        headers = "Content-Type: text/plain; charset=us-ascii\r\nContent-Transfer-Encoding: 7bit\r\n";
    } else {
        headers = "Content-Type: text/plain; charset=utf-8\r\nContent-Transfer-Encoding: quoted-printable\r\n";
        body = EncodeQuotedPrintable(IsValidUtf8(body) ? body : ToUtf8("windows-1252", body));
    }
    (void)withContentHeaders;
    return headers + "\r\n" + body;
}

// In-Reply-To and References, one id a line.
std::string ReplyFields(const std::vector<std::string>& references) {
    std::vector<std::string> ids;
    // Ids that could break the header are dropped before joining, so both fields hold only ids
    // that pass IsMessageId.
    for (const std::string& id : references)
        if (IsMessageId(id)) ids.push_back(id);
    const std::string thread = JoinConversation(ids);
    if (thread.empty()) return std::string();
    std::string folded = thread;
    // Every blank between ids becomes a fold (CRLF plus a space). The search resumes three bytes
    // on, past the inserted "\r\n ", so it never finds the space it just wrote.
    for (size_t at = folded.find(' '); at != std::string::npos; at = folded.find(' ', at + 3))
        folded.replace(at, 1, "\r\n ");
    // In-Reply-To names the last id. With a single id, rfind gives npos, and npos + 1 wraps to 0,
    // so the whole thread is used.
    return "In-Reply-To: " + thread.substr(thread.rfind(' ') + 1) + "\r\nReferences: " + folded + "\r\n";
}

uint64_t Hash(const std::string& s) {
    uint64_t h = 1469598103934665603ull;
    // The hash depends only on the bytes, so the same message id always gives the same boundary.
    for (unsigned char c : s) { h ^= c; h *= 1099511628211ull; }
    return h;
}

} // namespace

std::string MediaTypeFor(const std::string& fileName) {
    static const struct { const char* ext; const char* type; } kTypes[] = {
        {"txt", "text/plain"}, {"htm", "text/html"}, {"html", "text/html"}, {"csv", "text/csv"},
        {"jpg", "image/jpeg"}, {"jpeg", "image/jpeg"}, {"png", "image/png"}, {"gif", "image/gif"},
        {"bmp", "image/bmp"}, {"pdf", "application/pdf"}, {"zip", "application/zip"}, {"wav", "audio/wav"},
        {"eml", "message/rfc822"}};
    // Only the text after the last dot is matched, case-insensitively: "a.tar.gz" looks up "gz",
    // is unknown and gets application/octet-stream.
    size_t dot = fileName.rfind('.');
    if (dot != std::string::npos) {
        std::string ext = AsciiLower(fileName.substr(dot + 1));
        for (const auto& t : kTypes)
            if (ext == t.ext) return t.type;
    }
    return "application/octet-stream";
}

std::string ComposeMessage(const OutgoingMessage& m) {
    std::string h;
    // One line, first: a key that would break the header is not written.
    if (m.writeBcc && !m.answerKey.empty() && m.answerKey.size() <= 300 &&
        std::none_of(m.answerKey.begin(), m.answerKey.end(), [](char c) { return (unsigned char)c < ' '; }))
        h += std::string(kAnswerKeyField) + ": " + m.answerKey + "\r\n";
    if (m.writeBcc && m.nullReturnPath) h += "Return-Path: <>\r\n";
    h += "Date: " + FormatMailDate(m.date, m.dateOffset) + "\r\n";
    h += AddressField("From", {m.from});
    if (!m.to.empty()) h += AddressField("To", m.to);
    if (!m.cc.empty()) h += AddressField("Cc", m.cc);
    if (m.writeBcc && !m.bcc.empty()) h += AddressField("Bcc", m.bcc);
    if (!m.subject.empty()) h += "Subject: " + EncodeHeaderText(m.subject, 9) + "\r\n";
    h += "Message-ID: <" + m.messageId + ">\r\n";
    h += ReplyFields(m.references);
    if (m.receiptRequested) h += "Disposition-Notification-To: " + Mailbox(m.from) + "\r\n";
    // When both flags are set, generated wins.
    if (m.generated)
        h += "Auto-Submitted: auto-generated\r\n";
    else if (m.automatic)
        h += "Auto-Submitted: auto-replied\r\n";
    h += "MIME-Version: 1.0\r\n";
    // Without attachments, the text part's own Content-Type and transfer encoding serve as the
    // message's.
    if (m.attachments.empty()) return h + TextPart(m.text, true);

    std::vector<std::string> parts;
    parts.push_back(TextPart(m.text, true));
    for (const OutgoingAttachment& a : m.attachments) {
        std::string type = MediaTypeFor(a.fileName);
        // A message/rfc822 part may not be base64; send such files as plain data.
        if (type == "message/rfc822") type = "application/octet-stream";
        std::string part = "Content-Type: " + type + "; " + FileNameParameters(a.fileName, "name") + "\r\n" +
                           "Content-Transfer-Encoding: base64\r\n" +
                           "Content-Disposition: attachment; " + FileNameParameters(a.fileName, "filename") +
                           "\r\n\r\n" + EncodeBase64Lines(a.data);
        parts.push_back(std::move(part));
    }
    // A boundary that occurs in no part ("=_" cannot occur in base64 or quoted-printable).
    std::string boundary;
    // Boundaries are tried with the counter n = 0, 1, 2 and so on until no part contains one.
    // After n passes 1000 the last one tried is kept.
    for (unsigned n = 0;; ++n) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "=_VxMail_%016llx_%u", (unsigned long long)Hash(m.messageId), n);
        boundary = buf;
        bool clash = false;
        for (const std::string& p : parts)
            if (p.find(boundary) != std::string::npos) { clash = true; break; }
        if (!clash || n > 1000) break;
    }
    h += "Content-Type: multipart/mixed; boundary=\"" + boundary + "\"\r\n\r\n";
    h += "This is a multi-part message in MIME format.\r\n";
    for (const std::string& p : parts) {
        // The line break before each boundary line belongs to the boundary, not to the part.
        h += "--" + boundary + "\r\n";
        h += p;
        // This CRLF ends the part's last line; the next delimiter line follows it.
        h += "\r\n";
    }
    // The closing delimiter, with its trailing "--", ends the multipart body.
    h += "--" + boundary + "--\r\n";
    return h;
}

} // namespace vxmail
