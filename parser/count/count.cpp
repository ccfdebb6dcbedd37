#include "parser/count/count.h"

#include "parser/core/random_table.h"
#include "parser/options/parse_options.h"
#include "parser/sentence/sentence.h"

#include <algorithm>

namespace {
// Counts wrap in 32 bits as they always have; unsigned arithmetic keeps that defined.
inline int32_t Add(int32_t a, int32_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b)); }
inline int32_t Mul(int32_t a, int32_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b)); }

inline bool Known(const CountNode* n, int k) { return (n->known >> (k - n->kBase) & 1u) != 0; }

// 0 when the stored count says the sub-problem has no linkage; a count not yet
// known may have some.
inline int32_t Possible(const CountNode* n, int k) { return Known(n, k) && n->count[k - n->kBase] == 0 ? 0 : 1; }
} // namespace

size_t XTableSize(int n)
{
    if (n >= 10)
        return 16384;
    if (n >= 4)
        return size_t{1} << n;
    return 16;
}

uint32_t KeyHash(int lw, int rw, const Connector* le, const Connector* re, int k, size_t size)
{
    const uint32_t* R = RandomTable();
    int32_t lc = le ? static_cast<int32_t>(le->id) : 0;
    int32_t rc = re ? static_cast<int32_t>(re->id) : 0;
    int32_t s1 = static_cast<int32_t>(size + 1);
    uint32_t h = 0;
    h = 3 * h + R[(static_cast<uint32_t>(lw) + h) & 255u];
    h = 3 * h + R[(static_cast<uint32_t>(rw) + h) & 255u];
    h = 3 * h + R[static_cast<uint32_t>(static_cast<int32_t>(static_cast<uint32_t>(lc) + h) % s1) & 255u];
    h = 3 * h + R[static_cast<uint32_t>(static_cast<int32_t>(static_cast<uint32_t>(rc) + h) % s1) & 255u];
    h = 3 * h + R[(static_cast<uint32_t>(k) + h) & 255u];
    return h & static_cast<uint32_t>(size - 1);
}

CountContext::CountContext(CSentence* sentence, ParseOptions* options)
    : m_sentence(sentence), m_options(options), m_resources(options->resources), m_match(sentence),
      m_entries(65536), m_noLeft(static_cast<size_t>(sentence->numWords))
{
    size_t connectors = 0;
    for (int w = 0; w < sentence->numWords; ++w)
        for (Disjunct* d = sentence->words[w].d; d; d = d->next) {
            if (!d->left)
                m_noLeft[static_cast<size_t>(w)].push_back(d);
            for (const Connector* c = d->left; c; c = c->next)
                ++connectors;
            for (const Connector* c = d->right; c; c = c->next)
                ++connectors;
        }
    // A line makes about as many records as it has connectors, give or take
    // a factor of two: the table starts near its final size instead of
    // doubling its way there, and still grows on a line that needs more.
    m_table.assign(std::clamp<size_t>(NextPowerOfTwo(static_cast<unsigned>(std::min<size_t>(connectors, 1u << 20) * 2)),
                                      256, 16384),
                   nullptr);
}

CountContext::~CountContext() = default;

size_t CountContext::Hash(int lw, int rw, const Connector* le, const Connector* re, int kBase) const
{
    // Two multiplications folded once: every split of the count looks up
    // several records, so the hash is kept short.
    uint64_t words = static_cast<uint64_t>(static_cast<uint32_t>(lw + 1) | static_cast<uint32_t>(rw) << 8 |
                                           static_cast<uint32_t>(kBase) << 16);
    uint64_t ids = static_cast<uint64_t>(le ? le->id : 0u) | static_cast<uint64_t>(re ? re->id : 0u) << 32;
    uint64_t h = (ids ^ words * 0x9e3779b97f4a7c15ull) * 0xd6e8feb86659fd93ull;
    h ^= h >> 32;
    return static_cast<size_t>(h) & (m_table.size() - 1);
}

inline CountNode* CountContext::FindNode(size_t h, int lw, int rw, const Connector* le, const Connector* re,
                                        int kBase) const
{
    for (CountNode* n = m_table[h]; n; n = n->next)
        if (n->le == le && n->re == re && n->lw == lw && n->rw == rw && n->kBase == kBase)
            return n;
    return nullptr;
}

void CountContext::Grow()
{
    std::vector<CountNode*, ParserAllocator<CountNode*>> bigger(m_table.size() * 2, nullptr);
    m_table.swap(bigger);
    for (CountNode* head : bigger) {
        while (head) {
            CountNode* n = head;
            head = n->next;
            size_t h = Hash(n->lw, n->rw, n->le, n->re, n->kBase);
            n->next = m_table[h];
            m_table[h] = n;
        }
    }
}

inline CountNode* CountContext::Node(int lw, int rw, const Connector* le, const Connector* re, int k)
{
    // k is never negative here, so its record's base is k rounded down to the span.
    int kBase = k & ~(kCountSpan - 1);
    size_t h = Hash(lw, rw, le, re, kBase);
    if (CountNode* n = FindNode(h, lw, rw, le, re, kBase))
        return n;
    return NewNode(lw, rw, le, re, kBase, h);
}

// Out of line: a lookup finds its record far more often than it makes one,
// and the inline lookup stays small.
CountNode* CountContext::NewNode(int lw, int rw, const Connector* le, const Connector* re, int kBase, size_t h)
{
    if (m_nodes >= m_table.size()) {
        Grow();
        h = Hash(lw, rw, le, re, kBase);
    }
    CountNode* n = m_entries.New<CountNode>();
    n->le = le;
    n->re = re;
    n->lw = static_cast<int16_t>(lw);
    n->rw = static_cast<int16_t>(rw);
    n->kBase = static_cast<int16_t>(kBase);
    n->known = 0;
    n->next = m_table[h];
    m_table[h] = n;
    ++m_nodes;
    return n;
}

const int32_t* CountContext::Find(int lw, int rw, const Connector* le, const Connector* re, int k) const
{
    if (k < 0)
        return nullptr;
    int kBase = k - k % kCountSpan;
    const CountNode* n = FindNode(Hash(lw, rw, le, re, kBase), lw, rw, le, re, kBase);
    if (!n || !Known(n, k))
        return nullptr;
    return &n->count[k - n->kBase];
}

int32_t CountContext::DoCount(int lw, int rw, const Connector* le, const Connector* re, int k)
{
    if (k < 0)
        return 0;
    return CountAt(Node(lw, rw, le, re, k), k);
}

int32_t CountContext::CountAt(CountNode* node, int k)
{
    int i = k - node->kBase;
    if (Known(node, k))
        return node->count[i];
    // Stored before the recursion, as zero until the sum is known.
    node->known = static_cast<uint16_t>(node->known | 1u << i);
    node->count[i] = 0;
    // A limit once reached ends every count at once; the clock and the
    // memory are read every kLimitCheckEvery counts, not for each one: a
    // short line makes over a thousand and the clock is the dearer read.
    if (m_resources->timerExpired || m_resources->memoryExhausted)
        return 0;
    if (++m_sinceLimitCheck >= kLimitCheckEvery) {
        m_sinceLimitCheck = 0;
        if (ResourcesExhausted(m_resources))
            return 0;
    }
    int32_t total = CountSplits(node, k);
    node->count[i] = total;
    return total;
}

int32_t CountContext::CountSplits(CountNode* node, int k)
{
    const int lw = node->lw, rw = node->rw;
    const Connector* le = node->le;
    const Connector* re = node->re;
    int32_t total = 0;
    if (rw == lw + 1) {
        total = (!le && !re && k == 0) ? 1 : 0;
    } else if (!le && !re) {
        if (!m_options->islandsOk && lw != -1) {
            int B = m_options->nullBlock > 0 ? m_options->nullBlock : 1;
            total = (k == (rw - lw + B - 2) / B) ? 1 : 0;
        } else if (k == 0) {
            total = 0;
        } else {
            int w = lw + 1;
            for (const Disjunct* d : m_noLeft[static_cast<size_t>(w)])
                total = Add(total, DoCount(w, rw, d->right, nullptr, k - 1));
            total = Add(total, DoCount(w, rw, nullptr, nullptr, k - 1));
        }
    } else {
        int s = le ? le->word : lw + 1;
        int e = re ? re->word : rw - 1;
        if (s <= lw)
            s = lw + 1;
        if (e >= rw)
            e = rw - 1;
        for (int w = s; w <= e; ++w) {
            m_match.ForEachCandidate(w, le, lw, re, rw, [&](const MatchCandidate& c) {
                bool L = le && c.left && c.leftHash == le->matchHash && MatchConnectorsAt(le, c.left, m_sentence->EffectiveDistance(lw, w));
                bool Rm = c.right && re && c.rightHash == re->matchHash &&
                          MatchConnectorsAt(c.right, re, m_sentence->EffectiveDistance(w, rw));
                if (!L && !Rm)
                    return; // nothing below can be other than zero
                // The records of the sub-problems of this split, looked up
                // once for all the ways of sharing the null words: the left
                // ones (lw, w) and the right ones (w, rw), each as the
                // connectors' multi flags allow, and the two that leave one
                // side's link to the other.
                CountNode* ln[4] = {};
                CountNode* rn[4] = {};
                CountNode* lx = nullptr;
                CountNode* rx = nullptr;
                auto left = [&](CountNode*& slot, const Connector* a, const Connector* b, int kl) {
                    if (!slot || kl < slot->kBase || kl >= slot->kBase + kCountSpan)
                        slot = Node(lw, w, a, b, kl);
                    return slot;
                };
                auto right = [&](CountNode*& slot, const Connector* a, const Connector* b, int kr) {
                    if (!slot || kr < slot->kBase || kr >= slot->kBase + kCountSpan)
                        slot = Node(w, rw, a, b, kr);
                    return slot;
                };
                for (int kl = 0; kl <= k; ++kl) {
                    int kr = k - kl;
                    int32_t lp = 0, rp = 0;
                    if (L) {
                        lp = Possible(left(ln[0], le->next, c.left->next, kl), kl);
                        if (le->multi)
                            lp += Possible(left(ln[1], le, c.left->next, kl), kl);
                        if (c.left->multi)
                            lp += Possible(left(ln[2], le->next, c.left, kl), kl);
                        if (le->multi && c.left->multi)
                            lp += Possible(left(ln[3], le, c.left, kl), kl);
                    }
                    if (Rm) {
                        rp = Possible(right(rn[0], c.right->next, re->next, kr), kr);
                        if (c.right->multi)
                            rp += Possible(right(rn[1], c.right, re->next, kr), kr);
                        if (re->multi)
                            rp += Possible(right(rn[2], c.right->next, re, kr), kr);
                        if (c.right->multi && re->multi)
                            rp += Possible(right(rn[3], c.right, re, kr), kr);
                    }
                    int32_t t = lp * rp;
                    if (lp > 0)
                        t += lp * Possible(right(rx, c.right, re, kr), kr);
                    if (!le && rp > 0)
                        t += rp * Possible(left(lx, le, c.left, kl), kl);
                    if (t == 0)
                        continue;

                    int32_t l = 0, r = 0;
                    if (L) {
                        l = CountAt(ln[0], kl);
                        if (le->multi)
                            l = Add(l, CountAt(ln[1], kl));
                        if (c.left->multi)
                            l = Add(l, CountAt(ln[2], kl));
                        if (le->multi && c.left->multi)
                            l = Add(l, CountAt(ln[3], kl));
                    }
                    if (Rm) {
                        r = CountAt(rn[0], kr);
                        if (c.right->multi)
                            r = Add(r, CountAt(rn[1], kr));
                        if (re->multi)
                            r = Add(r, CountAt(rn[2], kr));
                        if (c.right->multi && re->multi)
                            r = Add(r, CountAt(rn[3], kr));
                    }
                    total = Add(total, Mul(l, r));
                    // Tested against zero, not for being positive: a left count
                    // that wrapped negative still has its parse sets, and the
                    // parse-set sums must agree with the counts modulo 2^32.
                    if (l != 0)
                        total = Add(total, Mul(l, CountAt(right(rx, c.right, re, kr), kr)));
                    if (!le && r != 0)
                        total = Add(total, Mul(r, CountAt(left(lx, le, c.left, kl), kl)));
                }
            });
        }
    }
    return total;
}

int32_t CountContext::CountLinkages(int nullCount)
{
    return DoCount(-1, m_sentence->numWords, nullptr, nullptr, nullCount + 1);
}
