#include "parser/count/match.h"

#include "parser/core/parser_error.h"
#include "parser/core/random_table.h"
#include "parser/sentence/sentence.h"

#include <algorithm>

namespace {

bool MatchPriorities(const char* s, const char* t, int p, int q)
{
    if (p == 0 && q == 0) {
        for (; *s && *t; ++s, ++t) {
            if (*s != '*' && *t != '*' && (*s != *t || *s == '^'))
                return false;
        }
        return true;
    }
    if (p == 1 && q == 2) {
        for (; *s; ++s, ++t) {
            if (!*t)
                return true;
            if (*s != *t && *s != '*' && *t != '^')
                return false;
        }
        return true;
    }
    if (p == 2 && q == 1) {
        for (; *s && *t; ++s, ++t) {
            if (*s != *t && *t != '*' && *s != '^')
                return false;
        }
        return true;
    }
    return false;
}

bool MatchCommon(const Connector* a, const Connector* b, const char*& s, const char*& t)
{
    if (a->label != b->label)
        return false;
    s = a->text;
    t = b->text;
    while (IsUpper(*s) || IsUpper(*t)) {
        if (*s != *t)
            return false;
        ++s;
        ++t;
    }
    return true;
}

} // namespace

bool MatchConnectors(const Connector* a, const Connector* b, int lw, int rw, const CSentence* sentence)
{
    const char* s;
    const char* t;
    if (!MatchCommon(a, b, s, t))
        return false;
    int d = 0;
    if (lw != 0 || rw != 0) {
        if (lw >= rw)
            ThrowParserLimit("length test with lw >= rw");
        d = sentence->EffectiveDistance(lw, rw);
    }
    if (d > a->lengthLimit || d > b->lengthLimit)
        return false;
    return MatchPriorities(s, t, a->priority, b->priority);
}

bool MatchConnectors(const Connector* a, const Connector* b)
{
    const char* s;
    const char* t;
    if (!MatchCommon(a, b, s, t))
        return false;
    return MatchPriorities(s, t, a->priority, b->priority);
}

MatchTable::MatchTable(const CSentence* sentence)
{
    m_words.resize(static_cast<size_t>(sentence->numWords));
    for (int w = 0; w < sentence->numWords; ++w) {
        WordTables& t = m_words[static_cast<size_t>(w)];
        unsigned nl = 0, nr = 0;
        for (Disjunct* d = sentence->words[w].d; d; d = d->next) {
            nl += d->left ? 1 : 0;
            nr += d->right ? 1 : 0;
        }
        t.left.resize(NextPowerOfTwo(nl));
        t.right.resize(NextPowerOfTwo(nr));
        for (Disjunct* d = sentence->words[w].d; d; d = d->next) {
            Entry e{d,
                    d->left,
                    d->right,
                    static_cast<int16_t>(d->left ? d->left->word : 0),
                    static_cast<int16_t>(d->right ? d->right->word : 0),
                    d->left ? d->left->matchHash : 0u,
                    d->right ? d->right->matchHash : 0u};
            if (d->left) {
                auto& bucket = t.left[e.leftHash & (t.left.size() - 1)];
                auto at = std::find_if(bucket.begin(), bucket.end(),
                                       [&](const Entry& x) { return x.leftReach <= e.leftReach; });
                bucket.insert(at, e);
            }
            if (d->right) {
                auto& bucket = t.right[e.rightHash & (t.right.size() - 1)];
                auto at = std::find_if(bucket.begin(), bucket.end(),
                                       [&](const Entry& x) { return x.rightReach >= e.rightReach; });
                bucket.insert(at, e);
            }
        }
    }
}

void MatchTable::FormMatchList(int w, const Connector* lc, int lw, const Connector* rc, int rw,
                               std::vector<Disjunct*>& out) const
{
    Form(w, lc, lw, rc, rw, [&](const Entry& x) { out.push_back(x.d); });
}

