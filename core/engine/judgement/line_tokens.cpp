// Cutting a line as its reader needs it: quoted and bracketed names whole,
// punctuation apart from the words it follows.
#include "line_tokens.h"

#include <cctype>
#include <cstring>

namespace {

// The cast to unsigned char keeps UTF-8 bytes, which are negative as plain char, within the range
// that isspace accepts.
bool Space(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }
// The '\0' test is needed because strchr also finds the string's terminator, which would make a
// NUL byte a mark.
bool Mark(char c) { return c != '\0' && std::strchr(".,;:!?", c) != nullptr; }

bool Dash(const std::string& line, size_t p)
{
    // These are the three-byte UTF-8 forms of the en and em dash. Near the end of the line,
    // compare sees fewer than three bytes and simply fails.
    return line.compare(p, 3, "\xe2\x80\x93") == 0 || line.compare(p, 3, "\xe2\x80\x94") == 0;
}

// A word whose "." ends no sentence: an initial, a title, "e.g", "no" before
// a number.
bool KeepsItsDot(const std::string& w)
{
    static const char* const kShort[] = {"mr", "mrs", "ms", "dr", "st", "jr", "sr", "prof", "vs", "approx", "e.g", "i.e", "etc"};
    // Any single letter keeps its dot, so "J." in "J. Smith" stays one word.
    if (w.size() == 1 && std::isalpha(static_cast<unsigned char>(w[0])))
        return true;
    for (const char* s : kShort)
        if (w == s)
            return true;
    return false;
}


void Push(std::vector<LineToken>& out, LineToken t, size_t& sentence, size_t& clause)
{
    // A token carries the counts from before it. In "Hi, Ann." the tokens "hi" and "," are in
    // clause 0, "ann" and "." are in clause 1, and the next word starts a new sentence when
    // EndsSentence accepts ".".
    t.sentence = sentence;
    t.clause = clause;
    out.push_back(t);
    if (t.punctuation) {
        ++clause;
        if (EndsSentence(t))
            ++sentence;
    }
}

void PushMark(std::vector<LineToken>& out, size_t at, char mark, size_t& sentence, size_t& clause)
{
    // "?!" and "..." are one mark: the first question mark, else the first.
    if (!out.empty() && out.back().punctuation && out.back().end == at) {
        out.back().end = at + 1;
        // "!?" thus becomes "?", like "?!".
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
            // An unclosed quote or bracket makes the rest of the line the name. A name token keeps
            // an empty word, so only its begin and end locate its text.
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
        // A dash glued between words, as in "yes—no", ends the word where the dash begins. The
        // dash becomes its own token on the next pass.
        if (Dash(line, p))
            e = p + 3;
        else
            while (e < n && !Space(line[e]) && !Dash(line, e))
                ++e;
        // The marks at the end stand apart, unless the word keeps its dot.
        size_t wordEnd = e;
        while (wordEnd > p && Mark(line[wordEnd - 1]))
            --wordEnd;
        size_t b = p;
        while (b < wordEnd && std::strchr("'\"([", line[b]))
            ++b;
        size_t we = wordEnd;
        while (we > b && std::strchr("'\")]", line[we - 1]))
            --we;
        std::string w = LowerWord(line.substr(b, we - b));
        // For "Dr.", w is "dr", so the dot stays inside the word's span and no sentence ends. For
        // "end.", the dot is left to the mark loop below.
        if (wordEnd < e && line[wordEnd] == '.' && KeepsItsDot(w)) {
            ++wordEnd;
        }
        // A lone "-" or "--", or a typographic dash, reads as a comma that closes a clause.
        if (w == "-" || w == "--" || Dash(line, p)) {
            LineToken t;
            t.begin = p;
            t.end = e;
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
            PushMark(out, m, line[m], sentence, clause);
        p = e;
    }
    return out;
}
