// Connector matching and the per-word match tables that keep counting fast.
#pragma once
#include "parser/core/parser_memory.h"
#include "parser/disjunct/connector.h"

#include <cstdint>
#include <vector>

class CSentence;

// May connector a of word lw link to connector b of word rw (lw < rw)?
bool MatchConnectors(const Connector* a, const Connector* b, int lw, int rw, const CSentence* sentence);
// The same test without the distance check.
bool MatchConnectors(const Connector* a, const Connector* b);

// The parts of the test, inline for the counting's inner loop.
// Do the subscripts from s and t (the connectors' priorities p and q) allow a link?
inline bool MatchPriorities(const char* s, const char* t, int p, int q)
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

// Equal labels and upper-case parts; s and t are left at the subscripts.
inline bool MatchLabelAndUpper(const Connector* a, const Connector* b, const char*& s, const char*& t)
{
    if (a->label != b->label)
        return false;
    s = a->text;
    t = b->text;
    if (s == t) { // one text (most are the dictionary's own): the same upper-case part
        while (IsUpper(*s))
            ++s;
        t = s;
        return true;
    }
    while (IsUpper(*s) || IsUpper(*t)) {
        if (*s != *t)
            return false;
        ++s;
        ++t;
    }
    return true;
}

// MatchConnectors for two words at effective distance d, inline for the
// counting and the parse sets: the length limits first, which turn down many
// candidates before any text is read.
inline bool MatchConnectorsAt(const Connector* a, const Connector* b, int d)
{
    if (d > a->lengthLimit || d > b->lengthLimit)
        return false;
    const char* s;
    const char* t;
    return MatchLabelAndUpper(a, b, s, t) && MatchPriorities(s, t, a->priority, b->priority);
}

// A disjunct of a match list with what the counting tests first: its first
// connectors, the words they reach and their match hashes, kept beside it so
// that walking a table and turning down a candidate read no disjunct or
// connector.
struct MatchCandidate {
    Disjunct* d;
    Connector* left;
    Connector* right;
    int16_t leftReach, rightReach;
    uint32_t leftHash, rightHash;
};

class MatchTable {
public:
    explicit MatchTable(const CSentence* sentence);
    // Appends to `out` the disjuncts of word w worth trying between lw and rw with
    // left connector lc of lw and right connector rc of rw (either may be null).
    void FormMatchList(int w, const Connector* lc, int lw, const Connector* rc, int rw,
                       std::vector<Disjunct*>& out) const;
    // Calls visit(candidate) for each disjunct of that list, with its
    // candidate record, less the disjuncts whose first connectors' hashes rule
    // out a link to lc and to rc. The list is not made: the tables do not
    // change while a sentence is counted, so the visit may count other ranges
    // meanwhile.
    template <class Visit>
    void ForEachCandidate(int w, const Connector* lc, int lw, const Connector* rc, int rw, Visit visit) const
    {
        Form(w, lc, lw, rc, rw, [&](const Entry& x) {
            if ((lc && x.left && x.leftHash == lc->matchHash) || (rc && x.right && x.rightHash == rc->matchHash))
                visit(x);
        });
    }

private:
    using Entry = MatchCandidate;
    template <class Push>
    void Form(int w, const Connector* lc, int lw, const Connector* rc, int rw, Push push) const
    {
        const WordTables& t = m_words[static_cast<size_t>(w)];
        // F: the head of lc's bucket in the left table, the disjuncts reaching lw
        // or beyond (the bucket is sorted by reach, descending).
        const Entry* f = nullptr;
        size_t nf = 0;
        uint32_t leftMask = t.left.mask;
        if (lc) {
            uint32_t b = lc->matchHash & leftMask;
            f = t.left.entries.data() + t.left.begin[b];
            size_t size = t.left.begin[b + 1] - t.left.begin[b];
            while (nf < size && f[nf].leftReach >= lw)
                ++nf;
        }
        // A: the right table's candidates that F does not already hold, in walk order.
        if (rc) {
            uint32_t b = rc->matchHash & t.right.mask;
            for (uint32_t i = t.right.begin[b]; i < t.right.begin[b + 1]; ++i) {
                const Entry& x = t.right.entries[i];
                if (x.rightReach > rw)
                    break;
                bool inF = nf > 0 && x.left && (x.leftHash & leftMask) == (lc->matchHash & leftMask) && x.leftReach >= lw;
                if (!inF)
                    push(x);
            }
        }
        // Then F, ascending by reach.
        for (size_t i = nf; i-- > 0;)
            push(f[i]);
    }

public:
    // One word's disjuncts of one side by the match hash of their first
    // connector: bucket b holds entries[begin[b] .. begin[b + 1]), in one
    // array, so a word costs a few allocations and not one per bucket.
    struct Buckets {
        CountedVector<Entry> entries;
        CountedVector<uint32_t> begin;
        uint32_t mask = 0;
    };

private:
    struct WordTables {
        Buckets left;  // by first left connector, reach descending
        Buckets right; // by first right connector, reach ascending
    };
    CountedVector<WordTables> m_words; // counted: the memory limit sees them
};
