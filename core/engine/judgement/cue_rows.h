// The judgement's knowledge as rows of data: each row a cue (a decline, a
// condition, a later time, someone else's words ...) that stops what it
// reaches, or a frame that cancels the cues in the words it covers ("as soon
// as possible", "do not forget to"), with the lines it must and must not
// fire on. The rows are read once from the text built into the program.
#pragma once

#include "request_judgement.h"

#include <map>
#include <string>
#include <vector>

// One step of a template.
struct CueStep {
    // CLAUSE_START "^" (a line's start or a punctuation mark before it:
    // "Hi Vindi, is it ...?"), CLAUSE_END "$", AFTER_WORDS "_" (words before it in its
    // sentence) and COVER_BEGIN "{", COVER_END "}" (the words a frame covers,
    // or a cue's own words, when not the whole match) read no token.
    enum Kind { WORD, CLASS, NAME, GAP, CHOICE, CLAUSE_START, CLAUSE_END, AFTER_WORDS, COVER_BEGIN, COVER_END } kind = WORD;
    std::string text;                              // the word, or the class's name
    size_t gap = 0;                                // GAP: at most so many tokens
    bool optional = false;                         // CHOICE: "[...]"
    std::vector<std::vector<CueStep>> choices;     // CHOICE: "(a|b c)"
};

enum class CueScope {
    WORDS,     // a frame: the words it covers
    LINE,      // the whole line
    SENTENCE,  // the sentence of the cue
    CLAUSE,    // the clause of the cue, between punctuation marks
    TO_END,    // from the cue to a terminator or the sentence end
    FROM_START,  // from the line's start to the cue's end: what it takes back
    REST,        // from the cue to the line's end: what follows it is another's
};

struct CueRow {
    std::string id;
    std::string category;          // as written: "condition", "frame" ...
    LineRefusal refusal = LineRefusal::NONE;
    bool smallTalk = false;
    bool frame = false;            // a frame (direction frame, neutral or asking), else the row stops
    // What a frame does to its words: blanks them (frame), leaves them to be
    // read but sets no cue with them (neutral: the "if" of "I wonder if you
    // can ..."), or leaves a negation that asks (asking: "You couldn't send
    // me ..., could you?") to be read as asking.
    enum Mark { BLANK, NEUTRAL, ASKING } mark = BLANK;
    CueScope scope = CueScope::LINE;
    // A cue that may begin on a word a neutral frame covers: the "whether"
    // of "tell me whether you have run ..." asks of the past.
    bool overNeutral = false;
    std::string templ;
    std::vector<CueStep> steps;
    std::vector<std::string> fires, silent;  // example lines
    int line = 0;                  // in the data
};

struct CueRows {
    std::vector<CueRow> rows;
    // Word classes: "<ordinal>" -> its members; "#" in a member stands for digits.
    std::map<std::string, std::vector<std::string>> classes;
    std::vector<std::string> terminators;    // words that end a to-end scope
    std::vector<std::string> errors;         // rows the data got wrong, skipped
};

// Reads rows from their text.
CueRows ParseCueRows(const std::string& text);
// The rows built into the program, read once.
const CueRows& BuiltInCueRows();
// The text of the built-in rows.
const std::string& BuiltInCueText();
