// The judgement's knowledge as rows of data: each row a cue (a decline, a
// condition, a later time, someone else's words ...) that stops what it
// reaches, or a frame that cancels the cues in the words it covers ("as soon
// as possible", "do not forget to"), with the lines it must and must not
// fire on. The rows are read once from the text built into the program.
#pragma once

#include "request_judgement.h"

#include <cstddef>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

// One step of a template, as the format comment of cue_rows.txt tells. The
// steps from CLAUSE_START on read no token. QUOTE: a name in double quotes
// (text "\""), or in brackets (text "("), whose words begin as choices[0] does.
struct CueStep {
    enum Kind { WORD, CLASS, NAME, QUOTE, GAP, CHOICE, CLAUSE_START, CLAUSE_END, AFTER_WORDS, LINE_START, LINE_END,
                AFTER_LINE_WORDS, COVER_BEGIN, COVER_END } kind = WORD;
    std::string text;                              // the word, or the class's name
    size_t set = 0;                                // CLASS: the class, in CueRows::sets
    bool outside = false;                          // CLASS: "<~name>", a word not of the class
    size_t gap = 0;                                // GAP: at most so many tokens
    bool inClause = false;                         // GAP: "~N", past no punctuation mark
    bool optional = false;                         // CHOICE: "[...]"
    bool repeat = false;                           // CLASS: "<class>*", any number of its words
    bool negated = false;                          // CLASS: "<^class>", a word or name not of it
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
    // What the row does with its match, its "direction" (cue_rows.txt says
    // what each means): the three frames come last.
    enum Direction { STOP, DECIDE, OVERRULE, QUIET, TALK, LATE, FRAME, NEUTRAL, ASKING } direction = STOP;
    bool frame = false;            // FRAME, NEUTRAL or ASKING: else the row stops
    CueScope scope = CueScope::LINE;
    std::vector<CueStep> steps;
    std::vector<CueStep> unless;             // a template that, matching where the row's does, keeps it silent
    std::vector<std::string> fires, silent;  // example lines
    int line = 0;                  // in the data
};

// A class as the matcher reads it, built once: a plain word is one lookup.
struct CueClass {
    std::unordered_set<std::string> words;   // plain members, punctuation marks too
    std::unordered_set<std::string> without; // "-word": never of the class
    std::vector<std::string> shapes;         // "#th", "*n't", "message*": words only
    bool capital = false;                    // "Aa": a word written with a capital
};

struct CueRows {
    std::vector<CueRow> rows;
    std::vector<CueClass> sets;              // the classes as read, a step's `set` names one
    std::unordered_map<std::string, size_t> setOf;  // a class's name -> its set
    // For each reading in turn (the frames that blank, the neutral and asking
    // frames, the rows that stop), which of its rows may begin on a word, in
    // the data's order, and which on any token.
    struct Index {
        std::unordered_map<std::string, std::vector<size_t>> byFirst;
        std::vector<size_t> anywhere;
    } blanking, marking, stopping;
    std::vector<std::string> terminators;    // words that end a to-end scope
    std::vector<std::string> errors;         // rows the data got wrong, skipped
};

// Reads rows from their text.
CueRows ParseCueRows(const std::string& text);
// The rows built into the program, read once.
const CueRows& BuiltInCueRows();
// The text of the built-in rows.
const std::string& BuiltInCueText();
