// The order in which a request line is offered to the plug-ins, with the one
// judgement of what the line asks before any of it is offered: the line as it
// stands when its parse links every word, else each part of it that may be
// the request read alone, else the line with the words its parse leaves out.
// The engine and the tests that model it both read lines through this.
#pragma once

#include "request_judgement.h"

#include <functional>
#include <string>

enum class OfferedAs {
    WHOLE_LINE,   // the line as it stands, every word linked
    PART,         // a part of the line (its number in `part`), every word linked
    WITH_NULLS,   // the line, its parse leaving words out
};

struct RequestLineHooks {
    // Whether the grammar knows a word (the finder puts "-ing" verbs back).
    std::function<bool(const std::string&)> isWord;
    // Offers a text: 1 when a plug-in took it, 0 when none did, -1 when the
    // line's processing ends. For WITH_NULLS the offer must refuse a reading
    // that drops a deciding word (DropsDecidingWord).
    std::function<int(const std::string& text, OfferedAs as, size_t part)> offer;
    // True once the line's budget is spent. The judgement is read within it.
    std::function<bool()> timeUp;
    // The line's judgement when it was judged already within the same
    // budget (the tentative pass of a line offered twice): not judged again.
    const RequestJudgement* judged = nullptr;
};

// What became of a line.
struct RequestLineResult {
    int result = 0;              // as the offer's: 1 taken, 0 not, -1 ended
    RequestJudgement judgement;  // why parts of it, or all of it, were not offered
    bool refused = false;        // the judgement kept back something that might have acted
};

RequestLineResult ReadRequestLine(const std::string& line, const RequestLineHooks& hooks);
