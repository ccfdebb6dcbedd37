/*
 * Makes, copies, hashes and relabels connectors and disjuncts in a parser arena, and gives simple
 * list helpers. Each connector made or copied takes the next id from one process-wide counter.
 * matchHash is computed from the label and the leading upper-case letters when a connector is made
 * or relabelled, while a copy keeps its source's hash. Disjunct copies are deep, with connector
 * lists of their own.
 */
#include "parser/disjunct/connector.h"

#include "parser/core/parser_memory.h"
#include "parser/core/random_table.h"

namespace {
// Ids are taken before the increment and the counter skips 0 when it wraps, so no connector is
// given id 0.
uint32_t g_nextConnectorId = 1;
}

uint32_t ConnectorMatchHash(const Connector* c)
{
    const uint32_t* R = RandomTable();
    // Only the low 8 bits of the label choose the start value: label -1 becomes 65535 as uint16_t,
    // then 255.
    uint32_t h = R[static_cast<uint16_t>(c->label) & 255u];
    // Subscript characters after the upper-case part are not hashed, so connectors differing only
    // there hash alike.
    for (const char* p = c->text; IsUpper(*p); ++p)
        h = 3 * h + R[(static_cast<unsigned char>(*p) + h) & 255u];
    return h;
}

void SetConnectorLabel(Connector* c, int16_t label)
{
    c->label = label;
    // The label feeds the hash, so the hash is recomputed on every relabel.
    c->matchHash = ConnectorMatchHash(c);
}

Connector* NewConnector(ParserArena& arena, const char* text, bool multi)
{
    Connector* c = arena.New<Connector>();
    c->label = -1;
    c->word = 0;
    c->lengthLimit = kUnlimitedLength;
    c->priority = 0;
    c->multi = multi ? 1 : 0;
    c->next = nullptr;
    c->text = text;
    // The hash is computed only after label and text are set, because it reads both.
    c->matchHash = ConnectorMatchHash(c);
    c->id = g_nextConnectorId++;
    if (g_nextConnectorId == 0)
        g_nextConnectorId = 1;
    return c;
}

Connector* CopyConnector(ParserArena& arena, const Connector* c)
{
    Connector* n = arena.New<Connector>();
    *n = *c;
    n->id = g_nextConnectorId++;
    if (g_nextConnectorId == 0)
        g_nextConnectorId = 1;
    // The copy is cut off from the source's list; CopyConnectorList relinks copies itself.
    n->next = nullptr;
    return n;
}

Connector* CopyConnectorList(ParserArena& arena, const Connector* c)
{
    Connector* head = nullptr;
    // link points at the slot the next copy fills, which keeps the source order without a
    // reversal.
    Connector** link = &head;
    for (; c; c = c->next) {
        Connector* n = CopyConnector(arena, c);
        *link = n;
        link = &n->next;
    }
    return head;
}

Disjunct* CopyDisjunct(ParserArena& arena, const Disjunct* d)
{
    Disjunct* n = arena.New<Disjunct>();
    *n = *d;
    n->next = nullptr;
    n->left = CopyConnectorList(arena, d->left);
    n->right = CopyConnectorList(arena, d->right);
    return n;
}

Disjunct* CopyDisjunctList(ParserArena& arena, const Disjunct* list)
{
    Disjunct* head = nullptr;
    Disjunct** link = &head;
    for (; list; list = list->next) {
        *link = CopyDisjunct(arena, list);
        link = &(*link)->next;
    }
    return head;
}

Disjunct* CatenateDisjuncts(Disjunct* a, Disjunct* b)
{
    if (!a)
        return b;
    Disjunct* t = a;
    // Walks to a's tail, so the cost grows with a's length; b is linked in place, not copied.
    while (t->next)
        t = t->next;
    t->next = b;
    return a;
}

int CountDisjuncts(const Disjunct* d)
{
    int n = 0;
    for (; d; d = d->next)
        ++n;
    return n;
}

unsigned NextPowerOfTwo(unsigned n)
{
    unsigned p = 1;
    // 0 and 1 both give 1, and 5 gives 8.
    while (p < n)
        p <<= 1;
    return p;
}

Disjunct* KeepMarkedDisjuncts(Disjunct* list)
{
    Disjunct* kept = nullptr;
    while (list) {
        Disjunct* next = list->next;
        // Unmarked disjuncts are only unlinked here, not freed.
        if (list->marked) {
            list->next = kept;
            kept = list;
        }
        list = next;
    }
    return kept;
}
