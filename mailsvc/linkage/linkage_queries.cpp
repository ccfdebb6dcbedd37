/*
 * Answers queries over the link records of a parsed sentence. Each search walks the list in order
 * and returns the first record whose label begins with a given label and whose word begins with,
 * or is begun by, a word from the caller's list. Record words are lower-cased before comparing,
 * but list words are used as given, so list words must already be lower case. FindFullLink chains
 * FindLinkage and CompareLinkWord, restarting the first one just past each candidate that the
 * second rejects. The remaining functions turn record words into display text.
 */
#include "word_linkage.h"

#include <cctype>
#include <cstring>
#include <string>

namespace {

std::string Lower(const char* s)
{
    std::string t(s ? s : "");
    for (char& c : t)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return t;
}

bool BeginsWith(const std::string& text, const char* prefix)
{
    size_t n = std::strlen(prefix);
    return text.size() >= n && text.compare(0, n, prefix) == 0;
}

bool BeginsWith(const char* text, const char* prefix)
{
    return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

// Lets a null label or list word act as the empty string, which every text begins with.
const char* Safe(const char* s) { return s ? s : ""; }

} // namespace

int FindLinkage(const WordLinkageList* links, const char* label, const char* const* words, int wordCount,
                int matchLeft, int matchRight, int& side, int& wordIndex, int start, int end)
{
    // A null list counts as empty, and an end of -1 or past the list is clamped to its size. An
    // empty or reversed range finds nothing and leaves side and wordIndex untouched.
    int size = links ? static_cast<int>(links->size()) : 0;
    if (end == -1 || end > size)
        end = size;
    if (start < 0)
        start = 0;
    if (start > end)
        return -1;
    for (int i = start; i < end; ++i) {
        const WordLinkage& rec = (*links)[static_cast<size_t>(i)];
        if (!BeginsWith(rec.m_strLinkLabel, Safe(label)))
            continue;
        std::string left = Lower(rec.m_strLeftWord);
        std::string right = Lower(rec.m_strRightWord);
        // All list words are tried against one record, left word before right, before the next
        // record, so the earliest record wins. Side is 1 for a left-word match and 0 for a
        // right-word match.
        for (int j = 0; j < wordCount; ++j) {
            const char* w = Safe(words[j]);
            if (matchLeft && BeginsWith(left, w)) {
                side = 1;
                wordIndex = j;
                return i;
            }
            if (matchRight && BeginsWith(right, w)) {
                side = 0;
                wordIndex = j;
                return i;
            }
        }
    }
    return -1;
}

int CompareLinkWord(const WordLinkage* link, const char* const* words, int wordCount, int matchLeft,
                    int matchRight)
{
    if (!link)
        return -1;
    std::string left = Lower(link->m_strLeftWord);
    std::string right = Lower(link->m_strRightWord);
    for (int j = 0; j < wordCount; ++j) {
        std::string w = Safe(words[j]);
        // The record word cut to the list word's length, against as much of the
        // list word: either text beginning with the other is a match.
        if (matchLeft && w.compare(0, left.substr(0, w.size()).size(), left.substr(0, w.size())) == 0)
            return j;
        if (matchRight && w.compare(0, right.substr(0, w.size()).size(), right.substr(0, w.size())) == 0)
            return j;
    }
    return -1;
}

int FindChainedLinkage(const WordLinkageList* links, int wordPosition, const char* label, int side)
{
    if (!links)
        return -1;
    for (size_t i = 0; i < links->size(); ++i) {
        const WordLinkage& rec = (*links)[i];
        // Side 0 follows records whose right word sits at wordPosition, and any other side follows
        // records whose left word does.
        int taken = side == 0 ? rec.m_nRightIndex : rec.m_nLeftIndex;
        if (taken == wordPosition && BeginsWith(rec.m_strLinkLabel, Safe(label)))
            return static_cast<int>(i);
    }
    return -1;
}

CString BuildParameter(const CString& word)
{
    if (word.GetLength() == 0)
        return word;
    // Only the first character decides: "(abc)def" gives "abc", "(abc" with no closer gives "abc",
    // "(" gives "", and "x(y)" stays whole.
    char first = word[0];
    if (first != '(' && first != '"')
        return word;
    char close = first == '(' ? ')' : '"';
    CString rest = word.Mid(1);
    int at = rest.Find(close);
    return at < 0 ? rest : rest.Left(at);
}

CString WordAsWritten(const CString& word)
{
    if (word.GetLength() > 0 && (word[0] == '(' || word[0] == '"'))
        return BuildParameter(word);
    const int n = word.GetLength();
    // Needs more than two characters, so ".n" alone stays. "documents.n" (11 characters) has '.'
    // at index 9 and 'n' at index 10, so it becomes its first 9 characters, "documents".
    if (n > 2 && word[n - 2] == '.' && std::strchr("nva", word[n - 1]))
        return word.Left(n - 2);
    return word;
}

CString PrintLinkages(const WordLinkageList* links)
{
    CString out;
    if (links) {
        for (const WordLinkage& rec : *links) {
            // Records with "/////" as either word are left out of the listing.
            if (std::strcmp(rec.m_strLeftWord, "/////") == 0 || std::strcmp(rec.m_strRightWord, "/////") == 0)
                continue;
            CString line;
            line.Format("%s (%d) <- %s -> (%d) %s\r\n", static_cast<const char*>(rec.m_strLeftWord),
                        static_cast<int>(rec.m_nLeftIndex), static_cast<const char*>(rec.m_strLinkLabel),
                        static_cast<int>(rec.m_nRightIndex), static_cast<const char*>(rec.m_strRightWord));
            out += line;
        }
    }
    // The closing blank line is always added, so an empty or null list prints just "\r\n".
    out += "\r\n";
    return out;
}

int FindFullLink(const WordLinkageList* links, const char* label, const char* const* leftWords, int leftCount,
                 const char* const* rightWords, int rightCount, int wantIndex)
{
    int size = links ? static_cast<int>(links->size()) : 0;
    int position = 0;
    int found = -1;
    for (;;) {
        int side = 0, wordIndex = 0;
        // Left words are matched only against record left words, and right words only against
        // record right words. For send/mail, record 1 (send.v to me) is rejected and the search
        // resumes at 2, which matches.
        position = FindLinkage(links, label, leftWords, leftCount, 1, 0, side, wordIndex, position, size);
        if (position == -1)
            break;
        if (CompareLinkWord(&(*links)[static_cast<size_t>(position)], rightWords, rightCount, 0, 1) != -1) {
            found = position;
            break;
        }
        ++position;
    }
    // With wantIndex nonzero the result is the index or -1; otherwise it is 1 for found and 0 for
    // not found.
    if (wantIndex)
        return found;
    return found != -1 ? 1 : 0;
}
