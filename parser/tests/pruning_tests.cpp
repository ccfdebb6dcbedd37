// Pruning keeps every linkage: the same sentences parsed with and without the
// pruning passes give the same counts and the same linkages, at every null count.
#include "fixture_grammar.h"
#include "prune_compare.h"
#include "parser/conjunction/and_tables.h"
#include "parser/core/parser_error.h"
#include "parser/core/parser_memory.h"
#include "parser/count/match.h"
#include "parser/count/parse_set.h"
#include "parser/prepare/prepare.h"
#include "parser/prepare/pruning.h"
#include "parser/sentence/linkage.h"
#include "parser/sentence/sentence.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using fixture::Dictionary;

namespace {

const char* const kLines[] = {
    "send me new mail",
    "Send me my new mail",
    "show the mail from john in the inbox folder",
    "please run the batch file right now.",
    "what is the weather in Paris?",
    "list 3 files",
    "delete all old messages in my inbox folder now",
    "tell him about the report today",
    "find my old letter in the big folder",
    "send the report to bob@example.com as soon as possible",
    "show me the new unread messages from alice about the weather in paris today",
    "mail mail mail send send",
    "the the the new",
    "send send me him new old",
    "xyzzy plugh the the foo bar send send to to from from in mail mail the a an all",
};

// Lines with conjunctions: their and-lists are made from the disjuncts that
// pruning leaves, so the equivalent ways of finding one reading can differ in
// number; the readings themselves (the sublinkages) must not be lost.
const char* const kConjunctionLines[] = {
    "send mail and files",
    "send me new mail and files",
    "send mail, files or messages",
    "the mail and the files are new",
    "show either the mail or the files",
    "show neither the mail nor the files",
    "show not only the mail but the files",
    "show both the mail and the files",
    "send the mail to john and alice",
    "show me the mail and send him the files",
    "the mail or the files is new",
    "send mail, files",
    "and and or the mail",
    // No complete linkage: a word that cannot link, beside the words that
    // get their disjuncts from the conjunctions.
    "show either the mail or to the files",
    "send both mail, files and to messages",
    "show not only the mail but of the files",
};

TEST(Pruning, KeepsTheReadingsOfConjunctions)
{
    fixture::Options o;
    for (int k = 0; k <= 1; ++k) {
        o.p->minNullCount = o.p->maxNullCount = k;
        for (const char* line : kConjunctionLines) {
            int prunedValid = 0, plainValid = 0;
            std::set<std::string> pruned = Readings(line, o.p, true, prunedValid);
            std::set<std::string> plain = Readings(line, o.p, false, plainValid);
            EXPECT_EQ(prunedValid > 0, plainValid > 0) << line;
            for (const std::string& r : pruned)
                EXPECT_TRUE(plain.count(r)) << line << ": " << r;
            // The best reading of the unpruned parse is there with pruning too.
            if (!plain.empty())
                EXPECT_FALSE(pruned.empty()) << line;
        }
    }
}

TEST(Pruning, ThePreparationsShortcutsChangeNoResult)
{
    // The program's settings: a line without a complete linkage is prepared
    // again for null words, from the disjuncts its first preparation built.
    fixture::Options o;
    std::vector<const char*> lines(std::begin(kConjunctionLines), std::end(kConjunctionLines));
    lines.insert(lines.end(), std::begin(kLines), std::end(kLines));
    for (const char* line : lines) {
        int fullValid = 0, valid = 0;
        SetFullPreparation(true);
        std::set<std::string> full = Readings(line, o.p, true, fullValid);
        SetFullPreparation(false);
        EXPECT_EQ(Readings(line, o.p, true, valid), full) << line;
        EXPECT_EQ(valid, fullValid) << line;
    }
}

TEST(Pruning, KeepsEveryLinkageAtEveryNullCount)
{
    fixture::Options o;
    for (int k = 0; k <= 3; ++k) {
        o.p->minNullCount = o.p->maxNullCount = k;
        for (const char* line : kLines)
            ExpectSameWithAndWithoutPruning(line, Dictionary(), o.p);
    }
    // The program's settings: null counts 0 to 6, the first with a valid linkage.
    fixture::Options defaults;
    for (const char* line : kLines)
        ExpectSameWithAndWithoutPruning(line, Dictionary(), defaults.p);
}

TEST(Pruning, KeepsEveryLinkageOfRandomLines)
{
    const char* vocabulary[] = {"send", "show", "me", "him", "the", "a", "all", "new", "old", "mail",
                                "messages", "files", "john", "paris", "to", "from", "in", "about",
                                "now", "today", "please", "is", "are", "what", "it", "3", ".", "?"};
    std::mt19937 random(20261210);
    fixture::Options o;
    fixture::Options nulls;
    nulls.p->minNullCount = nulls.p->maxNullCount = 1;
    for (int round = 0; round < 300; ++round) {
        int length = 2 + static_cast<int>(random() % 9);
        std::string line;
        for (int i = 0; i < length; ++i)
            line += std::string(i ? " " : "") + vocabulary[random() % (sizeof vocabulary / sizeof *vocabulary)];
        ExpectSameWithAndWithoutPruning(line, Dictionary(), o.p);
        ExpectSameWithAndWithoutPruning(line, Dictionary(), nulls.p);
        if (HasFailure())
            return;
    }
}

TEST(Pruning, DensePowerPruningWithShortConnectors)
{
    // A grammar of multi connectors and short links, where reach and depth matter.
    std::unique_ptr<CGrammarDictionary> dict = fixture::LoadDictionaryText(
        "a: @X+ & {@Y+};\n"
        "b: (@X- & {Ya+}) | (X- & @Z+);\n"
        "c: ({@Z-} & Y*-) | [@Y-];\n"
        "d: {X-} & {@Z-} & Y+ & {@X+};\n"
        "e: X- & Y-;\n"
        "CCoupledWord: X+ | X-;\n");
    ASSERT_TRUE(dict->IsLoaded()) << LastGrammarErrorText();
    fixture::Options o;
    o.p->shortLength = 2;
    for (int k = 0; k <= 1; ++k) {
        o.p->minNullCount = o.p->maxNullCount = k;
        fixture::ForEachSentence({"a", "b", "c", "d", "e"}, 5, [&](const std::string& text) {
            ExpectSameWithAndWithoutPruning(text, *dict, o.p);
            return !HasFailure();
        });
        if (HasFailure())
            return;
    }
}

TEST(Pruning, RemovesWhatCannotLink)
{
    fixture::Options o;
    o.p->maxNullCount = 0;
    // "please" (E+) needs a verb to its right; at the end of the line it cannot link.
    CSentence s("send me new mail please", &Dictionary());
    s.Parse(o.p);
    EXPECT_EQ(s.words[5].d, nullptr) << "every disjunct of the last \"please\" is gone";
    EXPECT_EQ(s.numLinkagesFound, 0);

    // Expression pruning alone already drops an entry whose connector has no
    // partner on its side: "it" as a subject needs an S- to its right.
    CSentence t("send it", &Dictionary());
    int before = 0;
    for (XNode* x = t.words[2].x; x; x = x->next)
        ++before;
    PruneExpressions(&t);
    ASSERT_NE(t.words[2].x, nullptr);
    EXPECT_LT(CountConnectors(t.words[2].x->exp), 5);
    EXPECT_EQ(before, 1);
}

TEST(Pruning, PruneMatchTakesSingularAndPluralSubjects)
{
    auto make = [](const char* text) {
        Connector c{};
        c.label = -1;
        c.lengthLimit = kUnlimitedLength;
        c.text = text;
        return c;
    };
    struct Case {
        const char* a;
        const char* b;
        bool prune, count;
    } cases[] = {
        {"Ss", "Sp", true, false}, {"Sp", "Ss", true, false}, {"SIs", "SIp", true, false},
        {"Ss", "Ss", true, true},  {"Os", "Op", false, false}, {"SXs", "SXp", false, false},
        {"S", "Sp", true, true},   {"Ss", "SIp", false, false}, {"Sx", "Sp", false, false},
    };
    for (const Case& c : cases) {
        Connector a = make(c.a), b = make(c.b);
        EXPECT_EQ(PruneMatch(&a, &b, 0, 0, nullptr), c.prune) << c.a << " " << c.b;
        EXPECT_EQ(MatchConnectors(&a, &b), c.count) << c.a << " " << c.b;
    }
}

// The linkages of a parse in their order, each with its links.
std::vector<std::string> OrderedLinkages(CSentence& s, ParseOptions* o)
{
    std::vector<std::string> out;
    for (int k = 0; k < s.numLinkagesPostProcessed; ++k) {
        CLinkage l(k, &s, o);
        std::string links = std::to_string(l.GetInfo().violations) + ":";
        for (int j = 0; j < l.GetNumLinks(); ++j)
            links += " " + std::to_string(l.GetLinkLeftWord(j)) + l.GetLinkLabel(j) + std::to_string(l.GetLinkRightWord(j));
        out.push_back(links);
    }
    return out;
}

} // namespace

TEST(Pruning, ASentenceParsedAgainIsPreparedForItsNewSettings)
{
    // Lines that are prepared twice in one parse, the second time with words
    // left out. A parse of the same sentence with other settings before it
    // (a lower cost limit, no null words) leaves nothing that the second
    // parse's preparations use: it finds what a fresh sentence finds, in the
    // same order.
    fixture::Options defaults, cheap, noNulls;
    cheap.p->disjunctCost = 0;
    noNulls.p->maxNullCount = 0;
    const char* const lines[] = {
        "send me new mail please",
        "now send me the new mail please now",
        "tell him about the report today of",
        "show not only the mail but of the files",
    };
    for (const char* line : lines) {
        CSentence fresh(line, &Dictionary());
        int valid = fresh.Parse(defaults.p);
        ASSERT_GT(fresh.nullCount, 0) << line;
        std::vector<std::string> expected = OrderedLinkages(fresh, defaults.p);
        for (ParseOptions* first : {cheap.p, noNulls.p}) {
            CSentence again(line, &Dictionary());
            again.Parse(first);
            EXPECT_EQ(again.Parse(defaults.p), valid) << line;
            EXPECT_EQ(again.nullCount, fresh.nullCount) << line;
            EXPECT_EQ(OrderedLinkages(again, defaults.p), expected) << line;
        }
        // And in the order the full preparation gives.
        SetFullPreparation(true);
        CSentence full(line, &Dictionary());
        EXPECT_EQ(full.Parse(defaults.p), valid) << line;
        SetFullPreparation(false);
        EXPECT_EQ(OrderedLinkages(full, defaults.p), expected) << line;
    }
}

TEST(Pruning, PrunesForTheNullCountBeingTried)
{
    // With the program's settings (null counts 0 to 6) a line that links
    // without null words is pruned as hard as one parsed for none alone, and
    // harder than one parsed with words left out.
    fixture::Options defaults, none, some;
    none.p->maxNullCount = 0;
    some.p->minNullCount = some.p->maxNullCount = 1;
    const char* const lines[] = {
        "show the mail from john in the inbox folder",
        "delete all old messages in my inbox folder now",
        "send me new mail and files",
    };
    for (const char* line : lines) {
        Outcome d = ParseOnce(line, Dictionary(), defaults.p, true);
        Outcome z = ParseOnce(line, Dictionary(), none.p, true);
        Outcome o = ParseOnce(line, Dictionary(), some.p, true);
        ASSERT_GT(d.valid, 0) << line;
        EXPECT_EQ(d.nullCount, 0) << line;
        EXPECT_EQ(d.disjuncts, z.disjuncts) << line;
        EXPECT_LT(d.disjuncts, o.disjuncts) << line;
    }
    // A line that needs a null word is prepared again with words left out and
    // finds what the unpruned parse finds.
    Outcome pruned = ParseOnce("send me new mail please", Dictionary(), defaults.p, true);
    Outcome plain = ParseOnce("send me new mail please", Dictionary(), defaults.p, false);
    EXPECT_GT(pruned.nullCount, 0);
    EXPECT_EQ(pruned.nullCount, plain.nullCount);
    EXPECT_EQ(pruned.linkages, plain.linkages);
}

namespace {
// A word's disjuncts in order, each with its connectors (label, text,
// priority, multi) on both sides.
std::string DisjunctListText(const Disjunct* d)
{
    std::ostringstream out;
    for (; d; d = d->next) {
        out << "[";
        for (int side = 0; side < 2; ++side) {
            out << (side ? " |" : "");
            for (const Connector* c = side ? d->right : d->left; c; c = c->next)
                out << " " << c->label << ":" << c->text << ":" << int{c->priority} << (c->multi ? "@" : "");
        }
        out << " ]";
    }
    return out.str();
}

// The simple pass's rule written out plainly: a disjunct goes when one of the
// connectors on the side a pass looks at meets no connector on the other side
// of a disjunct kept before it in that pass; a word's kept disjuncts are put
// back at the head of its list one by one. Passes as the program runs them.
std::vector<std::string> PlainSimplePrune(std::vector<Disjunct*> lists, const CSentence* s)
{
    const int n = static_cast<int>(lists.size());
    auto pass = [&](bool leftToRight) {
        std::vector<const Connector*> before;
        bool changed = false;
        for (int i = 0; i < n; ++i) {
            int w = leftToRight ? i : n - 1 - i;
            Disjunct* kept = nullptr;
            for (Disjunct* d = lists[static_cast<size_t>(w)]; d;) {
                Disjunct* next = d->next;
                bool dead = false;
                for (const Connector* c = leftToRight ? d->left : d->right; c && !dead; c = c->next)
                    dead = std::none_of(before.begin(), before.end(), [&](const Connector* e) {
                        return leftToRight ? PruneMatch(e, c, 0, 0, s) : PruneMatch(c, e, 0, 0, s);
                    });
                changed = changed || dead;
                if (!dead) {
                    d->next = kept;
                    kept = d;
                }
                d = next;
            }
            lists[static_cast<size_t>(w)] = kept;
            for (Disjunct* d = kept; d; d = d->next)
                for (const Connector* c = leftToRight ? d->right : d->left; c; c = c->next)
                    before.push_back(c);
        }
        return changed;
    };
    pass(true);
    while (pass(false))
        if (!pass(true))
            break;
    std::vector<std::string> out;
    for (Disjunct* d : lists)
        out.push_back(DisjunctListText(d));
    return out;
}
} // namespace

TEST(Pruning, SimplePruningKeepsWhatThePlainRuleKeepsInItsOrder)
{
    // The fat disjuncts of conjunction lines, unpruned, at each null count:
    // the simple pass leaves the same disjuncts in the same order as the
    // rule written out plainly (it keeps each connector's answer for the
    // rest of a word, which must never answer for another connector).
    SetPruningPass(nullptr);
    for (int k = 0; k <= 1; ++k) {
        fixture::Options o;
        o.p->minNullCount = o.p->maxNullCount = k;
        for (const char* line : kConjunctionLines) {
            CSentence s(line, &Dictionary());
            ASSERT_TRUE(s.IsValid()) << line;
            s.prunedForNullWords = k > 0;
            PrepareToParse(&s, o.p);
            ParserArena copies;
            std::vector<Disjunct*> lists;
            for (int w = 0; w < s.numWords; ++w)
                lists.push_back(CopyDisjunctList(copies, s.words[w].d));
            std::vector<std::string> expected = PlainSimplePrune(lists, &s);
            SimplePrune(&s, nullptr);
            std::vector<std::string> kept;
            for (int w = 0; w < s.numWords; ++w)
                kept.push_back(DisjunctListText(s.words[w].d));
            EXPECT_EQ(kept, expected) << line << " (null count " << k << ")";
        }
    }
    RestoreDefaultPruning();
}
