// Parses compared with and without the pruning passes, and with and without
// the preparation's shortcuts: what each finds, in a form two parses can be
// compared by.
#pragma once
#include "fixture_grammar.h"
#include "parser/count/parse_set.h"
#include "parser/prepare/prepare.h"
#include "parser/prepare/pruning.h"
#include "parser/sentence/linkage.h"
#include "parser/sentence/sentence.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// What ParseOnce gathers from one parse: found is the linkage count the parse reports, valid is
// what Parse returned, disjuncts is the total left on all words afterwards, and linkages is a
// multiset so that repeated linkages still count.
struct Outcome {
    int found = 0;
    int valid = 0;
    int nullCount = 0;
    int disjuncts = 0;
    std::multiset<std::string> linkages;
};

// Every linkage of the parse, as word positions, connector texts and the
// dictionary words chosen: comparable between two parses.
inline Outcome ParseOnce(const std::string& text, CGrammarDictionary& dict, ParseOptions* o, bool prune)
{
    // Both passes are switched off before the sentence is built, and the defaults come back after
    // the parse either way.
    if (!prune) {
        SetPruningPass(nullptr);
        SetExpressionPruning(nullptr);
    }
    Outcome out;
    CSentence s(text.c_str(), &dict);
    try {
        out.valid = s.Parse(o);
    } catch (...) {
        // Restored before rethrowing, so a throwing parse does not leave pruning off for later
        // tests.
        RestoreDefaultPruning();
        throw;
    }
    RestoreDefaultPruning();
    out.found = s.numLinkagesFound;
    out.nullCount = s.nullCount;
    for (int w = 0; w < s.numWords; ++w)
        out.disjuncts += CountDisjuncts(s.words[w].d);
    // With no parse info or more linkages than linkageLimit, nothing is extracted and linkages
    // stays empty, so such parses compare on counts alone.
    if (!s.parseInfo || out.found > o->linkageLimit)
        return out;
    ParseInfo& pi = *s.parseInfo;
    for (int i = 0; i < out.found; ++i) {
        // After this call, links and chosenDisjuncts describe linkage i.
        pi.ExtractLinks(i, s.sampler);
        std::vector<std::string> links;
        for (int j = 0; j < pi.N_links; ++j) {
            std::ostringstream l;
            l << pi.links[j].l << '-' << pi.links[j].r << ':' << pi.links[j].lc->text << '/' << pi.links[j].rc->text;
            links.push_back(l.str());
        }
        // Sorted, so the text does not depend on the order the links were extracted in.
        std::sort(links.begin(), links.end());
        std::ostringstream d;
        for (int w = 0; w < s.numWords; ++w) {
            const Disjunct* c = pi.chosenDisjuncts[static_cast<size_t>(w)];
            // A word without a chosen disjunct prints "-".
            d << (c ? c->text : "-") << ' ';
        }
        for (const std::string& l : links)
            d << l << ' ';
        out.linkages.insert(d.str());
    }
    return out;
}

// Pruning only removes disjuncts, so the pruned parse may hold fewer but must find the same counts
// and linkages.
inline void ExpectSameWithAndWithoutPruning(const std::string& text, CGrammarDictionary& dict, ParseOptions* o)
{
    Outcome pruned = ParseOnce(text, dict, o, true);
    Outcome plain = ParseOnce(text, dict, o, false);
    EXPECT_EQ(pruned.found, plain.found) << text;
    EXPECT_EQ(pruned.valid, plain.valid) << text;
    EXPECT_EQ(pruned.nullCount, plain.nullCount) << text;
    EXPECT_EQ(pruned.linkages, plain.linkages) << text;
    EXPECT_LE(pruned.disjuncts, plain.disjuncts) << text;
}

// Every valid linkage read as its sublinkages: word positions and labels.
inline std::set<std::string> Readings(const std::string& text, ParseOptions* o, bool prune, int& valid,
                               CGrammarDictionary& dict = fixture::Dictionary())
{
    if (!prune) {
        SetPruningPass(nullptr);
        SetExpressionPruning(nullptr);
    }
    std::set<std::string> out;
    CSentence s(text.c_str(), &dict);
    valid = s.Parse(o);
    RestoreDefaultPruning();
    // Linkages with violations are skipped, so only valid linkages give readings.
    for (int k = 0; k < s.numLinkagesPostProcessed; ++k) {
        CLinkage l(k, &s, o);
        if (l.GetInfo().violations)
            continue;
        std::string reading;
        for (int i = 0; i < l.GetNumSublinkages(); ++i) {
            l.SetCurrent(i);
            // A set per sublinkage sorts and merges its links; "| " ends each sublinkage, e.g.
            // "0-Wd-1 1-Os-2 | 0-Wd-1 1-Os-3 | " for two.
            std::set<std::string> links;
            for (int j = 0; j < l.GetNumLinks(); ++j)
                if (l.GetLinkLeftWord(j) >= 0)
                    links.insert(std::to_string(l.GetLinkLeftWord(j)) + "-" + l.GetLinkLabel(j) + "-" +
                                 std::to_string(l.GetLinkRightWord(j)));
            for (const std::string& x : links)
                reading += x + " ";
            reading += "| ";
        }
        // out is a set, so linkages with the same reading count once.
        out.insert(reading);
    }
    return out;
}

} // namespace
