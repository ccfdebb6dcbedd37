// Cutting a request line as its readers need it: quoted and bracketed names
// whole, punctuation apart from the words it follows.
#include "parser/tokenize/line_tokens.h"

#include <cctype>
#include <cstring>

namespace {

bool Space(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }
bool Mark(char c) { return c != '\0' && std::strchr(".,;:!?", c) != nullptr; }

bool Dash(const std::string& line, size_t p)
{
    return line.compare(p, 3, "\xe2\x80\x93") == 0 || line.compare(p, 3, "\xe2\x80\x94") == 0;
}

bool Letter(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }

// A word whose "." ends no sentence: an initial or a run of them ("u.s.a",
// "e.g", "p.s"), a title, "no" before a number ("No. 5"); `after` is the
// first byte after the dot.
bool KeepsItsDot(const std::string& w, const std::string& line, size_t after)
{
    static const char* const kShort[] = {"mr", "mrs", "ms", "dr", "st", "jr", "sr", "prof", "vs", "approx", "etc"};
    bool initials = w.size() % 2 == 1;
    for (size_t i = 0; initials && i < w.size(); ++i)
        initials = i % 2 == 0 ? Letter(w[i]) : w[i] == '.';
    if (initials)
        return true;
    for (const char* s : kShort)
        if (w == s)
            return true;
    if (w == "no") {
        while (after < line.size() && Space(line[after]))
            ++after;
        return after < line.size() && std::isdigit(static_cast<unsigned char>(line[after]));
    }
    return false;
}

bool HasLetterOrDigit(const std::string& w)
{
    for (char c : w)
        if (std::isalnum(static_cast<unsigned char>(c)))
            return true;
    return false;
}


void Push(std::vector<LineToken>& out, LineToken t, size_t& sentence, size_t& clause)
{
    t.sentence = sentence;
    t.clause = clause;
    out.push_back(t);
    if (t.punctuation) {
        ++clause;
        if (EndsSentence(t))
            ++sentence;
    }
}

void PushMark(std::vector<LineToken>& out, size_t at, char mark, size_t& sentence, size_t& clause, bool afterDash = false)
{
    // "?!" and "..." are one mark: the first question mark, else the first.
    // (The marks after a dash are marks of their own: "-." ends a sentence.)
    if (!afterDash && !out.empty() && out.back().punctuation && out.back().end == at) {
        out.back().end = at + 1;
        if (mark == '?' && out.back().word == "!")
            out.back().word = "?";
        return;
    }
    LineToken t;
    t.begin = at;
    t.end = at + 1;
    t.word = std::string(1, mark);
    t.punctuation = true;
    Push(out, t, sentence, clause);
}

}  // namespace

std::string LowerWord(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // A typographic apostrophe is the plain one.
        if (text.compare(i, 3, "\xe2\x80\x99") == 0) {
            out += '\'';
            i += 2;
            continue;
        }
        out += static_cast<char>(std::tolower(static_cast<unsigned char>(text[i])));
    }
    return out;
}

std::vector<LineToken> CutLine(const std::string& line)
{
    std::vector<LineToken> out;
    size_t p = 0, n = line.size(), sentence = 0, clause = 0;
    while (p < n) {
        while (p < n && Space(line[p]))
            ++p;
        if (p >= n)
            break;
        if (line[p] == '"' || line[p] == '(') {
            const size_t close = line.find(line[p] == '"' ? '"' : ')', p + 1);
            LineToken t;
            t.begin = p;
            t.end = p = close == std::string::npos ? n : close + 1;
            t.name = true;
            Push(out, t, sentence, clause);
            while (p < n && Mark(line[p]))
                PushMark(out, p, line[p], sentence, clause), ++p;
            continue;
        }
        size_t e = p;
        if (Dash(line, p))
            e = p + 3;
        else
            while (e < n && !Space(line[e]) && !Dash(line, e))
                ++e;
        // The marks at the end stand apart, unless the word keeps its dot.
        size_t wordEnd = e;
        while (wordEnd > p && Mark(line[wordEnd - 1]))
            --wordEnd;
        // Quotes and brackets around a word are no part of it, save the
        // apostrophe of "'s" straight after a name ("Ann"'s).
        const bool afterName = !out.empty() && out.back().name && out.back().end == p;
        size_t b = p;
        while (b < wordEnd && std::strchr("'\"([", line[b]) && !(afterName && line[b] == '\''))
            ++b;
        size_t we = wordEnd;
        while (we > b && std::strchr("'\")]", line[we - 1]))
            --we;
        std::string w = LowerWord(line.substr(b, we - b));
        // (":)" stays whole: without its bracket it would read as a mark.)
        if (!w.empty() && !HasLetterOrDigit(w))
            w = LowerWord(line.substr(p, wordEnd - p));
        if (wordEnd < e && line[wordEnd] == '.' && KeepsItsDot(w, line, wordEnd + 1)) {
            ++wordEnd;
        }
        const bool dash = w == "-" || w == "--" || Dash(line, p);
        if (dash) {
            LineToken t;
            t.begin = p;
            t.end = wordEnd;  // the marks after it are tokens of their own
            t.word = ",";
            t.punctuation = true;
            Push(out, t, sentence, clause);
        } else if (!w.empty()) {
            LineToken t;
            t.begin = p;
            t.end = wordEnd;
            t.word = w;
            Push(out, t, sentence, clause);
        }
        for (size_t m = wordEnd; m < e; ++m)
            PushMark(out, m, line[m], sentence, clause, dash && m == wordEnd);
        p = e;
    }
    return out;
}
