#include "parser/count/region.h"

#include "parser/count/count.h"
#include "parser/options/parse_options.h"
#include "parser/sentence/sentence.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

size_t RegionMarker::Memo::Slot(const Key& k) const
{
    uint32_t h = static_cast<uint32_t>(k.lw + 1) | static_cast<uint32_t>(k.rw) << 16;
    h = (h ^ k.lc) * 0x9e3779b1u;
    h = (h ^ h >> 15 ^ k.rc) * 0x85ebca6bu;
    h ^= h >> 13;
    return h & (m_heads.size() - 1);
}

int32_t RegionMarker::Memo::Find(const Key& k) const
{
    for (int32_t i = m_heads[Slot(k)]; i >= 0; i = m_nodes[static_cast<size_t>(i)].next)
        if (m_nodes[static_cast<size_t>(i)].key == k)
            return i;
    return -1;
}

int32_t RegionMarker::Memo::Add(const Key& k, uint8_t state)
{
    if (m_nodes.size() >= m_heads.size()) {
        m_heads.assign(m_heads.size() * 2, -1);
        for (size_t i = 0; i < m_nodes.size(); ++i) {
            size_t h = Slot(m_nodes[i].key);
            m_nodes[i].next = m_heads[h];
            m_heads[h] = static_cast<int32_t>(i);
        }
    }
    size_t h = Slot(k);
    m_nodes.push_back(Node{k, m_heads[h], state});
    m_heads[h] = static_cast<int32_t>(m_nodes.size() - 1);
    return m_heads[h];
}

RegionMarker::RegionMarker(const CSentence* sentence, const ParseOptions* options, RegionMatchFn match)
    : m_sentence(sentence), m_nullLinks(options->minNullCount > 0), m_match(match), m_table(sentence),
      m_resources(options->resources)
{
    size_t connectors = 0;
    uint32_t lowest = UINT32_MAX, highest = 0;
    for (int w = 0; w < sentence->numWords; ++w)
        for (const Disjunct* d = sentence->words[w].d; d; d = d->next) {
            ++m_disjuncts;
            for (int side = 0; side < 2; ++side)
                for (const Connector* c = side ? d->right : d->left; c; c = c->next) {
                    ++connectors;
                    lowest = std::min(lowest, c->id);
                    highest = std::max(highest, c->id);
                }
        }
    // The connectors of one preparation are made one after another, so their
    // ids mostly fill a short range: a connector's class is then kept by its
    // id, found without a probe. Ids far apart (a copy made much later) leave
    // the classes to the table by address alone.
    if (connectors > 0 && highest - lowest < 4 * connectors + 1024) {
        m_idBase = lowest;
        m_classById.assign(static_cast<size_t>(highest - lowest) + 1, 0);
    }
    size_t size = 64;
    while (size < 2 * connectors)
        size *= 2;
    m_classSlots.assign(size, ClassSlot{nullptr, 0});
    m_classHeads.assign(size, 0);
    m_classFirst.push_back(nullptr); // class 0: no connector
    m_classRest.push_back(0);
    m_classNext.push_back(0);
}

namespace {
size_t AddressHash(const Connector* c)
{
    uint64_t a = reinterpret_cast<uintptr_t>(c);
    a = (a ^ a >> 29) * 0xbf58476d1ce4e5b9ull;
    return static_cast<size_t>(a ^ a >> 32);
}

bool SameKind(const Connector* a, const Connector* b)
{
    return a->label == b->label && a->word == b->word && a->lengthLimit == b->lengthLimit &&
           a->priority == b->priority && a->multi == b->multi &&
           (a->text == b->text || std::strcmp(a->text, b->text) == 0);
}
} // namespace

void RegionMarker::GrowClasses()
{
    CountedVector<ClassSlot> old;
    old.swap(m_classSlots);
    m_classSlots.assign(old.size() * 2, ClassSlot{nullptr, 0});
    size_t mask = m_classSlots.size() - 1;
    for (const ClassSlot& slot : old) {
        if (!slot.c)
            continue;
        size_t i = AddressHash(slot.c) & mask;
        while (m_classSlots[i].c)
            i = (i + 1) & mask;
        m_classSlots[i] = slot;
    }
}

uint32_t RegionMarker::ClassOf(const Connector* c)
{
    if (!c)
        return 0;
    const size_t byId = c->id - m_idBase; // below the base: far beyond the table
    if (byId < m_classById.size()) {
        if (!m_classById[byId])
            m_classById[byId] = ClassByAddress(c); // the table keeps its size meanwhile
        return m_classById[byId];
    }
    return ClassByAddress(c);
}

uint32_t RegionMarker::ClassByAddress(const Connector* c)
{
    size_t mask = m_classSlots.size() - 1;
    size_t i = AddressHash(c) & mask;
    for (; m_classSlots[i].c; i = (i + 1) & mask)
        if (m_classSlots[i].c == c)
            return m_classSlots[i].cls;
    uint32_t rest = ClassOf(c->next);
    uint32_t h = static_cast<uint32_t>(c->label) * 0x9e3779b1u ^ c->matchHash;
    h = (h ^ (static_cast<uint32_t>(c->word) | static_cast<uint32_t>(c->lengthLimit) << 8 |
              static_cast<uint32_t>(c->priority) << 16 | static_cast<uint32_t>(c->multi) << 24)) *
        0x85ebca6bu;
    for (const char* t = c->text; *t; ++t)
        h = (h ^ static_cast<unsigned char>(*t)) * 16777619u;
    h = (h ^ rest) * 0xc2b2ae35u;
    h ^= h >> 16;
    uint32_t& head = m_classHeads[h & (m_classHeads.size() - 1)];
    uint32_t cls = head;
    while (cls && !(m_classRest[cls] == rest && SameKind(m_classFirst[cls], c)))
        cls = m_classNext[cls];
    if (!cls) {
        cls = static_cast<uint32_t>(m_classFirst.size());
        m_classFirst.push_back(c);
        m_classRest.push_back(rest);
        m_classNext.push_back(head);
        head = cls;
    }
    // The rest's classification may have filled the table: the slot is found again.
    if (++m_classified * 4 > m_classSlots.size() * 3)
        GrowClasses();
    mask = m_classSlots.size() - 1;
    for (i = AddressHash(c) & mask; m_classSlots[i].c;)
        i = (i + 1) & mask;
    m_classSlots[i] = ClassSlot{c, cls};
    return cls;
}

// The limits are read every few new sub-problems (each may scan many words and
// disjuncts): often enough to stop a long line in time, seldom enough to cost
// nothing.
bool RegionMarker::OutOfResources()
{
    if (m_stopped)
        return true;
    if (++m_sinceCheck < 16)
        return false;
    m_sinceCheck = 0;
    m_stopped = m_resources && ResourcesExhausted(m_resources);
    return m_stopped;
}

bool RegionMarker::Allowed(const Connector* a, const Connector* b, int lw, int rw) const
{
    return a && b && m_match(a, b, lw, rw, m_sentence);
}

// The link a - b between words l and r is allowed, and one of the four ways
// of going on from it (each multi connector may stay for further links)
// completes the region between them.
bool RegionMarker::LinkSide(int l, int r, const Connector* a, const Connector* b)
{
    if (!Allowed(a, b, l, r))
        return false;
    return RegionValid(l, r, a->next, b->next) || (a->multi && RegionValid(l, r, a, b->next)) ||
           (b->multi && RegionValid(l, r, a->next, b)) || (a->multi && b->multi && RegionValid(l, r, a, b));
}

// Marks every way of going on from the link a - b, known to be allowed.
void RegionMarker::MarkLinkSide(int l, int r, const Connector* a, const Connector* b)
{
    MarkRegion(l, r, a->next, b->next);
    if (a->multi)
        MarkRegion(l, r, a, b->next);
    if (b->multi)
        MarkRegion(l, r, a->next, b);
    if (a->multi && b->multi)
        MarkRegion(l, r, a, b);
}

// The link lc - d.left completes the part left of word w. A link joins only
// connectors of one match hash: a candidate whose first connector has another
// is turned down without the test.
bool RegionMarker::LeftSide(int lw, int w, const Connector* lc, const MatchCandidate& x)
{
    return lc && x.left && x.leftHash == lc->matchHash && LinkSide(lw, w, lc, x.left);
}

// The link d.right - rc completes the part right of word w.
bool RegionMarker::RightSide(int w, int rw, const MatchCandidate& x, const Connector* rc)
{
    return rc && x.right && x.rightHash == rc->matchHash && LinkSide(w, rw, x.right, rc);
}

bool RegionMarker::RegionValid(int lw, int rw, const Connector* lc, const Connector* rc)
{
    // A stretch that may go is complete without a link: not worth a record.
    if (!lc && !rc && (!m_sentence->HasDeletableTable() || m_sentence->Deletable(lw, rw)))
        return true;
    Key key{lw, rw, ClassOf(lc), ClassOf(rc)};
    int32_t found = m_memo.Find(key);
    if (found >= 0)
        return m_memo.State(found) != kInvalid;
    if (OutOfResources())
        return false;
    // Sub-regions are strictly smaller: no cycle reads this while it is worked out.
    int32_t at = m_memo.Add(key, kInvalid);
    bool valid = false;
    int s = lc ? lc->word : lw + 1;
    int e = rc ? rc->word : rw - 1;
    if (s <= lw)
        s = lw + 1;
    if (e >= rw)
        e = rw - 1;
    for (int w = s; w <= e && !valid; ++w) {
        m_table.ForEachCandidate(w, lc, lw, rc, rw, [&](const MatchCandidate& x) {
            if (valid)
                return;
            bool left = LeftSide(lw, w, lc, x);
            if (left && RegionValid(w, rw, x.right, rc))
                valid = true;
            else {
                bool right = RightSide(w, rw, x, rc);
                valid = (left && right) || (right && RegionValid(lw, w, lc, x.left));
            }
        });
    }
    if (valid)
        m_memo.State(at) = kValid;
    return valid;
}

void RegionMarker::Mark(Disjunct* d)
{
    if (d->marked)
        return;
    d->marked = 1;
    if (++m_marked == m_disjuncts)
        m_allMarked = true;
}

void RegionMarker::MarkRegion(int lw, int rw, const Connector* lc, const Connector* rc)
{
    // Once every disjunct is marked, no further region can mark another.
    if (m_stopped || m_allMarked)
        return;
    Key key{lw, rw, ClassOf(lc), ClassOf(rc)};
    int32_t at = m_memo.Find(key);
    if (at < 0) {
        if (!RegionValid(lw, rw, lc, rc))
            return;
        at = m_memo.Find(key);
        if (at < 0) // a stretch that may go: valid without a record until now
            at = m_memo.Add(key, kValid);
    }
    if (m_memo.State(at) != kValid)
        return; // not valid, or marked already
    m_memo.State(at) = kMarked;

    if (!lc && !rc) {
        if (!m_nullLinks || rw == lw + 1)
            return;
        int w = lw + 1;
        for (Disjunct* d = m_sentence->words[w].d; d; d = d->next) {
            if (m_allMarked)
                return;
            if (!d->left && RegionValid(w, rw, d->right, nullptr)) {
                Mark(d);
                MarkRegion(w, rw, d->right, nullptr);
            }
        }
        MarkRegion(w, rw, nullptr, nullptr);
        return;
    }

    int s = lc ? lc->word : lw + 1;
    int e = rc ? rc->word : rw - 1;
    if (s <= lw)
        s = lw + 1;
    if (e >= rw)
        e = rw - 1;
    for (int w = s; w <= e; ++w) {
        m_table.ForEachCandidate(w, lc, lw, rc, rw, [&](const MatchCandidate& x) {
            if (m_allMarked)
                return;
            bool left = LeftSide(lw, w, lc, x);
            bool right = RightSide(w, rw, x, rc);
            bool caseLeft = left && RegionValid(w, rw, x.right, rc);
            bool caseBoth = left && right;
            bool caseRight = right && RegionValid(lw, w, lc, x.left);
            if (!caseLeft && !caseBoth && !caseRight)
                return;
            Mark(x.d);
            if (caseLeft || caseBoth)
                MarkLinkSide(lw, w, lc, x.left);
            if (caseLeft)
                MarkRegion(w, rw, x.right, rc);
            if (caseBoth || caseRight)
                MarkLinkSide(w, rw, x.right, rc);
            if (caseRight)
                MarkRegion(lw, w, lc, x.left);
        });
    }
}
