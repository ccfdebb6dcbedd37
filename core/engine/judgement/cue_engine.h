// The cue rows read over a request line, in front of the rest of the
// judgement: frames first, blanking the words they cover so that no cue reads
// them, then the neutral frames over what is left, then the cues that stop,
// each over its scope.
#pragma once

#include "cue_rows.h"
#include "request_judgement.h"

#include <functional>
#include <string>
#include <vector>

struct CueReading {
    // The line with the words of every frame blanked, every other byte
    // where it was.
    std::string masked;
    // Words that neutral frames cover: read by what follows, but no cue
    // begins on them; `asking` holds the negations that ask. Byte ranges of
    // the line, in order.
    std::vector<RequestJudgement::Span> neutral, asking;
    // The rows that fired, frames first, by id.
    std::vector<std::string> fired;
    // What the cues decided: the whole line, or spans of it, with the first
    // cue's category, words and row. Empty when no cue stops anything.
    RequestJudgement judgement;
    size_t cueAt = 0;  // the byte where the deciding cue's words begin
    bool decides = false;  // the deciding cue's row decides before the passes
    // Sentences rows that decide stopped, with their reason: talk of its own,
    // whose conditions and times are no request's. In order.
    std::vector<std::pair<RequestJudgement::Span, LineRefusal>> talkSentences;
    bool overrules = false;  // the deciding cue decides where it stands, before the rest of the judgement
    // The first late row that fired: the line it refuses after the rest of
    // the judgement has read it, its words (bytes of the line) and its row.
    struct Late {
        LineRefusal refusal = LineRefusal::NONE;
        RequestJudgement::Span words{0, 0};
        std::string rule;
    } late;
    // What talk rows matched.
    struct Talk {
        RequestJudgement::Span span;
        bool smallTalk = false;
        std::string rule;
    };
    std::vector<Talk> talk;
    std::vector<RequestJudgement::Span> quiet;  // what quiet rows stop, in order and apart
    // By token of the masked line (punctuation marks too), what may stand
    // beside talk: a word of the class "filler" (1), or of "small-talk" (2).
    std::vector<char> loose;
    std::string line;  // as written, for the evidence talk quotes
    // The line's time was spent before its cues were read: nothing above
    // counts, and the line is refused unread.
    bool outOfTime = false;
};

// Linear in the line's length: each token tries the rows that may begin
// there, and a template's tries are bounded. With `timeUp`, the reading
// stops as soon as it says the line's time is spent.
CueReading ReadCues(const std::string& line, const CueRows& rows = BuiltInCueRows(),
                    const std::function<bool()>& timeUp = nullptr);

// The masked line as words one space apart.
std::string WithoutBlanks(const std::string& masked);

// The rest of the judgement, read on the masked line, joined with what the
// cues stopped: a line it stops as a whole keeps that reason. A line that
// talk, stopped words and filler cover whole asks for nothing: it is small
// talk when all its talk is, else a statement.
RequestJudgement JoinCueStops(RequestJudgement judged, const CueReading& cues);
