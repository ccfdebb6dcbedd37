// Request line processing: one line offered to the action rows that its words
// wake, each row with the parse of its dictionary, under the process-wide
// request lock and within the parser's budget for one line.
#include "request_engine.h"

#include "assistant_settings.h"
#include "plugin_table.h"

#include "parser/dict/dictionary.h"
#include "parser/options/parse_options.h"
#include "parser/sentence/linkage.h"
#include "parser/sentence/sentence.h"
#include "request_outcome.h"
#include "request_line_reading.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <thread>
#include <vector>

namespace {

// The linkage whose links are offered: the best one. The parser puts the
// linkages in order of preference, so index 0 is the parse to act on; any
// other index is an arbitrary pick among ties or worse.
const int kLinkageToOffer = 0;

// A plug-in's own dictionary for one row's step, else null (the start-up one).
CGrammarDictionary* PluginDictionary(CRequestEngine& engine, GetActionsNameProc names)
{
    const char* sizeText = names(-2, PLUGIN_INFO_DICTIONARY);
    long size = sizeText ? std::strtol(sizeText, nullptr, 10) : 0;
    if (size <= 0)
        return nullptr;
    const char* block = names(-1, PLUGIN_INFO_DICTIONARY);
    if (!block)
        return nullptr;
    CString rules = engine.m_strAppPath + "\\VindalexR.Vqt";
    CGrammarDictionary* dictionary =
        new (std::nothrow) CGrammarDictionary("", rules, block, static_cast<unsigned>(size), names);
    if (!dictionary) {
        g_strLog += ENGINE_TEXT_DICTIONARY_ALLOC;
        return nullptr;
    }
    if (!dictionary->IsLoaded()) {
        delete dictionary;
        const char* first = names(0, ACTION_ITEM_TRIGGER_WORD);
        g_strLog += ENGINE_TEXT_DICTIONARY_LOAD;
        g_strLog += first ? first : "";
        g_strLog += ")";
        return nullptr;
    }
    return dictionary;
}

// The parser's budget for one request line: building each sentence, its
// parse (one per grammar the line wakes) and building the linkage offered
// all spend it, each parse within its own share, and all of them end with
// the line's time, so no line holds up the engine for long. The options are
// shared with the dictionary test, so the limits go when the call is done; a
// line offered again (its final pass) goes on with the time it began with.
class RequestLineBudget {
public:
    RequestLineBudget(ParseOptions* options, double started) : m_options(options), m_started(started)
    {
        if (m_options)
            m_memoryLimit = ParseOptionsGetMemoryLimit(m_options);
    }
    ~RequestLineBudget()
    {
        if (!m_options)
            return;
        ParseOptionsSetTimeLimitMs(m_options, -1);
        ParseOptionsSetMemoryLimit(m_options, m_memoryLimit);
        ParseOptionsResetResources(m_options);
    }
    RequestLineBudget(const RequestLineBudget&) = delete;
    RequestLineBudget& operator=(const RequestLineBudget&) = delete;

    // True once the line's time is spent (nothing is reset by asking).
    bool Spent() const { return (ParserNow() - m_started) * 1000.0 >= kRequestLineTimeMs; }

    // Called before each sentence of the line is built: false when the
    // line's time is spent already.
    bool StartParse()
    {
        if (!m_options)
            return true;
        ParseOptionsStartRequestParseBudget(m_options, m_started);
        return !ParseOptionsResourcesExhausted(m_options);
    }

private:
    ParseOptions* m_options;
    double m_started;
    int m_memoryLimit = 0;
};

// The line as one dictionary reads it: the links and words of the linkage the
// engine offers, or nothing when the line does not parse.
struct LineParse {
    bool built = false; // the sentence object could be made
    bool parsed = false;
    bool whole = false; // every word of the line linked
    std::vector<WordLinkage> links;
    std::vector<CString> words;
};

LineParse ParseLine(CRequestEngine& engine, RequestLineBudget& budget, CGrammarDictionary* dictionary,
                    const CString& line)
{
    LineParse result;
    if (!budget.StartParse()) {
        result.built = true;  // nothing is read once the line's time is gone
        return result;
    }
    std::unique_ptr<CSentence> sentence(new (std::nothrow) CSentence(line, dictionary));
    if (!sentence)
        return result;
    result.built = true;
    int count = 0;
    try {
        count = sentence->Parse(engine.m_pParseOptions);
    } catch (...) {
        count = 0;
    }
    if (count <= 0)
        return result;
    result.whole = sentence->nullCount == 0;
    // Within what is left of the budget: a linkage of many conjunctions
    // stops expanding into further readings when the time is spent.
    CLinkage linkage(kLinkageToOffer, sentence.get(), engine.m_pParseOptions);
    std::unique_ptr<std::vector<WordLinkage>> links(linkage.GetWordLinkages());
    if (links)
        result.links = *links;
    for (int w = 0; w < linkage.GetNumWords(); ++w) {
        const char* word = linkage.GetWord(w);
        result.words.push_back(word ? word : "");
    }
    result.parsed = true;
    return result;
}

// The plug-ins' own dictionaries, each built once for the line and the parts
// of it that are offered.
class LineDictionaries {
public:
    CGrammarDictionary* For(CRequestEngine& engine, GetActionsNameProc names)
    {
        auto known = m_own.find(names);
        if (known == m_own.end())
            known = m_own.emplace(names, std::unique_ptr<CGrammarDictionary>(PluginDictionary(engine, names))).first;
        return known->second.get();
    }

private:
    std::map<GetActionsNameProc, std::unique_ptr<CGrammarDictionary>> m_own;
};

// The parses of one text (the line, or a part of it), one per dictionary: the
// rows of one plug-in, and all rows that use the start-up dictionary, read the
// same parse, so a text costs one parse per grammar however many rows it
// wakes.
class LineParses {
public:
    const LineParse* For(CRequestEngine& engine, RequestLineBudget& budget, LineDictionaries& dictionaries,
                         GetActionsNameProc names, const CString& line)
    {
        auto known = m_byPlugin.find(names);
        if (known != m_byPlugin.end())
            return known->second;
        const LineParse* parse = &m_spent;
        if (!budget.StartParse()) {
            // The line's time is gone: no grammar is built for it either.
            m_byPlugin[names] = parse;
            return parse;
        }
        if (CGrammarDictionary* own = dictionaries.For(engine, names)) {
            parse = &m_own.emplace(names, ParseLine(engine, budget, own, line)).first->second;
        } else if (engine.m_pDictionary) {
            if (!m_startUp)
                m_startUp = std::make_unique<LineParse>(ParseLine(engine, budget, engine.m_pDictionary, line));
            parse = m_startUp.get();
        } else {
            parse = nullptr;
        }
        m_byPlugin[names] = parse;
        return parse;
    }

private:
    const LineParse m_spent{true, false, {}, {}};
    std::map<GetActionsNameProc, const LineParse*> m_byPlugin;
    std::map<GetActionsNameProc, LineParse> m_own;
    std::unique_ptr<LineParse> m_startUp;
};

// The line a thread processes, with its parses and when its budget began. The
// desktop and web roads offer a line twice (tentative, then final pass) in
// one hold of the request lock: the final pass reads the tentative one's
// parses and goes on with its budget, so the line costs one parse per grammar
// and one budget on every road. Anything else (another line, another hold, in
// which another request may have come between, a line offered again on the
// same pass) starts afresh.
struct HeldLine {
    unsigned hold = 0;
    const CRequestEngine* engine = nullptr;
    CString line;
    int pass = 0;
    double started = 0;
    // What the judgement made of the line, on its first pass.
    std::unique_ptr<RequestJudgement> judgement;
    LineDictionaries dictionaries;
    LineParses parses;
    // The parts of the line offered when it does not read whole, in the
    // order RequestParts gives them, each with its own parses.
    std::vector<std::unique_ptr<LineParses>> partParses;
    LineParses& PartParses(size_t k)
    {
        while (partParses.size() <= k)
            partParses.push_back(std::make_unique<LineParses>());
        return *partParses[k];
    }
};
thread_local HeldLine* t_heldLine = nullptr;
// ProcessRequest calls running on this thread (an action's message loop may
// start another request inside one).
thread_local int t_processing = 0;

// The line as this call processes it: the thread's shared one, or, inside
// another call of the thread (whose line must stay as it is), `local`.
HeldLine& LineFor(const CRequestEngine& engine, const CString& line, int passFlag, HeldLine& local)
{
    HeldLine* held = t_heldLine;
    if (t_processing > 0) {
        held = &local;
    } else if (!held || held->hold != CRequestLock::HoldSerial() || held->engine != &engine || held->line != line ||
               held->pass != 1 || passFlag != 0) {
        delete held;
        held = t_heldLine = new HeldLine;
    } else {
        held->pass = passFlag;
        return *held;
    }
    held->hold = CRequestLock::HoldSerial();
    held->engine = &engine;
    held->line = line;
    held->pass = passFlag;
    held->started = ParserNow();
    return *held;
}

// Marks a call in progress on this thread.
class Processing {
public:
    Processing() { ++t_processing; }
    ~Processing() { --t_processing; }
    Processing(const Processing&) = delete;
    Processing& operator=(const Processing&) = delete;
};

// The thread's line goes with the hold it was processed in (unless a call
// still reads it: a hold given up between two lines of a mail).
void ForgetThreadLine()
{
    if (t_processing > 0)
        return;
    delete t_heldLine;
    t_heldLine = nullptr;
}
[[maybe_unused]] const bool g_forgetsLines = (CRequestLock::SetHoldEndHandler(&ForgetThreadLine), true);

// Tries the row on the line's parse with the row's dictionary; with
// `wholeOnly`, only on a parse that links every word.
// -1: the sentence could not be built (the line's processing ends).
int TryRowOnParse(LineParses& parses, LineDictionaries& dictionaries, RequestLineBudget& budget,
                  CRequestEngine& engine, int row, CString* line, CString* senderAddress, CString* senderName,
                  CString* subject, CString* messageText, CZLMMapiFile* attachments, int passFlag, int shortReply,
                  int mode, bool wholeOnly, bool* called)
{
    CPluginTable& table = *engine.m_pPlugins;
    const LineParse* parse = parses.For(engine, budget, dictionaries, table.GetGetActionsName(row), *line);
    if (!parse)
        return 0;
    if (!parse->built)
        return -1;
    if (!parse->parsed || (wholeOnly && !parse->whole))
        return 0;
    // A reading that leaves out "not", "if" or "wrote" reads another request.
    if (!parse->whole) {
        std::vector<std::string> words(parse->words.begin(), parse->words.end());
        if (DropsDecidingWord(words))
            return 0;
    }
    // Each row gets its own copy: an action may change what it is handed.
    std::vector<WordLinkage> links = parse->links;
    CStringList words;
    for (const CString& w : parse->words)
        words.AddTail(w);
    *called = true;
    return TryPluginAction(&links, senderAddress, senderName, attachments, &words, messageText, line, subject,
                           passFlag, row, shortReply, mode);
}

// True once the engine can parse. A thread other than the one that runs the
// ticks (and puts the grammar in place) waits for that, within the web's
// wait and as long as its cancel flag is clear.
bool WaitForParser(const CRequestEngine& engine)
{
    if (engine.ParserReady())
        return true;
    if (CRequestLock::DefaultWaitMs() != CRequestLock::WAIT_WEB_MS)
        return false;
    for (int waited = 0; waited < CRequestLock::WAIT_WEB_MS && !CRequestLock::Cancelled(); waited += 50) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (engine.ParserReady())
            return true;
    }
    return false;
}
// Notes what became of the line for the road's answer and the log: carried
// out, refused by the judgement, only for a plug-in that is off, small talk,
// or not understood.
// What a plug-in said of a line it read but could not serve by the road the
// line came by: the plug-in's name and its words.
struct NotByThisRoad {
    CString plugin;
    CString note;
};

// The judgement let nothing of the line through: it stopped the line as a
// whole, or its stopped clauses leave only blanks and marks.
bool StoppedWhole(const RequestJudgement& judged, const CString& line)
{
    if (judged.lineRefusal != LineRefusal::NONE)
        return true;
    if (judged.stopped.empty())
        return false;
    const char* text = line;
    const size_t n = static_cast<size_t>(line.GetLength());
    for (size_t i = 0; i < n; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x80 && !std::isalnum(c))
            continue;
        const bool inStopped = std::any_of(judged.stopped.begin(), judged.stopped.end(),
                                           [i](const RequestJudgement::Span& s) { return s.begin <= i && i < s.end; });
        if (!inStopped)
            return false;
    }
    return true;
}

void NoteLineOutcome(CRequestEngine& engine, const CString& line, const CString& sender,
                     const RequestLineResult& read, const NotByThisRoad& notHere, int mode, int passFlag)
{
    RequestLineOutcome outcome;
    outcome.line = line;
    CPluginTable& table = *engine.m_pPlugins;
    CString lower = line;
    lower.MakeLower();
    bool woke = false;
    // The plug-ins that are off whose words the line holds: when several
    // share a word, which one would have read it is not known, so all of
    // them are named as the ones it may be for.
    std::vector<CString> offPlugins;
    for (int i = 0; i < table.GetNumberOfRows(); ++i) {
        CString trigger = table.GetTriggerWord(i);
        if (trigger.IsEmpty() || trigger[0] == '*' || !TriggerWordWakes(trigger, lower))
            continue;
        woke = true;
        const char* active = table.GetGetActionsName(i)(-1, PLUGIN_INFO_ACTIVE);
        if (active && active[0] == 'N') {
            const char* name = table.GetGetActionsName(i)(-1, PLUGIN_INFO_DESCRIPTION);
            CString plugin = name && *name ? name : "";
            if (!plugin.IsEmpty() && std::find(offPlugins.begin(), offPlugins.end(), plugin) == offPlugins.end())
                offPlugins.push_back(plugin);
        }
    }
    // A plug-in is known by its description, a sentence of its own: it is
    // quoted, never made to stand as a name.
    CString off;
    for (size_t k = 0; k < offPlugins.size(); ++k)
        off += (k == 0 ? "\"" : k + 1 == offPlugins.size() ? " or \"" : ", \"") + offPlugins[k] + "\"";
    if (read.result > 0) {
        outcome.kind = RequestLineOutcome::ACTED;
    } else if (read.judgement.smallTalk) {
        outcome.kind = RequestLineOutcome::SMALL_TALK;
    } else if (read.refused && read.judgement.reason != LineRefusal::NONE &&
               (woke || StoppedWhole(read.judgement, line))) {
        // Refused for a reason the judgement gives: said when a plug-in might
        // have read the line, and when the judgement let nothing of it
        // through though no plug-in's word woke ("When was the last time
        // you ran ..."). What it let through and nobody read is not understood.
        outcome.kind = RequestLineOutcome::REFUSED;
        outcome.refusal = read.judgement.reason;
        outcome.evidence = read.judgement.evidence.c_str();
    } else if (!notHere.note.IsEmpty()) {
        outcome.kind = RequestLineOutcome::NOT_BY_THIS_ROAD;
        outcome.plugin = notHere.plugin;
        outcome.evidence = notHere.note;
    } else if (!off.IsEmpty()) {
        outcome.kind = RequestLineOutcome::PLUGIN_OFF;
        outcome.plugin = off;
        outcome.severalOff = offPlugins.size() > 1;
    }
    outcome.woke = woke;
    NoteRequestOutcome(outcome, sender, mode, passFlag);
}

} // namespace

int TryPluginAction(std::vector<WordLinkage>* links, CString* senderAddress, CString* senderName,
                    CZLMMapiFile* attachments, CStringList* words, CString* messageText, CString* sentenceText,
                    CString* subject, int passFlag, int row, int shortReply, int mode)
{
    CRequestEngine* engine = CRequestEngine::Current();
    if (!engine || !engine->m_pPlugins)
        return 0;
    CPluginTable& table = *engine->m_pPlugins;
    CPluginActionCall call(table.GetTriggerWord(row), table.GetLinkLabel(row), *senderAddress, *senderName,
                           *messageText, *sentenceText, *subject, 0, table.GetAction(row), table.GetSetUserInfo(row),
                           attachments, links, words, shortReply ? g_Settings.GetShortMessageLength() : -1, mode);
    return call.Run(passFlag);
}

int TryPluginActions(std::vector<WordLinkage>* links, CString* senderAddress, CString* senderName,
                     CZLMMapiFile* attachments, CStringList* words, CString* messageText, CString* sentenceText,
                     CString* subject, int passFlag, int shortReply, int mode)
{
    CRequestEngine* engine = CRequestEngine::Current();
    if (!engine || !engine->m_pPlugins)
        return 0;
    CRequestLock lock(CRequestLock::DefaultWaitMs());
    if (!lock.Acquired())
        return 0;
    int rows = engine->m_pPlugins->GetNumberOfRows();
    for (int i = 0; i < rows; ++i) {
        int result = TryPluginAction(links, senderAddress, senderName, attachments, words, messageText, sentenceText,
                                     subject, passFlag, i, shortReply, mode);
        if (result)
            return result;
    }
    return 0;
}

int ProcessRequest(CString* line, CString* senderAddress, CString* senderName, CString* subject,
                   CString* messageText, CZLMMapiFile* attachments, int passFlag, int shortReply, int mode)
{
    CRequestEngine* engine = CRequestEngine::Current();
    if (!engine || !engine->m_pPlugins || !line)
        return 0;
    CRequestLock lock(CRequestLock::DefaultWaitMs());
    if (!lock.Acquired())
        return 0;
    // The web server may take a request while the program is still starting:
    // nothing is parsed until the grammar and the parse options are in place
    // (a plug-in's own grammar would otherwise be parsed without options),
    // and the request waits for them rather than being taken for one not
    // understood.
    if (!WaitForParser(*engine))
        return 0;
    CPluginTable& table = *engine->m_pPlugins;
    HeldLine local;
    HeldLine& held = LineFor(*engine, *line, passFlag, local);
    Processing processing;
    try {
        RequestLineBudget budget(engine->m_pParseOptions, held.started);
        NotByThisRoad notHere;
        // 1 when a row took the text, 0 when none did, -1 when the line's
        // processing ends.
        auto offer = [&](CString* text, LineParses& parses, bool wholeOnly) {
            CString lower = *text;
            lower.MakeLower();
            for (int i = 0; i < table.GetNumberOfRows(); ++i) {
                if (!TriggerWordWakes(table.GetTriggerWord(i), lower))
                    continue;
                // The real mode follows with the action call; nothing before
                // it may see the previous request's.
                table.GetSetUserInfo(i)("0", USERINFO_INTERFACE_MODE);
                const char* active = table.GetGetActionsName(i)(-1, PLUGIN_INFO_ACTIVE);
                if (active && active[0] == 'N')
                    continue;
                bool called = false;
                int result = TryRowOnParse(parses, held.dictionaries, budget, *engine, i, text, senderAddress,
                                           senderName, subject, messageText, attachments, passFlag, shortReply, mode,
                                           wholeOnly, &called);
                if (result)
                    return result < 0 ? -1 : 1;
                // A plug-in that read the line but does not serve this road
                // says so (the time asked by mail): the answer tells where to ask.
                if (called && notHere.note.IsEmpty()) {
                    const char* note = table.GetGetActionsName(i)(-1, PLUGIN_INFO_NOT_BY_THIS_ROAD);
                    if (note && *note) {
                        // Copied first: every answer of the plug-in shares one buffer.
                        notHere.note = note;
                        const char* name = table.GetGetActionsName(i)(-1, PLUGIN_INFO_DESCRIPTION);
                        notHere.plugin = name ? name : "";
                    }
                }
            }
            return 0;
        };
        // One judgement of what the line asks comes before any plug-in sees
        // it: the line as it stands when its parse links every word, else
        // each part that may be the request read alone, else the line with
        // the words its parse leaves out - each only as far as the judgement
        // lets it act, and all within the line's budget.
        CGrammarDictionary* words = engine->m_pDictionary;
        RequestLineHooks hooks;
        hooks.isWord = [words](const std::string& word) { return words && words->BooleanLookup(word.c_str()); };
        hooks.timeUp = [&budget] { return budget.Spent(); };
        hooks.judged = held.judgement.get();
        hooks.offer = [&](const std::string& text, OfferedAs as, size_t part) {
            if (as == OfferedAs::PART) {
                CString partText(text.c_str());
                return offer(&partText, held.PartParses(part), true);
            }
            return offer(line, held.parses, as == OfferedAs::WHOLE_LINE);
        };
        RequestLineResult read = ReadRequestLine(static_cast<const char*>(*line), hooks);
        if (!held.judgement)
            held.judgement = std::make_unique<RequestJudgement>(read.judgement);
        if (t_processing == 1)
            NoteLineOutcome(*engine, *line, senderAddress ? *senderAddress : CString(), read, notHere, mode, passFlag);
        return read.result > 0 ? 1 : 0;
    } catch (...) {
        // The parser's internal limits or an action's failure end this line.
    }
    return 0;
}

bool RequestLineMayActWhole(const CString& line)
{
    const HeldLine* held = t_heldLine;
    if (held && held->judgement && held->engine == CRequestEngine::Current() &&
        held->hold == CRequestLock::HoldSerial() && held->line == line)
        return held->judgement->WholeMayAct();
    const double started = ParserNow();
    return JudgeRequestLine(static_cast<const char*>(line), [started] {
               return (ParserNow() - started) * 1000.0 >= kRequestLineTimeMs;
           }).WholeMayAct();
}
