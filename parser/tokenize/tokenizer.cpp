// Cutting a request sentence into the parser's words and giving each word its
// dictionary expressions.
#include "parser/core/parser_error.h"
#include "parser/core/string_set.h"
#include "parser/dict/dictionary.h"
#include "parser/sentence/sentence.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Each of these is cut from a token's start and issued as a word of its own, again and again until
// none matches, so "$$5" gives "$", "$" and "5".
const char* const kLeftStrip[] = {"$", "``"};
// The first entry that ends the token wins, so "''" is tried before "'". A listed run of "!" and
// "?" found by MarksRun takes precedence over all of these.
const char* const kRightStrip[] = {"%", ",", ".", ":", ";", "?", "!", "''", "'", "'s"};
// A token that would lose more right-hand marks than this fails SplitToken as a whole.
constexpr int kMaxStripped = 9;

bool IsUpperChar(char c) { return std::isupper(static_cast<unsigned char>(c)) != 0; }

// Letters in capitals each followed by a dot, as "J.R."; "JR" and "J.R" fail, and so does an empty
// or odd-length text.
bool IsInitials(const std::string& s)
{
    if (s.empty() || s.size() % 2 != 0)
        return false;
    for (size_t i = 0; i < s.size(); i += 2)
        if (!IsUpperChar(s[i]) || s[i + 1] != '.')
            return false;
    return true;
}

// Marks written twice or more at a word's end ("house!!!", "now?!") that the
// dictionary knows as one word: the longest such run, else empty. Cut one by
// one they would end the sentence three times. Only the last few marks are
// tried: listed runs are short, and a sender's run of thousands must not cost
// a lookup of each of its tails.
std::string MarksRun(const std::string& text, CGrammarDictionary* dictionary)
{
    constexpr size_t kLongestRun = 8;
    size_t begin = text.size();
    // Walks back over at most kLongestRun trailing "!" and "?" marks; "now?!" stops with begin at
    // 3.
    while (begin > 0 && text.size() - begin < kLongestRun && (text[begin - 1] == '!' || text[begin - 1] == '?'))
        --begin;
    // Tails are tried longest first, and never shorter than two marks. A single mark is left to
    // kRightStrip.
    for (size_t at = begin; at + 2 <= text.size(); ++at)
        if (dictionary->BooleanLookup(text.substr(at).c_str()))
            return text.substr(at);
    return std::string();
}

std::string LowerFirst(const std::string& s)
{
    std::string t = s;
    if (!t.empty())
        t[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(t[0])));
    return t;
}

bool EndsWith(const std::string& s, const char* suffix)
{
    size_t n = std::strlen(suffix);
    return s.size() >= n && s.compare(s.size() - n, n, suffix) == 0;
}

// Starts with a digit, and holds only digits, dots, commas and colons: "3,000.50" and "10:30"
// pass, ".5" does not.
bool IsNumber(const std::string& s)
{
    if (s.empty() || !std::isdigit(static_cast<unsigned char>(s[0])))
        return false;
    for (char c : s)
        if (!std::isdigit(static_cast<unsigned char>(c)) && c != '.' && c != ',' && c != ':')
            return false;
    return true;
}

bool IsHyphenated(const std::string& s)
{
    // Needs a hyphen inside the text but not at either end: "well-known" passes, "-x" and "x-"
    // fail.
    if (s.empty() || s.front() == '-' || s.back() == '-' || s.find('-') == std::string::npos)
        return false;
    for (char c : s)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != ',' && c != '-')
            return false;
    return true;
}

// Expression list of the entries found for a word, in reverse lookup order; each
// entry shown as `display` when given, else under its own name.
XNode* BuildWordExpressions(CSentence* s, const char* word, const char* display = nullptr,
                            bool unknownWordForm = false)
{
    XNode* head = nullptr;
    for (const DictNode* n : s->dictionary->Lookup(word)) {
        XNode* x = s->expressionArena.New<XNode>();
        const char* name = n->string;
        if (unknownWordForm) {
            // The precisions cap the name at 475 + 1 + 5 bytes plus the terminator, which fits the
            // buffer. An entry "UNKNOWN-WORD.n" shown as "blorf" is named "blorf.n".
            char buf[500];
            const char* dot = std::strchr(n->string, '.');
            if (dot && dot[1])
                std::snprintf(buf, sizeof buf, "%.475s.%.5s", display, dot + 1);
            else
                std::snprintf(buf, sizeof buf, "%.475s", display);
            // Interning keeps the name alive with the sentence's string set after the buffer is
            // gone.
            name = Intern(s->stringSet, buf);
        } else if (display) {
            name = Intern(s->stringSet, display);
        }
        x->string = name;
        // Each word gets its own copy in the sentence's arena, so the dictionary's expressions are
        // not shared.
        x->exp = CopyExpression(s->expressionArena, n->exp);
        x->next = head;
        head = x;
    }
    return head;
}

} // namespace

bool CSentence::IssueWord(const char* text, size_t length)
{
    // An empty piece is not issued but counts as success. A piece that is too long, or one word
    // too many, fails, and every caller passes the failure up.
    if (length == 0)
        return true;
    if (length > static_cast<size_t>(kMaxWordLength) || numWords >= kMaxSentenceWords)
        return false;
    SentenceWord w;
    w.text.assign(text, length);
    words.push_back(std::move(w));
    ++numWords;
    return true;
}

bool CSentence::SplitToken(const char* token, size_t length, bool first)
{
    std::string text(token, length);
    bool stripped = true;
    while (stripped) {
        stripped = false;
        for (const char* entry : kLeftStrip) {
            size_t n = std::strlen(entry);
            if (text.size() >= n && text.compare(0, n, entry) == 0) {
                if (!IssueWord(entry, n))
                    return false;
                text.erase(0, n);
                stripped = true;
                break;
            }
        }
    }
    // Marks are stored from the outermost in. Issuing them in reverse after the word puts them
    // back in the order they had in the token.
    std::string removed[kMaxStripped];
    int numRemoved = 0;
    for (;;) {
        // Peeling stops as soon as the rest is a known word or initials. "U.S.A.," loses "," and
        // keeps the dots of "U.S.A.".
        if (text.empty() || dictionary->BooleanLookup(text.c_str()) || IsInitials(text))
            break;
        // A capitalised first token such as "The" counts as known when its lower-case form is
        // listed, so nothing is cut from it.
        if (first && IsUpperChar(text[0]) && dictionary->BooleanLookup(LowerFirst(text).c_str()))
            break;
        std::string fit = MarksRun(text, dictionary);
        for (const char* entry : kRightStrip) {
            if (fit.empty() && EndsWith(text, entry)) {
                fit = entry;
                break;
            }
        }
        if (fit.empty())
            break;
        if (numRemoved == kMaxStripped)
            return false;
        text.erase(text.size() - fit.size());
        removed[numRemoved++] = std::move(fit);
    }
    if (!IssueWord(text.data(), text.size()))
        return false;
    for (int i = numRemoved; i-- > 0;)
        if (!IssueWord(removed[i].data(), removed[i].size()))
            return false;
    return true;
}

bool CSentence::SeparateWords(const char* text)
{
    numWords = 0;
    words.clear();
    // Counts the wall words, so that a sentence made only of walls is refused at the end.
    int walls = 0;
    if (dictionary->leftWallDefined) {
        if (!IssueWord("SENTENCE-START", 14))
            return false;
        ++walls;
    }
    const char* p = text;
    bool first = true;
    for (;;) {
        while (*p && std::isspace(static_cast<unsigned char>(*p)))
            ++p;
        if (!*p)
            break;
        const char* start = p;
        // A bracketed or quoted name is taken whole up to its closing mark, spaces included. An
        // unclosed one runs to the end of the text.
        if (*p == '(' || *p == '"') {
            char close = *p == '(' ? ')' : '"';
            const char* end = std::strchr(p + 1, close);
            p = end ? end + 1 : p + std::strlen(p);
        } else {
            while (*p && !std::isspace(static_cast<unsigned char>(*p)))
                ++p;
        }
        if (!SplitToken(start, static_cast<size_t>(p - start), first))
            return false;
        first = false;
    }
    if (dictionary->rightWallDefined) {
        if (!IssueWord("SENTENCE-END", 12))
            return false;
        ++walls;
    }
    return numWords > walls;
}

bool CSentence::BuildSentenceExpressions()
{
    CGrammarDictionary* dict = dictionary;
    // Words are looked up in this order: exact entry, category, unknown word, and last a
    // capitalisation that is settled in the second loop. With none of these, parsing stops with a
    // parser limit.
    int firstWord = dict->leftWallDefined ? 1 : 0;
    // Only the first word after the left wall, or a word after ":", may be read in lower case, and
    // only when that lower-case form is listed.
    auto capitalisable = [&](int i) {
        return (i == firstWord || (i > 0 && words[i - 1].text == ":")) && !words[i].text.empty() &&
               IsUpperChar(words[i].text[0]) && dict->BooleanLookup(LowerFirst(words[i].text).c_str());
    };
    for (int i = 0; i < numWords; ++i) {
        SentenceWord& w = words[i];
        const std::string& s = w.text;
        const char* category = nullptr;
        if (dict->BooleanLookup(s.c_str())) {
            w.x = BuildWordExpressions(this, s.c_str());
            continue;
        }
        // The categories are tried in this order, so "Well-known" goes to WORDS-IN-CAPS when that
        // class is defined, even though it is hyphenated.
        if (!s.empty() && IsUpperChar(s[0]) && dict->capitalizedWordsDefined)
            category = "WORDS-IN-CAPS";
        else if (IsNumber(s) && dict->numbersDefined)
            category = "NUMBERS";
        else if (IsHyphenated(s) && dict->hyphenatedWordsDefined)
            category = "WORDS-WITH-HYPH";
        if (category) {
            w.x = BuildWordExpressions(this, category, s.c_str());
            // A category the dictionary defines but that has no entries fails the whole sentence.
            if (!w.x)
                return false;
            continue;
        }
        if (dict->unknownWordDefined && dict->useUnknownWord) {
            w.x = BuildWordExpressions(this, "UNKNOWN-WORD", s.c_str(), true);
            continue;
        }
        // A capitalised first word listed in lower case is settled below.
        if (capitalisable(i))
            continue;
        ThrowParserLimit("word not in the dictionary");
    }
    for (int i = 0; i < numWords; ++i) {
        if (!capitalisable(i))
            continue;
        SentenceWord& w = words[i];
        std::string lower = LowerFirst(w.text);
        // A word listed in both forms keeps its own entries and gains the lower-case ones.
        // Otherwise the word's text becomes lower case, and any category or unknown-word
        // expressions from the first loop are replaced.
        if (dict->BooleanLookup(w.text.c_str())) {
            w.x = CatenateXNodes(w.x, BuildWordExpressions(this, lower.c_str()));
        } else {
            w.text = lower;
            w.x = BuildWordExpressions(this, lower.c_str());
        }
    }
    return true;
}
