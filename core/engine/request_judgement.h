// Whether a request line asks for something to be done now. A line that
// declines ("don't run ..."), takes a request back ("... Actually, don't."),
// sets a condition or a later time ("... unless ...", "... after five"),
// reports someone else's words ("My boss wrote: ...") or asks about the past
// or about what might be ("Did you run ...?") is no request to act on, however
// well a plug-in could read it. The engine asks this once per line, before any
// plug-in sees the line, a part of it or its reading with words left out.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

enum class LineRefusal {
    NONE,          // nothing stops the line
    DECLINED,      // it asks for something not to be done
    CANCELLED,     // it takes back what it asked
    CONDITION,     // it asks only on a condition
    LATER,         // it asks for a later time
    REPORTED,      // someone else's words, quoted or reported
    PAST,          // a question about what was done
    HYPOTHETICAL,  // a question about what might be, or what the assistant can do
    STATEMENT,     // it only tells something: a remark, news of things
    TOO_LONG,      // it could not be read within the time one line may take
};

class RequestJudgement {
public:
    // Byte ranges of the line that must never act: a declined clause, what a
    // later "don't" takes back.
    struct Span {
        size_t begin, end;
    };

    // What stops the whole line, NONE when only some clauses are stopped.
    LineRefusal lineRefusal = LineRefusal::NONE;
    std::vector<Span> stopped;
    // Why, for the answer: the first refusal found and the words that show it
    // ("unless", "don't", "wrote:").
    LineRefusal reason = LineRefusal::NONE;
    std::string evidence;
    // Only thanks, greetings and small talk: no request at all.
    bool smallTalk = false;
    // The line without the words its frames cover ("as soon as possible",
    // "I asked for yesterday" in "the report I asked for yesterday"), one
    // space between words; empty when no frame covers any. A reading of it
    // asks what the line asks.
    std::string withoutFrames;
    // The rule that gave the reason (a cue row's id, or the pass that found
    // it), for tests and traces; never shown to a user.
    std::string rule;

    // The line as it stands (and its reading with words left out) may act.
    bool WholeMayAct() const { return lineRefusal == LineRefusal::NONE && stopped.empty(); }
    // The text at [begin, end) of the line, read on its own, may act.
    bool PartMayAct(size_t begin, size_t end) const;
};

// With `timeUp`, the judgement ends as soon as it says the line's time is
// spent, and the whole line is refused as TOO_LONG: a line not read to its
// end does not act.
RequestJudgement JudgeRequestLine(const std::string& line, const std::function<bool()>& timeUp = nullptr);

// True when a reading that leaves words out (each such word given in
// brackets, "[not]", as the parser's linkage lists it) drops one that changes
// what the line asks: a negation, a condition, a reporting verb.
bool DropsDecidingWord(const std::vector<std::string>& linkageWords);

// True for a line under which a mail program quotes another mail in a reply
// or a forward ("-----Original Message-----", "On Monday, Bob wrote:",
// "Begin forwarded message:"): the lines after it are someone else's words.
bool OpensQuotedMail(const std::string& line);

// Plain words for the answer: why a line of this kind was not carried out.
const char* RefusalReasonText(LineRefusal refusal);
