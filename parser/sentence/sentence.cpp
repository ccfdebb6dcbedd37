/*
 * Builds a sentence from text and a dictionary and runs its parse. The constructor separates the
 * words, flags conjunctions and builds expressions; if any step fails, the string set is deleted,
 * which marks the sentence invalid, and Parse then returns 0. Parse prepares the disjuncts, then
 * counts, samples and post-processes linkages for each null count from the minimum up, stopping at
 * the first count with a valid linkage. The deletable table must be built before the
 * effective-distance table, which reads it through Deletable; an empty deletable table reads as
 * all stretches deletable. FreeParse and FreeDisjuncts release what a parse built, so the same
 * sentence can be parsed again.
 */
#include "parser/sentence/sentence.h"

#include "parser/core/parser_error.h"
#include "parser/core/string_set.h"
#include "parser/count/count.h"
#include "parser/count/parse_set.h"
#include "parser/dict/dictionary.h"
#include "parser/options/parse_options.h"
#include "parser/postprocess/post_processor.h"
#include "parser/prepare/prepare.h"
#include "parser/sentence/sampling.h"

#include <cstring>

CSentence::CSentence(const char* text, CGrammarDictionary* dict) : dictionary(dict)
{
    words.reserve(kMaxSentenceWords);
    if (!dictionary || !dictionary->IsLoaded() || !text)
        return;
    // The string set's presence is what IsValid tests, so it is created only once the inputs are
    // usable.
    stringSet = CreateStringSet();
    bool ok = false;
    try {
        ok = SeparateWords(text);
        if (ok) {
            firstPassDone = 0;
            BuildConjunctionFlags();
            ok = BuildSentenceExpressions();
        }
    } catch (const ParserLimitException&) {
        // A word no category takes: the sentence is left with nothing to parse.
        ok = false;
    } catch (...) {
        // A throwing constructor runs no destructor, so this is the only place the string set is
        // released on an unexpected exception; clearing the pointer before rethrowing leaves the
        // sentence invalid.
        DeleteStringSet(stringSet);
        stringSet = nullptr;
        throw;
    }
    if (!ok) {
        DeleteStringSet(stringSet);
        stringSet = nullptr;
    }
}

CSentence::~CSentence()
{
    FreeParse();
    if (dictionary && dictionary->postProcessor)
        dictionary->postProcessor->ResetSentence();
    DeleteStringSet(stringSet);
}

void CSentence::FreeParse()
{
    parseInfo.reset();
    linkageInfo.clear();
    // Disjuncts go before the built copies and their arena are reset.
    FreeDisjuncts();
    builtDisjuncts.clear();
    builtArena.Reset();
}

void CSentence::FreeDisjuncts()
{
    // Word pointers are cleared before the arena is reset, so no word points into released memory.
    for (SentenceWord& w : words)
        w.d = nullptr;
    andTables.reset();
    disjunctArena.Reset();
}

bool CSentence::HasConjunction() const
{
    for (uint8_t c : isConjunction)
        if (c)
            return true;
    return false;
}

bool CSentence::SentenceHasWord(const char* text) const
{
    for (const SentenceWord& w : words)
        if (w.text == text)
            return true;
    return false;
}

int CSentence::SentenceConnectorCount() const
{
    int n = 0;
    for (const SentenceWord& w : words)
        for (const XNode* x = w.x; x; x = x->next)
            n += CountConnectors(x->exp);
    return n;
}

size_t CSentence::DisjunctConnectorCount() const
{
    size_t connectors = 0;
    for (int w = 0; w < numWords; ++w)
        for (const Disjunct* d = words[w].d; d; d = d->next) {
            for (const Connector* c = d->left; c; c = c->next)
                ++connectors;
            for (const Connector* c = d->right; c; c = c->next)
                ++connectors;
        }
    return connectors;
}

void CSentence::BuildConjunctionFlags()
{
    isConjunction.assign(static_cast<size_t>(numWords), 0);
    for (int w = 0; w < numWords; ++w) {
        const std::string& t = words[w].text;
        // Only these four exact lowercase texts count as conjunctions.
        isConjunction[w] = (t == "and" || t == "or" || t == "but" || t == "nor") ? 1 : 0;
    }
}

void CSentence::BuildDeletable(const ParseOptions* options)
{
    if (numWords >= kMaxSentenceWords)
        ThrowParserLimit("too many words");
    int n = numWords;
    bool nullLinks = options->minNullCount > 0;
    bool conj = HasConjunction();
    // Row i+1 holds word i for i = -1 .. n-1, and column j runs 0 .. n. A 1 means the words
    // strictly between i and j may be left out.
    deletable.assign(static_cast<size_t>(n + 1) * static_cast<size_t>(n + 1), 0);
    // The words' kinds, read once instead of for every stretch: a conjunction,
    // a comma, a word a conjunction lets go ("either", "neither", "both",
    // "not"), and "only" (let go after "not").
    std::vector<uint8_t> comma(static_cast<size_t>(n)), skippable(static_cast<size_t>(n)), only(static_cast<size_t>(n));
    for (int k = 0; k < n; ++k) {
        const std::string& t = words[k].text;
        comma[k] = t == ",";
        skippable[k] = t == "either" || t == "neither" || t == "both" || t == "not";
        only[k] = t == "only" && k > 0 && words[k - 1].text == "not";
    }
    auto isConj = [&](int i) { return isConjunction[i] != 0; };
    for (int i = -1; i < n; ++i) {
        for (int j = 0; j <= n; ++j) {
            uint8_t v;
            // An empty stretch can always be left out. With null words allowed, any stretch can.
            // Without a conjunction, only empty stretches can.
            if (j == i + 1)
                v = 1;
            else if (nullLinks)
                v = 1;
            else if (!conj)
                v = 0;
            else {
                bool any = false;
                // A stretch of two or more words qualifies if a conjunction is at either end, or
                // if it starts with a comma followed by a conjunction inside it, or ends with a
                // comma followed by a conjunction later in the sentence.
                if (j > i + 2) {
                    if (isConj(i + 1) || isConj(j - 1))
                        any = true;
                    if (!any && comma[i + 1])
                        for (int k = i + 2; k <= j - 1 && !any; ++k)
                            any = isConj(k);
                    if (!any && comma[j - 1])
                        for (int k = j; k <= n - 1 && !any; ++k)
                            any = isConj(k);
                }
                if (any)
                    v = 1;
                else if (j <= i)
                    v = 0;
                else {
                    v = 1;
                    // Every word must be skippable. Example: for "not only", "not" is skippable
                    // and "only" follows it, so the stretch goes; a stretch that begins with
                    // "only" is kept.
                    for (int k = i + 1; k <= j - 1; ++k) {
                        if (!skippable[k] && !(only[k] && k > i + 1)) {
                            v = 0;
                            break;
                        }
                    }
                }
            }
            deletable[static_cast<size_t>(i + 1) * static_cast<size_t>(n + 1) + static_cast<size_t>(j)] = v;
        }
    }
}

void CSentence::BuildEffectiveDistance(const ParseOptions* options)
{
    int n = numWords;
    size_t stride = static_cast<size_t>(n + 1);
    effectiveDistance.assign(static_cast<size_t>(n) * stride, 0);
    auto at = [&](int i, int j) -> int16_t& { return effectiveDistance[static_cast<size_t>(i) * stride + static_cast<size_t>(j)]; };
    bool nullLinks = options->minNullCount > 0;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j <= n; ++j)
            at(i, j) = static_cast<int16_t>(j - i);
    if (nullLinks)
        return;
    // Spans are filled shortest first, so at(i, j-1) and at(i+1, j) are ready. Example with no
    // deletions: at(0,1)=1, at(0,2)=1+min(1,1)=2 and at(0,3)=3, so the distance stays j-i.
    for (int d = 1; d < n; ++d) {
        for (int i = 0; i + d <= n && i < n; ++i) {
            int j = i + d;
            if (Deletable(i, j))
                at(i, j) = 1;
            else {
                int a = at(i, j - 1);
                int b = (i + 1 < n) ? at(i + 1, j) : a;
                at(i, j) = static_cast<int16_t>(1 + (a < b ? a : b));
            }
        }
    }
    // A conjunction at either end sets the distance to 1, overriding the loop above. The last
    // column is left unchanged.
    for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n; ++j)
            if (isConjunction[i] || isConjunction[j])
                at(i, j) = 1;
}

int CSentence::Parse(ParseOptions* options)
{
    SetParserVerbosity(options->verbosity);
    // Counters are reset first, so every early return leaves them at zero.
    numLinkagesFound = numLinkagesAlloced = numLinkagesPostProcessed = numValidLinkages = 0;
    nullCount = 0;
    FreeParse();
    // A sentence whose construction failed has nothing to parse.
    if (!IsValid() || numWords == 0)
        return 0;
    ResetSpace(options->resources);
    if (ResourcesExhausted(options->resources))
        return 0;

    // Pruning for no null words removes much more than pruning for some, and
    // what it removes may be needed once words are left out: prepare for the
    // null count being tried, and again with words left out when no linkage
    // was found without.
    prunedForNullWords = options->minNullCount > 0;
    PrepareToParse(this, options);
    if (ResourcesExhausted(options->resources))
        return 0;
    auto counts = std::make_unique<CountContext>(this, options);
    parseInfo = std::make_unique<ParseInfo>(numWords);
    for (int k = options->minNullCount; k <= options->maxNullCount; ++k) {
        if (ResourcesExhausted(options->resources))
            break;
        // This runs only the first time a null count above zero is reached after pruning for none.
        // Everything from that pruning is discarded, and the sentence is prepared again for null
        // words.
        if (k > 0 && !prunedForNullWords) {
            counts.reset();
            parseInfo.reset();
            linkageInfo.clear();
            numLinkagesFound = numLinkagesAlloced = numLinkagesPostProcessed = numValidLinkages = 0;
            FreeDisjuncts();
            prunedForNullWords = true;
            PrepareToParse(this, options);
            if (ResourcesExhausted(options->resources))
                break;
            counts = std::make_unique<CountContext>(this, options);
            parseInfo = std::make_unique<ParseInfo>(numWords);
        }
        nullCount = k;
        numLinkagesFound = counts->CountLinkages(k);
        SampleAndPostProcess(this, *counts, options);
        // The return value counts the last null count tried, or is 0 if resources ran out before
        // any linkage was found.
        if (numValidLinkages >= 1)
            break;
    }
    return numValidLinkages;
}
