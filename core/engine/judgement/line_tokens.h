// A request line cut into words, names and punctuation, each with its bytes
// in the line, and the sentence and clause it stands in. Portable and free of
// any reader's knowledge, so that whatever reads a request line (the
// judgement's cue rows, the finder of the request's parts) can read the same
// words.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

struct LineToken {
    size_t begin = 0, end = 0;  // bytes of the line
    // Lower case, typographic apostrophes made plain, punctuation around it
    // taken off; a punctuation token holds its mark ("," "." "?" ";" ":" "!"),
    // a dash stands as ",". Empty for a name.
    std::string word;
    bool name = false;         // a quoted or bracketed name: never one of our words
    bool punctuation = false;
    size_t sentence = 0;       // ends with its ".", "?" or "!" token
    size_t clause = 0;         // ends with any punctuation token
};

std::vector<LineToken> CutLine(const std::string& line);

// Lower case, with typographic apostrophes made plain.
std::string LowerWord(const std::string& text);

// A punctuation token that ends a sentence.
inline bool EndsSentence(const LineToken& t)
{
    return t.punctuation && (t.word == "." || t.word == "?" || t.word == "!");
}
