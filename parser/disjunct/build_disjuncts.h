// Expands dictionary expressions into disjuncts: the flat alternatives of a word.
#pragma once
#include "parser/core/parser_memory.h"
#include "parser/dict/expression.h"
#include "parser/disjunct/connector.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

struct ClauseConnector {
    bool multi;
    char dir;
    const char* text;
};

// The clauses of an expression: each one a run of connectors in one pool, in
// counted parser memory (an expression can expand into many).
struct ClauseList {
    struct Clause {
        int cost;
        int maxCost;
        uint32_t begin, size; // its connectors: pool[begin, begin + size)
    };
    CountedVector<Clause> clauses;
    CountedVector<ClauseConnector> pool;
    void Clear()
    {
        clauses.clear();
        pool.clear();
    }
};

// Expands expressions into clauses, in the order the expansion has always
// produced them. Its working lists are kept from one expression to the next,
// so expanding a sentence's words allocates little once the first is done.
class ClauseBuilder {
public:
    // The clauses of e, valid until the next call.
    const ClauseList& Build(const Exp* e);

private:
    void Append(const Exp* e, ClauseList& out, size_t depth);
    ClauseList& Scratch(size_t depth, int which);
    ClauseList m_result;
    std::deque<ClauseList, ParserAllocator<ClauseList>> m_scratch; // three per depth of AND nodes; growing keeps the others in place
};

Disjunct* BuildDisjuncts(ParserArena& arena, const ClauseList& clauses, const char* wordText, int costLimit);
Disjunct* DisjunctsOfWordEntry(ParserArena& arena, const XNode* entry, int costLimit, ClauseBuilder& builder);
Disjunct* DisjunctsOfWordEntry(ParserArena& arena, const XNode* entry, int costLimit);
