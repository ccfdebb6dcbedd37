#include "parser/prepare/pruning.h"
#include "parser/core/parser_memory.h"

#include "parser/core/random_table.h"
#include "parser/count/match.h"
#include "parser/dict/dictionary.h"
#include "parser/options/parse_options.h"
#include "parser/postprocess/rule_post_processor.h"
#include "parser/sentence/sentence.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

const char* SubscriptOf(const char* s)
{
    while (IsUpper(*s))
        ++s;
    return s;
}

// ---- expression pruning ----

// The distinct connector texts seen so far, chained in buckets by the hash of
// their upper-case part (a connector links only to one with the same part),
// in one array that grows by doubling.
class ConnectorTable {
public:
    ConnectorTable() : m_heads(64, kNone) {}
    void Insert(const char* text)
    {
        uint32_t h = UpperHash(text);
        for (uint32_t i = m_heads[h & Mask()]; i != kNone; i = m_entries[i].next)
            if (m_entries[i].text == text || std::strcmp(m_entries[i].text, text) == 0)
                return;
        if (m_entries.size() >= m_heads.size())
            Grow();
        uint32_t& head = m_heads[h & Mask()];
        m_entries.push_back(Entry{text, h, head});
        head = static_cast<uint32_t>(m_entries.size() - 1);
    }
    // Some entry matches `c` with the entry on the left (entryLeft) or the right.
    bool HasPartner(const char* text, bool entryLeft) const
    {
        uint32_t h = UpperHash(text);
        Connector node = Plain(text);
        for (uint32_t i = m_heads[h & Mask()]; i != kNone; i = m_entries[i].next) {
            if (m_entries[i].upperHash != h)
                continue;
            Connector e = Plain(m_entries[i].text);
            if (entryLeft ? PruneMatch(&e, &node, 0, 0, nullptr) : PruneMatch(&node, &e, 0, 0, nullptr))
                return true;
        }
        return false;
    }

private:
    static constexpr uint32_t kNone = ~0u;
    struct Entry {
        const char* text; // a connector text, which outlives the table
        uint32_t upperHash;
        uint32_t next;
    };
    static uint32_t UpperHash(const char* text)
    {
        uint32_t h = 2166136261u;
        for (const char* p = text; IsUpper(*p); ++p)
            h = (h ^ static_cast<unsigned char>(*p)) * 16777619u;
        return h;
    }
    static Connector Plain(const char* text)
    {
        Connector c{};
        c.label = -1;
        c.lengthLimit = kUnlimitedLength;
        c.text = text;
        return c;
    }
    size_t Mask() const { return m_heads.size() - 1; }
    void Grow()
    {
        m_heads.assign(m_heads.size() * 2, kNone);
        for (uint32_t i = 0; i < m_entries.size(); ++i) {
            uint32_t& head = m_heads[m_entries[i].upperHash & Mask()];
            m_entries[i].next = head;
            head = i;
        }
    }
    CountedVector<uint32_t> m_heads; // size a power of two
    CountedVector<Entry> m_entries;
};

// Marks the connector nodes pointing `dir` that have no partner in the table;
// true when it marked any.
bool MarkDead(Exp* e, char dir, const ConnectorTable& table, bool entryLeft)
{
    if (!e)
        return false;
    if (e->type == CONNECTOR_TYPE) {
        if (e->label && e->dir == dir && !table.HasPartner(e->label, entryLeft)) {
            e->label = nullptr;
            return true;
        }
        return false;
    }
    bool marked = false;
    for (ExpCell* c = e->list; c; c = c->next)
        marked |= MarkDead(c->exp, dir, table, entryLeft);
    return marked;
}

// Removes what depends on dead connectors; null when the whole expression goes.
Exp* Purge(Exp* e)
{
    if (e->type == CONNECTOR_TYPE)
        return e->label ? e : nullptr;
    if (e->type == AND_TYPE) {
        for (ExpCell* c = e->list; c; c = c->next)
            if (!(c->exp = Purge(c->exp)))
                return nullptr;
        return e;
    }
    ExpCell** link = &e->list;
    bool any = false;
    while (*link) {
        (*link)->exp = Purge((*link)->exp);
        if ((*link)->exp) {
            any = true;
            link = &(*link)->next;
        } else {
            *link = (*link)->next;
        }
    }
    return any ? e : nullptr;
}

void InsertConnectors(const Exp* e, char dir, ConnectorTable& table)
{
    if (e->type == CONNECTOR_TYPE) {
        if (e->label && e->dir == dir)
            table.Insert(e->label);
        return;
    }
    for (const ExpCell* c = e->list; c; c = c->next)
        InsertConnectors(c->exp, dir, table);
}

// One direction: returns true when something was deleted.
bool PruneExpressionPass(CSentence* s, bool leftToRight)
{
    ConnectorTable table;
    bool changed = false;
    char check = leftToRight ? '-' : '+';
    char insert = leftToRight ? '+' : '-';
    int n = s->numWords;
    for (int i = 0; i < n; ++i) {
        int w = leftToRight ? i : n - 1 - i;
        XNode** link = &s->words[w].x;
        while (*link) {
            XNode* x = *link;
            // Purging takes out exactly what depends on the marked nodes, so
            // the expression changes when some node was marked.
            if (MarkDead(x->exp, check, table, leftToRight)) {
                changed = true;
                x->exp = Purge(x->exp);
                if (!x->exp) {
                    *link = x->next;
                    continue;
                }
            }
            link = &x->next;
        }
        for (XNode* x = s->words[w].x; x; x = x->next)
            InsertConnectors(x->exp, insert, table);
    }
    return changed;
}

// ---- power pruning ----

struct PowerEntry {
    Connector* c;
    uint32_t matchHash; // c's, read without touching c
    bool shallow;
};

// One word's connectors of one side, bucketed by match hash: bucket b holds
// the pruner's entries[begin[first + b] .. end[first + b]). All the words'
// tables share the pruner's three arrays, filled once per pass with a
// counting sort, so a pass costs a few allocations and not some per word or
// per bucket.
struct PowerTable {
    uint32_t first = 0;
    uint32_t mask = 0;
};

bool IsDead(const Connector* c) { return c->word == kDeadConnectorWord; }

class PowerPruner {
public:
    PowerPruner(CSentence* s, int mode, ParseOptions* o)
        : m_s(s), m_mode(mode), m_options(o), m_n(s->numWords), m_left(static_cast<size_t>(m_n)),
          m_right(static_cast<size_t>(m_n))
    {
        // A parse that may leave words out needs the links that jump over them.
        m_nullsAllowed = s->prunedForNullWords || o->minNullCount > 0;
        std::vector<std::pair<uint32_t, uint32_t>> counts(static_cast<size_t>(m_n));
        size_t entries = 0, buckets = 0;
        for (int w = 0; w < m_n; ++w) {
            uint32_t nl = 0, nr = 0;
            for (Disjunct* d = s->words[w].d; d; d = d->next) {
                for (Connector* c = d->left; c; c = c->next)
                    ++nl;
                for (Connector* c = d->right; c; c = c->next)
                    ++nr;
            }
            counts[static_cast<size_t>(w)] = {nl, nr};
            entries += nl + nr;
            buckets += NextPowerOfTwo(nl) + NextPowerOfTwo(nr);
        }
        m_entries.resize(entries);
        m_begin.reserve(buckets + 2 * static_cast<size_t>(m_n));
        m_end.reserve(buckets + 2 * static_cast<size_t>(m_n));
        uint32_t filled = 0;
        for (int w = 0; w < m_n; ++w) {
            Fill(m_left[w], s->words[w].d, counts[static_cast<size_t>(w)].first, true, filled);
            Fill(m_right[w], s->words[w].d, counts[static_cast<size_t>(w)].second, false, filled);
        }
    }

    int Run()
    {
        int deleted = 0;
        // One sweep over a long line with conjunctions can take long: the
        // budget is asked at every word. A pass cut short has only removed
        // disjuncts that cannot link, and the parse then finds nothing.
        ParserResources* budget = m_options->resources;
        for (;;) {
            bool changed = false;
            for (int w = 0; w < m_n; ++w) {
                if (ResourcesExhausted(budget))
                    return deleted;
                deleted += Sweep(w, true, changed);
            }
            if (!changed)
                break;
            changed = false;
            for (int w = m_n - 1; w >= 0; --w) {
                if (ResourcesExhausted(budget))
                    return deleted;
                deleted += Sweep(w, false, changed);
            }
            if (!changed)
                break;
        }
        return deleted;
    }

private:
    // Appends the table of one word's connectors on one side, whose entries
    // start at `filled`.
    void Fill(PowerTable& t, Disjunct* list, uint32_t connectors, bool left, uint32_t& filled)
    {
        uint32_t buckets = NextPowerOfTwo(connectors);
        t.mask = buckets - 1;
        t.first = static_cast<uint32_t>(m_begin.size());
        m_begin.resize(m_begin.size() + buckets + 1, 0);
        uint32_t* begin = m_begin.data() + t.first;
        for (Disjunct* d = list; d; d = d->next)
            for (Connector* c = left ? d->left : d->right; c; c = c->next)
                ++begin[(c->matchHash & t.mask) + 1];
        begin[0] = filled;
        for (uint32_t b = 1; b <= buckets; ++b)
            begin[b] += begin[b - 1];
        m_end.resize(m_begin.size(), 0);
        uint32_t* end = m_end.data() + t.first;
        for (uint32_t b = 0; b < buckets; ++b)
            end[b] = begin[b];
        for (Disjunct* d = list; d; d = d->next) {
            Connector* first = left ? d->left : d->right;
            for (Connector* c = first; c; c = c->next)
                m_entries[end[c->matchHash & t.mask]++] = PowerEntry{c, c->matchHash, c == first};
        }
        filled += connectors;
    }

    bool Possible(const Connector* lc, const Connector* rc, bool lshallow, bool rshallow, int lword, int rword) const
    {
        if (IsDead(lc) || IsDead(rc))
            return false;
        if (!lshallow && !rshallow)
            return false;
        if (lc->word > rword || rc->word < lword)
            return false;
        bool bothLast = !lc->next && !rc->next;
        if (rword - lword > 1) {
            if (!m_nullsAllowed && bothLast && !lc->multi && !rc->multi &&
                (m_mode == 0 || !m_s->Deletable(lword, rword)))
                return false;
        } else if (!bothLast) {
            return false;
        }
        // lword < rword: the inline test at their distance is MatchConnectors'.
        return m_mode == 0 ? MatchConnectorsAt(lc, rc, m_s->EffectiveDistance(lword, rword))
                           : PruneMatch(lc, rc, lword, rword, m_s);
    }

    // Left list of a disjunct of word w, from its nearest connector outwards:
    // the nearest word each connector can reach; -1 when one cannot reach any.
    int LeftUpdate(Connector* list, int w, bool& changed)
    {
        m_stack.clear();
        for (Connector* c = list; c; c = c->next)
            m_stack.push_back(c);
        int next = w;
        for (size_t i = m_stack.size(); i-- > 0;) {
            Connector* c = m_stack[i];
            bool shallow = i == 0;
            int n = next - 1;
            if (n > c->word)
                n = c->word;
            for (; n >= 0 && w - n < 251; --n)
                if (HasPartner(m_right[static_cast<size_t>(n)], c, shallow, n, w, true))
                    break;
            if (n < 0 || w - n >= 251)
                return -1;
            if (n < c->word) {
                c->word = static_cast<uint8_t>(n);
                changed = true;
            }
            next = n;
        }
        return next;
    }

    int RightUpdate(Connector* list, int w, bool& changed)
    {
        m_stack.clear();
        for (Connector* c = list; c; c = c->next)
            m_stack.push_back(c);
        int next = w;
        for (size_t i = m_stack.size(); i-- > 0;) {
            Connector* c = m_stack[i];
            bool shallow = i == 0;
            int n = next + 1;
            if (n < c->word)
                n = c->word;
            for (; n < m_n && n - w < 251; ++n)
                if (HasPartner(m_left[static_cast<size_t>(n)], c, shallow, w, n, false))
                    break;
            if (n >= m_n || n - w >= 251)
                return m_n;
            if (n > c->word) {
                c->word = static_cast<uint8_t>(n);
                changed = true;
            }
            next = n;
        }
        return next;
    }

    // Some entry of the table (of word `other`) may link to c.
    bool HasPartner(const PowerTable& table, const Connector* c, bool shallow, int lword, int rword, bool cIsRight)
    {
        uint32_t b = table.first + (c->matchHash & table.mask);
        for (uint32_t i = m_begin[b], last = m_end[b]; i < last; ++i) {
            const PowerEntry& e = m_entries[i];
            if (e.matchHash != c->matchHash)
                continue; // connectors that link have equal hashes
            bool ok = cIsRight ? Possible(e.c, c, e.shallow, shallow, lword, rword)
                               : Possible(c, e.c, shallow, e.shallow, lword, rword);
            if (ok)
                return true;
        }
        return false;
    }

    static void Kill(Disjunct* d)
    {
        for (Connector* c = d->left; c; c = c->next)
            c->word = kDeadConnectorWord;
        for (Connector* c = d->right; c; c = c->next)
            c->word = kDeadConnectorWord;
    }

    void RemoveDead(const PowerTable& t)
    {
        for (uint32_t b = t.first; b <= t.first + t.mask; ++b) {
            uint32_t k = m_begin[b];
            for (uint32_t i = m_begin[b]; i < m_end[b]; ++i)
                if (!IsDead(m_entries[i].c))
                    m_entries[k++] = m_entries[i];
            m_end[b] = k;
        }
    }

    int Sweep(int w, bool leftToRight, bool& changed)
    {
        int killed = 0;
        for (Disjunct* d = m_s->words[w].d; d; d = d->next) {
            Connector* list = leftToRight ? d->left : d->right;
            if (!list || IsDead(list))
                continue;
            int r = leftToRight ? LeftUpdate(list, w, changed) : RightUpdate(list, w, changed);
            if (leftToRight ? r < 0 : r >= m_n) {
                Kill(d);
                ++killed;
            }
        }
        if (killed) {
            RemoveDead(m_left[w]);
            RemoveDead(m_right[w]);
        }
        // The word's list is rebuilt by putting each survivor at the head, so
        // every sweep reverses it: the counting's enumeration order follows.
        Disjunct* kept = nullptr;
        for (Disjunct* d = m_s->words[w].d; d;) {
            Disjunct* next = d->next;
            bool dead = (d->left && IsDead(d->left)) || (d->right && IsDead(d->right));
            if (!dead) { // a dead one's memory goes with the sentence's disjuncts
                d->next = kept;
                kept = d;
            }
            d = next;
        }
        m_s->words[w].d = kept;
        return killed;
    }

    CSentence* m_s;
    int m_mode;
    ParseOptions* m_options;
    int m_n;
    bool m_nullsAllowed;
    CountedVector<PowerTable> m_left, m_right; // counted: the memory limit sees them
    CountedVector<PowerEntry> m_entries;
    CountedVector<uint32_t> m_begin, m_end;
    CountedVector<Connector*> m_stack;
};

// ---- rule pruning ----

// Connector texts with their counts, bucketed by the upper-case part: a
// pattern can only match texts with the same upper-case part.
class TextMultiset {
public:
    // Buckets for about `texts` connector texts (most are repeats).
    explicit TextMultiset(size_t texts)
        : m_buckets(std::min<size_t>(kMaxBuckets, NextPowerOfTwo(static_cast<unsigned>(std::min<size_t>(texts, kMaxBuckets) / 4 + 16)))),
          m_mask(static_cast<uint32_t>(m_buckets.size() - 1))
    {
    }
    void Add(const char* t)
    {
        CountedVector<Entry>& b = m_buckets[BucketOf(t)];
        for (Entry& e : b)
            if (e.text == t || std::strcmp(e.text, t) == 0) {
                ++e.count;
                return;
            }
        b.push_back(Entry{t, 1});
    }
    // True when the text's count reached 0.
    bool Remove(const char* t)
    {
        CountedVector<Entry>& b = m_buckets[BucketOf(t)];
        for (size_t i = 0; i < b.size(); ++i)
            if (b[i].text == t || std::strcmp(b[i].text, t) == 0) {
                if (--b[i].count > 0)
                    return false;
                b.erase(b.begin() + static_cast<std::ptrdiff_t>(i));
                return true;
            }
        return false;
    }
    bool AnyMatches(const char* pattern) const
    {
        for (const Entry& e : m_buckets[BucketOf(pattern)])
            if (PostProcessMatch(pattern, e.text))
                return true;
        return false;
    }

private:
    static constexpr size_t kMaxBuckets = 2048;
    struct Entry {
        const char* text; // a connector text: lives as long as the sentence's disjuncts
        int count;
    };
    uint32_t BucketOf(const char* text) const
    {
        const uint32_t* R = RandomTable();
        uint32_t h = 0;
        for (const char* p = text; IsUpper(*p); ++p)
            h = 3 * h + R[(static_cast<unsigned char>(*p) + h) & 255u];
        return h & m_mask;
    }
    CountedVector<CountedVector<Entry>> m_buckets;
    uint32_t m_mask;
};

bool Satisfiable(const PPRule& rule, const TextMultiset& texts)
{
    for (const std::string& full : rule.names) {
        std::string name = full.substr(0, 19);
        size_t upper = static_cast<size_t>(SubscriptOf(name.c_str()) - name.c_str());
        std::string pattern = name;
        bool anyPosition = false;
        for (size_t i = upper; i < pattern.size(); ++i)
            if (pattern[i] != '*')
                pattern[i] = '#';
        bool ok = true;
        for (size_t i = upper; i < name.size() && ok; ++i) {
            if (name[i] == '*')
                continue;
            anyPosition = true;
            pattern[i] = name[i];
            ok = texts.AnyMatches(pattern.c_str());
            pattern[i] = '#';
        }
        if (!anyPosition)
            ok = texts.AnyMatches(name.c_str());
        if (ok)
            return true;
    }
    return false;
}

} // namespace

bool PruneMatch(const Connector* a, const Connector* b, int lw, int rw, const CSentence* sentence)
{
    if (lw == 0 && rw == 0) {
        if (MatchConnectors(a, b))
            return true;
    } else if (MatchConnectors(a, b, lw, rw, sentence)) {
        return true;
    }
    if (a->priority != 0 || b->priority != 0 || a->label != b->label || a->text[0] != 'S')
        return false;
    const char* sa = SubscriptOf(a->text);
    const char* sb = SubscriptOf(b->text);
    size_t ua = static_cast<size_t>(sa - a->text);
    if (ua != static_cast<size_t>(sb - b->text) || std::strncmp(a->text, b->text, ua) != 0)
        return false;
    if (!(ua == 1 || (ua == 2 && a->text[1] == 'I')))
        return false;
    if (lw != 0 || rw != 0) {
        int d = sentence->EffectiveDistance(lw, rw);
        if (d > a->lengthLimit || d > b->lengthLimit)
            return false;
    }
    auto sp = [](char c) { return c == 's' || c == 'p'; };
    return sp(sa[0]) && sp(sb[0]);
}

void PruneExpressions(CSentence* sentence)
{
    // The first left-to-right pass always counts as a change.
    PruneExpressionPass(sentence, true);
    while (PruneExpressionPass(sentence, false)) {
        if (!PruneExpressionPass(sentence, true))
            break;
    }
}

int PowerPrune(CSentence* sentence, int mode, ParseOptions* options)
{
    return PowerPruner(sentence, mode, options).Run();
}

int RulePrune(CSentence* sentence, ParseOptions*)
{
    const auto* pp = dynamic_cast<const CRulePostProcessor*>(sentence->dictionary->postProcessor);
    if (!pp)
        return 0;
    const PPKnowledge& k = pp->Knowledge();
    size_t connectors = sentence->DisjunctConnectorCount();
    TextMultiset texts(connectors);
    CountedVector<Disjunct*> all;
    for (int w = 0; w < sentence->numWords; ++w)
        for (Disjunct* d = sentence->words[w].d; d; d = d->next) {
            d->marked = 1;
            all.push_back(d);
            for (Connector* c = d->left; c; c = c->next)
                texts.Add(c->text);
            for (Connector* c = d->right; c; c = c->next)
                texts.Add(c->text);
        }
    int dead = 0;
    for (bool changed = true; changed;) {
        changed = false;
        for (Disjunct* d : all) {
            if (!d->marked)
                continue;
            bool kill = false;
            for (int side = 0; side < 2 && !kill; ++side)
                for (Connector* c = side ? d->left : d->right; c && !kill; c = c->next)
                    for (const PPRule& r : k.oneRules) {
                        if (r.selector.find('*') != std::string::npos ||
                            !PostProcessMatch(r.selector.c_str(), c->text))
                            continue;
                        if (!Satisfiable(r, texts)) {
                            kill = true;
                            break;
                        }
                    }
            if (!kill)
                continue;
            d->marked = 0;
            ++dead;
            for (Connector* c = d->left; c; c = c->next)
                changed |= texts.Remove(c->text);
            for (Connector* c = d->right; c; c = c->next)
                changed |= texts.Remove(c->text);
        }
    }
    // Every word's list is rebuilt from its marked disjuncts (reversing it).
    for (int w = 0; w < sentence->numWords; ++w)
        sentence->words[w].d = KeepMarkedDisjuncts(sentence->words[w].d);
    return dead;
}

void RuleAndPowerPrune(CSentence* sentence, int mode, ParseOptions* options, bool (*enough)(const CSentence*))
{
    PowerPrune(sentence, mode, options);
    for (;;) {
        if (ResourcesExhausted(options->resources) || (enough && enough(sentence)))
            break;
        if (RulePrune(sentence, options) == 0)
            break;
        if (ResourcesExhausted(options->resources) || (enough && enough(sentence)))
            break;
        if (PowerPrune(sentence, mode, options) == 0)
            break;
    }
}

int PruneDisjuncts(CSentence* sentence, ParseOptions* options)
{
    int deleted = PowerPrune(sentence, 0, options);
    for (;;) {
        if (ResourcesExhausted(options->resources))
            break;
        if (RulePrune(sentence, options) == 0)
            break;
        if (ResourcesExhausted(options->resources))
            break;
        deleted = PowerPrune(sentence, 0, options);
        if (deleted == 0)
            break;
    }
    return deleted;
}
