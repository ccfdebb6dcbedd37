// The analysis of a linkage with conjunctions, on grammars small enough that
// every and-list and every linkage can be worked out by hand: which of the
// equivalent linkages is kept, the domains each conjunct gives the links of
// the linkage, and a structure that is not a proper tree.
#include "fixture_grammar.h"
#include "parser/conjunction/and_tables.h"
#include "parser/core/parser_error.h"
#include "parser/count/parse_set.h"
#include "parser/conjunction/fat_analysis.h"
#include "parser/core/parser_memory.h"
#include "parser/sentence/linkage.h"
#include "parser/sentence/sampling.h"
#include "parser/sentence/sentence.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

// A dictionary and, when given, a rule file, packed and loaded as the program
// loads its own.
std::unique_ptr<CGrammarDictionary> Load(const std::string& words, const std::string& rules = "")
{
    testsupport::TempDir dir;
    testsupport::WriteFile(dir.file("small.dict"), PackGrammarFile(words));
    if (!rules.empty())
        testsupport::WriteFile(dir.file("small.rules"), PackGrammarFile(rules));
    fixture::ScopedCurrentDir cd(dir.path());
    return std::make_unique<CGrammarDictionary>("small.dict", rules.empty() ? nullptr : "small.rules", nullptr, 0,
                                                nullptr);
}

// The links of the current sublinkage as "left-label-right".
std::set<std::string> LinksOf(const CLinkage& l)
{
    std::set<std::string> out;
    for (int i = 0; i < l.GetNumLinks(); ++i)
        if (l.GetLinkLeftWord(i) >= 0)
            out.insert(std::string(l.GetWord(l.GetLinkLeftWord(i))) + "-" + l.GetLinkLabel(i) + "-" +
                       l.GetWord(l.GetLinkRightWord(i)));
    return out;
}

// The text of the "down" connector by which word w takes its left conjunct in
// linkage `index` of the sentence.
std::string DownTextAt(CSentence& s, int index, int w)
{
    ParseInfo& pi = *s.parseInfo;
    pi.ExtractLinks(index, s.sampler);
    for (int i = 0; i < pi.N_links; ++i)
        if (pi.links[i].r == w && pi.links[i].rc->priority == kDownPriority)
            return pi.links[i].rc->text;
    return "<none>";
}

// "it" may be singular or plural. Words: send 0, mail 1, and 2, it 3.
//
// The and-list of the objects: mail's Os- gives the element Os; it adds Op and
// the combination of the two, O^. The element texts (subscript, then "^" for a
// connector that is not multi) are "s^", "p^" and "^^"; mail's "up" connector
// reads "s^", it's "s^" or "p^".
//
// "and" takes send's O+ with the element's connector and both conjuncts with
// its "down" connectors. A "down" connector links an "up" one where the two
// texts agree, or where the "down" text has "^":
//   element Os: mail "s^", it "s^"           -> linkage A
//   element Op: mail "s^" does not agree     -> none
//   element O^: mail, and it either way      -> linkages B (it Os) and C (it Op)
// A and B are the same reading. Of the two the one kept is the one whose
// element no other serves better: O^ ("^^") agrees with everything that Os
// ("s^") agrees with, so A, which could have used O^, is dropped, and B and C
// stay, both made with O^.
TEST(ConjunctionAnalysis, OfEquivalentLinkagesTheMoreGeneralElementIsKept)
{
    auto dict = Load("send: O+;\nmail: Os-;\nit: Os- | Op-;\nand: CONJ-;\n");
    ASSERT_TRUE(dict->IsLoaded()) << LastGrammarErrorText();
    fixture::Options o;
    o.p->maxNullCount = 0;
    CSentence s("send mail and it", dict.get());
    ASSERT_EQ(s.Parse(o.p), 2);
    EXPECT_EQ(s.numLinkagesFound, 3);
    ASSERT_EQ(s.numLinkagesPostProcessed, 2);
    std::set<std::set<std::string>> readings;
    for (int k = 0; k < s.numLinkagesPostProcessed; ++k) {
        EXPECT_EQ(DownTextAt(s, s.linkageInfo[static_cast<size_t>(k)].index, 2), "^^") << "linkage " << k;
        CLinkage l(k, &s, o.p);
        ASSERT_EQ(l.GetNumSublinkages(), 2);
        std::set<std::string> both;
        for (int i = 0; i < 2; ++i) {
            l.SetCurrent(i);
            for (const std::string& link : LinksOf(l))
                both.insert(link);
        }
        readings.insert(both);
    }
    const std::set<std::set<std::string>> expected = {{"send-Os-mail", "send-Os-it"}, {"send-Os-mail", "send-Op-it"}};
    EXPECT_EQ(readings, expected);
}

// A domain starts at every O link and holds that link; its type is "s" for Os
// and "p" for Op. "and" takes send's O+ and the two objects below it.
//   "send mail and file": both sublinkages have send-Os-x: the one link of the
//     linkage has domain type s in both, the linkage is valid.
//   "send mail and files": and's element is O^ (Os and Op do not both agree);
//     the first sublinkage relabels the link Os (mail's element), the second
//     Op (files'): the same link of the linkage is in a domain of type s in one
//     and p in the other. That is one disagreement, so one violation, although
//     the two sublinkages each pass every rule, and although the link ends at
//     a different word in each.
TEST(ConjunctionAnalysis, ALinkIsCheckedForTheSameDomainsInEverySublinkage)
{
    auto dict = Load("send: O+;\nmail file: Os-;\nfiles: Op-;\nand: CONJ-;\n",
                     "STARTING_LINK: Os s Op p\nDOMAIN_STARTER_LINKS: O\nDOMAIN_CONTAINS_LINKS: O\n");
    ASSERT_TRUE(dict->IsLoaded()) << LastGrammarErrorText();
    ASSERT_NE(dict->postProcessor, nullptr);
    struct Case {
        const char* line;
        int valid;
        int inconsistent;
        std::set<std::string> domains; // per sublinkage: its link and the link's domain types
    };
    const Case cases[] = {
        {"send mail and file", 1, 0, {"send-Os-mail:s", "send-Os-file:s"}},
        {"send mail and files", 0, 1, {"send-Os-mail:s", "send-Op-files:p"}},
    };
    fixture::Options o;
    o.p->maxNullCount = 0;
    for (const Case& c : cases) {
        CSentence s(c.line, dict.get());
        EXPECT_EQ(s.Parse(o.p), c.valid) << c.line;
        ASSERT_EQ(s.numLinkagesPostProcessed, 1) << c.line;
        const LinkageInfo& info = s.linkageInfo.front();
        EXPECT_EQ(info.inconsistentDomains, c.inconsistent) << c.line;
        EXPECT_EQ(info.violations, c.inconsistent) << c.line;
        CLinkage l(0, &s, o.p);
        std::set<std::string> domains;
        for (int i = 0; i < l.GetNumSublinkages(); ++i) {
            l.SetCurrent(i);
            ASSERT_EQ(l.GetNumLinks(), 1) << c.line;
            EXPECT_EQ(l.GetViolationName(), nullptr) << c.line;
            std::string types;
            for (const char* t : l.GetLinkDomainNames(0))
                types += t;
            domains.insert(*LinksOf(l).begin() + ":" + types);
        }
        EXPECT_EQ(domains, c.domains) << c.line;
    }
}

// "send mail and files now": send takes "and" (O) and "now" (MV); and's "down"
// connectors take mail and files. From "and", the highest word, each conjunct
// is a tree of its own: mail alone, files alone, with two choices. Tie both
// conjuncts to "now" by plain links as well, and "now" belongs to both trees:
// not a proper conjunction structure. Such a linkage counts one violation and
// no conjunction cost, and nothing else of it is judged.
TEST(ConjunctionAnalysis, AWordInBothConjunctsMakesTheLinkageImproper)
{
    auto dict = Load("send: O+ & {MV+};\nmail: Os-;\nfiles: Op-;\nnow: MV-;\nand: CONJ-;\n");
    ASSERT_TRUE(dict->IsLoaded()) << LastGrammarErrorText();
    fixture::Options o;
    o.p->maxNullCount = 0;
    struct Case {
        const char* name;
        bool tie;
        int improper, violations;
    };
    const Case cases[] = {{"as parsed", false, 0, 0}, {"both conjuncts tied to now", true, 1, 1}};
    for (const Case& c : cases) {
        CSentence s("send mail and files now", dict.get());
        ASSERT_EQ(s.Parse(o.p), 1) << c.name;
        int index = s.linkageInfo.front().index;
        ParseInfo& pi = *s.parseInfo;
        pi.ExtractLinks(index, s.sampler);
        if (c.tie) {
            // Plain connectors of their own for the added links.
            static Connector plain[2] = {};
            for (Connector& p : plain) {
                p.label = -1;
                p.text = "MV";
                p.lengthLimit = kUnlimitedLength;
            }
            pi.links[pi.N_links++] = Link{1, 4, &plain[0], &plain[1], nullptr};
            pi.links[pi.N_links++] = Link{3, 4, &plain[0], &plain[1], nullptr};
        }
        LinkageInfo info = AnalyzeFatLinkage(&s, o.p, index, true);
        EXPECT_EQ(info.fat, 1) << c.name;
        EXPECT_EQ(info.improperFat, c.improper) << c.name;
        EXPECT_EQ(info.violations, c.violations) << c.name;
        EXPECT_EQ(info.andCost, 0) << c.name; // both conjuncts are one word
    }
}

// Nine nouns whose objects differ in one place each: noun i has "a" at place
// i of its subscript and "*" elsewhere. Their and-list holds every
// combination, 2^9 - 1 = 511 elements (each combination has "a" at the places
// of the nouns combined), and only the last, all "a", agrees with all nine
// conjuncts of the list below. None of them may be dropped to keep the list
// short; a list too big for the parse's memory is reported as that limit.
// "send n0 , n1 , ... and n(k-1)" over k such nouns, and its grammar.
struct NounList {
    std::string words, line;
};
NounList NounsDifferingInOnePlace(int k)
{
    NounList out{"send: O+;\nand: CONJ-;\n\",\": CONJ-;\n", "send"};
    for (int i = 0; i < k; ++i) {
        std::string sub(static_cast<size_t>(k), '*');
        sub[static_cast<size_t>(i)] = 'a';
        out.words += "n" + std::to_string(i) + ": O" + sub + "-;\n";
        out.line += std::string(i == 0 ? " " : i == k - 1 ? " and " : " , ") + "n" + std::to_string(i);
    }
    return out;
}

TEST(ConjunctionAnalysis, EveryCombinationOfAnAndListIsKept)
{
    const NounList nouns = NounsDifferingInOnePlace(9);
    const std::string& line = nouns.line;
    auto dict = Load(nouns.words);
    ASSERT_TRUE(dict->IsLoaded()) << LastGrammarErrorText();

    fixture::Options o;
    o.p->maxNullCount = 0;
    CSentence s(line.c_str(), dict.get());
    ASSERT_GE(s.Parse(o.p), 1) << line;
    ASSERT_NE(s.andTables, nullptr);
    size_t most = 0;
    for (const AndLabel& label : s.andTables->labels)
        most = std::max(most, label.elements.size());
    EXPECT_EQ(most, 511u);
    CLinkage l(0, &s, o.p);
    EXPECT_EQ(l.GetNumSublinkages(), 9);

    fixture::Options small;
    small.p->maxNullCount = 0;
    CSentence again(line.c_str(), dict.get());
    ParseOptionsSetMemoryLimit(small.p, static_cast<int>(GetParserMemoryCounters().inUse + 64 * 1024));
    EXPECT_EQ(again.Parse(small.p), 0);
    EXPECT_TRUE(ParseOptionsMemoryExhausted(small.p));
}

// Thirteen such nouns would make 2^13 - 1 = 8,191 combinations, past the most
// one and-list holds (4,096), with no time or memory limit set: the line is
// the parser's limit error, not parsed with some combinations left out.
TEST(ConjunctionAnalysis, AnAndListPastItsBoundIsTheLimitError)
{
    const NounList nouns = NounsDifferingInOnePlace(13);
    auto dict = Load(nouns.words);
    ASSERT_TRUE(dict->IsLoaded()) << LastGrammarErrorText();
    fixture::Options o;
    o.p->maxNullCount = 0;
    CSentence s(nouns.line.c_str(), dict.get());
    std::string reason = "<none>";
    try {
        s.Parse(o.p);
    } catch (const ParserLimitException& e) {
        reason = e.reason;
    }
    EXPECT_EQ(reason, "too many and-list elements");
}

// What the expansion and the canonical test need of the and-lists is there in
// a linkage the parser made; a linkage whose conjunction connectors name
// something the lists lack is the parser's limit error, not a linkage read
// with connectors left as they were.
TEST(ConjunctionAnalysis, ConnectorsNamingNoElementAreALimitError)
{
    auto dict = Load("send: O+;\nmail: Os-;\nfiles: Op-;\nand: CONJ-;\n");
    ASSERT_TRUE(dict->IsLoaded()) << LastGrammarErrorText();
    struct Case {
        const char* name;
        int word;     // whose fat connector is changed: mail (1) or "and" (2)
        const char* text;
        bool expand;  // the expansion throws (else the canonical test)
    };
    const Case cases[] = {
        {"an up connector naming no element", 1, "x^", true},
        {"a down text longer than the elements'", 2, "^^^", false},
    };
    for (const Case& c : cases) {
        fixture::Options o;
        o.p->maxNullCount = 0;
        CSentence s("send mail and files", dict.get());
        ASSERT_EQ(s.Parse(o.p), 1) << c.name;
        ParseInfo& pi = *s.parseInfo;
        pi.ExtractLinks(s.linkageInfo.front().index, s.sampler);
        FatLinkage before(&s, pi.links, pi.N_links, pi.chosenDisjuncts);
        EXPECT_TRUE(before.Canonical()) << c.name;
        EXPECT_EQ(before.Sublinkages().size(), 2u) << c.name;
        // The changed connector is a copy in the word's chosen disjunct.
        Disjunct* d = pi.chosenDisjuncts[static_cast<size_t>(c.word)];
        ASSERT_NE(d, nullptr) << c.name;
        Disjunct copy = *d;
        std::vector<Connector> connectors;
        for (const Connector* x = d->left; x; x = x->next)
            connectors.push_back(*x);
        for (const Connector* x = d->right; x; x = x->next)
            connectors.push_back(*x);
        for (Connector& x : connectors)
            if (x.priority != 0)
                x.text = c.text;
        size_t k = 0;
        Connector** link = &copy.left;
        for (const Connector* x = d->left; x; x = x->next, ++k) {
            *link = &connectors[k];
            link = &connectors[k].next;
        }
        *link = nullptr;
        link = &copy.right;
        for (const Connector* x = d->right; x; x = x->next, ++k) {
            *link = &connectors[k];
            link = &connectors[k].next;
        }
        *link = nullptr;
        for (int i = 0; i < pi.N_links; ++i)
            for (Connector** end : {&pi.links[i].lc, &pi.links[i].rc}) {
                size_t j = 0;
                for (const Connector* x = d->left; x; x = x->next, ++j)
                    if (*end == x)
                        *end = &connectors[j];
                for (const Connector* x = d->right; x; x = x->next, ++j)
                    if (*end == x)
                        *end = &connectors[j];
            }
        if (const FatOrigin* origin = s.andTables->madeFrom.Get(d))
            s.andTables->madeFrom.Set(&copy, *origin);
        pi.chosenDisjuncts[static_cast<size_t>(c.word)] = &copy;
        FatLinkage after(&s, pi.links, pi.N_links, pi.chosenDisjuncts);
        if (c.expand)
            EXPECT_THROW(after.Sublinkages(), ParserLimitException) << c.name;
        else
            EXPECT_THROW(after.Canonical(), ParserLimitException) << c.name;
    }
}

// The same from a parse. "t": @A+; "r": {A+} & @A-. Words: t 0, r 1, and 2,
// r 3, r 4. "and" takes the first r's @A- as its and-list element (multi,
// text "*"), so it links t by A and both r's around it by its "down"
// connectors. One of the linkages found also ties the second conjunct to the
// last r (r3-A-r4) while t links that r as well (t-A-r4): from "and", the
// highest word, its plain link to t reaches t, t reaches r4 and r4 reaches
// r3, which is a conjunct of "and" of its own. r3 lies in two trees: the
// structure is improper. That linkage is kept with one violation and no
// conjunction cost, sorts after the four proper ones, and reads as one
// sublinkage holding its links as they stand, fat ones included.
TEST(ConjunctionAnalysis, AParseFindsAnImproperLinkage)
{
    auto dict = Load("t: @A+;\nr: {A+} & @A-;\nand: CONJ-;\n");
    ASSERT_TRUE(dict->IsLoaded()) << LastGrammarErrorText();
    fixture::Options o;
    o.p->maxNullCount = 0;
    CSentence s("t r and r r", dict.get());
    EXPECT_EQ(s.Parse(o.p), 4);
    ASSERT_EQ(s.numLinkagesPostProcessed, 5);
    for (int k = 0; k < 4; ++k) {
        const LinkageInfo& info = s.linkageInfo[static_cast<size_t>(k)];
        EXPECT_EQ(info.improperFat, 0) << k;
        EXPECT_EQ(info.violations, 0) << k;
        EXPECT_EQ(CLinkage(k, &s, o.p).GetNumSublinkages(), 2) << k;
    }
    const LinkageInfo& last = s.linkageInfo.back();
    EXPECT_EQ(last.fat, 1);
    EXPECT_EQ(last.improperFat, 1);
    EXPECT_EQ(last.violations, 1);
    EXPECT_EQ(last.andCost, 0);
    CLinkage l(4, &s, o.p);
    ASSERT_EQ(l.GetNumSublinkages(), 1);
    const std::set<std::string> expected = {"t-A-r", "t-A-and", "r-*-and", "and-*-r", "r-A-r"};
    EXPECT_EQ(LinksOf(l), expected);
    std::set<std::pair<int, int>> ends;
    for (int i = 0; i < l.GetNumLinks(); ++i)
        ends.insert({l.GetLinkLeftWord(i), l.GetLinkRightWord(i)});
    const std::set<std::pair<int, int>> expectedEnds = {{0, 4}, {0, 2}, {1, 2}, {2, 3}, {3, 4}};
    EXPECT_EQ(ends, expectedEnds);
    EXPECT_EQ(l.GetViolationName(), nullptr) << "an improper linkage is not post-processed";
}

// "h" takes every conjunct by one multi connector; each "x and y" is a
// conjunction of two words, so a linkage has 2^c sublinkages for its c
// conjunctions. "or" may also link "h" as a word of its own. With ten units
// "x and y" and one "x or y" there are two linkages: "or" a conjunction too
// (2^11 = 2,048 sublinkages, more than the 1,988 one linkage may expand
// into), or a plain word (2^10 = 1,024). The first is left out; the line is
// parsed with the second.
TEST(ConjunctionAnalysis, ALinkageWithTooManySublinkagesIsLeftOutAlone)
{
    auto dict = Load("h: @U+;\nx y: U-;\nand: CONJ-;\nor: CONJ- | U-;\n");
    ASSERT_TRUE(dict->IsLoaded()) << LastGrammarErrorText();
    std::string line = "h";
    for (int i = 0; i < 10; ++i)
        line += " x and y";
    line += " x or y";
    fixture::Options o;
    o.p->maxNullCount = 0;
    CSentence s(line.c_str(), dict.get());
    EXPECT_EQ(s.Parse(o.p), 1);
    EXPECT_EQ(s.numLinkagesFound, 2);
    ASSERT_EQ(s.numLinkagesPostProcessed, 1);
    CLinkage l(0, &s, o.p);
    EXPECT_EQ(l.GetNumSublinkages(), 1024);
    const int orWord = 1 + 3 * 10 + 1; // h, ten units of three words, x
    bool orLinksH = false;
    for (int i = 0; i < l.GetNumLinks(); ++i)
        orLinksH = orLinksH || (l.GetLinkLeftWord(i) == 0 && l.GetLinkRightWord(i) == orWord);
    EXPECT_TRUE(orLinksH) << "the linkage kept is the one with \"or\" a plain word";
}

} // namespace

namespace {
// The word graph of links given as (left word, right word, direction of the
// left end, direction of the right end), each word's edges in link order.
struct GraphLink {
    int l, r, ldir, rdir;
};
CountedVector<int> HeightsOf(int words, const std::vector<GraphLink>& links)
{
    std::vector<std::vector<WordEdge>> of(static_cast<size_t>(words));
    for (size_t i = 0; i < links.size(); ++i) {
        const GraphLink& k = links[i];
        of[static_cast<size_t>(k.l)].push_back(WordEdge{static_cast<int>(i), k.r, k.ldir});
        of[static_cast<size_t>(k.r)].push_back(WordEdge{static_cast<int>(i), k.l, k.rdir});
    }
    CountedVector<WordEdge> edges;
    CountedVector<int> first{0};
    for (const auto& e : of) {
        edges.insert(edges.end(), e.begin(), e.end());
        first.push_back(static_cast<int>(edges.size()));
    }
    return WordHeights(edges, first);
}
} // namespace

// The heights that order the roots of the conjunction tree: each word passes
// its height on to its neighbours one after the other, each one's own walk
// first, so on a graph with cycles the first way round decides. The expected
// heights are worked out by hand from that rule.
TEST(ConjunctionAnalysis, HeightsFollowEachWordsLinksInOrderAroundCycles)
{
    struct Case {
        const char* what;
        int words;
        std::vector<GraphLink> links;
        std::vector<int> heights;
    } cases[] = {
        // 0 -down-> 1, 1 - 2 plain, 0 - 2 plain: 2 is reached through 1 first.
        {"triangle", 3, {{0, 1, 1, -1}, {1, 2, 0, 0}, {0, 2, 0, 0}}, {250, 249, 249}},
        // A square going down twice on its first way round, and a pair apart
        // that starts a walk of its own.
        {"square and a pair",
         6,
         {{0, 1, 1, -1}, {1, 2, 1, -1}, {2, 3, 0, 0}, {0, 3, 0, 0}, {4, 5, 1, -1}},
         {250, 249, 248, 248, 250, 249}},
        // The same square with its links listed the other way round: 3 first.
        {"square, links reversed",
         6,
         {{4, 5, 1, -1}, {0, 3, 0, 0}, {2, 3, 0, 0}, {1, 2, 1, -1}, {0, 1, 1, -1}},
         {250, 251, 250, 250, 250, 249}},
        // Going up from the start, and round to a word it also goes down to.
        {"up and round", 4, {{0, 1, -1, 1}, {1, 2, 0, 0}, {0, 2, 1, -1}, {2, 3, 0, 0}}, {250, 251, 251, 251}},
        {"no links", 3, {}, {250, 250, 250}},
    };
    for (const Case& c : cases) {
        CountedVector<int> h = HeightsOf(c.words, c.links);
        EXPECT_EQ(std::vector<int>(h.begin(), h.end()), c.heights) << c.what;
    }
}
