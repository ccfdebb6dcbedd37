// A request line cut into words, names and punctuation, each with its bytes
// in the line, and the sentence and clause it stands in. The one cut of a
// request line: the finder of the request's parts groups these tokens as it
// reads them, the judgement's cue rows read them one by one, so that a cue is
// never read on words the finder cut otherwise. Portable, free of any
// reader's knowledge, and linear in the line's length.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

struct LineToken {
    size_t begin = 0, end = 0;  // bytes of the line
    // Lower case, typographic apostrophes made plain, quotes and brackets
    // around it taken off ("'cell'" "[a.txt]" "contacts'"), the marks after
    // it standing apart; "'s" straight after a name keeps its apostrophe.
    // A punctuation token holds its mark ("," "." "?" ";" ":" "!"), a dash
    // standing alone ("-", "--", en or em dash) stands as ",". Empty for a name.
    std::string word;
    bool name = false;         // a quoted or bracketed name: never one of our words
    bool punctuation = false;
    size_t sentence = 0;       // ends with its ".", "?" or "!" token
    size_t clause = 0;         // ends with any punctuation token
};

// A quoted or bracketed name runs to its closing character (or the line's
// end); other words run to white space or a dash. The "." of an initial, a
// run of initials ("U.S.A.", "e.g."), a title ("Dr.") or "No." before a
// number stays with its word and ends no sentence.
std::vector<LineToken> CutLine(const std::string& line);

// Lower case, with typographic apostrophes made plain.
std::string LowerWord(const std::string& text);

// A punctuation token that ends a sentence.
inline bool EndsSentence(const LineToken& t)
{
    return t.punctuation && (t.word == "." || t.word == "?" || t.word == "!");
}

// Token k follows token k - 1 with no white space between ("x.bat", then ",").
inline bool Glued(const std::vector<LineToken>& tokens, size_t k)
{
    return k > 0 && tokens[k - 1].end == tokens[k].begin;
}
