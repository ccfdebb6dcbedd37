// Counting and extraction against an independent brute-force enumeration on the
// fixture grammar: every linkage read out by index is distinct and valid, and
// the set of them is exactly the set the enumeration finds.
#include "fixture_grammar.h"
#include "parser/core/parser_error.h"
#include "parser/count/match.h"
#include "parser/count/parse_set.h"
#include "parser/count/region.h"
#include "parser/sentence/sentence.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <numeric>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using fixture::Dictionary;

namespace {

// One link, found by the enumeration or read from an extracted linkage: the two word indices and
// the connector each end uses. Connectors are compared by address, so two records match only when
// they name the same connector objects of one sentence.
struct FoundLink {
    int l, r;
    const Connector* lc;
    const Connector* rc;
    bool operator<(const FoundLink& o) const
    {
        // Orders by left word, then right word, then connector addresses, so sorting gives a set
        // of links one order whatever order they were found in.
        return std::tie(l, r, lc, rc) < std::tie(o.l, o.r, o.lc, o.rc);
    }
};

// A linkage as a comparable text: each word's disjunct and every link with the
// two connectors it uses.
std::string Describe(const std::vector<const Disjunct*>& chosen, std::vector<FoundLink> links)
{
    // Sorting makes the text independent of the order links were pushed. Addresses rather than
    // connector text are printed, so the text is only comparable within one sentence's lifetime.
    std::sort(links.begin(), links.end());
    std::ostringstream out;
    for (const Disjunct* d : chosen)
        out << static_cast<const void*>(d) << ' ';
    out << '|';
    for (const FoundLink& l : links)
        out << ' ' << l.l << '-' << l.r << ':' << static_cast<const void*>(l.lc) << '/'
            << static_cast<const void*>(l.rc);
    return out.str();
}

// Enumerates every linkage of the sentence's current disjuncts, word by word:
// the right connectors still waiting for a partner form a stack (links may not
// cross), each word's left connectors take partners from its top, nearest first.
class BruteForce {
public:
    // m_chosen starts with one empty slot per word. The sentence is held by reference, so the
    // enumerator must not outlive it.
    explicit BruteForce(const CSentence& s) : m_s(s), m_n(s.numWords), m_chosen(static_cast<size_t>(m_n), nullptr) {}

    // linkages by null count (null words + islands - 1)
    std::map<int, std::multiset<std::string>> Run()
    {
        // The search starts at word 0 with an empty stack and no links. The results accumulate in
        // m_found and m_used, so Run is called once.
        Word(0);
        return m_found;
    }

private:
    // A right connector of an earlier word that still waits for a partner, with that word's index.
    struct Pending {
        const Connector* c;
        int word;
    };

    void Word(int w)
    {
        // Past the last word a linkage is complete only if every right connector found a partner.
        // Anything left on the stack is an unused connector, and that branch is dropped.
        if (w == m_n) {
            if (m_stack.empty())
                Record();
            return;
        }
        // The first branch leaves the word without a disjunct, so it is counted as a null word.
        m_chosen[static_cast<size_t>(w)] = nullptr;
        Word(w + 1);
        for (const Disjunct* d = m_s.words[w].d; d; d = d->next) {
            m_chosen[static_cast<size_t>(w)] = d;
            std::vector<const Connector*> left;
            for (const Connector* c = d->left; c; c = c->next)
                left.push_back(c);
            // Starts with the last left connector, the nearest one, since it must take the top of
            // the stack. last = w admits every pending word, because all of them lie left of w.
            Left(w, d, left, static_cast<int>(left.size()) - 1, w, false);
        }
        m_chosen[static_cast<size_t>(w)] = nullptr;
    }

    void Finish(int w, const Disjunct* d)
    {
        // The right connectors are pushed in list order, so the last one ends on top and meets the
        // next word's nearest left connector. Resizing back to the mark leaves the stack as the
        // caller had it.
        size_t mark = m_stack.size();
        for (const Connector* c = d->right; c; c = c->next)
            m_stack.push_back({c, w});
        Word(w + 1);
        m_stack.resize(mark);
    }

    // Gives left connector idx, and every farther one, partners from the stack. Each partner must
    // lie strictly left of `last`, the previous partner's word, so no pair of words is linked
    // twice. linked means connector idx already has a partner.
    void Left(int w, const Disjunct* d, const std::vector<const Connector*>& left, int idx, int last, bool linked)
    {
        // Every left connector has a partner, so the word's right connectors become pending.
        if (idx < 0) {
            Finish(w, d);
            return;
        }
        const Connector* c = left[static_cast<size_t>(idx)];
        // A multi connector that already has a partner may stop here and pass on to the next
        // farther connector. The code below tries to give it one more partner.
        if (linked)
            Left(w, d, left, idx - 1, last, false);
        // An empty stack or a top that does not fit ends the branch, because every connector needs
        // at least one partner.
        if (m_stack.empty())
            return;
        Pending e = m_stack.back();
        // Only the top of the stack, the nearest pending connector, may be taken.
        if (e.word >= last || !MatchConnectors(e.c, c, e.word, w, &m_s))
            return;
        // The link is pushed before recursing so that Record sees it. It stays until both branches
        // below have used it.
        m_links.push_back({e.word, w, e.c, c});
        m_stack.pop_back();
        // A multi left connector stays at idx for another partner, which must now lie left of
        // e.word. Any other connector moves on to the next farther one.
        if (c->multi)
            Left(w, d, left, idx, e.word, true);
        else
            Left(w, d, left, idx - 1, e.word, false);
        // Putting the popped entry back restores the stack for the caller's other branches.
        m_stack.push_back(e);
        // A multi connector may stay for partners further right; then nothing of
        // this word may link beyond it.
        if (e.c->multi && idx == 0)
            Finish(w, d);
        m_links.pop_back();
    }

    // Unions the words along each link, then keys the linkage by null words plus connected groups
    // of chosen words, minus one. Example: five words with word 2 null and the other four in one
    // group give 1 + 1 - 1 = 1. All five linked gives 0.
    void Record()
    {
        std::vector<int> parent(static_cast<size_t>(m_n));
        std::iota(parent.begin(), parent.end(), 0);
        auto find = [&](int x) {
            while (parent[static_cast<size_t>(x)] != x)
                x = parent[static_cast<size_t>(x)];
            return x;
        };
        for (const FoundLink& l : m_links)
            parent[static_cast<size_t>(find(l.l))] = find(l.r);
        int nulls = 0, islands = 0;
        // A chosen word that is its own root heads one group. Null words are counted apart, before
        // the root test.
        for (int w = 0; w < m_n; ++w) {
            if (!m_chosen[static_cast<size_t>(w)])
                ++nulls;
            else if (find(w) == w)
                ++islands;
        }
        // This is a multiset, so a linkage reached twice would show as a repeated entry.
        m_found[nulls + islands - 1].insert(Describe(m_chosen, m_links));
        for (const Disjunct* d : m_chosen)
            if (d)
                m_used[nulls + islands - 1].insert(d);
    }

public:
    // The disjuncts that take part in some linkage, by null count (after Run).
    const std::set<const Disjunct*>& Used(int nulls) { return m_used[nulls]; }

private:
    // Disjuncts of recorded linkages, under the same keys as m_found. Used reads it with
    // operator[], which adds an empty set for a key that was never recorded.
    std::map<int, std::set<const Disjunct*>> m_used;

    const CSentence& m_s;
    int m_n;
    // The disjunct picked for each word so far, or null for a null word.
    std::vector<const Disjunct*> m_chosen;
    // Pending right connectors, the nearest on top.
    std::vector<Pending> m_stack;
    // Links of the current partial linkage, pushed and popped in step with the recursion.
    std::vector<FoundLink> m_links;
    std::map<int, std::multiset<std::string>> m_found;
};

// Planar, each connector list used in order (multi connectors at least once,
// others exactly once), every link a match within its length limit, no pair of
// words linked twice.
::testing::AssertionResult ValidLinkage(const CSentence& s, const ParseInfo& pi)
{
    // Word pairs already seen, to catch two links between the same two words.
    std::set<std::pair<int, int>> pairs;
    for (int i = 0; i < pi.N_links; ++i) {
        const Link& a = pi.links[i];
        if (!(a.l < a.r))
            return ::testing::AssertionFailure() << "link " << a.l << "-" << a.r << " not left to right";
        if (!pairs.insert({a.l, a.r}).second)
            return ::testing::AssertionFailure() << "words " << a.l << " and " << a.r << " linked twice";
        if (!MatchConnectors(a.lc, a.rc, a.l, a.r, &s))
            return ::testing::AssertionFailure() << "connectors " << a.lc->text << " and " << a.rc->text
                                                 << " do not match at " << a.l << "-" << a.r;
        // Only checks a b that starts inside a and ends past it. The mirror case is caught when
        // the outer loop reaches b as a.
        for (int j = 0; j < pi.N_links; ++j) {
            const Link& b = pi.links[j];
            if (a.l < b.l && b.l < a.r && a.r < b.r)
                return ::testing::AssertionFailure() << "links cross: " << a.l << "-" << a.r << " and " << b.l << "-"
                                                     << b.r;
        }
    }
    for (int w = 0; w < s.numWords; ++w) {
        const Disjunct* d = pi.chosenDisjuncts[static_cast<size_t>(w)];
        if (!d)
            continue;
        for (int side = 0; side < 2; ++side) {
            // partners ordered farthest first, as the connector lists are
            std::vector<std::pair<int, const Connector*>> used;
            for (int i = 0; i < pi.N_links; ++i) {
                const Link& l = pi.links[i];
                // On the left side w is the link's right end, so its connector is rc.
                if (side == 0 && l.r == w)
                    used.push_back({w - l.l, l.rc});
                if (side == 1 && l.l == w)
                    used.push_back({l.r - w, l.lc});
            }
            // No word pair is linked twice, so the distances on one side are distinct and the sort
            // has no ties.
            std::sort(used.begin(), used.end(), [](auto& x, auto& y) { return x.first > y.first; });
            const Connector* c = side == 0 ? d->left : d->right;
            size_t k = 0;
            // Takes each connector's run of consecutive entries. Example: left list A then multi
            // B, with links at distances 4, 3 and 1 using A, B and B, gives runs of 1 and 2 and
            // passes.
            for (; c; c = c->next) {
                size_t uses = 0;
                while (k < used.size() && used[k].second == c) {
                    ++k;
                    ++uses;
                }
                if (uses == 0 || (uses > 1 && !c->multi))
                    return ::testing::AssertionFailure() << "word " << w << " uses connector " << c->text << " "
                                                         << uses << " times";
            }
            // Entries left over used a connector out of list order, or one that is not in this
            // disjunct.
            if (k != used.size())
                return ::testing::AssertionFailure() << "word " << w << " links out of order";
        }
    }
    return ::testing::AssertionSuccess();
}

const char* const kSentences[] = {
    "send me new mail",
    "show the mail from john in the inbox folder",
    "show the new unread messages from alice",
    "please run the batch file right now.",
    "what is the weather in paris?",
    "list 3 files",
    "check the follow-up messages",
    "send it to bob",
    "the mail is new",
    "Send me a lot",
    "tell him about the report today",
    "find my old letter in the big folder",
    "xyzzy foo bar send",
    "mail the the",
    "send send send",
    "show the old new unread report",
    "send me the new mail from alice today",
    "please just run the batch file report",
    "delete all old messages in my inbox folder now",
};

} // namespace

namespace {
// A grammar built to reach every branch of the recursion: multi connectors on
// both ends of a link, long and short connectors, costs and subscripts.
const char kDenseGrammar[] =
    "a: @X+ & {@Y+};\n"
    "b: (@X- & {Ya+}) | (X- & @Z+);\n"
    "c: ({@Z-} & Y*-) | [@Y-];\n"
    "d: {X-} & {@Z-} & Y+ & {@X+};\n"
    "CCoupledWord: X+ | X-;\n";

// A fatal assertion here returns only from this helper, so the callers check HasFatalFailure.
void CheckAgainstBruteForce(const std::string& text, CGrammarDictionary& dict, ParseOptions* o)
{
    CSentence s(text.c_str(), &dict);
    ASSERT_TRUE(s.IsValid()) << text;
    s.Parse(o);
    // The enumeration runs after Parse, on the disjuncts the parse left in the sentence.
    std::map<int, std::multiset<std::string>> brute = BruteForce(s).Run();
    // Every null count the parse passed over must truly have no linkage.
    for (int lower = o->minNullCount; lower < s.nullCount; ++lower)
        ASSERT_EQ(brute[lower].size(), 0u) << text << ": null count " << lower;
    const std::multiset<std::string>& expected = brute[s.nullCount];
    // The count must equal the number of enumerated linkages, duplicates included.
    ASSERT_EQ(static_cast<size_t>(s.numLinkagesFound), expected.size()) << text;
    std::set<std::string> extracted;
    ParseInfo& pi = *s.parseInfo;
    for (int i = 0; i < s.numLinkagesFound; ++i) {
        // Each index is extracted in turn, and pi's links and chosen disjuncts are read right
        // after the call.
        pi.ExtractLinks(i, s.sampler);
        ASSERT_TRUE(ValidLinkage(s, pi)) << text << ": linkage " << i;
        std::vector<FoundLink> links;
        for (int j = 0; j < pi.N_links; ++j)
            links.push_back({pi.links[j].l, pi.links[j].r, pi.links[j].lc, pi.links[j].rc});
        extracted.insert(Describe(std::vector<const Disjunct*>(pi.chosenDisjuncts.begin(), pi.chosenDisjuncts.end()), links));
    }
    ASSERT_EQ(extracted, std::set<std::string>(expected.begin(), expected.end())) << text;
}
} // namespace

TEST(CountProperty, EverySentenceOfADenseGrammar)
{
    std::unique_ptr<CGrammarDictionary> dict = fixture::LoadDictionaryText(kDenseGrammar);
    ASSERT_TRUE(dict->IsLoaded()) << LastGrammarErrorText();
    fixture::Options o;
    o.p->shortLength = 2; // Y and Z may span at most two words
    // The callback returns false once a fatal assertion has failed in the helper.
    size_t sentences = fixture::ForEachSentence({"a", "b", "c", "d"}, 5, [&](const std::string& text) {
        CheckAgainstBruteForce(text, *dict, o.p);
        return !HasFatalFailure();
    });
    if (HasFatalFailure())
        return;
    // 4 + 16 + 64 + 256 + 1024 = 1364 counts every sequence of the four words, of length one to
    // five.
    EXPECT_EQ(sentences, 4u + 16u + 64u + 256u + 1024u);
}

class CountProperty : public ::testing::TestWithParam<const char*> {};

TEST_P(CountProperty, IndexedLinkagesAreDistinctValidAndComplete)
{
    fixture::Options o;
    CSentence s(GetParam(), &Dictionary());
    ASSERT_TRUE(s.IsValid());
    s.Parse(o.p);
    ASSERT_TRUE(s.parseInfo);
    std::map<int, std::multiset<std::string>> brute = BruteForce(s).Run();

    int k = s.nullCount;
    for (int lower = o.p->minNullCount; lower < k; ++lower)
        EXPECT_EQ(brute[lower].size(), 0u) << "the parse passed over null count " << lower;
    const std::multiset<std::string>& expected = brute[k];
    ASSERT_EQ(static_cast<size_t>(s.numLinkagesFound), expected.size()) << "null count " << k;
    // The enumeration must not yield one linkage twice, or the count comparison above would mean
    // less.
    EXPECT_EQ(std::set<std::string>(expected.begin(), expected.end()).size(), expected.size());

    std::set<std::string> extracted;
    ParseInfo& pi = *s.parseInfo;
    for (int i = 0; i < s.numLinkagesFound; ++i) {
        pi.ExtractLinks(i, s.sampler);
        ASSERT_TRUE(ValidLinkage(s, pi)) << "linkage " << i;
        std::vector<FoundLink> links;
        for (int j = 0; j < pi.N_links; ++j)
            links.push_back({pi.links[j].l, pi.links[j].r, pi.links[j].lc, pi.links[j].rc});
        std::vector<const Disjunct*> chosen(pi.chosenDisjuncts.begin(), pi.chosenDisjuncts.end());
        // insert returns false as its second value when two indices gave the same linkage.
        EXPECT_TRUE(extracted.insert(Describe(chosen, links)).second) << "linkage " << i << " repeats an earlier one";
    }
    EXPECT_EQ(extracted, std::set<std::string>(expected.begin(), expected.end()));

    // Enumerating by the cursors visits the same linkages.
    std::set<std::string> walked;
    // Without a root there is no parse set to walk. walked stays empty, so extracted must be empty
    // too.
    if (pi.root) {
        // The walk ends when AdvanceParseSet returns true, or once more linkages were walked than
        // expected. That bound stops a walk that would not end, and the comparison below then
        // fails.
        do {
            pi.BuildCurrentLinkage();
            std::vector<FoundLink> links;
            for (int j = 0; j < pi.N_links; ++j)
                links.push_back({pi.links[j].l, pi.links[j].r, pi.links[j].lc, pi.links[j].rc});
            walked.insert(Describe(std::vector<const Disjunct*>(pi.chosenDisjuncts.begin(), pi.chosenDisjuncts.end()), links));
        } while (!pi.AdvanceParseSet() && walked.size() <= expected.size());
    }
    EXPECT_EQ(walked, extracted);
}

INSTANTIATE_TEST_SUITE_P(Fixture, CountProperty, ::testing::ValuesIn(kSentences));

TEST(CountProperty, ManyNullWords)
{
    // Counts for eight null counts share one record; lines that need more
    // null words than that read across records.
    struct Case {
        const char* text;
        int nulls;
    } cases[] = {
        {"the the the the the the the the", 9},
        {"send me new mail the the the the the the the the", 8},
        {"send the the the the the the the the the me new mail", 9},
    };
    for (const Case& c : cases) {
        fixture::Options o;
        // Raises the ceiling so that counts of 8 and 9 are in range.
        o.p->maxNullCount = 12;
        CheckAgainstBruteForce(c.text, Dictionary(), o.p);
        CSentence s(c.text, &Dictionary());
        s.Parse(o.p);
        EXPECT_EQ(s.nullCount, c.nulls) << c.text;
        EXPECT_GT(s.numLinkagesFound, 0) << c.text;
    }
}

TEST(CountProperty, NullBlocksWithoutIslands)
{
    // The two trailing words cannot link. With islands allowed each costs one
    // null; without, a stretch of m unlinked words costs ceil(m / B).
    struct Case {
        int islands, block, nulls;
    } cases[] = {{1, 1, 2}, {0, 1, 2}, {0, 3, 1}, {0, 2, 1}};
    // Traced: with islands off, two trailing words and block 3 give ceil(2 / 3) = 1 null, and
    // block 1 gives 2.
    for (const Case& c : cases) {
        fixture::Options o;
        o.p->islandsOk = c.islands;
        o.p->nullBlock = c.block;
        CSentence s("send me new mail the the", &Dictionary());
        ASSERT_TRUE(s.IsValid());
        EXPECT_GE(s.Parse(o.p), 1);
        EXPECT_EQ(s.nullCount, c.nulls) << "islands " << c.islands << " block " << c.block;
    }
}

TEST(CountProperty, BruteForceSeesAmbiguity)
{
    // Guards the property test itself: some fixture sentences must have several
    // linkages, and some must need nulls.
    fixture::Options o;
    size_t most = 0;
    int mostNulls = 0;
    for (const char* text : kSentences) {
        CSentence s(text, &Dictionary());
        s.Parse(o.p);
        // Without these bounds, the property tests could pass on sentences with just one linkage
        // and no nulls.
        most = std::max(most, static_cast<size_t>(s.numLinkagesFound));
        mostNulls = std::max(mostNulls, s.nullCount);
    }
    EXPECT_GE(most, 5u);
    EXPECT_GE(mostNulls, 2);
}

namespace {
std::string Repeated(const char* words, int times)
{
    // Each copy ends in a space, so three copies of "a b d c" give twelve words.
    std::string text;
    for (int i = 0; i < times; ++i)
        text += std::string(words) + " ";
    return text;
}
} // namespace

TEST(Sampling, OneLinkageFromEachStretchOfTheRange)
{
    std::unique_ptr<CGrammarDictionary> dict = fixture::LoadDictionaryText(kDenseGrammar);
    fixture::Options o;
    std::string text = Repeated("a b d c", 3);
    CSentence s(text.c_str(), dict.get());
    ASSERT_GE(s.Parse(o.p), 1);
    const int n = s.numLinkagesFound;
    const int k = o.p->linkageLimit;
    ASSERT_GT(n, 10 * k) << "the sentence must have many more linkages than the limit";
    // Only linkageLimit records are kept when more linkages exist.
    ASSERT_EQ(s.numLinkagesAlloced, k);
    ASSERT_EQ(s.linkageInfo.size(), static_cast<size_t>(k));
    std::vector<int> perStretch(static_cast<size_t>(k), 0);
    for (const LinkageInfo& li : s.linkageInfo) {
        ASSERT_GE(li.index, 0);
        ASSERT_LT(li.index, n);
        // Stretch i covers indices floor(i*n/k) up to floor((i+1)*n/k) - 1. index*k/n is a first
        // guess, and the two loops below shift it where flooring puts it off. Example: n = 100, k
        // = 7 and index 56 give 3, and 42 <= 56 < 57 keeps it there. The products use 64 bits to
        // avoid overflow.
        int stretch = static_cast<int>(static_cast<int64_t>(li.index) * k / n);
        // floor(i*N/K) <= index < floor((i+1)*N/K) for exactly one i
        while (static_cast<int64_t>(stretch + 1) * n / k <= li.index)
            ++stretch;
        while (static_cast<int64_t>(stretch) * n / k > li.index)
            --stretch;
        perStretch[static_cast<size_t>(stretch)]++;
    }
    // k records and k stretches with one index in each spread the sample across the whole range.
    for (int i = 0; i < k; ++i)
        EXPECT_EQ(perStretch[static_cast<size_t>(i)], 1) << "stretch " << i;

    // A fresh parse must pick the same indices in the same order.
    CSentence again(text.c_str(), dict.get());
    again.Parse(o.p);
    ASSERT_EQ(again.linkageInfo.size(), s.linkageInfo.size());
    for (size_t i = 0; i < s.linkageInfo.size(); ++i)
        EXPECT_EQ(again.linkageInfo[i].index, s.linkageInfo[i].index) << "the same sample, the same order";
}

TEST(Sampling, OverflowedCountsDrawAtRandom)
{
    std::unique_ptr<CGrammarDictionary> dict = fixture::LoadDictionaryText(kDenseGrammar);
    fixture::Options o;
    std::string text = Repeated("a b d c", 8);
    CSentence s(text.c_str(), dict.get());
    ASSERT_EQ(s.Parse(o.p), o.p->linkageLimit);
    EXPECT_EQ(s.nullCount, 0);
    ASSERT_TRUE(s.parseInfo->ParseSetOverflowed());
    std::set<int> indices;
    for (const LinkageInfo& li : s.linkageInfo)
        indices.insert(li.index);
    EXPECT_EQ(indices.size(), static_cast<size_t>(o.p->linkageLimit));
    // The indices are distinct and run from -linkageLimit to -1, so they are exactly those
    // negative indices.
    EXPECT_EQ(*indices.begin(), -o.p->linkageLimit);
    EXPECT_EQ(*indices.rbegin(), -1);
    for (int index : indices) {
        s.parseInfo->ExtractLinks(index, s.sampler);
        ASSERT_TRUE(ValidLinkage(s, *s.parseInfo)) << "draw " << index;
        // The sampler must be released after each extraction.
        EXPECT_FALSE(s.sampler.InUse());
    }
    // The same draw gives the same linkage.
    s.parseInfo->ExtractLinks(-7, s.sampler);
    std::vector<std::pair<int, int>> first;
    for (int j = 0; j < s.parseInfo->N_links; ++j)
        first.push_back({s.parseInfo->links[j].l, s.parseInfo->links[j].r});
    s.parseInfo->ExtractLinks(-7, s.sampler);
    std::vector<std::pair<int, int>> second;
    for (int j = 0; j < s.parseInfo->N_links; ++j)
        second.push_back({s.parseInfo->links[j].l, s.parseInfo->links[j].r});
    EXPECT_EQ(first, second);
}

namespace {
// Marks from the left end as conjunction pruning does and compares the marked
// disjuncts with those of the complete linkages the enumeration finds. Twice:
// with the connectors' ids as made (close together) and the caller marking the
// first disjuncts itself, and with the ids far apart (the marker then tells
// connectors apart by address) and every mark through the marker, which stops
// once all the disjuncts are marked.
void CheckRegionMarks(const std::string& text, CGrammarDictionary& dict, ParseOptions* o)
{
    CSentence s(text.c_str(), &dict);
    ASSERT_TRUE(s.IsValid()) << text;
    s.Parse(o);
    BruteForce brute(s);
    brute.Run();
    // Used(0) holds the disjuncts of linkages that have no null word and form one connected group.
    for (bool idsApart : {false, true}) {
        uint32_t id = 1;
        for (int w = 0; w < s.numWords; ++w)
            for (Disjunct* d = s.words[w].d; d; d = d->next) {
                d->marked = 0;
                // The idsApart test stops the renumbering on the first pass. On the second pass
                // the ids rise by 100000 per connector, starting at 100001.
                for (Connector* c = d->left; c && idsApart; c = c->next)
                    c->id = id += 100000;
                for (Connector* c = d->right; c && idsApart; c = c->next)
                    c->id = id += 100000;
            }
        RegionMarker marker(&s, o, [](const Connector* a, const Connector* b, int lw, int rw, const CSentence* sentence) {
            return MatchConnectors(a, b, lw, rw, sentence);
        });
        bool any = false;
        for (Disjunct* d = s.words[0].d; d; d = d->next) {
            // A disjunct of word 0 with left connectors cannot start a linkage. The region spans
            // the whole sentence, with d's right connectors at its left end and none at its right.
            if (!d->left && marker.RegionValid(0, s.numWords, d->right, nullptr)) {
                any = true;
                // On the apart pass every mark goes through the marker. On the other pass the test
                // sets the flag itself.
                if (idsApart)
                    marker.Mark(d);
                else
                    d->marked = 1;
                marker.MarkRegion(0, s.numWords, d->right, nullptr);
            }
        }
        std::set<const Disjunct*> marked;
        for (int w = 0; w < s.numWords; ++w)
            for (Disjunct* d = s.words[w].d; d; d = d->next)
                if (d->marked)
                    marked.insert(d);
        EXPECT_EQ(marked, brute.Used(0)) << text << (idsApart ? " (ids apart)" : "");
        // any must be true exactly when some complete linkage exists.
        EXPECT_EQ(any, !brute.Used(0).empty()) << text;
    }
}
} // namespace

TEST(RegionMarking, MarksExactlyTheDisjunctsOfCompleteLinkages)
{
    fixture::Options o;
    for (const char* text : kSentences)
        CheckRegionMarks(text, Dictionary(), o.p);
    std::unique_ptr<CGrammarDictionary> dict = fixture::LoadDictionaryText(kDenseGrammar);
    // The fixture sentences above ran with the default shortLength. It is 2 only for the dense
    // grammar.
    o.p->shortLength = 2;
    fixture::ForEachSentence({"a", "b", "c", "d"}, 5, [&](const std::string& text) {
        CheckRegionMarks(text, *dict, o.p);
        // Stops at the first failure, counting failed EXPECTs as well as fatal ones.
        return !HasFailure();
    });
}
