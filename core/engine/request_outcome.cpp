// Saying what became of a request that was not carried out.
#include "request_outcome.h"

#include "engine_rules.h"
#include "request_engine.h"

#include "running_log.h"
#include "fx/text_cut.h"

#include <windows.h>

#include <map>
#include <mutex>

namespace {

// The outcomes of each thread (the mail road's, the web workers'), kept apart
// by the thread's id. A thread-local object of this kind would be destroyed
// as its thread ends, which a web worker does when idle.
std::mutex g_outcomesMutex;
// The map is built on first use and shared by every thread; each caller reads or changes it only
// while holding g_outcomesMutex.
std::map<DWORD, std::vector<RequestLineOutcome>>& ByThread()
{
    static std::map<DWORD, std::vector<RequestLineOutcome>> byThread;
    return byThread;
}
// Threads whose outcomes are kept at most: a worker that ended leaves its
// own behind, and they go once there are this many.
constexpr size_t kMaxThreads = 64;

// Outcomes kept per thread at most: a mail of thousands of lines names the
// first ones.
constexpr size_t kMaxOutcomes = 200;
// A line is quoted up to this many characters in answers and in the log.
constexpr int kQuotedLine = 160;
// Lines named in one answer.
constexpr int kNamedLines = 5;

// Shortens the text to kQuotedLine characters through ShortenedLine, then wraps it in double
// quotes for both the log and the answers.
CString Quoted(const CString& text) { return "\"" + ShortenedLine(text, kQuotedLine) + "\""; }

// Each refusal gets its own advice on how to ask again. NONE, and any value the switch does not
// name, give an empty string, so appending the result adds nothing.
const char* HowToAskNow(LineRefusal refusal)
{
    switch (refusal) {
    case LineRefusal::DECLINED:
        return "If you do want it done, ask for it plainly, without the \"don't\" or \"not\".";
    case LineRefusal::CANCELLED:
        return "If you want it done after all, send the request again on its own.";
    case LineRefusal::CONDITION:
        return "When the condition holds, send the request again, without the condition.";
    case LineRefusal::LATER:
        return "Send the request again when you want it done, without the time.";
    case LineRefusal::REPORTED:
        return "If you want it done, ask for it in your own words, on a line of its own.";
    case LineRefusal::PAST:
    case LineRefusal::HYPOTHETICAL:
    case LineRefusal::STATEMENT:
        return "If you want something done now, ask for it plainly, for example: Send me my new mail.";
    case LineRefusal::TOO_LONG:
        return "Send the request again on a shorter line of its own.";
    case LineRefusal::NONE:
        break;
    }
    return "";
}

// Mode 0 is the mail road, so its hint points to a mail subject; every other mode gets the hint to
// ask for help directly.
const char* HelpHint(int mode)
{
    return mode == 0 ? "For the list of what I can do, send me a mail with my name and \"HELP\" in its subject."
                     : "For the list of what I can do, ask for \"help\".";
}

const char* ByThisRoad(int mode)
{
    return mode == 0 ? "by mail" : mode == 2 ? "on the web pages" : "here";
}

CString Requester(const CString& address, int mode)
{
    if (mode == 2)
        return "the web user";
    if (mode == 1)
        return "the desktop";
    return address;
}

}  // namespace

// Returns a copy taken under the mutex, so the caller can read it while other threads keep noting
// their own outcomes. The vector is empty when this thread noted nothing since it last forgot.
std::vector<RequestLineOutcome> RequestOutcomes()
{
    std::lock_guard<std::mutex> lock(g_outcomesMutex);
    auto found = ByThread().find(::GetCurrentThreadId());
    return found == ByThread().end() ? std::vector<RequestLineOutcome>() : found->second;
}

// Removes this thread's entry; its next note starts a new vector.
void ForgetRequestOutcomes()
{
    std::lock_guard<std::mutex> lock(g_outcomesMutex);
    ByThread().erase(::GetCurrentThreadId());
}

void NoteRequestOutcome(const RequestLineOutcome& outcome, const CString& senderAddress, int mode, int passFlag)
{
    std::unique_lock<std::mutex> lock(g_outcomesMutex);
    const DWORD self = ::GetCurrentThreadId();
    // Once kMaxThreads threads have entries and this thread is not one of them, every entry is
    // dropped at once, the entries of threads still running included. This keeps the map from
    // growing with workers that ended.
    if (ByThread().size() >= kMaxThreads && !ByThread().count(self))
        ByThread().clear();
    std::vector<RequestLineOutcome>& outcomes = ByThread()[self];
    // The final pass of a line read twice replaces the tentative one's note,
    // unless the tentative pass acted.
    if (!outcomes.empty() && outcomes.back().line == outcome.line && passFlag == 0) {
        if (outcomes.back().kind != RequestLineOutcome::ACTED)
            outcomes.back() = outcome;
    } else if (outcomes.size() < kMaxOutcomes) {
        outcomes.push_back(outcome);
    }
    // Only the final pass writes to the log, so a line read twice is logged once.
    if (passFlag != 0)
        return;
    // The stored note is logged, not the argument, so a line whose tentative pass acted is logged
    // as answered.
    const RequestLineOutcome noted = outcomes.empty() ? outcome : outcomes.back();
    // The mutex is released before the text is built and appended, so it is not held while the log
    // is written.
    lock.unlock();
    CString what;
    switch (noted.kind) {
    case RequestLineOutcome::ACTED:
        what = "answered";  // by its plug-in: with the result, or with why it could not (a refusal, a missing folder)
        break;
    case RequestLineOutcome::REFUSED:
        what = CString("not carried out: ") + RefusalReasonText(noted.refusal) + " (" + Quoted(noted.evidence) + ")";
        break;
    case RequestLineOutcome::PLUGIN_OFF:
        what = noted.severalOff ? "not carried out: it may be for a plug-in that is turned off (" + noted.plugin + ")"
                                : "not carried out: the plug-in " + noted.plugin + " is turned off";
        break;
    case RequestLineOutcome::NOT_BY_THIS_ROAD:
        what = "not carried out: " + noted.evidence;
        break;
    case RequestLineOutcome::SMALL_TALK:
        what = "no request (thanks or a greeting)";
        break;
    case RequestLineOutcome::NOT_UNDERSTOOD:
        what = "not understood";
        break;
    }
    // For example: Request from the web user, not understood: "show me foo".
    CString line = EngineLogTime() + "Request from " + Requester(senderAddress, mode) + ", " + what + ": " +
                   Quoted(noted.line);
    // The log window is the desktop's answer: how to ask for it now, too.
    if (noted.kind == RequestLineOutcome::REFUSED)
        line += CString(". ") + HowToAskNow(noted.refusal);
    runlog::Append(line + "\r\n");
}

namespace {

// The mixed answer and the nothing-done answer pass different nothingDone sentences.
CString RefusedParagraph(const RequestLineOutcome& o, const char* nothingDone)
{
    return "I did not carry out " + Quoted(o.line) + ": " + RefusalReasonText(o.refusal) + " (" + Quoted(o.evidence) +
           "). " + nothingDone + " " + HowToAskNow(o.refusal) + "\r\n\r\n";
}

CString NotByThisRoadParagraph(const RequestLineOutcome& o, int mode)
{
    return "I understood " + Quoted(o.line) + ", but I cannot answer it " + ByThisRoad(mode) + ": " + o.evidence +
           ".\r\n\r\n";
}

CString PluginOffParagraph(const RequestLineOutcome& o)
{
    if (o.severalOff)
        return "I could not read " + Quoted(o.line) +
               " with the plug-ins that are turned on. It may ask for something that one of the plug-ins that "
               "are turned off does (" + o.plugin + "). They can be turned on in Options, on the Plug-ins page, "
               "on the computer where I run.\r\n\r\n";
    return Quoted(o.line) + " asks for something the plug-in " + o.plugin +
           " does, and that plug-in is turned off. It can be turned on in Options, on the "
           "Plug-ins page, on the computer where I run.\r\n\r\n";
}

const char* const kOneRequestALine =
    "Write one request a line, with names and paths in quotes, for example: Send me my new mail. Or: "
    "Run \"C:\\Tools\\backup.bat\".\r\n";

// A request of which something was done: every line that was not carried
// out, each with why, so that none is dropped without a word.
CString ExplainWhatWasNotDone(const std::vector<RequestLineOutcome>& outcomes, int mode)
{
    CString lines;
    int named = 0, more = 0;
    bool unread = false;
    for (const RequestLineOutcome& o : outcomes) {
        CString paragraph;
        switch (o.kind) {
        case RequestLineOutcome::REFUSED:
            paragraph = RefusedParagraph(o, "Nothing was done for it.");
            break;
        case RequestLineOutcome::NOT_BY_THIS_ROAD:
            paragraph = NotByThisRoadParagraph(o, mode);
            break;
        case RequestLineOutcome::PLUGIN_OFF:
            paragraph = PluginOffParagraph(o);
            break;
        case RequestLineOutcome::NOT_UNDERSTOOD:
            paragraph = "I could not read " + Quoted(o.line) +
                        " as a request: none of what I can do fits it, so nothing was done for it.\r\n\r\n";
            unread = true;
            break;
        case RequestLineOutcome::ACTED:
        case RequestLineOutcome::SMALL_TALK:
            break;
        }
        // ACTED and SMALL_TALK lines leave the paragraph empty, so they are neither named nor
        // counted in "more".
        if (paragraph.IsEmpty())
            continue;
        if (named < kNamedLines) {
            lines += paragraph;
            ++named;
        } else {
            ++more;
        }
    }
    // Every line acted or was small talk: nothing to add to the answer.
    if (lines.IsEmpty())
        return lines;
    CString text = "Part of your request was carried out, but not every line of it:\r\n\r\n" + lines;
    if (more > 0) {
        CString count;
        count.Format("%d more %s not carried out either.\r\n\r\n", more, more == 1 ? "line was" : "lines were");
        text += count;
    }
    // The advice to write one request a line is added only when some line could not be read at
    // all.
    if (unread)
        text += kOneRequestALine + CString(HelpHint(mode)) + "\r\n";
    return text;
}

}  // namespace

// If any line acted, or somethingDone is set, every line that was not carried out is explained.
// Otherwise the first five lines with something to say are named, and at most three unreadable
// lines are quoted.
CString ExplainRequestOutcomes(const std::vector<RequestLineOutcome>& outcomes, int mode,
                               const CString& notUnderstoodText, bool somethingDone)
{
    bool acted = somethingDone;
    for (const RequestLineOutcome& o : outcomes)
        acted = acted || o.kind == RequestLineOutcome::ACTED;
    if (acted)
        return ExplainWhatWasNotDone(outcomes, mode);
    CString refusals, off, unread;
    int named = 0, unreadCount = 0;
    for (const RequestLineOutcome& o : outcomes) {
        // After five named lines, the lines after them go unmentioned.
        if (named >= kNamedLines)
            break;
        if (o.kind == RequestLineOutcome::REFUSED) {
            refusals += RefusedParagraph(o, "Nothing was done.");
            ++named;
        } else if (o.kind == RequestLineOutcome::NOT_BY_THIS_ROAD) {
            refusals += NotByThisRoadParagraph(o, mode);
            ++named;
        } else if (o.kind == RequestLineOutcome::PLUGIN_OFF) {
            off += PluginOffParagraph(o);
            ++named;
        } else if (o.kind == RequestLineOutcome::NOT_UNDERSTOOD) {
            // An unreadable line past the third one is neither quoted nor counted as named.
            if (unreadCount++ < 3) {
                unread += "I could not read " + Quoted(o.line) + ".\r\n";
                ++named;
            }
        }
    }
    CString text;
    // The program's own not-understood reply leads only when nothing but unreadable lines were
    // found. When a refusal or a turned-off plug-in is explained, the unreadable lines are left
    // out of the answer.
    if (!unread.IsEmpty() && refusals.IsEmpty() && off.IsEmpty()) {
        text = notUnderstoodText + "\r\n\r\n" + unread + kOneRequestALine + HelpHint(mode) + "\r\n";
        return text;
    }
    text = refusals + off;
    // The help hint follows only text that says something; when there is nothing to say (only
    // small talk, or no outcomes) the result is empty.
    if (!text.IsEmpty())
        text += HelpHint(mode) + CString("\r\n");
    return text;
}

CString ExplainLastRequest(int mode, const CString& notUnderstoodText)
{
    std::vector<RequestLineOutcome> outcomes = RequestOutcomes();
    // Nothing noted on this thread since it last forgot: no explanation.
    if (outcomes.empty())
        return CString();
    // Only the last note is explained. Because the final pass replaces the tentative note, this is
    // the last line's final outcome; if that outcome is ACTED, the answer is empty.
    std::vector<RequestLineOutcome> last{outcomes.back()};
    return ExplainRequestOutcomes(last, mode, notUnderstoodText);
}
