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

bool IsBlank(const std::string& line) { return Trimmed(line).empty(); }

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
bool IsQuotedLine(const std::string& line)
{
    std::string_view t = Trimmed(line);
    return !t.empty() && t.front() == '>';
}

bool IsIndented(const std::string& line) { return !line.empty() && IsBlankChar(line.front()) && !IsBlank(line); }

// "-- " alone on a line: what follows is the writer's signature.
bool IsSignatureLine(const std::string& line) { return line == "-- " || line == "--"; }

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

}  // namespace

MailOwnText SplitQuotedMail(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t k = 0; k <= text.size(); ++k) {
        if (k == text.size() || text[k] == '\r' || text[k] == '\n') {
            lines.emplace_back(text, start, k - start);
            start = k + 1;
        }
    }
    auto nextNonBlank = [&lines](size_t from) {
        while (from < lines.size() && IsBlank(lines[from]))
            ++from;
        return from;
    };

    MailOwnText own;
    auto leaveOut = [&own](const std::string& line, bool opener) {
        if (own.firstLeftOut.empty()) {
            own.firstLeftOut = line;
            own.leftOutIsOpener = opener;
        }
    };
    size_t i = 0;
    while (i < lines.size()) {
        const std::string& line = lines[i];
        if (IsBlank(line)) {
            ++i;
            continue;
        }
        if (IsQuotedLine(line)) {
            leaveOut(line, false);
            ++i;
            continue;
        }
        if (IsSignatureLine(line))
            break;
        const std::string_view t = Trimmed(line);
        const size_t next = nextNonBlank(i + 1);
        const std::string_view nextText = next < lines.size() ? Trimmed(lines[next]) : std::string_view();
        if (IsOldMailOpener(t, nextText)) {
            leaveOut(line, true);
            break;
        }
        size_t openerEnd = lines.size();
        if (IsReplyOpener(t)) {
            openerEnd = i;
        } else if (t.size() <= kLongestOpener && StartsLikeReplyOpener(t) && i + 1 < lines.size()) {
            // "On Tue, Jan 5, 2021 at 9:14 AM Ann Lee <ann@example.com>" / "wrote:"
            const std::string_view tail = Trimmed(lines[i + 1]);
            if (tail.size() <= kLongestOpenerTail && EndsLikeReplyOpener(tail) && !IsQuotedLine(lines[i + 1]))
                openerEnd = i + 1;
        }
        if (openerEnd == lines.size()) {
            own.lines.push_back(line);
            ++i;
            continue;
        }
        leaveOut(openerEnd == i ? line : line + " " + std::string(Trimmed(lines[openerEnd])), true);
        size_t quote = nextNonBlank(openerEnd + 1);
        if (quote < lines.size() && IsQuotedLine(lines[quote])) {
            // The ">" lines are left out as the loop meets them.
            i = quote;
        } else if (quote < lines.size() && IsIndented(lines[quote])) {
            while (quote < lines.size() && (IsBlank(lines[quote]) || IsIndented(lines[quote])))
                ++quote;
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
