/*
 * Decides whether two connectors can link, and builds each word's match tables. For each word, the
 * disjuncts with a left connector are bucketed by that connector's match hash, and those with a
 * right connector by the right one's. Each bucket is kept sorted by the word the connector
 * reaches. FormMatchList hands the disjuncts that Form visits to a caller's list.
 */
#include "parser/count/match.h"

#include "parser/core/parser_error.h"
#include "parser/core/random_table.h"
#include "parser/sentence/sentence.h"

#include <algorithm>


// The label and upper parts are tested first; only after that are the distance limits and the
// priorities of s and t checked.
bool MatchConnectors(const Connector* a, const Connector* b, int lw, int rw, const CSentence* sentence)
{
    const char* s;
    const char* t;
    if (!MatchLabelAndUpper(a, b, s, t))
        return false;
    int d = 0;
    // When lw and rw are both zero, no distance is measured: d stays 0 and is compared to both
    // limits as it is.
    if (lw != 0 || rw != 0) {
        if (lw >= rw)
            ThrowParserLimit("length test with lw >= rw");
        d = sentence->EffectiveDistance(lw, rw);
    }
    if (d > a->lengthLimit || d > b->lengthLimit)
        return false;
    return MatchPriorities(s, t, a->priority, b->priority);
}

// The same test as above, with no distance limit at all.
bool MatchConnectors(const Connector* a, const Connector* b)
{
    const char* s;
    const char* t;
    if (!MatchLabelAndUpper(a, b, s, t))
        return false;
    return MatchPriorities(s, t, a->priority, b->priority);
}

namespace {
// Places the entries (in the order given) in their buckets, each bucket
// sorted by `before` with the later of two equal entries first.
template <class Key, class Before>
void FillBuckets(MatchTable::Buckets& t, const std::vector<MatchCandidate>& entries, std::vector<uint32_t>& fill,
                 Key key, Before before)
{
    size_t buckets = NextPowerOfTwo(static_cast<unsigned>(entries.size()));
    // Since a key picks its bucket by key & mask, the buckets are only all reachable when their
    // count is a power of two.
    t.mask = static_cast<uint32_t>(buckets - 1);
    // Counts go to slot b+1 and are then summed, so bucket b spans begin[b] to begin[b+1]. For
    // example, keys in buckets 0, 0 and 1 of 2 give counts [0,2,1], which sum to [0,2,3].
    t.begin.assign(buckets + 1, 0);
    for (const MatchCandidate& e : entries)
        ++t.begin[(key(e) & t.mask) + 1];
    for (size_t b = 1; b <= buckets; ++b)
        t.begin[b] += t.begin[b - 1];
    t.entries.resize(entries.size());
    // Each entry goes in front of the bucket's first that it does not come
    // after: a bucket holds a few entries, so an insertion at a time.
    fill.assign(t.begin.begin(), t.begin.end() - 1);
    for (const MatchCandidate& e : entries) {
        uint32_t b = key(e) & t.mask;
        uint32_t at = t.begin[b];
        // An equal entry does not satisfy before, so the new entry stops in front of it; that puts
        // the later of two equal entries first.
        while (at < fill[b] && before(t.entries[at], e))
            ++at;
        for (uint32_t i = fill[b]; i > at; --i)
            t.entries[i] = t.entries[i - 1];
        t.entries[at] = e;
        ++fill[b];
    }
}
} // namespace

MatchTable::MatchTable(const CSentence* sentence)
{
    m_words.resize(static_cast<size_t>(sentence->numWords));
    std::vector<MatchCandidate> left, right;
    std::vector<uint32_t> fill; // while filling: where each bucket's entries end so far
    for (int w = 0; w < sentence->numWords; ++w) {
        WordTables& t = m_words[static_cast<size_t>(w)];
        left.clear();
        right.clear();
        for (Disjunct* d = sentence->words[w].d; d; d = d->next) {
            // A side with no connector gets reach 0 and hash 0. Such an entry is left out of that
            // side's list.
            Entry e{d,
                    d->left,
                    d->right,
                    static_cast<int16_t>(d->left ? d->left->word : 0),
                    static_cast<int16_t>(d->right ? d->right->word : 0),
                    d->left ? d->left->matchHash : 0u,
                    d->right ? d->right->matchHash : 0u};
            if (d->left)
                left.push_back(e);
            if (d->right)
                right.push_back(e);
        }
        // Left buckets are sorted by reach, farthest word first; right buckets are sorted nearest
        // word first.
        FillBuckets(
            t.left, left, fill, [](const Entry& e) { return e.leftHash; },
            [](const Entry& x, const Entry& e) { return x.leftReach > e.leftReach; });
        FillBuckets(
            t.right, right, fill, [](const Entry& e) { return e.rightHash; },
            [](const Entry& x, const Entry& e) { return x.rightReach < e.rightReach; });
    }
}

void MatchTable::FormMatchList(int w, const Connector* lc, int lw, const Connector* rc, int rw,
                               std::vector<Disjunct*>& out) const
{
    Form(w, lc, lw, rc, rw, [&](const Entry& x) { out.push_back(x.d); });
}

