// Telling the writer's own lines of a mail from the mail it quotes.
#include "quoted_mail.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string_view>

namespace {

// An opening line is never longer than this; longer lines are read as text
// without looking further (a mail may hold lines of any length).
constexpr size_t kLongestOpener = 300;
// A reply's opening line wrapped over two lines: the second part at most.
constexpr size_t kLongestOpenerTail = 100;

bool IsBlankChar(char c) { return c == ' ' || c == '\t'; }

std::string_view Trimmed(std::string_view s)
{
    while (!s.empty() && IsBlankChar(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsBlankChar(s.back()))
        s.remove_suffix(1);
    return s;
}

bool StartsWith(std::string_view s, const char* head)
{
    const size_t n = std::strlen(head);
    if (s.size() < n)
        return false;
    for (size_t k = 0; k < n; ++k)
        if (std::tolower(static_cast<unsigned char>(s[k])) != head[k])
            return false;
    return true;
}

bool EndsWith(std::string_view s, const char* tail)
{
    const size_t n = std::strlen(tail);
    return s.size() >= n && StartsWith(s.substr(s.size() - n), tail);
}

bool Contains(std::string_view s, const char* part)
{
    const size_t n = std::strlen(part);
    for (size_t k = 0; k + n <= s.size(); ++k)
        if (StartsWith(s.substr(k), part))
            return true;
    return false;
}

// "> text", ">> text", "  > text": a line the mail program marked as quoted.
bool IsQuotedLine(std::string_view line)
{
    std::string_view t = Trimmed(line);
    return !t.empty() && t.front() == '>';
}

bool IsIndented(std::string_view line) { return !line.empty() && IsBlankChar(line.front()) && !Trimmed(line).empty(); }

// "-- " alone on a line: what follows is the writer's signature.
bool IsSignatureLine(std::string_view line) { return line == "-- " || line == "--"; }

bool EndsLikeReplyOpener(std::string_view t) { return EndsWith(t, "wrote:") || EndsWith(t, "writes:"); }

bool StartsLikeReplyOpener(std::string_view t) { return StartsWith(t, "on ") || StartsWith(t, "am "); }

// "On Tue, Jan 5, 2021 at 9:14 AM Ann Lee <ann@example.com> wrote:"
bool IsReplyOpener(std::string_view t)
{
    return t.size() <= kLongestOpener && StartsLikeReplyOpener(t) && EndsLikeReplyOpener(t);
}

bool IsRuleOf(std::string_view t, char c)
{
    if (t.size() < 8)
        return false;
    for (char k : t)
        if (k != c)
            return false;
    return true;
}

// The opening line of a forwarded or old mail: everything under it is that
// mail. next is the next line that is not blank (empty when there is none).
bool IsOldMailOpener(std::string_view t, std::string_view next)
{
    if (t.size() > kLongestOpener)
        return false;
    // "-----Original Message-----", "---------- Forwarded message ---------"
    if (StartsWith(t, "---") || StartsWith(t, "___"))
        if (Contains(t, "original message") || Contains(t, "forwarded message"))
            return true;
    if (StartsWith(t, "begin forwarded message"))
        return true;
    // A rule line over the old mail's header: "________________", "From: ..."
    if ((IsRuleOf(t, '_') || IsRuleOf(t, '-')) && StartsWith(next, "from:"))
        return true;
    // The old mail's header without a rule: "From: ...", "Sent: ..."
    return StartsWith(t, "from:") && (StartsWith(next, "sent:") || StartsWith(next, "date:"));
}

// The words of a line: runs of characters between blanks.
size_t WordCount(std::string_view t)
{
    size_t words = 0;
    bool inWord = false;
    for (char c : t) {
        const bool blank = IsBlankChar(c);
        if (!blank && !inWord)
            ++words;
        inWord = !blank;
    }
    return words;
}

// A name or a title under a closing: "Bob", "Ann Lee", "Head of IT".
bool MaySignOff(const std::string& line)
{
    constexpr size_t kLongestName = 40;
    constexpr size_t kMostWords = 4;
    std::string_view t = Trimmed(line);
    if (t.empty() || t.size() > kLongestName || WordCount(t) > kMostWords)
        return false;
    for (char c : t)
        if (std::strchr("\"?!:;", c) && c != '\0')
            return false;
    return true;
}

// The lines of a mail's text, read where they stand: a line ends at CR, LF
// or CR LF. A position is where a line begins; kEnd is past the last one.
class TextLines {
public:
    static constexpr size_t kEnd = std::string_view::npos;

    explicit TextLines(std::string_view text) : m_text(text) {}

    std::string_view At(size_t pos) const { return m_text.substr(pos, EndOf(pos) - pos); }
    size_t After(size_t pos) const
    {
        const size_t end = EndOf(pos);
        if (end == m_text.size())
            return kEnd;
        return end + (m_text[end] == '\r' && end + 1 < m_text.size() && m_text[end + 1] == '\n' ? 2 : 1);
    }
    // The first line from pos on that is not blank, or kEnd.
    size_t NonBlankFrom(size_t pos) const
    {
        while (pos != kEnd && Trimmed(At(pos)).empty())
            pos = After(pos);
        return pos;
    }

private:
    size_t EndOf(size_t pos) const
    {
        const size_t end = m_text.find_first_of("\r\n", pos);
        return end == std::string_view::npos ? m_text.size() : end;
    }

    std::string_view m_text;
};

}  // namespace

MailOwnText SplitQuotedMail(std::string_view text, const OwnLinesBound& bound)
{
    constexpr size_t kEnd = TextLines::kEnd;
    const TextLines lines(text);
    MailOwnText own;
    own.readTo = text.size();
    auto leaveOut = [&own](std::string_view line, bool opener) {
        if (own.firstLeftOut.empty()) {
            own.firstLeftOut = std::string(line);
            own.leftOutIsOpener = opener;
        }
    };
    // The writer's lines joined, each with its line end, as far as kept.
    size_t joined = 0;
    size_t i = text.empty() ? kEnd : 0;
    while (i != kEnd) {
        const std::string_view line = lines.At(i);
        if (Trimmed(line).empty()) {
            i = lines.After(i);
            continue;
        }
        if (IsQuotedLine(line)) {
            leaveOut(line, false);
            i = lines.After(i);
            continue;
        }
        if (IsSignatureLine(line))
            break;
        const std::string_view t = Trimmed(line);
        const size_t next = lines.NonBlankFrom(lines.After(i));
        const std::string_view nextText = next != kEnd ? Trimmed(lines.At(next)) : std::string_view();
        if (IsOldMailOpener(t, nextText)) {
            leaveOut(line, true);
            break;
        }
        size_t openerEnd = kEnd;
        if (IsReplyOpener(t)) {
            openerEnd = i;
        } else if (t.size() <= kLongestOpener && StartsLikeReplyOpener(t) && lines.After(i) != kEnd) {
            // "On Tue, Jan 5, 2021 at 9:14 AM Ann Lee <ann@example.com>" / "wrote:"
            const size_t second = lines.After(i);
            const std::string_view tail = Trimmed(lines.At(second));
            if (tail.size() <= kLongestOpenerTail && EndsLikeReplyOpener(tail) && !IsQuotedLine(lines.At(second)))
                openerEnd = second;
        }
        if (openerEnd == kEnd) {
            // Past the bound nothing more is kept, nor read.
            if (own.lines.size() >= bound.lines || line.size() > bound.bytes || joined > bound.bytes - line.size()) {
                own.more = true;
                own.readTo = i;
                break;
            }
            own.lines.emplace_back(line);
            joined += line.size() + 1;
            i = lines.After(i);
            continue;
        }
        leaveOut(openerEnd == i ? std::string(line) : std::string(line) + " " + std::string(Trimmed(lines.At(openerEnd))),
                 true);
        size_t quote = lines.NonBlankFrom(lines.After(openerEnd));
        if (quote != kEnd && IsQuotedLine(lines.At(quote))) {
            // The ">" lines are left out as the loop meets them.
            i = quote;
        } else if (quote != kEnd && IsIndented(lines.At(quote))) {
            while (quote != kEnd && (Trimmed(lines.At(quote)).empty() || IsIndented(lines.At(quote))))
                quote = lines.After(quote);
            i = quote;
        } else {
            // A quote without marks: nothing tells where it ends.
            break;
        }
    }
    return own;
}

size_t SignOffLines(const std::vector<std::string>& lines, const std::vector<bool>& asksNothing)
{
    const size_t n = std::min(lines.size(), asksNothing.size());
    for (size_t under = 1; under <= 2 && under < n; ++under) {
        const size_t closing = n - under - 1;
        if (!MaySignOff(lines[n - under]))
            return 0;
        const std::string_view c = Trimmed(lines[closing]);
        if (asksNothing[closing] && !c.empty() && c.back() == ',')
            return under;
    }
    return 0;
}
