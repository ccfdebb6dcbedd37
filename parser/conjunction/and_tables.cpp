#include "parser/conjunction/and_tables.h"

#include "parser/core/parser_error.h"
#include "parser/core/random_table.h"
#include "parser/core/string_set.h"
#include "parser/count/region.h"
#include "parser/dict/connector_set_memo.h"
#include "parser/dict/dictionary.h"
#include "parser/options/parse_options.h"
#include "parser/options/resources.h"
#include "parser/prepare/pruning.h"
#include "parser/sentence/sentence.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

namespace {

const char* SubscriptOf(const char* s)
{
    while (IsUpper(*s))
        ++s;
    return s;
}

std::vector<Connector*> ListOf(Connector* c)
{
    std::vector<Connector*> v;
    for (; c; c = c->next)
        v.push_back(c);
    return v;
}

// A fresh list of copies of v[from, to).
Connector* CopyRange(ParserArena& arena, const std::vector<Connector*>& v, size_t from, size_t to)
{
    Connector* head = nullptr;
    Connector** link = &head;
    for (size_t i = from; i < to; ++i) {
        Connector* c = CopyConnector(arena, v[i]); // a connector of its own for the count's tables
        *link = c;
        link = &c->next;
    }
    return head;
}

Connector* Append(Connector* list, Connector* c)
{
    if (!list)
        return c;
    Connector* t = list;
    while (t->next)
        t = t->next;
    t->next = c;
    return list;
}

uint32_t HashStep(uint32_t h, const Connector* c)
{
    const uint32_t* R = RandomTable();
    h = 3 * h + R[(static_cast<uint32_t>(static_cast<int32_t>(c->label)) + h) & 255u];
    for (const char* p = c->text; IsUpper(*p); ++p)
        h = 3 * h + R[(static_cast<unsigned char>(*p) + h) & 255u];
    return h;
}

uint32_t DisjunctHash(const Disjunct* d)
{
    const uint32_t* R = RandomTable();
    uint32_t h = 0;
    for (const Connector* c = d->left; c; c = c->next)
        h = HashStep(h, c);
    h = 3 * h + R[h & 255u];
    for (const Connector* c = d->right; c; c = c->next)
        h = HashStep(h, c);
    return h & 1023u;
}

bool SameConnectorType(const Connector* a, const Connector* b)
{
    if (a->label != b->label)
        return false;
    size_t na = static_cast<size_t>(SubscriptOf(a->text) - a->text);
    size_t nb = static_cast<size_t>(SubscriptOf(b->text) - b->text);
    return na == nb && std::strncmp(a->text, b->text, na) == 0;
}

template <class Same> bool SameLists(const Connector* a, const Connector* b, Same same)
{
    for (; a && b; a = a->next, b = b->next)
        if (!same(a, b))
            return false;
    return !a && !b;
}

bool SameConnector(const Connector* a, const Connector* b)
{
    return a->label == b->label && a->multi == b->multi && std::strcmp(a->text, b->text) == 0;
}

Disjunct* Merge(CSentence* s, const Disjunct* a, const Disjunct* b)
{
    Disjunct* m = CopyDisjunct(s->disjunctArena, a);
    for (int side = 0; side < 2; ++side) {
        Connector* x = side ? m->right : m->left;
        const Connector* y = side ? b->right : b->left;
        for (; x && y; x = x->next, y = y->next) {
            x->text = IntersectTexts(s, x->text, y->text);
            x->multi = x->multi && y->multi;
        }
    }
    return m;
}

// A cut of a disjunct: the first `nl` connectors of its left list and the first
// `nr` of its right list, as a disjunct of its own.
struct Cut {
    size_t nl, nr;
};

// The connectors of a disjunct's two lists, and how many of each list, from its
// head, are and-able: a cut enters the and-lists only when all its connectors
// are, so only cuts within those prefixes are worth making.
struct Lists {
    std::vector<Connector*> left, right;
    size_t andableLeft = 0, andableRight = 0;
};

void ReadConnectors(const Disjunct* d, Lists& l)
{
    l.left.clear();
    l.right.clear();
    for (Connector* c = d->left; c; c = c->next)
        l.left.push_back(c);
    for (Connector* c = d->right; c; c = c->next)
        l.right.push_back(c);
}

void ReadLists(ConnectorSetMemo& andable, const Disjunct* d, Lists& l)
{
    ReadConnectors(d, l);
    l.andableLeft = 0;
    while (l.andableLeft < l.left.size() && andable.Contains(l.left[l.andableLeft], '-'))
        ++l.andableLeft;
    l.andableRight = 0;
    while (l.andableRight < l.right.size() && andable.Contains(l.right[l.andableRight], '+'))
        ++l.andableRight;
}

// The and-able cuts of a disjunct, in the order they are entered and read:
// each prefix of its right list alone, each prefix of its left list alone,
// then each pair of a left and a right prefix.
template <class Visit> void ForEachAndableCut(const Lists& l, Visit visit)
{
    for (size_t k = 1; k <= l.andableRight; ++k)
        visit(Cut{0, k});
    for (size_t k = 1; k <= l.andableLeft; ++k)
        visit(Cut{k, 0});
    for (size_t i = 1; i <= l.andableLeft; ++i)
        for (size_t j = 1; j <= l.andableRight; ++j)
            visit(Cut{i, j});
}

Disjunct* MakeCut(CSentence* s, const Disjunct* d, const Lists& l, Cut cut)
{
    Disjunct* c = s->disjunctArena.New<Disjunct>();
    *c = *d;
    c->next = nullptr;
    c->cost = 0;
    c->marked = 0;
    c->left = CopyRange(s->disjunctArena, l.left, 0, cut.nl);
    c->right = CopyRange(s->disjunctArena, l.right, 0, cut.nr);
    return c;
}

// A cut compared with a disjunct connector by connector, read from the lists
// it would be cut from: the first `nl` of the left list, the first `nr` of the
// right one.
template <class Same> bool SameAsCut(const Disjunct* d, const Lists& l, Cut cut, Same same)
{
    size_t i = 0;
    const Connector* c = d->left;
    for (; c && i < cut.nl; c = c->next, ++i)
        if (!same(c, l.left[i]))
            return false;
    if (c || i != cut.nl)
        return false;
    c = d->right;
    for (i = 0; c && i < cut.nr; c = c->next, ++i)
        if (!same(c, l.right[i]))
            return false;
    return !c && i == cut.nr;
}

// DisjunctHash of the cut, read from the lists.
uint32_t CutHash(const Lists& l, Cut cut)
{
    const uint32_t* R = RandomTable();
    uint32_t h = 0;
    for (size_t i = 0; i < cut.nl; ++i)
        h = HashStep(h, l.left[i]);
    h = 3 * h + R[h & 255u];
    for (size_t i = 0; i < cut.nr; ++i)
        h = HashStep(h, l.right[i]);
    return h & 1023u;
}

// The label of a cut's shape (-1: none yet), the cut read from the lists.
int FindLabelOfCut(const ConjunctionTables& t, const Lists& l, Cut cut)
{
    for (int i : t.hash[CutHash(l, cut)])
        if (SameAsCut(t.labels[static_cast<size_t>(i)].elements.front(), l, cut, SameConnectorType))
            return i;
    return -1;
}

// Where a cut stands in the and-lists: its label and its element there.
struct CutPlace {
    int label, element;
};

// Enters d's cut `at` into the and-lists and says where it stands. Every combination
// is kept: the lists are counted parser memory, so a long line that makes too
// many meets the parse's memory limit, and its time limit is read as the
// combinations are made (element -1 once either is spent); a label that would
// hold more than kMaxAndListElements is the parser's limit error.
CutPlace Enter(CSentence* s, ConjunctionTables& t, const Disjunct* d, const Lists& lists, Cut at,
               ParserResources* resources)
{
    // The cut is made only when it enters the lists: most are there already.
    int label = FindLabelOfCut(t, lists, at);
    if (label < 0) {
        Disjunct* cut = MakeCut(s, d, lists, at);
        label = static_cast<int>(t.labels.size());
        t.hash[DisjunctHash(cut)].push_back(label);
        AndLabel fresh;
        fresh.elements.push_back(cut);
        t.labels.push_back(std::move(fresh));
        return {label, 0};
    }
    CountedVector<Disjunct*>& list = t.labels[static_cast<size_t>(label)].elements;
    // The list never holds two equal elements, so an equal one is the cut's.
    for (size_t e = 0; e < list.size(); ++e)
        if (SameAsCut(list[e], lists, at, SameConnector))
            return {label, static_cast<int>(e)};
    Disjunct* cut = MakeCut(s, d, lists, at);
    auto add = [&](Disjunct* d) {
        if (list.size() >= kMaxAndListElements)
            ThrowParserLimit("too many and-list elements");
        list.push_back(d);
    };
    size_t before = list.size();
    add(cut);
    for (size_t i = 0; i < before; ++i) {
        if (resources && i % 64 == 63 && ResourcesExhausted(resources))
            return {label, -1};
        Disjunct* m = Merge(s, list[i], cut);
        bool known = false;
        for (const Disjunct* e : list)
            if (SameDisjunct(e, m)) {
                known = true;
                break;
            }
        if (!known)
            add(m);
    }
    if (resources && ResourcesExhausted(resources))
        return {label, -1};
    return {label, static_cast<int>(before)};
}

// The and-connector text of one connector: its subscript padded with "*" to
// `width`, then "*" for a multi connector, "^" for another.
std::string AndConnectorText(const Connector* c, size_t width)
{
    std::string t = SubscriptOf(c->text);
    while (t.size() < width)
        t += '*';
    t += c->multi ? '*' : '^';
    return t;
}

void GiveTexts(CSentence* s, AndLabel& label)
{
    std::vector<size_t> widths;
    for (const Disjunct* e : label.elements) {
        size_t k = 0;
        for (int side = 0; side < 2; ++side)
            for (const Connector* c = side ? e->right : e->left; c; c = c->next, ++k) {
                if (widths.size() <= k)
                    widths.push_back(0);
                widths[k] = std::max(widths[k], std::strlen(SubscriptOf(c->text)));
            }
    }
    for (const Disjunct* e : label.elements) {
        std::string text;
        size_t k = 0;
        for (int side = 0; side < 2; ++side)
            for (const Connector* c = side ? e->right : e->left; c; c = c->next, ++k)
                text += AndConnectorText(c, widths[k]);
        label.texts.push_back(Intern(s->stringSet, text.c_str()));
    }
}

Connector* FatConnector(CSentence* s, int label, const char* text, uint8_t priority)
{
    Connector* c = NewConnector(s->disjunctArena, text, false);
    SetConnectorLabel(c, static_cast<int16_t>(label));
    c->priority = priority;
    return c;
}

// The two fat forms of d for one of its cuts: d without the cut and with an
// "up" connector naming the cut's element, once on each side, pushed onto
// `out` (the left one ends first); without `upOnLeft`, only the one with the
// connector on the right. When `origin` is given (d is an element of an
// and-list), each form's place in d is recorded under it.
void AddFatForms(CSentence* s, ConjunctionTables& t, const Disjunct* d, const Lists& lists, Cut cut, CutPlace place,
                 const FatOrigin* origin, bool upOnLeft, Disjunct*& out)
{
    const AndLabel& l = t.labels[static_cast<size_t>(place.label)];
    for (int form = 0; form < (upOnLeft ? 2 : 1); ++form) {
        Disjunct* f = s->disjunctArena.New<Disjunct>();
        *f = *d;
        f->left = CopyRange(s->disjunctArena, lists.left, cut.nl, lists.left.size());
        f->right = CopyRange(s->disjunctArena, lists.right, cut.nr, lists.right.size());
        Connector* up = FatConnector(s, place.label, l.texts[static_cast<size_t>(place.element)], kUpPriority);
        Connector*& head = form == 0 ? f->right : f->left;
        up->next = head;
        head = up;
        f->next = out;
        out = f;
        if (origin) {
            FatOrigin o = *origin;
            o.cutLeft = static_cast<int>(cut.nl);
            o.cutRight = static_cast<int>(cut.nr);
            o.upSide = form == 0 ? 1 : -1;
            t.madeFrom.Set(f, o);
        }
    }
}

// The fat forms of an element of an and-list: for every and-able cut, as
// AddFatForms makes them. Newest first.
Disjunct* ElementFatForms(CSentence* s, ConjunctionTables& t, ConnectorSetMemo& andable, const Disjunct* d,
                          const FatOrigin& origin, bool upOnLeft, Lists& lists)
{
    Disjunct* out = nullptr;
    ReadLists(andable, d, lists);
    // The cuts are looked up where they stand in d's lists, not made.
    ForEachAndableCut(lists, [&](Cut cut) {
        int label = FindLabelOfCut(t, lists, cut);
        if (label < 0)
            ThrowParserLimit("and-list label missing");
        const AndLabel& l = t.labels[static_cast<size_t>(label)];
        int element = -1;
        for (size_t e = 0; e < l.elements.size(); ++e)
            if (SameAsCut(l.elements[e], lists, cut, SameConnector)) {
                element = static_cast<int>(e);
                break;
            }
        if (element < 0)
            ThrowParserLimit("and-list element missing");
        AddFatForms(s, t, d, lists, cut, CutPlace{label, element}, &origin, upOnLeft, out);
    });
    return out;
}

// "and" takes plural subjects; "or" and "nor" take the number of the nearer one.
void AdjustSubjects(const std::string& word, CSentence* s, Disjunct* d)
{
    auto subjectWithNumber = [](const char* text, const char* upper) {
        size_t n = std::strlen(upper);
        if (std::strncmp(text, upper, n) != 0 || IsUpper(text[n]))
            return 0; // not this upper-case part
        char c = text[n];
        if (c == 0)
            return 1; // bare
        return (c == '^' || c == 's' || c == 'p') && text[n + 1] == 0 ? 2 : 0;
    };
    for (int side = 0; side < 2; ++side) {
        const char* upper = side ? "S" : "SI";
        for (Connector* c = side ? d->right : d->left; c; c = c->next) {
            if (c->priority != 0)
                continue;
            int kind = subjectWithNumber(c->text, upper);
            if (word == "and" && kind)
                c->text = Intern(s->stringSet, side ? "Sp" : "SIp");
            else if ((word == "or" || word == "nor") && kind == 2)
                c->text = Intern(s->stringSet, upper);
        }
    }
}

Disjunct* SpecialDisjunct(CSentence* s, int16_t label, bool right, const char* word)
{
    Disjunct* d = s->disjunctArena.New<Disjunct>();
    d->next = nullptr;
    d->cost = 0;
    d->marked = 0;
    d->text = word;
    Connector* c = NewConnector(s->disjunctArena, "", false);
    SetConnectorLabel(c, label);
    d->left = right ? nullptr : c;
    d->right = right ? c : nullptr;
    return d;
}

size_t CountConnectors(const Connector* c)
{
    size_t n = 0;
    for (; c; c = c->next)
        ++n;
    return n;
}

// A copy of a conjunction word's disjunct keeps the record of where it came
// from: its connectors stand where the original's do.
Disjunct* CopyOf(CSentence* s, const Disjunct* d)
{
    Disjunct* copy = CopyDisjunct(s->disjunctArena, d);
    if (s->andTables) {
        if (const FatOrigin* origin = s->andTables->madeFrom.Get(d))
            s->andTables->madeFrom.Set(copy, *origin);
    }
    return copy;
}

Connector* LastOf(Connector* c)
{
    while (c && c->next)
        c = c->next;
    return c;
}

// Every disjunct of the partner word whose nearest left connector is an ordinary
// one gets a connector of `label` just before that one.
void MarkPartner(CSentence* s, int w, int16_t label, bool keepUnchanged)
{
    Disjunct* added = nullptr;
    for (Disjunct* d = s->words[w].d; d; d = d->next) {
        Connector* last = LastOf(d->left);
        if (!last || last->label < 0)
            continue;
        if (keepUnchanged) {
            Disjunct* copy = CopyOf(s, d);
            copy->next = added;
            added = copy;
        }
        std::vector<Connector*> left = ListOf(d->left);
        Connector* mark = NewConnector(s->disjunctArena, "", false);
        SetConnectorLabel(mark, label);
        mark->next = last;
        if (left.size() == 1)
            d->left = mark;
        else
            left[left.size() - 2]->next = mark;
    }
    s->words[w].d = CatenateDisjuncts(s->words[w].d, added);
}

void SpecialWords(CSentence* s)
{
    int n = s->numWords;
    auto has = [&](const char* w) { return s->SentenceHasWord(w); };
    auto word = [&](int i) -> const std::string& { return s->words[static_cast<size_t>(i)].text; };
    auto front = [&](int w, Disjunct* d) {
        d->next = s->words[w].d;
        s->words[w].d = d;
    };
    struct Pair {
        const char* leader;
        const char* partner;
        int16_t label;
        bool keep;
    };
    const Pair pairs[] = {{"either", "or", kEitherLabel, true}, {"neither", "nor", kNeitherLabel, false},
                          {"not", "but", kNotButLabel, true}, {"both", "and", kBothLabel, true}};
    for (const Pair& p : pairs) {
        if (!has(p.leader))
            continue;
        for (int w = 0; w < n; ++w) {
            if (word(w) != p.leader)
                continue;
            front(w, SpecialDisjunct(s, p.label, true, Intern(s->stringSet, p.leader)));
            if (p.label == kNotButLabel && w + 1 < n && word(w + 1) == "only") {
                front(w + 1, SpecialDisjunct(s, kNotOnlyLabel, false, Intern(s->stringSet, "only")));
                Disjunct* both = SpecialDisjunct(s, kNotButLabel, true, Intern(s->stringSet, p.leader));
                Connector* only = NewConnector(s->disjunctArena, "", false);
                SetConnectorLabel(only, kNotOnlyLabel);
                both->right->next = only; // -5 farther, -6 nearer
                both->next = s->words[w].d;
                s->words[w].d = both;
            }
        }
        for (int w = 0; w < n; ++w)
            if (word(w) == p.partner)
                MarkPartner(s, w, p.label, p.keep);
    }
    for (int w = 0; w + 1 < n; ++w) {
        if (word(w) != "," || !s->isConjunction[static_cast<size_t>(w + 1)])
            continue;
        front(w, SpecialDisjunct(s, kCommaLabel, true, Intern(s->stringSet, ",")));
        Disjunct* added = nullptr;
        for (Disjunct* d = s->words[w + 1].d; d; d = d->next) {
            Connector* last = LastOf(d->left);
            if (!last || last->label < 0)
                continue;
            Disjunct* copy = CopyOf(s, d);
            copy->next = added;
            added = copy;
            Connector* mark = NewConnector(s->disjunctArena, "", false);
            SetConnectorLabel(mark, kCommaLabel);
            last->next = mark;
        }
        s->words[w + 1].d = CatenateDisjuncts(s->words[w + 1].d, added);
    }
}

} // namespace

bool SameDisjunctType(const Disjunct* a, const Disjunct* b)
{
    return SameLists(a->left, b->left, SameConnectorType) && SameLists(a->right, b->right, SameConnectorType);
}

bool SameDisjunct(const Disjunct* a, const Disjunct* b)
{
    return SameLists(a->left, b->left, SameConnector) && SameLists(a->right, b->right, SameConnector);
}

const char* IntersectTexts(CSentence* s, const char* a, const char* b)
{
    if (std::strlen(a) < std::strlen(b))
        std::swap(a, b);
    std::string u;
    for (; *b; ++a, ++b) {
        if (*a == *b || *b == '*')
            u += *a;
        else if (*a == '*')
            u += *b;
        else
            u += '^';
    }
    u += a;
    return Intern(s->stringSet, u.c_str());
}

void BuildConjunctionDisjuncts(CSentence* s, ParserResources* resources, bool simplePruneFollows)
{
    auto tables = std::allocate_shared<ConjunctionTables>(ParserAllocator<ConjunctionTables>());
    ConjunctionTables& t = *tables;
    s->andTables = tables;
    int n = s->numWords;
    ConnectorSetMemo andable(s->dictionary->andableConnectors, true);
    Lists lists;
    // Where each disjunct's cuts went, in the order they were entered, and how
    // many of its connectors are and-able: the words' fat forms below are made
    // from the same cuts in the same order, so they need not be cut, hashed
    // and looked up again.
    CountedVector<CutPlace> places;
    CountedVector<std::pair<uint32_t, uint32_t>> andablePrefixes;
    for (int w = 0; w < n; ++w)
        for (const Disjunct* d = s->words[w].d; d; d = d->next) {
            ReadLists(andable, d, lists);
            andablePrefixes.emplace_back(static_cast<uint32_t>(lists.andableLeft), static_cast<uint32_t>(lists.andableRight));
            bool spent = false;
            ForEachAndableCut(lists, [&](Cut cut) {
                if (spent)
                    return;
                CutPlace place = Enter(s, t, d, lists, cut, resources);
                spent = place.element < 0;
                places.push_back(place);
            });
            if (spent)
                return; // the parse is over: its limit is reported by the caller
        }
    for (AndLabel& label : t.labels)
        GiveTexts(s, label);
    size_t nextDisjunct = 0, nextPlace = 0;
    // An "up" connector links only to a "down" one, and only conjunctions and
    // commas have those. A form with its "up" connector on the left, of a word
    // with neither to its left, is the first thing the simple pruning's first
    // pass removes, before it can serve any other disjunct: when that pass
    // follows, such forms are not made.
    int firstJoin = n;
    for (int w = 0; w < n && firstJoin == n; ++w)
        if (s->isConjunction[static_cast<size_t>(w)] || s->words[static_cast<size_t>(w)].text == ",")
            firstJoin = w;

    for (int w = 0; w < n; ++w) {
        if (resources && ResourcesExhausted(resources))
            return;
        const std::string& text = s->words[static_cast<size_t>(w)].text;
        Disjunct* added = nullptr;
        bool upOnLeft = !simplePruneFollows || w > firstJoin;
        if (!s->isConjunction[static_cast<size_t>(w)]) {
            for (const Disjunct* d = s->words[w].d; d; d = d->next) {
                ReadConnectors(d, lists);
                lists.andableLeft = andablePrefixes[nextDisjunct].first;
                lists.andableRight = andablePrefixes[nextDisjunct].second;
                ++nextDisjunct;
                Disjunct* forms = nullptr;
                ForEachAndableCut(lists, [&](Cut cut) {
                    AddFatForms(s, t, d, lists, cut, places[nextPlace++], nullptr, upOnLeft, forms);
                });
                added = CatenateDisjuncts(forms, added);
            }
        } else {
            // Its own cuts were entered too; its fat disjuncts come from the and-lists.
            for (const Disjunct* d = s->words[w].d; d; d = d->next) {
                const auto& prefixes = andablePrefixes[nextDisjunct++];
                nextPlace += prefixes.second + prefixes.first + size_t{prefixes.first} * prefixes.second;
            }
            const char* word = Intern(s->stringSet, text.c_str());
            for (size_t l = 0; l < t.labels.size(); ++l) {
                const AndLabel& label = t.labels[l];
                for (size_t e = 0; e < label.elements.size(); ++e) {
                    FatOrigin origin;
                    origin.label = static_cast<int>(l);
                    origin.element = static_cast<int>(e);
                    Disjunct* forms = CopyDisjunct(s->disjunctArena, label.elements[e]);
                    t.madeFrom.Set(forms, origin);
                    forms->next = ElementFatForms(s, t, andable, label.elements[e], origin, upOnLeft, lists);
                    for (Disjunct* f = forms; f;) {
                        Disjunct* next = f->next;
                        f->text = word;
                        f->cost = label.elements[e]->cost;
                        f->left = Append(f->left, FatConnector(s, static_cast<int>(l), label.texts[e], kDownPriority));
                        f->right = Append(f->right, FatConnector(s, static_cast<int>(l), label.texts[e], kDownPriority));
                        AdjustSubjects(text, s, f);
                        f->next = added;
                        added = f;
                        f = next;
                    }
                }
            }
        }
        if (text == ",") {
            const char* comma = Intern(s->stringSet, ",");
            for (size_t l = 0; l < t.labels.size(); ++l)
                for (size_t e = 0; e < t.labels[l].elements.size(); ++e) {
                    const char* et = t.labels[l].texts[e];
                    Disjunct* d = s->disjunctArena.New<Disjunct>();
                    d->cost = 0;
                    d->marked = 0;
                    d->text = comma;
                    d->left = FatConnector(s, static_cast<int>(l), et, kDownPriority);
                    d->right = FatConnector(s, static_cast<int>(l), et, kUpPriority);
                    d->right->next = FatConnector(s, static_cast<int>(l), et, kDownPriority);
                    FatOrigin origin;
                    origin.label = static_cast<int>(l);
                    origin.element = static_cast<int>(e);
                    origin.cutLeft = static_cast<int>(CountConnectors(t.labels[l].elements[e]->left));
                    origin.cutRight = static_cast<int>(CountConnectors(t.labels[l].elements[e]->right));
                    origin.upSide = 1;
                    origin.upIsOwnElement = true;
                    t.madeFrom.Set(d, origin);
                    d->next = added;
                    added = d;
                }
        }
        s->words[w].d = CatenateDisjuncts(s->words[w].d, added);
    }
    SpecialWords(s);
}

int ElementPosition(const FatOrigin& origin, int k)
{
    if (k > 0) {
        int i = k - (origin.upSide == 1 ? 1 : 0);
        return i > 0 ? i + origin.cutRight : 0;
    }
    if (k < 0) {
        int i = -k - (origin.upSide == -1 ? 1 : 0);
        return i > 0 ? -(i + origin.cutLeft) : 0;
    }
    return 0;
}

void ConjunctionPrune(CSentence* s, ParseOptions* options)
{
    int n = s->numWords;
    for (int w = 0; w < n; ++w)
        for (Disjunct* d = s->words[w].d; d; d = d->next)
            d->marked = 0;
    {
        // A parse that may leave words out must keep what such linkages use.
        ParseOptions o = *options;
        bool nulls = s->prunedForNullWords || options->minNullCount > 0;
        if (nulls && o.minNullCount == 0) {
            o.minNullCount = 1;
            s->BuildDeletable(&o); // with words left out, every stretch may go
        }
        RegionMarker marker(s, &o, PruneMatch);
        if (!nulls) {
            for (int w = 0; w < n; ++w) {
                if (!s->Deletable(-1, w))
                    continue;
                for (Disjunct* d = s->words[w].d; d && !marker.AllMarked(); d = d->next)
                    if (!d->left && marker.RegionValid(w, n, d->right, nullptr)) {
                        marker.Mark(d);
                        marker.MarkRegion(w, n, d->right, nullptr);
                    }
            }
        } else {
            marker.MarkRegion(-1, n, nullptr, nullptr);
        }
    }
    for (int w = 0; w < n; ++w)
        s->words[w].d = KeepMarkedDisjuncts(s->words[w].d);
    s->deletable.clear();
}

void SimplePrune(CSentence* s, ParserResources* resources)
{
    int n = s->numWords;
    // Connectors meet only with equal labels and upper-case parts: they are
    // bucketed by the hash of both, and one table serves every pass.
    size_t connectors = 0;
    for (int w = 0; w < n; ++w)
        for (Disjunct* d = s->words[w].d; d; d = d->next) {
            for (Connector* c = d->left; c; c = c->next)
                ++connectors;
            for (Connector* c = d->right; c; c = c->next)
                ++connectors;
        }
    // The table holds one entry per distinct connector, far fewer than the
    // connectors (the fat disjuncts repeat the same ones many times): its
    // buckets are sized to a fraction of them, chained through one array, so
    // that clearing it for a pass is cheap.
    struct Entry {
        const Connector* c;
        uint32_t next;
        uint32_t matchHash; // c's, read without touching c
    };
    constexpr uint32_t kNone = ~0u;
    CountedVector<uint32_t> heads(NextPowerOfTwo(static_cast<unsigned>(connectors / 8 + 64)));
    CountedVector<Entry> entries;
    const uint32_t mask = static_cast<uint32_t>(heads.size() - 1);
    // Whether a connector has a partner depends only on its label, priority
    // and text, and the table does not change while one word's disjuncts are
    // tried: the fat disjuncts of a word repeat the same connectors many
    // times, so each answer is kept for the rest of the word.
    struct Answer {
        const char* text;
        int16_t label;
        uint8_t priority;
        bool found;
        uint32_t word; // 1 + the pass's word count when kept; 0: empty
    };
    constexpr uint32_t kAnswers = 64;
    Answer answers[kAnswers] = {};
    uint32_t wordsTried = 0;
    auto partnered = [&](const Connector* c, bool leftToRight) {
        uint32_t slot = (static_cast<uint32_t>(reinterpret_cast<uintptr_t>(c->text) >> 3) ^
                         static_cast<uint32_t>(static_cast<uint16_t>(c->label)) * 0x9e3779b1u ^ c->priority) &
                        (kAnswers - 1);
        Answer& a = answers[slot];
        if (a.word == wordsTried && a.text == c->text && a.label == c->label && a.priority == c->priority)
            return a.found;
        bool found = false;
        for (uint32_t k = heads[c->matchHash & mask]; k != kNone && !found; k = entries[k].next) {
            if (entries[k].matchHash != c->matchHash)
                continue;
            const Connector* e = entries[k].c;
            found = leftToRight ? PruneMatch(e, c, 0, 0, s) : PruneMatch(c, e, 0, 0, s);
        }
        a = Answer{c->text, c->label, c->priority, found, wordsTried};
        return found;
    };
    auto pass = [&](bool leftToRight) {
        std::fill(heads.begin(), heads.end(), kNone);
        entries.clear();
        bool changed = false;
        for (int i = 0; i < n; ++i) {
            // The table is large on a long line with conjunctions: the
            // budget is asked at every word, and a pass cut short has
            // removed only what could not link.
            if (resources && ResourcesExhausted(resources))
                return false;
            int w = leftToRight ? i : n - 1 - i;
            ++wordsTried; // the answers kept for the last word are old
            // Survivors are put back at the head of the word's list, which
            // reverses it on every pass.
            Disjunct* kept = nullptr;
            for (Disjunct* d = s->words[w].d; d;) {
                Disjunct* next = d->next;
                bool dead = false;
                for (const Connector* c = leftToRight ? d->left : d->right; c && !dead; c = c->next)
                    dead = !partnered(c, leftToRight);
                if (dead) {
                    changed = true;
                } else {
                    d->next = kept;
                    kept = d;
                }
                d = next;
            }
            s->words[w].d = kept;
            // One entry per distinct connector (text, label, priority).
            for (Disjunct* d = s->words[w].d; d; d = d->next)
                for (const Connector* c = leftToRight ? d->right : d->left; c; c = c->next) {
                    uint32_t& head = heads[c->matchHash & mask];
                    bool present = false;
                    for (uint32_t k = head; k != kNone && !present; k = entries[k].next) {
                        if (entries[k].matchHash != c->matchHash)
                            continue;
                        const Connector* e = entries[k].c;
                        present = e->label == c->label &&
                                  e->priority == c->priority &&
                                  (e->text == c->text || std::strcmp(e->text, c->text) == 0);
                    }
                    if (!present) {
                        entries.push_back(Entry{c, head, c->matchHash});
                        head = static_cast<uint32_t>(entries.size() - 1);
                    }
                }
        }
        return changed;
    };
    pass(true);
    while (pass(false))
        if (!pass(true))
            break;
}
