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
#include "parser/tokenize/request_parts.h"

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

// The parser's budget for one request line: each parse of the line (one per
// grammar it wakes) gets its own share, and all of them end with the line's
// time, so no line holds up the engine for long. The options are shared with
// the dictionary test, so the limits go when the line is done.
class RequestLineBudget {
public:
    explicit RequestLineBudget(ParseOptions* options) : m_options(options), m_started(ParserNow())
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

    // Called before each parse of the line.
    void StartParse()
    {
        if (m_options)
            ParseOptionsStartRequestParseBudget(m_options, m_started);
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
    std::unique_ptr<CSentence> sentence(new (std::nothrow) CSentence(line, dictionary));
    if (!sentence)
        return result;
    result.built = true;
    int count = 0;
    budget.StartParse();
    try {
        count = sentence->Parse(engine.m_pParseOptions);
    } catch (...) {
        count = 0;
    }
    if (count <= 0)
        return result;
    CLinkage linkage(kLinkageToOffer, sentence.get(), engine.m_pParseOptions);
    std::unique_ptr<std::vector<WordLinkage>> links(linkage.GetWordLinkages());
    if (links)
        result.links = *links;
    for (int w = 0; w < linkage.GetNumWords(); ++w) {
        const char* word = linkage.GetWord(w);
        result.words.push_back(word ? word : "");
    }
    result.parsed = true;
    result.whole = sentence->nullCount == 0;
    return result;
}

// The parses of one line, one per dictionary: the rows of one plug-in, and all
// rows that use the start-up dictionary, read the same parse, so a line costs
// one parse per grammar however many rows it wakes.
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

class LineParses {
public:
    LineParses(RequestLineBudget& budget, LineDictionaries& dictionaries)
        : m_budget(budget), m_dictionaries(dictionaries)
    {
    }

    const LineParse* For(CRequestEngine& engine, GetActionsNameProc names, const CString& line)
    {
        auto known = m_byPlugin.find(names);
        if (known != m_byPlugin.end())
            return known->second;
        const LineParse* parse = nullptr;
        if (CGrammarDictionary* own = m_dictionaries.For(engine, names)) {
            parse = &m_own.emplace(names, ParseLine(engine, m_budget, own, line)).first->second;
        } else if (engine.m_pDictionary) {
            if (!m_startUp)
                m_startUp = std::make_unique<LineParse>(ParseLine(engine, m_budget, engine.m_pDictionary, line));
            parse = m_startUp.get();
        }
        m_byPlugin[names] = parse;
        return parse;
    }

private:
    RequestLineBudget& m_budget;
    LineDictionaries& m_dictionaries;
    std::map<GetActionsNameProc, const LineParse*> m_byPlugin;
    std::map<GetActionsNameProc, LineParse> m_own;
    std::unique_ptr<LineParse> m_startUp;
};

// Tries the row on the line's parse with the row's dictionary; with
// `wholeOnly`, only on a parse that links every word.
// -1: the sentence could not be built (the line's processing ends).
int TryRowOnParse(LineParses& parses, CRequestEngine& engine, int row, CString* line, CString* senderAddress,
                  CString* senderName, CString* subject, CString* messageText, CZLMMapiFile* attachments,
                  int passFlag, int shortReply, int mode, bool wholeOnly)
{
    CPluginTable& table = *engine.m_pPlugins;
    const LineParse* parse = parses.For(engine, table.GetGetActionsName(row), *line);
    if (!parse)
        return 0;
    if (!parse->built)
        return -1;
    if (!parse->parsed || (wholeOnly && !parse->whole))
        return 0;
    // Each row gets its own copy: an action may change what it is handed.
    std::vector<WordLinkage> links = parse->links;
    CStringList words;
    for (const CString& w : parse->words)
        words.AddTail(w);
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
    RequestLineBudget budget(engine->m_pParseOptions);
    // 1 when a row took the text, 0 when none did, -1 when the line's
    // processing ends.
    auto offer = [&](CString* text, LineParses& parses, bool wholeOnly) {
        CString lower = *text;
        lower.MakeLower();
        for (int i = 0; i < table.GetNumberOfRows(); ++i) {
            if (!TriggerWordWakes(table.GetTriggerWord(i), lower))
                continue;
            // The real mode follows with the action call; nothing before it
            // may see the previous request's.
            table.GetSetUserInfo(i)("0", USERINFO_INTERFACE_MODE);
            const char* active = table.GetGetActionsName(i)(-1, PLUGIN_INFO_ACTIVE);
            if (active && active[0] == 'N')
                continue;
            int result = TryRowOnParse(parses, *engine, i, text, senderAddress, senderName, subject, messageText,
                                       attachments, passFlag, shortReply, mode, wholeOnly);
            if (result)
                return result < 0 ? -1 : 1;
        }
        return 0;
    };
    try {
        // The line as it stands, when its parse links every word.
        // A line that asks for something not to be done is no request as it
        // stands ("Don't send me my mail."); a request may still follow it.
        const bool declines = DeclinesRequest((const char*)*line);
        LineDictionaries dictionaries;
        LineParses lineParses(budget, dictionaries);
        int result = declines ? 0 : offer(line, lineParses, true);
        if (result)
            return result > 0 ? 1 : 0;
        // Else the request may stand inside the line, between a greeting and
        // a thank-you, beside a reason, in a polite frame: each part that may
        // be the request is offered as if it were the line, within the line's
        // budget; the line with words its parse leaves out comes last.
        CGrammarDictionary* words = engine->m_pDictionary;
        auto isWord = [words](const std::string& word) { return words && words->BooleanLookup(word.c_str()); };
        for (const std::string& text : RequestParts((const char*)*line, isWord)) {
            CString part(text.c_str());
            LineParses partParses(budget, dictionaries);
            result = offer(&part, partParses, true);
            if (result)
                return result > 0 ? 1 : 0;
        }
        result = declines ? 0 : offer(line, lineParses, false);
        if (result)
            return result > 0 ? 1 : 0;
    } catch (...) {
        // The parser's internal limits or an action's failure end this line.
    }
    return 0;
}
