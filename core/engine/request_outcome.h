// What became of each request line that was read, so that the road the
// request came by (the mail answer, the log window, the web page) can say
// plainly why nothing was done and how to ask for it now.
#pragma once

#include "request_judgement.h"

#include "fx/fx.h"

#include <vector>

struct RequestLineOutcome {
    enum Kind {
        ACTED,           // a plug-in carried it out
        REFUSED,         // the judgement found that it asks for nothing now
        PLUGIN_OFF,      // only a plug-in that is turned off could read it
        NOT_BY_THIS_ROAD,  // a plug-in read it, but does not serve the road it came by
        SMALL_TALK,      // thanks, a greeting
        NOT_UNDERSTOOD,  // nothing could read it
    };
    Kind kind = NOT_UNDERSTOOD;
    CString line;
    LineRefusal refusal = LineRefusal::NONE;
    CString evidence;  // the words that show why it was refused; for NOT_BY_THIS_ROAD the plug-in's words
    CString plugin;    // the plug-in that is off ("A or B" when it may be one of several), or that
                       // does not serve this road
    bool severalOff = false;
    // A plug-in's word woke on the line: a plug-in might have read it. A
    // line refused without one was no request to any plug-in, only words
    // that ask for nothing now.
    bool woke = false;
};

// The outcomes of the lines this thread read since it last forgot them (a
// line read twice, tentative and final, counts once).
std::vector<RequestLineOutcome> RequestOutcomes();
void ForgetRequestOutcomes();
// Notes a line's outcome, and on the final pass writes it to the log.
void NoteRequestOutcome(const RequestLineOutcome& outcome, const CString& senderAddress, int mode, int passFlag);

// The answer's text for the lines of a request that were not carried out:
// what was understood, why it was not carried out, how to ask for it now.
// When something was done (a line acted, or somethingDone: the whole mail
// was taken), every line not carried out is named with why, the lines not
// understood too. Empty when there is nothing to say (every line acted, or
// small talk only). notUnderstoodText is the program's own reply to a
// request not understood, put first when nothing was done and a line was
// not understood.
CString ExplainRequestOutcomes(const std::vector<RequestLineOutcome>& outcomes, int mode,
                               const CString& notUnderstoodText, bool somethingDone = false);

// The outcome of the last line read on this thread, in the answer's words
// (for the web page after its request).
CString ExplainLastRequest(int mode, const CString& notUnderstoodText);
