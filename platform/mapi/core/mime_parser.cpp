/*
 * Reads a raw message into a MimeMessage. ReadEntity splits the top-level header from the body,
 * and ParseMime copies the addresses, date, ids and the automatic-mail flags from those fields. If
 * the options ask for the body or attachments, Walker then goes recursively through the entities.
 * Multipart bodies are cut by SplitMultipart, and from multipart/alternative a single child is
 * chosen. Inline text/plain is appended to the text, and the first text/html is kept as a fallback
 * that Finish uses only when no plain text was found. Every other part becomes an attachment.
 * Fixed bounds cap the nesting depth, the number of entities, fields and parameters, and the
 * length of a field.
 */
#include "mime_parser.h"

#include <algorithm>
#include <map>

#include "charset.h"
#include "encoded_words.h"
#include "html_text.h"
#include "mail_date.h"
#include "transfer_encoding.h"

namespace vxmail {

namespace {

// A multipart nested this deep is not split: Walk treats it like any other non-text part, so it is
// kept whole as an attachment (with ".dat").
constexpr int kMaxDepth = 20;
// Entities walked in one message: room for every attachment kept, its text
// parts and the multiparts around them.
constexpr int kMaxParts = int(kMaxMimeAttachments) * 4;
// Fields past this count are still read, so the body begins in the right place, but they are not
// kept.
constexpr size_t kMaxFields = 1000;
// The first line of a field is cut to this length. Continuation lines are added only while the
// value is shorter, so a value can pass the bound by one continuation line.
constexpr size_t kMaxFieldLength = 64 * 1024;

struct Field {
    std::string name;    // lower case
    std::string value;   // unfolded, raw bytes
};

// The body is a view into the text that was parsed, so that text must outlive the Entity.
struct Entity {
    std::vector<Field> fields;
    std::string_view body;
    // Lookup is linear, and the first field of a name wins when a header repeats it.
    const std::string* Get(const char* name) const {
        for (const Field& f : fields)
            if (f.name == name) return &f.value;
        return nullptr;
    }
};

// Printable ASCII other than the colon; a space in the name means the line is no field.
bool IsFieldNameChar(char c) { return c > 32 && c < 127 && c != ':'; }

// Space, tab, CR and LF are stripped from both ends, and the result is returned as a copy.
std::string TrimBlanks(std::string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t' || s[b] == '\r' || s[b] == '\n')) ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r' || s[e - 1] == '\n')) --e;
    return std::string(s.substr(b, e - b));
}

// Next line of s from pos: the line without its end, pos moved past the end.
std::string_view NextLine(std::string_view s, size_t& pos) {
    // Works for LF and CRLF alike. A last line with no line end runs to the end of the data, and
    // pos then equals s.size().
    size_t nl = s.find('\n', pos);
    size_t end = nl == std::string_view::npos ? s.size() : nl;
    std::string_view line = s.substr(pos, end - pos);
    pos = nl == std::string_view::npos ? s.size() : nl + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return line;
}

// Header fields up to the first empty line; a line that is no field and no
// continuation ends the header too (the body then starts with that line).
Entity ReadEntity(std::string_view s) {
    Entity e;
    size_t pos = 0;
    while (pos < s.size()) {
        size_t lineStart = pos;
        std::string_view line = NextLine(s, pos);
        // The empty line that ends the header belongs to neither side; the body starts right after
        // it.
        if (line.empty()) {
            e.body = s.substr(pos);
            return e;
        }
        // A folded line is joined to the field before it with one space. One that comes before any
        // field is dropped.
        if ((line[0] == ' ' || line[0] == '\t')) {
            if (!e.fields.empty() && e.fields.back().value.size() < kMaxFieldLength) {
                Field& f = e.fields.back();
                f.value += ' ';
                f.value += TrimBlanks(line);
            }
            continue;
        }
        size_t colon = line.find(':');
        bool field = colon != std::string_view::npos && colon > 0;
        for (size_t k = 0; field && k < colon; ++k)
            if (!IsFieldNameChar(line[k])) field = false;
        if (!field) {
            // "From " envelope line of mbox-style files is skipped; anything else starts the body.
            if (e.fields.empty() && lineStart == 0 && line.substr(0, 5) == "From ") continue;
            e.body = s.substr(lineStart);
            return e;
        }
        if (e.fields.size() < kMaxFields) {
            Field f;
            f.name = AsciiLower(line.substr(0, colon));
            f.value = TrimBlanks(line.substr(colon + 1, std::min(line.size() - colon - 1, kMaxFieldLength)));
            e.fields.push_back(std::move(f));
        }
    }
    // A header that runs to the end of the data, with no empty line, leaves the body empty.
    e.body = s.substr(s.size());
    return e;
}

// With no Content-Type field the defaults give text/plain.
struct ContentType {
    std::string type = "text", subtype = "plain";
    std::map<std::string, std::string> params;   // names lower case, values decoded to UTF-8
};

std::string PercentDecode(std::string_view s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        auto hex = [](char c) {
            return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
        };
        // Only a "%" followed by two hex digits is decoded; anything else stays literal: "a%41%zz"
        // gives "aA%zz".
        if (s[i] == '%' && i + 2 < s.size() && hex(s[i + 1]) >= 0 && hex(s[i + 2]) >= 0) {
            out += char(hex(s[i + 1]) * 16 + hex(s[i + 2]));
            i += 2;
        } else {
            out += s[i];
        }
    }
    return out;
}

// "type/subtype; a=b; c="d"; name*0*=utf-8''x; name*1*=y" with RFC 2231 continuations.
void ParseParameters(std::string_view s, std::map<std::string, std::string>& params) {
    // The input starts at the ';' after the type, as the callers pass it. Quoted values are
    // skipped whole when looking for the next ';', so "a=\"x;y\"" is one parameter. At most 200
    // parameters are read.
    struct Section { bool encoded; std::string value; };
    std::map<std::string, std::map<int, Section>> extended;
    size_t i = 0;
    int count = 0;
    // On the first pass i sits on the leading ';', and the inner loop does not move. On later
    // passes it skips whatever follows a closing quote up to the next ';'.
    while (i < s.size() && count++ < 200) {
        size_t semi = i;
        // Skip to the next ';' outside quotes.
        while (i < s.size() && s[i] != ';') {
            if (s[i] == '"') {
                ++i;
                while (i < s.size() && s[i] != '"') {
                    if (s[i] == '\\') ++i;
                    ++i;
                }
            }
            if (i < s.size()) ++i;
        }
        (void)semi;
        if (i >= s.size()) break;
        ++i;   // past ';'
        size_t eq = s.find('=', i);
        size_t nextSemi = s.find(';', i);
        // A segment with no '=' before the next ';' names nothing and is skipped.
        if (eq == std::string_view::npos || (nextSemi != std::string_view::npos && nextSemi < eq)) continue;
        std::string name = AsciiLower(TrimBlanks(s.substr(i, eq - i)));
        size_t v = eq + 1;
        while (v < s.size() && (s[v] == ' ' || s[v] == '\t')) ++v;
        std::string value;
        if (v < s.size() && s[v] == '"') {
            ++v;
            // Inside quotes a backslash takes the next byte literally: "a\\\"b" reads as a"b.
            while (v < s.size() && s[v] != '"') {
                if (s[v] == '\\' && v + 1 < s.size()) ++v;
                value += s[v++];
            }
            if (v < s.size()) ++v;
        } else {
            size_t e = v;
            while (e < s.size() && s[e] != ';') ++e;
            value = TrimBlanks(s.substr(v, e - v));
            v = e;
        }
        i = v;
        if (name.empty()) continue;
        size_t star = name.find('*');
        if (star == std::string::npos) {
            // For a plain parameter given twice, the first value is kept.
            if (!params.count(name)) params[name] = value;
            continue;
        }
        std::string base = name.substr(0, star);
        std::string rest = name.substr(star + 1);
        // Three RFC 2231 forms are handled. "name*" is a single encoded value, stored as section
        // 0. "name*N" is a plain section, and "name*N*" is an encoded one.
        bool encoded = !rest.empty() && rest.back() == '*';
        if (encoded) rest.pop_back();
        if (rest.empty() && name.back() == '*') {
            extended[base][0] = {true, value};
            continue;
        }
        int section = 0;
        bool ok = !rest.empty() && rest.size() <= 3;
        // A section number of more than three digits is refused before it
        // is read: a long one would overflow.
        for (size_t i = 0; ok && i < rest.size(); ++i) {
            char c = rest[i];
            if (c < '0' || c > '9') { ok = false; break; }
            section = section * 10 + (c - '0');
        }
        if (ok) extended[base][section] = {encoded, value};
    }
    // The sections of a name come in number order from the std::map. They must run 0, 1, 2 and so
    // on, and the first gap ends the value. For example, title*0*=utf-8''a%20b plus title*1=c
    // gives the bytes "a bc", which are then converted from utf-8.
    for (auto& [base, sections] : extended) {
        std::string charset;
        std::string bytes;
        bool first = true;
        int expect = 0;
        for (auto& [n, sec] : sections) {
            if (n != expect++) break;   // a gap ends the value
            std::string v = sec.value;
            // Only the first encoded section carries "charset'language'". The charset is kept and
            // the language is dropped.
            if (first && sec.encoded) {
                size_t q1 = v.find('\'');
                size_t q2 = q1 == std::string::npos ? std::string::npos : v.find('\'', q1 + 1);
                if (q2 != std::string::npos) {
                    charset = v.substr(0, q1);
                    v = v.substr(q2 + 1);
                }
            }
            bytes += sec.encoded ? PercentDecode(v) : v;
            first = false;
        }
        params[base] = ToUtf8(charset, bytes);   // the extended form wins over the plain one
    }
    // Encoded words (RFC 2047) are decoded only in plain values; values assembled from sections
    // are already UTF-8.
    for (auto& [name, value] : params)
        if (!extended.count(name)) value = DecodeHeaderText(value);
}

ContentType ParseContentType(const std::string* raw, const std::string& defaultType) {
    ContentType ct;
    // With no field, the default text is parsed instead; it holds no ';', so no parameters are
    // read.
    std::string spec = raw ? *raw : defaultType;
    size_t semi = spec.find(';');
    std::string t = AsciiLower(TrimBlanks(std::string_view(spec).substr(0, semi)));
    size_t slash = t.find('/');
    // Both sides of the slash must be non-empty: "text/html; charset=x" gives text and html, while
    // "text" or "/html" falls back to the default.
    if (slash != std::string::npos && slash > 0 && slash + 1 < t.size()) {
        ct.type = TrimBlanks(t.substr(0, slash));
        ct.subtype = TrimBlanks(t.substr(slash + 1));
    } else if (raw) {
        // Unreadable type: treat as plain text (RFC 2045's default) - unless the default is a message.
        size_t s2 = defaultType.find('/');
        ct.type = defaultType.substr(0, s2);
        ct.subtype = defaultType.substr(s2 + 1);
    } else {
        size_t s2 = defaultType.find('/');
        ct.type = defaultType.substr(0, s2);
        ct.subtype = defaultType.substr(s2 + 1);
    }
    // Parameters are read even when the type itself was unreadable, so a boundary or name is not
    // lost.
    if (semi != std::string::npos) ParseParameters(std::string_view(spec).substr(semi), ct.params);
    return ct;
}

std::string DecodeTransfer(const Entity& e) {
    const std::string* cte = e.Get("content-transfer-encoding");
    // Any other encoding (7bit, 8bit, binary, an unknown name or none) leaves the body as it is.
    std::string enc = cte ? AsciiLower(TrimBlanks(*cte)) : std::string();
    if (enc == "base64") return DecodeBase64(e.body);
    if (enc == "quoted-printable") return DecodeQuotedPrintable(e.body);
    return std::string(e.body);
}

std::string NormalizeText(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    // CRLF and a bare CR both become LF, and zero bytes are dropped: "a\r\nb\rc" gives "a\nb\nc".
    for (size_t i = 0; i < utf8.size(); ++i) {
        char c = utf8[i];
        if (c == '\r') {
            out += '\n';
            if (i + 1 < utf8.size() && utf8[i + 1] == '\n') ++i;
        } else if (c != '\0') {
            out += c;
        }
    }
    return out;
}

// The multipart body cut at its boundary lines (preamble and epilogue dropped; a
// missing closing line ends the last part at the end of the data).
std::vector<std::string_view> SplitMultipart(std::string_view body, const std::string& boundary, size_t& dropped) {
    std::vector<std::string_view> parts;
    // An empty boundary would match every line that starts with "--", so it is refused, as is one
    // over 200 bytes. No parts then means the caller shows the body as text.
    if (boundary.empty() || boundary.size() > 200) return parts;
    const std::string dash = "--" + boundary;
    size_t pos = 0;
    size_t partStart = std::string_view::npos;
    while (pos < body.size()) {
        size_t lineStart = pos;
        std::string_view line = NextLine(body, pos);
        // A delimiter line may end only in blanks after the boundary, or in "--" and then blanks.
        // "--bX" is no delimiter for boundary "b".
        if (line.size() < dash.size() || line.compare(0, dash.size(), dash) != 0) continue;
        std::string_view rest = line.substr(dash.size());
        bool closing = rest.size() >= 2 && rest[0] == '-' && rest[1] == '-';
        if (closing) rest.remove_prefix(2);
        bool blanksOnly = true;
        for (char c : rest)
            if (c != ' ' && c != '\t') blanksOnly = false;
        if (!blanksOnly) continue;
        // Until the first delimiter, partStart is npos, which is how the preamble is skipped.
        if (partStart != std::string_view::npos) {
            // The line break before the boundary belongs to the boundary.
            size_t end = lineStart;
            if (end > partStart && body[end - 1] == '\n') --end;
            if (end > partStart && body[end - 1] == '\r') --end;
            // Beyond the bound the parts are only counted.
            if (parts.size() < size_t(kMaxParts)) parts.push_back(body.substr(partStart, end - partStart));
            else ++dropped;
        }
        // Anything after the closing line, the epilogue, is never looked at.
        if (closing) return parts;
        partStart = pos;
    }
    // Without a closing line the last part runs to the end, but only when it holds at least one
    // byte.
    if (partStart != std::string_view::npos && partStart < body.size()) {
        if (parts.size() < size_t(kMaxParts)) parts.push_back(body.substr(partStart));
        else ++dropped;
    }
    return parts;
}

std::string ExtensionFor(const std::string& type) {
    static const struct { const char* type; const char* ext; } kTypes[] = {
        {"text/plain", ".txt"}, {"text/html", ".htm"}, {"image/jpeg", ".jpg"}, {"image/png", ".png"},
        {"image/gif", ".gif"}, {"image/bmp", ".bmp"}, {"application/pdf", ".pdf"}, {"application/zip", ".zip"},
        {"audio/wav", ".wav"}, {"audio/x-wav", ".wav"}, {"message/rfc822", ".eml"}, {"text/calendar", ".ics"}};
    for (const auto& t : kTypes)
        if (type == t.type) return t.ext;
    // Unlisted types, "multipart" among them, get ".dat".
    return ".dat";
}

// Walks one message's entity tree and fills m_msg. Walk must be called on the top entity and
// Finish after it. m_parts counts every entity walked in the whole tree, not per level.
class Walker {
public:
    Walker(const MimeReadOptions& o, MimeMessage& m) : m_options(o), m_msg(m) {}

    void Walk(const Entity& e, int depth, const std::string& defaultType) {
        // The count includes multipart containers, so a deep tree uses up the bound faster than
        // its leaves alone would.
        if (++m_parts > kMaxParts) {
            ++m_msg.droppedParts;
            return;
        }
        ContentType ct = ParseContentType(e.Get("content-type"), defaultType);
        const std::string* disp = e.Get("content-disposition");
        std::map<std::string, std::string> dispParams;
        std::string dispType;
        if (disp) {
            size_t semi = disp->find(';');
            dispType = AsciiLower(TrimBlanks(std::string_view(*disp).substr(0, semi)));
            if (semi != std::string::npos) ParseParameters(std::string_view(*disp).substr(semi), dispParams);
        }
        // The Content-Disposition filename wins over the Content-Type name.
        std::string fileName = dispParams.count("filename") ? dispParams["filename"]
                             : ct.params.count("name")     ? ct.params["name"]
                                                           : std::string();
        // Any file name makes a part an attachment, even one marked inline.
        bool isAttachment = dispType == "attachment" || !fileName.empty();

        // A multipart with a file name, or one at the depth bound, is kept as one attachment
        // rather than opened.
        if (ct.type == "multipart" && depth < kMaxDepth && !isAttachment) {
            auto it = ct.params.find("boundary");
            std::vector<std::string_view> parts;
            if (it != ct.params.end()) parts = SplitMultipart(e.body, it->second, m_msg.droppedParts);
            // Reached with no boundary parameter, or when none of the lines was a delimiter. No
            // charset is named for the conversion, and the text is added as non-plain, so if it is
            // empty it does not block later text.
            if (parts.empty()) {
                // No usable boundary: the body is shown as text rather than lost.
                AddText(NormalizeText(ToUtf8("", e.body)), false);
                return;
            }
            // Children without a Content-Type default to message/rfc822 in a digest and to
            // text/plain anywhere else.
            std::string childDefault = ct.subtype == "digest" ? "message/rfc822" : "text/plain";
            if (ct.subtype == "alternative") {
                WalkAlternative(parts, depth, childDefault);
                return;
            }
            for (size_t k = 0; k < parts.size(); ++k) {
                Entity child = ReadEntity(parts[k]);
                // In related content only the root carries the text; the rest is its images.
                if (ct.subtype == "related" && k > 0 && !HasFileName(child)) continue;
                Walk(child, depth + 1, childDefault);
            }
            return;
        }
        std::string full = ct.type + "/" + ct.subtype;
        // Other text types, such as text/calendar, fall through and become attachments.
        if (!isAttachment && ct.type == "text" && (ct.subtype == "plain" || ct.subtype == "html")) {
            // With the body not asked for, text parts are neither read nor kept as attachments.
            if (!m_options.body) return;
            std::string text = NormalizeText(ToUtf8(Charset(ct), DecodeTransfer(e)));
            if (ct.subtype == "html") {
                // Only the first HTML part counts. It is converted to text at once and used only
                // if Finish finds no text.
                if (m_htmlText.empty()) m_htmlText = HtmlToText(text);
                return;
            }
            AddText(text, true);
            return;
        }
        if (!m_options.attachments) return;
        // Attachments past the bound are counted in droppedParts, not kept.
        if (m_msg.attachments.size() >= kMaxMimeAttachments) {
            ++m_msg.droppedParts;
            return;
        }
        MimeAttachment a;
        a.contentType = full;
        a.fileName = SafeFileName(fileName);
        if (a.fileName.empty()) {
            // The number is the attachment's place among those kept: a third, unnamed image/png
            // becomes "attachment3.png". A name that SafeFileName cleans to nothing gets the same
            // treatment.
            std::string stem = "attachment" + std::to_string(m_msg.attachments.size() + 1);
            if (full == "message/rfc822") {
                // A forwarded message is named by its subject when it has one.
                Entity inner = ReadEntity(e.body);
                const std::string* subj = inner.Get("subject");
                std::string s = subj ? SafeFileName(DecodeHeaderText(*subj)) : std::string();
                // The subject, made safe, is cut to its first 60 bytes.
                if (!s.empty()) stem = s.substr(0, 60);
            }
            a.fileName = stem + ExtensionFor(full);
        }
        // Only the transfer encoding is undone; the bytes keep their own charset.
        a.data = DecodeTransfer(e);
        m_msg.attachments.push_back(std::move(a));
    }

    void Finish() {
        // HTML is the body only when no text made m_haveText true.
        if (!m_haveText && !m_htmlText.empty()) m_msg.text = m_htmlText;
    }

private:
    // This test runs on the raw field values, not the parsed parameters. Any "name" in
    // Content-Type counts, including inside another parameter's value.
    static bool HasFileName(const Entity& e) {
        const std::string* d = e.Get("content-disposition");
        const std::string* t = e.Get("content-type");
        return (d && AsciiLower(*d).find("filename") != std::string::npos) ||
               (t && AsciiLower(*t).find("name") != std::string::npos);
    }

    static std::string Charset(const ContentType& ct) {
        auto it = ct.params.find("charset");
        return it == ct.params.end() ? std::string() : it->second;
    }

    // The first call replaces the text. It counts as having text when it is plain or non-empty, so
    // an empty fallback from a part without boundaries lets later text or HTML take over. Later
    // non-empty parts are appended after a blank line.
    void AddText(const std::string& text, bool plain) {
        if (!m_options.body) return;
        if (!m_haveText) {
            m_msg.text = text;
            m_haveText = plain || !text.empty();
        } else if (!text.empty()) {
            // Further inline text parts (a list footer, a second note) follow the first.
            m_msg.text += "\n\n";
            m_msg.text += text;
        }
    }

    void WalkAlternative(const std::vector<std::string_view>& parts, int depth, const std::string& childDefault) {
        // Prefer the plain-text alternative; otherwise the first that is not HTML
        // (a nested multipart), otherwise the HTML one.
        int chosen = -1, html = -1, other = -1;
        std::vector<Entity> children;
        // All children are read first to choose one. Only the walked ones count against kMaxParts.
        for (std::string_view p : parts) children.push_back(ReadEntity(p));
        for (size_t k = 0; k < children.size(); ++k) {
            ContentType ct = ParseContentType(children[k].Get("content-type"), childDefault);
            if (ct.type == "text" && ct.subtype == "plain" && chosen < 0) chosen = int(k);
            else if (ct.type == "text" && ct.subtype == "html" && html < 0) html = int(k);
            else if (ct.type == "multipart" && other < 0) other = int(k);
        }
        // When none is plain, a multipart or HTML, the first child is walked.
        int pick = chosen >= 0 ? chosen : other >= 0 ? other : html >= 0 ? html : 0;
        Walk(children[size_t(pick)], depth + 1, childDefault);
        // If the chosen child gave no text, for example a nested multipart holding only
        // attachments, the HTML one is walked as well so that m_htmlText can fill in.
        if (pick != html && html >= 0 && !m_haveText) Walk(children[size_t(html)], depth + 1, childDefault);
    }

    const MimeReadOptions& m_options;
    MimeMessage& m_msg;
    int m_parts = 0;
    bool m_haveText = false;
    std::string m_htmlText;
};

bool IsAutomatic(const Entity& top) {
    // The first word of a field's value, lower case ("auto-replied; x" -> "auto-replied").
    auto word = [&](const char* field) -> std::string {
        const std::string* v = top.Get(field);
        if (!v) return std::string();
        std::string w = AsciiLower(TrimBlanks(std::string_view(*v).substr(0, v->find(';'))));
        // A field that is present but empty still gives a non-empty word. For Auto-Submitted that
        // means automatic, since only "no" clears it.
        return w.empty() ? std::string("(empty)") : w;
    };
    const std::string submitted = word("auto-submitted");
    if (!submitted.empty() && submitted != "no") return true;
    const std::string precedence = word("precedence");
    // Any other Precedence value, or none, falls through to the field checks below.
    if (precedence == "bulk" || precedence == "junk" || precedence == "list") return true;
    // A mailing list's mail (List-Id) is the list's, sent on to everyone.
    return top.Get("x-autoreply") || top.Get("x-autorespond") || top.Get("list-id");
}

} // namespace

std::string SafeFileName(std::string_view utf8) {
    std::string_view s = utf8;
    // Everything up to the last "/" or "\" is dropped: "..\\..\\x.exe" gives "x.exe".
    size_t cut = s.find_last_of("/\\");
    if (cut != std::string_view::npos) s = s.substr(cut + 1);
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        unsigned char u = (unsigned char)c;
        // Bidirectional embeddings, overrides and isolates (U+202A-U+202E,
        // U+2066-U+2069) reorder what follows them on screen: "\u202Egnp.bat"
        // shows as "tab.png". They never belong to a name and are dropped.
        if (u == 0xE2 && i + 2 < s.size()) {
            const unsigned char b1 = (unsigned char)s[i + 1], b2 = (unsigned char)s[i + 2];
            if ((b1 == 0x80 && b2 >= 0xAA && b2 <= 0xAE) || (b1 == 0x81 && b2 >= 0xA6 && b2 <= 0xA9)) {
                i += 2;
                continue;
            }
        }
        // Control bytes, DEL and the characters <>:"|?* each become "_". Other bytes, UTF-8
        // included, are kept.
        if (u < 32 || u == 0x7F || std::string_view("<>:\"|?*").find(c) != std::string_view::npos) out += '_';
        else out += c;
    }
    while (!out.empty() && (out.back() == ' ' || out.back() == '.')) out.pop_back();
    while (!out.empty() && out.front() == ' ') out.erase(0, 1);
    if (out.size() > 120) {
        // Keep the extension; cut the stem on a character boundary.
        size_t dot = out.rfind('.');
        // The extension is kept only when it is at most 10 bytes, dot included. For example, a
        // 130-byte name ending ".pdf" keeps its first 116 bytes plus ".pdf".
        std::string ext = dot != std::string::npos && out.size() - dot <= 10 ? out.substr(dot) : std::string();
        size_t keep = 120 - ext.size();
        while (keep > 0 && ((unsigned char)out[keep] & 0xC0) == 0x80) --keep;
        out = out.substr(0, keep) + ext;
    }
    // The stem runs up to the first dot, so "CON.txt" and "com1.tar.gz" both match a reserved
    // Windows device name and get a leading "_".
    std::string stem = AsciiLower(out.substr(0, out.find('.')));
    static const char* const kDevices[] = {"con", "prn", "aux", "nul", "com1", "com2", "com3", "com4", "com5", "com6",
                                           "com7", "com8", "com9", "lpt1", "lpt2", "lpt3", "lpt4", "lpt5", "lpt6",
                                           "lpt7", "lpt8", "lpt9", "clock$"};
    for (const char* d : kDevices)
        if (stem == d) { out = "_" + out; break; }
    if (out == "." || out == "..") out.clear();
    return out;
}

MimeMessage ParseMime(std::string_view raw, const MimeReadOptions& options) {
    MimeMessage m;
    // Header fields are read even when neither the body nor attachments are asked for; the walk
    // below is skipped in that case.
    Entity top = ReadEntity(raw);
    if (const std::string* s = top.Get("subject")) m.subject = DecodeHeaderText(*s);
    // The sender is who the From field names. Sender, Reply-To and
    // Return-Path are set by whoever relays or forges the mail and say nothing
    // about whose request it is; a From without a usable address ("<>", a
    // bare name) leaves the mail without a sender.
    if (const std::string* v = top.Get("from")) {
        std::vector<Address> list = ParseAddressList(*v);
        if (!list.empty()) {
            // Only the first address in From counts. If it is not plausible, the name is kept but
            // the address is cleared and hasOriginator is false.
            m.originator = list[0];
            m.hasOriginator = IsPlausibleAddress(m.originator.address);
            if (!m.hasOriginator) m.originator.address.clear();
        }
    }
    if (const std::string* v = top.Get("to")) m.to = ParseAddressList(*v);
    if (const std::string* v = top.Get("cc")) m.cc = ParseAddressList(*v);
    if (const std::string* v = top.Get("bcc")) m.bcc = ParseAddressList(*v);
    // hasDate reports whether the Date field could be parsed, not whether it was present.
    if (const std::string* v = top.Get("date")) m.hasDate = ParseMailDate(*v, m.date);
    // Message-ID and References are kept raw (References untrimmed); this code does not check
    // whether they hold valid ids.
    if (const std::string* v = top.Get("message-id")) m.messageId = TrimBlanks(*v);
    if (const std::string* v = top.Get("references")) m.references = *v;
    // Either field counts, whatever its value.
    m.receiptRequested = top.Get("disposition-notification-to") || top.Get("return-receipt-to");
    m.automatic = IsAutomatic(top);
    if (options.body || options.attachments) {
        Walker w(options, m);
        // The top entity is walked at depth 0, with text/plain as the default for a message
        // without a Content-Type.
        w.Walk(top, 0, "text/plain");
        w.Finish();
    }
    return m;
}

} // namespace vxmail
