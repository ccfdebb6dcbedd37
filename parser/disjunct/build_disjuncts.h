// Expands dictionary expressions into disjuncts: the flat alternatives of a word.
#pragma once
#include "parser/dict/expression.h"
#include "parser/disjunct/connector.h"

#include <cstdint>
#include <vector>

struct ClauseConnector {
    bool multi;
    char dir;
    const char* text;
};

// The clauses of an expression: each one a run of connectors in one pool, so
// that an expansion allocates per step and not per clause.
struct ClauseList {
    struct Clause {
        int cost;
        int maxCost;
        uint32_t begin, size; // its connectors: pool[begin, begin + size)
    };
    std::vector<Clause> clauses;
    std::vector<ClauseConnector> pool;
};

// Clauses of an expression, in the order the expansion produces them.
ClauseList BuildClauses(const Exp* e);
Disjunct* BuildDisjuncts(ParserArena& arena, const ClauseList& clauses, const char* wordText, int costLimit);
Disjunct* DisjunctsOfWordEntry(ParserArena& arena, const XNode* entry, int costLimit);
