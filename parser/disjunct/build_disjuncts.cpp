/*
 * Turns a dictionary expression tree into flat clauses and then into arena-allocated disjuncts for
 * one word. ClauseBuilder::Build clears its result list and recursively Appends. A connector gives
 * one single-connector clause, an AND gives the cross product of its operands' clauses, built in
 * per-depth scratch lists, and an OR joins its operands' clauses. Each node's cost is added to
 * every clause it produced. BuildDisjuncts then drops clauses whose maxCost exceeds the limit and
 * links the rest, splitting connectors by direction into left and right lists. The builder's
 * result is overwritten by its next Build, so it must be used up before another expression is
 * expanded.
 */
#include "parser/disjunct/build_disjuncts.h"

#include "parser/core/parser_error.h"
#include "parser/core/parser_memory.h"

#include <algorithm>

namespace {
// An expression like (A+ | B+) & (A+ | B+) & ... doubles its clauses with every
// operand; a grammar text must not be able to make one word unbounded.
constexpr size_t kMaxClauses = 100000;
} // namespace

const ClauseList& ClauseBuilder::Build(const Exp* e)
{
    // Clearing here means a reference returned by an earlier Build now shows this expression's
    // clauses.
    m_result.Clear();
    // Depth 0 gives a top-level AND the first three scratch lists.
    Append(e, m_result, 0);
    return m_result;
}

ClauseList& ClauseBuilder::Scratch(size_t depth, int which)
{
    // Each depth owns three slots: result, next and child at depth*3+0, +1 and +2. For example,
    // depth 2 with which 1 gives index 7. A nested AND one level down uses other slots, so it
    // never overwrites its parent's lists mid-product.
    size_t i = depth * 3 + static_cast<size_t>(which);
    while (m_scratch.size() <= i)
        m_scratch.emplace_back(); // the lists of shallower nodes stay where they are
    return m_scratch[i];
}

// Appends e's clauses to out. Each step lists its clauses last made first.
void ClauseBuilder::Append(const Exp* e, ClauseList& out, size_t depth)
{
    // A null operand throws rather than counting as an empty set of clauses.
    if (!e)
        ThrowParserLimit("missing expression");
    // This node's clauses start at `first`, so the OR reversal and the cost pass below touch only
    // them, not clauses an enclosing OR has already put in out.
    size_t first = out.clauses.size();
    switch (e->type) {
    case CONNECTOR_TYPE:
        // A clause of cost 0 holding just the connector about to be pushed at the pool's current
        // end.
        out.clauses.push_back(ClauseList::Clause{0, 0, static_cast<uint32_t>(out.pool.size()), 1});
        out.pool.push_back(ClauseConnector{e->multi != 0, e->dir, e->label});
        break;
    case AND_TYPE: {
        // The cross product of the operands' clauses, operand by operand.
        ClauseList& result = Scratch(depth, 0);
        ClauseList& next = Scratch(depth, 1);
        ClauseList& child = Scratch(depth, 2);
        result.Clear();
        // The seed is one empty clause, so the first operand's product is that operand's own
        // clauses; an AND with no operands yields one empty clause.
        result.clauses.push_back(ClauseList::Clause{0, 0, 0, 0});
        for (const ExpCell* cell = e->list; cell; cell = cell->next) {
            child.Clear();
            // Depth + 1 keeps an AND operand off this node's three scratch lists.
            Append(cell->exp, child, depth + 1);
            size_t nc = child.clauses.size();
            // The check runs before the product is built. With 400 clauses so far and an operand
            // of 300, 400 > 100000/300 = 333 throws. An operand with no clauses needs no check and
            // leaves the AND with none.
            if (nc > 0 && result.clauses.size() > kMaxClauses / nc)
                ThrowParserLimit("expression has too many alternatives");
            next.Clear();
            for (const ClauseList::Clause& c1 : result.clauses) {
                for (const ClauseList::Clause& c2 : child.clauses) {
                    // Costs add, maxCost takes the larger of the two, and this clause's connectors
                    // are then copied result's first and child's after.
                    next.clauses.push_back(ClauseList::Clause{c1.cost + c2.cost,
                                                              c1.maxCost > c2.maxCost ? c1.maxCost : c2.maxCost,
                                                              static_cast<uint32_t>(next.pool.size()), c1.size + c2.size});
                    next.pool.insert(next.pool.end(), result.pool.begin() + c1.begin,
                                     result.pool.begin() + c1.begin + c1.size);
                    next.pool.insert(next.pool.end(), child.pool.begin() + c2.begin,
                                     child.pool.begin() + c2.begin + c2.size);
                }
            }
            // Turning each step's product gives the last-made-first order the class keeps.
            std::reverse(next.clauses.begin(), next.clauses.end());
            // The swap exchanges contents, not slots: result now holds the product, and the old
            // one in next is cleared at the next operand.
            std::swap(result, next);
        }
        // Scratch pool indices start at 0, so each clause's begin is shifted past what out already
        // held.
        uint32_t base = static_cast<uint32_t>(out.pool.size());
        out.pool.insert(out.pool.end(), result.pool.begin(), result.pool.end());
        for (ClauseList::Clause c : result.clauses) {
            c.begin += base;
            out.clauses.push_back(c);
        }
        break;
    }
    case OR_TYPE:
        // The operands' clauses straight into out, then the whole run turned.
        for (const ExpCell* cell = e->list; cell; cell = cell->next)
            Append(cell->exp, out, depth);
        // Only this OR's run is turned. Operand clauses a, b then c come out as c, b, a.
        std::reverse(out.clauses.begin() + static_cast<std::ptrdiff_t>(first), out.clauses.end());
        // The limit counts the OR's whole run, so it can throw even when every operand stayed
        // under it.
        if (out.clauses.size() - first > kMaxClauses)
            ThrowParserLimit("expression has too many alternatives");
        break;
    default:
        // Any other node type ends the expansion with a parser-limit exception.
        ThrowParserLimit("unknown expression node");
    }
    // Every clause under this node, including those of its descendants, takes the node's cost. For
    // A (cost 1) & B (cost 2) under a cost-0 AND, the clause has cost 3 but maxCost 2, since
    // maxCost keeps only the larger branch.
    for (size_t i = first; i < out.clauses.size(); ++i) {
        out.clauses[i].cost += e->cost;
        out.clauses[i].maxCost += e->cost;
    }
}

Disjunct* BuildDisjuncts(ParserArena& arena, const ClauseList& clauses, const char* wordText, int costLimit)
{
    // Each kept disjunct is pushed at the front, so the list is in the reverse of the clause
    // order; if no clause is kept the result is null.
    Disjunct* head = nullptr;
    for (const ClauseList::Clause& c : clauses.clauses) {
        // The filter uses maxCost, not cost: the clause above with maxCost 2 and cost 3 survives a
        // limit of 2.
        if (c.maxCost > costLimit)
            continue;
        Disjunct* d = arena.New<Disjunct>();
        // The summed cost is narrowed to int16_t.
        d->cost = static_cast<int16_t>(c.cost);
        d->marked = 0;
        d->text = wordText;
        d->left = d->right = nullptr;
        // Each list comes out in the reverse of the clause's order: the first
        // connector is the one that links farthest.
        for (uint32_t i = c.begin; i < c.begin + c.size; ++i) {
            const ClauseConnector& cc = clauses.pool[i];
            Connector* n = NewConnector(arena, cc.text, cc.multi);
            // '-' selects the left list; any other direction character goes to the right list.
            Connector*& list = cc.dir == '-' ? d->left : d->right;
            n->next = list;
            list = n;
        }
        d->next = head;
        head = d;
    }
    return head;
}

Disjunct* DisjunctsOfWordEntry(ParserArena& arena, const XNode* entry, int costLimit, ClauseBuilder& builder)
{
    // The clauses are used up before returning, so the caller may reuse the builder for the next
    // entry; the word text pointer is stored in each disjunct as given.
    return BuildDisjuncts(arena, builder.Build(entry->exp), entry->string, costLimit);
}

Disjunct* DisjunctsOfWordEntry(ParserArena& arena, const XNode* entry, int costLimit)
{
    // A builder made per call gives up the kept scratch memory that a shared one carries between
    // entries.
    ClauseBuilder builder;
    return DisjunctsOfWordEntry(arena, entry, costLimit, builder);
}
