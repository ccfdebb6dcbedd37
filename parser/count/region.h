// Region marking for conjunction pruning: which disjuncts lie on some complete
// linkage of a word range with no null words. The connector test is the one the
// pruning passes use, handed in by their caller; it may pass only connectors of
// equal match hashes (the same label and upper-case part), as every test does.
#pragma once
#include "parser/core/parser_memory.h"
#include "parser/count/match.h"
#include "parser/disjunct/connector.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class CSentence;
struct ParseOptions;
struct ParserResources;

using RegionMatchFn = bool (*)(const Connector* a, const Connector* b, int lw, int rw, const CSentence* sentence);

class RegionMarker {
public:
    RegionMarker(const CSentence* sentence, const ParseOptions* options, RegionMatchFn match);

    bool RegionValid(int lw, int rw, const Connector* lc, const Connector* rc);
    // Marks (`marked` = 1) every disjunct that takes part in a valid completion.
    void MarkRegion(int lw, int rw, const Connector* lc, const Connector* rc);
    // The parse's time or memory ran out during the marking: what it marked is
    // incomplete, and the parse will find nothing.
    bool Stopped() const { return m_stopped; }
    // Marks one disjunct (found on a valid completion by the caller).
    void Mark(Disjunct* d);
    // Every disjunct of the sentence is marked, all of them unmarked when the
    // marker was made: no further marking can change anything, and none is done.
    bool AllMarked() const { return m_allMarked; }

private:
    enum : uint8_t { kInvalid = 0, kValid = 1, kMarked = 2 };
    // A sub-problem by its words and the classes of its connectors (0: none).
    struct Key {
        int lw, rw;
        uint32_t lc, rc;
        bool operator==(const Key& o) const { return lw == o.lw && rw == o.rw && lc == o.lc && rc == o.rc; }
    };
    // The states by sub-problem: a chained table over one array of records,
    // grown as it fills. A record is reached by its index, which lasts.
    class Memo {
    public:
        Memo() : m_heads(1024, -1) {}
        int32_t Find(const Key& k) const; // -1: not there
        int32_t Add(const Key& k, uint8_t state); // k must not be there
        uint8_t& State(int32_t at) { return m_nodes[static_cast<size_t>(at)].state; }

    private:
        struct Node {
            Key key;
            int32_t next;
            uint8_t state;
        };
        size_t Slot(const Key& k) const;
        std::vector<int32_t, ParserAllocator<int32_t>> m_heads; // counted: the memory limit sees them
        std::vector<Node, ParserAllocator<Node>> m_nodes;
    };
    // Connectors alike in kind, word, reach and the rest of their list answer
    // every region alike, and the disjuncts of a word repeat the same lists
    // many times over: the records are kept by such a class, numbered from 1.
    uint32_t ClassOf(const Connector* c);
    uint32_t ClassByAddress(const Connector* c);
    void GrowClasses();
    struct ClassSlot {
        const Connector* c;
        uint32_t cls;
    };
    CountedVector<ClassSlot> m_classSlots;         // by connector address, open addressing
    CountedVector<const Connector*> m_classFirst;  // by class: its first connector
    CountedVector<uint32_t> m_classRest;           // by class: the class of the rest of its list
    CountedVector<uint32_t> m_classNext;           // by class: the next of its content hash's chain
    CountedVector<uint32_t> m_classHeads;          // by content hash: the first class of its chain
    size_t m_classified = 0;
    CountedVector<uint32_t> m_classById; // by id less m_idBase when the ids lie close: 0 not known yet
    uint32_t m_idBase = 0;
    bool OutOfResources();
    bool Allowed(const Connector* a, const Connector* b, int lw, int rw) const;
    bool LinkSide(int l, int r, const Connector* a, const Connector* b);
    void MarkLinkSide(int l, int r, const Connector* a, const Connector* b);
    bool LeftSide(int lw, int w, const Connector* lc, const MatchCandidate& x);
    bool RightSide(int w, int rw, const MatchCandidate& x, const Connector* rc);

    const CSentence* m_sentence;
    bool m_nullLinks;
    RegionMatchFn m_match;
    MatchTable m_table;
    Memo m_memo;
    ParserResources* m_resources;
    unsigned m_sinceCheck = 0;
    bool m_stopped = false;
    size_t m_disjuncts = 0, m_marked = 0; // the sentence's disjuncts, unmarked when the marker is made
    bool m_allMarked = false;
};
