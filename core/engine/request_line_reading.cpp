// Offering one request line, and the parts of it that may be the request,
// under one judgement of what the line asks.
#include "request_line_reading.h"

#include "parser/tokenize/request_parts.h"

RequestLineResult ReadRequestLine(const std::string& line, const RequestLineHooks& hooks)
{
    RequestLineResult out;
    // The judgement is the first thing the line's budget pays for: it ends,
    // refusing the line, when the time is spent (already, or while it reads).
    if (hooks.judged)
        out.judgement = *hooks.judged;
    else
        out.judgement = JudgeRequestLine(line, hooks.timeUp);
    const RequestJudgement& judged = out.judgement;
    // A line that stops as a whole offers nothing, not even a part: the part
    // "run "X"" of "If the backup fails, run "X"" asks nothing on its own.
    if (judged.lineRefusal != LineRefusal::NONE) {
        out.refused = true;
        return out;
    }
    if (hooks.timeUp && hooks.timeUp())
        return out;
    if (judged.WholeMayAct()) {
        out.result = hooks.offer(line, OfferedAs::WHOLE_LINE, 0);
        if (out.result)
            return out;
    } else {
        out.refused = true;
    }
    // The parts the judgement lets act, found within the line's time.
    auto keep = [&judged](size_t begin, size_t end) { return judged.PartMayAct(begin, end); };
    size_t k = 0;
    for (const RequestPart& part : FindRequestParts(line, hooks.isWord, keep, hooks.timeUp)) {
        if (hooks.timeUp && hooks.timeUp())
            return out;
        out.result = hooks.offer(part.text, OfferedAs::PART, k++);
        if (out.result)
            return out;
    }
    // The line without the words that only soften or date what it asks.
    if (judged.WholeMayAct() && !judged.withoutFrames.empty() && !(hooks.timeUp && hooks.timeUp())) {
        out.result = hooks.offer(judged.withoutFrames, OfferedAs::PART, k++);
        if (out.result)
            return out;
    }
    if (judged.WholeMayAct() && !(hooks.timeUp && hooks.timeUp()))
        out.result = hooks.offer(line, OfferedAs::WITH_NULLS, 0);
    return out;
}
