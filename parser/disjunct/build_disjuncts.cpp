#include "parser/disjunct/build_disjuncts.h"

#include "parser/core/parser_error.h"
#include "parser/core/parser_memory.h"

#include <algorithm>

namespace {
// An expression like (A+ | B+) & (A+ | B+) & ... doubles its clauses with every
// operand; a grammar text must not be able to make one word unbounded.
constexpr size_t kMaxClauses = 100000;
} // namespace

ClauseList BuildClauses(const Exp* e)
{
    if (!e)
        ThrowParserLimit("missing expression");
    // Each step lists its clauses last made first, as the expansion always has.
    ClauseList result;
    switch (e->type) {
    case CONNECTOR_TYPE:
        result.pool.push_back(ClauseConnector{e->multi != 0, e->dir, e->label});
        result.clauses.push_back(ClauseList::Clause{0, 0, 0, 1});
        break;
    case AND_TYPE: {
        result.clauses.push_back(ClauseList::Clause{0, 0, 0, 0});
        ClauseList next;
        for (const ExpCell* cell = e->list; cell; cell = cell->next) {
            ClauseList child = BuildClauses(cell->exp);
            size_t nc = child.clauses.size();
            if (nc > 0 && result.clauses.size() > kMaxClauses / nc)
                ThrowParserLimit("expression has too many alternatives");
            next.clauses.clear();
            next.pool.clear();
            next.clauses.reserve(result.clauses.size() * nc);
            size_t connectors = 0;
            for (const ClauseList::Clause& c1 : result.clauses)
                for (const ClauseList::Clause& c2 : child.clauses)
                    connectors += c1.size + c2.size;
            next.pool.reserve(connectors);
            for (const ClauseList::Clause& c1 : result.clauses) {
                for (const ClauseList::Clause& c2 : child.clauses) {
                    ClauseList::Clause c{c1.cost + c2.cost, c1.maxCost > c2.maxCost ? c1.maxCost : c2.maxCost,
                                         static_cast<uint32_t>(next.pool.size()), c1.size + c2.size};
                    next.pool.insert(next.pool.end(), result.pool.begin() + c1.begin,
                                     result.pool.begin() + c1.begin + c1.size);
                    next.pool.insert(next.pool.end(), child.pool.begin() + c2.begin,
                                     child.pool.begin() + c2.begin + c2.size);
                    next.clauses.push_back(c);
                }
            }
            std::reverse(next.clauses.begin(), next.clauses.end());
            std::swap(result, next);
        }
        break;
    }
    case OR_TYPE:
        for (const ExpCell* cell = e->list; cell; cell = cell->next) {
            ClauseList child = BuildClauses(cell->exp);
            uint32_t base = static_cast<uint32_t>(result.pool.size());
            result.pool.insert(result.pool.end(), child.pool.begin(), child.pool.end());
            for (ClauseList::Clause c : child.clauses) {
                c.begin += base;
                result.clauses.push_back(c);
            }
        }
        std::reverse(result.clauses.begin(), result.clauses.end());
        if (result.clauses.size() > kMaxClauses)
            ThrowParserLimit("expression has too many alternatives");
        break;
    default:
        ThrowParserLimit("unknown expression node");
    }
    for (ClauseList::Clause& c : result.clauses) {
        c.cost += e->cost;
        c.maxCost += e->cost;
    }
    return result;
}

Disjunct* BuildDisjuncts(ParserArena& arena, const ClauseList& clauses, const char* wordText, int costLimit)
{
    Disjunct* head = nullptr;
    for (const ClauseList::Clause& c : clauses.clauses) {
        if (c.maxCost > costLimit)
            continue;
        Disjunct* d = arena.New<Disjunct>();
        d->cost = static_cast<int16_t>(c.cost);
        d->marked = 0;
        d->text = wordText;
        d->left = d->right = nullptr;
        // Each list comes out in the reverse of the clause's order: the first
        // connector is the one that links farthest.
        for (uint32_t i = c.begin; i < c.begin + c.size; ++i) {
            const ClauseConnector& cc = clauses.pool[i];
            Connector* n = NewConnector(arena, cc.text, cc.multi);
            Connector*& list = cc.dir == '-' ? d->left : d->right;
            n->next = list;
            list = n;
        }
        d->next = head;
        head = d;
    }
    return head;
}

Disjunct* DisjunctsOfWordEntry(ParserArena& arena, const XNode* entry, int costLimit)
{
    return BuildDisjuncts(arena, BuildClauses(entry->exp), entry->string, costLimit);
}
