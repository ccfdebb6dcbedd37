/*
 * Builds, from the counts of a CountContext, a shared tree of ParseSets (one per word range,
 * bounding connectors and null count, each a list of ParseChoices pairing a left and a right
 * sub-set) and reads linkages back out of it. BuildRoot must run first. It memoises sets in
 * m_xtable so ranges reached by many paths share one set; all sets and choices live in m_arena.
 * ExtractLinks, BuildCurrentLinkage and AdvanceParseSet then walk the tree from root, filling
 * links and chosenDisjuncts through Issue. ParseSetOverflowed checks that every set's choices
 * multiply out to its stored count.
 */
#include "parser/count/parse_set.h"

#include "parser/core/parser_error.h"
#include "parser/core/random_table.h"
#include "parser/count/count.h"
#include "parser/sentence/sentence.h"

#include <algorithm>

ParseInfo::ParseInfo(int numWords_)
    : numWords(numWords_), chosenDisjuncts(static_cast<size_t>(numWords_), nullptr),
      m_xtable(std::min<size_t>(XTableSize(numWords_), 256), nullptr), m_arena(65536)
{
    // The table starts small and grows with the sets made: most parses make
    // few, and a pass that finds no linkage makes one.
}

void ParseInfo::GrowTable()
{
    // Every made entry is rehashed into the doubled table, since KeyHash depends on the table
    // size.
    m_xtable.assign(m_xtable.size() * 2, nullptr);
    for (XTableEntry* x : m_made) {
        uint32_t h = KeyHash(x->lw, x->rw, x->le, x->re, x->k, m_xtable.size());
        x->next = m_xtable[h];
        m_xtable[h] = x;
    }
}

void ParseInfo::AddChoice(ParseSet* set, ParseSet* lset, int llw, int lrw, const Connector* llc,
                          const Connector* lrc, ParseSet* rset, int rlw, int rrw, const Connector* rlc,
                          const Connector* rrc, Disjunct* ld, Disjunct* md, Disjunct* rd)
{
    // While a set is being built, `current` serves as the tail of its choice list; BuildParseSet
    // resets it to `first` when it is done.
    ParseChoice* c = m_arena.New<ParseChoice>();
    c->next = nullptr;
    c->set[0] = lset;
    c->set[1] = rset;
    c->link[0] = Link{llw, lrw, const_cast<Connector*>(llc), const_cast<Connector*>(lrc), nullptr};
    c->link[1] = Link{rlw, rrw, const_cast<Connector*>(rlc), const_cast<Connector*>(rrc), nullptr};
    c->ld = ld;
    c->md = md;
    c->rd = rd;
    // Appended in order: keep a tail pointer in `current` while building.
    if (!set->first)
        set->first = c;
    else
        set->current->next = c;
    set->current = c;
}

ParseSet* ParseInfo::BuildParseSet(Disjunct* ld, Disjunct* rd, int lw, int rw, const Connector* le, const Connector* re,
                           int k)
{
    // A negative null count would mean a split gave one side more null words than the whole range
    // has.
    if (k < 0)
        ThrowParserLimit("negative null count in a parse set");
    const int32_t* count = m_counts->Find(lw, rw, le, re, k);
    // A range the counting found no linkage for gets no set, so callers treat null as "no way
    // through here".
    if (!count || *count == 0)
        return nullptr;
    uint32_t h = KeyHash(lw, rw, le, re, k, m_xtable.size());
    // Returning the existing set shares it across every path that reaches the same range,
    // connectors and null count, and stops the recursion from rebuilding it.
    for (XTableEntry* x = m_xtable[h]; x; x = x->next)
        if (x->lw == lw && x->rw == rw && x->le == le && x->re == re && x->k == k)
            return x->set;
    ParseSet* set = m_arena.New<ParseSet>();
    set->count = *count;
    set->first = set->current = nullptr;
    XTableEntry* x = m_arena.New<XTableEntry>();
    x->lw = static_cast<int16_t>(lw);
    x->rw = static_cast<int16_t>(rw);
    x->k = static_cast<int16_t>(k);
    x->set = set;
    x->le = le;
    x->re = re;
    x->next = m_xtable[h];
    m_xtable[h] = x;
    m_made.push_back(x);
    // The table grows once it holds more sets than buckets, keeping chains about one entry long.
    if (m_made.size() > m_xtable.size())
        GrowTable();

    // Adjacent words have nothing between them, so the set is a leaf whose count comes from the
    // counting alone.
    if (rw == lw + 1) {
        // no choices
    } else if (!le && !re) {
        // Without bounding connectors, word lw + 1 must be a null word or start an island; islands
        // are tried only at the sentence start (lw == -1) or when islands are allowed.
        if ((!m_islandsOk && lw != -1) || k == 0) {
            // the stretch is all null words: no choices
        } else {
            int w = lw + 1;
            for (Disjunct* d = m_counts->Sentence()->words[w].d; d; d = d->next) {
                if (d->left)
                    continue;
                // Word w opens an island with a disjunct that has no left connectors, which costs
                // one null; m_dummy (count 1, no choices) stands for the empty left part.
                if (ParseSet* s = BuildParseSet(d, nullptr, w, rw, d->right, nullptr, k - 1))
                    AddChoice(set, &m_dummy, lw, w, nullptr, nullptr, s, w, rw, nullptr, nullptr, nullptr, nullptr,
                              nullptr);
            }
            // Word w is skipped as a null word, also costing one.
            if (ParseSet* s = BuildParseSet(nullptr, nullptr, w, rw, nullptr, nullptr, k - 1))
                AddChoice(set, &m_dummy, lw, w, nullptr, nullptr, s, w, rw, nullptr, nullptr, nullptr, nullptr,
                          nullptr);
        }
    } else {
        // Candidate middle words are limited by the word each bounding connector points to, then
        // clamped strictly inside (lw, rw).
        int s = le ? le->word : lw + 1;
        int e = re ? re->word : rw - 1;
        if (s <= lw)
            s = lw + 1;
        if (e >= rw)
            e = rw - 1;
        const CSentence* sentence = m_counts->Sentence();
        for (int w = s; w <= e; ++w) {
            // The candidates the count went through, in its order; the tables
            // do not change, so the walk may build other sets meanwhile.
            m_counts->ForEachCandidate(w, le, lw, re, rw, [&](const MatchCandidate& c) {
                Disjunct* d = c.d;
                // The hash test turns most candidates down before any connector text is read, in
                // the same way the count does.
                bool L = le && c.left && c.leftHash == le->matchHash &&
                         MatchConnectorsAt(le, c.left, sentence->EffectiveDistance(lw, w));
                bool Rm = c.right && re && c.rightHash == re->matchHash &&
                          MatchConnectorsAt(c.right, re, sentence->EffectiveDistance(w, rw));
                // Each split of the k null words between the two sides is tried; for k = 2 that is
                // (0,2), (1,1) and (2,0).
                for (int kl = 0; kl <= k; ++kl) {
                    int kr = k - kl;
                    ParseSet* ls[4] = {};
                    ParseSet* rs[4] = {};
                    if (L) {
                        // The four variants keep or drop each multi connector for further links,
                        // matching the four continuations the count sums.
                        ls[0] = BuildParseSet(ld, d, lw, w, le->next, d->left->next, kl);
                        if (le->multi)
                            ls[1] = BuildParseSet(ld, d, lw, w, le, d->left->next, kl);
                        if (d->left->multi)
                            ls[2] = BuildParseSet(ld, d, lw, w, le->next, d->left, kl);
                        if (le->multi && d->left->multi)
                            ls[3] = BuildParseSet(ld, d, lw, w, le, d->left, kl);
                    }
                    if (Rm) {
                        rs[0] = BuildParseSet(d, rd, w, rw, d->right->next, re->next, kr);
                        if (d->right->multi)
                            rs[1] = BuildParseSet(d, rd, w, rw, d->right, re->next, kr);
                        if (re->multi)
                            rs[2] = BuildParseSet(d, rd, w, rw, d->right->next, re, kr);
                        if (d->right->multi && re->multi)
                            rs[3] = BuildParseSet(d, rd, w, rw, d->right, re, kr);
                    }
                    // Both sides linked: every pair of valid left and right variants is one
                    // choice.
                    for (int a = 0; a < 4; ++a)
                        for (int b = 0; b < 4; ++b)
                            if (ls[a] && rs[b])
                                AddChoice(set, ls[a], lw, w, le, d->left, rs[b], w, rw, d->right, re, ld, d, rd);
                    if (ls[0] || ls[1] || ls[2] || ls[3]) {
                        // Only the left link is made: d->right and re stay for the right part, and
                        // link[1] carries no left connector, so Issue records no link for it.
                        if (ParseSet* r = BuildParseSet(d, rd, w, rw, d->right, re, kr))
                            for (int a = 0; a < 4; ++a)
                                if (ls[a])
                                    AddChoice(set, ls[a], lw, w, le, d->left, r, w, rw, nullptr, re, ld, d, rd);
                    }
                    // Only the right link is made; this is allowed only when no left connector
                    // bounds the range, since le would otherwise be left unlinked.
                    if (!le && (rs[0] || rs[1] || rs[2] || rs[3])) {
                        if (ParseSet* l = BuildParseSet(ld, d, lw, w, nullptr, d->left, kl))
                            for (int b = 0; b < 4; ++b)
                                if (rs[b])
                                    AddChoice(set, l, lw, w, nullptr, d->left, rs[b], w, rw, d->right, re, ld, d, rd);
                    }
                }
            });
        }
    }
    // Reset from tail use to the first choice for the walks that follow.
    set->current = set->first;
    return set;
}

void ParseInfo::BuildRoot(CountContext& counts, int nullCount, bool islandsOk)
{
    m_counts = &counts;
    m_islandsOk = islandsOk;
    // One more than the null count, because the root's first word costs one null both when skipped
    // and when it opens the first island.
    root = BuildParseSet(nullptr, nullptr, -1, numWords, nullptr, nullptr, nullCount + 1);
    if (root)
        root->current = root->first;
    // m_counts is only valid during the build.
    m_counts = nullptr;
}

bool ParseInfo::ParseSetOverflowed() const
{
    if (m_xtable.empty())
        ThrowParserLimit("no parse-set table");
    // The sets made so far, not the table's buckets: most buckets of a long
    // sentence's table are empty, and every null count tried looks again.
    for (const XTableEntry* x : m_made) {
        const ParseSet* s = x->set;
        if (!s->first)
            continue;
        // Both sums are kept so that wrap-around in the 32-bit sum can be told apart from the
        // exact value held in the double.
        uint32_t isum = 0;
        double dsum = 0;
        for (const ParseChoice* c = s->first; c; c = c->next) {
            isum += static_cast<uint32_t>(c->set[0]->count) * static_cast<uint32_t>(c->set[1]->count);
            dsum += static_cast<double>(c->set[0]->count) * static_cast<double>(c->set[1]->count);
        }
        int32_t sum = static_cast<int32_t>(isum);
        if (sum != s->count)
            ThrowParserLimit("parse-set sum differs from its count");
        if (sum < 0 || dsum < 0 || dsum >= 2147483648.0 ||
            static_cast<double>(sum) != static_cast<double>(static_cast<int64_t>(dsum)))
            return true;
    }
    return false;
}

void ParseInfo::ResetLinks()
{
    N_links = 0;
    for (Disjunct*& d : chosenDisjuncts)
        d = nullptr;
}

void ParseInfo::IssueLink(const Link& link, Disjunct* ld, Disjunct* rd)
{
    // Links are stored in a fixed array of kMaxLinks.
    if (N_links >= kMaxLinks)
        ThrowParserLimit("too many links");
    links[N_links++] = link;
    // The boundary words -1 and numWords have no chosen disjunct.
    if (link.l >= 0 && link.l < numWords)
        chosenDisjuncts[static_cast<size_t>(link.l)] = ld;
    if (link.r >= 0 && link.r < numWords)
        chosenDisjuncts[static_cast<size_t>(link.r)] = rd;
}

void ParseInfo::Issue(const ParseChoice* c)
{
    // A link slot with no left connector is a side that was not linked in this choice.
    if (c->link[0].lc)
        IssueLink(c->link[0], c->ld, c->md);
    if (c->link[1].lc)
        IssueLink(c->link[1], c->md, c->rd);
}

void ParseInfo::ListLinks(const ParseSet* set, int64_t index)
{
    if (!set || !set->first)
        return;
    const ParseChoice* c = set->first;
    for (; c; c = c->next) {
        // Each choice covers count(left) × count(right) linkages; the index is reduced choice by
        // choice until it falls within one.
        int64_t n = static_cast<int64_t>(c->set[0]->count) * c->set[1]->count;
        if (index < n)
            break;
        index -= n;
    }
    if (!c)
        ThrowParserLimit("linkage index out of range");
    Issue(c);
    // Inside a choice the index splits mixed-radix: left count 3 and index 4 give left 1 and right
    // 1.
    int64_t lc = c->set[0]->count;
    ListLinks(c->set[0], index % lc);
    ListLinks(c->set[1], index / lc);
}

void ParseInfo::RandomLinks(const ParseSet* set, RandomSampler& sampler)
{
    if (!set || !set->first)
        return;
    int n = 0;
    for (const ParseChoice* c = set->first; c; c = c->next)
        ++n;
    // Each choice is equally likely, whatever the counts beneath it.
    int pick = sampler.Next() % n;
    const ParseChoice* c = set->first;
    for (; c && pick > 0; c = c->next)
        --pick;
    if (!c)
        ThrowParserLimit("random choice not found");
    Issue(c);
    RandomLinks(c->set[0], sampler);
    RandomLinks(c->set[1], sampler);
}

void ParseInfo::ExtractLinks(int index, RandomSampler& sampler)
{
    ResetLinks();
    if (index >= 0) {
        ListLinks(root, index);
    } else {
        // A negative index draws inside a SamplerScope made from the sampler and that index.
        SamplerScope scope(sampler, index);
        RandomLinks(root, sampler);
    }
}

void ParseInfo::CurrentLinks(const ParseSet* set)
{
    // Follows each set's current choice, the one Advance last moved to.
    if (!set || !set->current)
        return;
    Issue(set->current);
    CurrentLinks(set->current->set[0]);
    CurrentLinks(set->current->set[1]);
}

void ParseInfo::BuildCurrentLinkage()
{
    ResetLinks();
    CurrentLinks(root);
}

// Steps the tree like an odometer: the left subtree turns fastest, then the right, then this set's
// own choice. A true result means the set wrapped back to its first choice; a leaf or empty set
// always wraps, so its parent carries on.
bool ParseInfo::Advance(ParseSet* set)
{
    if (!set || !set->first)
        return true;
    if (!Advance(set->current->set[0]))
        return false;
    if (!Advance(set->current->set[1]))
        return false;
    // Moving to the next choice ends the step, since no carry reaches the parent.
    if (set->current->next) {
        set->current = set->current->next;
        return false;
    }
    // The last choice wraps to the first and carries; at the root this means every linkage has
    // been visited.
    set->current = set->first;
    return true;
}
