#include "parser/conjunction/fat_analysis.h"

#include "parser/conjunction/and_tables.h"
#include "parser/core/parser_error.h"
#include "parser/count/match.h"
#include "parser/dict/dictionary.h"
#include "parser/options/resources.h"
#include "parser/prepare/pruning.h"
#include "parser/sentence/sampling.h"
#include "parser/sentence/sentence.h"

#include <algorithm>
#include <cstring>
#include <numeric>

namespace {
int Direction(const Connector* c) { return c->priority == 0 ? 0 : c->priority == kDownPriority ? 1 : -1; }

// Position of c in d: k > 0 the k-th right connector, -k the k-th left, 0 none.
int PositionIn(const Disjunct* d, const Connector* c)
{
    int k = 1;
    for (const Connector* x = d->right; x; x = x->next, ++k)
        if (x == c)
            return k;
    k = 1;
    for (const Connector* x = d->left; x; x = x->next, ++k)
        if (x == c)
            return -k;
    return 0;
}

const Connector* AtPosition(const Disjunct* d, int k)
{
    const Connector* x = k > 0 ? d->right : d->left;
    for (int i = 1; x && i < (k > 0 ? k : -k); ++i)
        x = x->next;
    return x;
}

// The recorded label stays when the new one differs from it only where the
// recorded has "*" or the new has "^" (a missing character counts as "*").
bool KeepRecorded(const char* recorded, const char* made)
{
    size_t n = std::max(std::strlen(recorded), std::strlen(made));
    bool differs = false;
    for (size_t i = 0; i < n; ++i) {
        char a = i < std::strlen(recorded) ? recorded[i] : '*';
        char b = i < std::strlen(made) ? made[i] : '*';
        if (a == b)
            continue;
        if (a != '*' && b != '^')
            return false;
        differs = true;
    }
    return differs;
}
} // namespace

CountedVector<int> WordHeights(const CountedVector<WordEdge>& edges, const CountedVector<int>& first)
{
    const int n = first.empty() ? 0 : static_cast<int>(first.size()) - 1;
    CountedVector<int> height(static_cast<size_t>(n), 0);
    // The walk of one word goes through its neighbours one after the other,
    // each one's own walk first: a frame per word on the way, with the next
    // of its edges to follow and the height it passes on from.
    struct Frame {
        int word, next, height;
    };
    CountedVector<Frame> path;
    for (int start = 0; start < n; ++start) {
        if (height[static_cast<size_t>(start)])
            continue;
        height[static_cast<size_t>(start)] = 250;
        path.push_back(Frame{start, first[static_cast<size_t>(start)], 250});
        while (!path.empty()) {
            Frame& f = path.back();
            if (f.next == first[static_cast<size_t>(f.word) + 1]) {
                path.pop_back();
                continue;
            }
            const WordEdge& e = edges[static_cast<size_t>(f.next++)];
            if (height[static_cast<size_t>(e.word)])
                continue;
            const int h = f.height - e.dir;
            height[static_cast<size_t>(e.word)] = h;
            path.push_back(Frame{e.word, first[static_cast<size_t>(e.word)], h});
        }
    }
    return height;
}

bool HasFatLinks(const Link* links, int numLinks)
{
    for (int i = 0; i < numLinks; ++i)
        if (links[i].l >= 0 && (links[i].lc->priority == kDownPriority || links[i].rc->priority == kDownPriority))
            return true;
    return false;
}

FatLinkage::FatLinkage(CSentence* s, const Link* links, int numLinks, const std::vector<Disjunct*>& chosen)
    : m_s(s), m_links(links), m_numLinks(numLinks), m_chosen(chosen), m_n(s->numWords)
{
    auto linked = [&](const Link& l) { return l.l >= 0 && l.lc->label >= -1; };
    m_graph.first.assign(static_cast<size_t>(m_n) + 1, 0);
    for (int i = 0; i < numLinks; ++i)
        if (linked(links[i])) {
            ++m_graph.first[static_cast<size_t>(links[i].l) + 1];
            ++m_graph.first[static_cast<size_t>(links[i].r) + 1];
        }
    for (size_t w = 1; w <= static_cast<size_t>(m_n); ++w)
        m_graph.first[w] += m_graph.first[w - 1];
    m_graph.edges.resize(static_cast<size_t>(m_graph.first[static_cast<size_t>(m_n)]));
    std::vector<int> fill(m_graph.first.begin(), m_graph.first.end() - 1);
    for (int i = 0; i < numLinks; ++i) {
        const Link& l = links[i];
        if (!linked(l))
            continue;
        m_graph.edges[static_cast<size_t>(fill[static_cast<size_t>(l.l)]++)] = Edge{i, l.r, Direction(l.lc)};
        m_graph.edges[static_cast<size_t>(fill[static_cast<size_t>(l.r)]++)] = Edge{i, l.l, Direction(l.rc)};
    }
    const CountedVector<int> height = WordHeights(m_graph.edges, m_graph.first);
    // Highest first; equal heights in word order, the same on every platform.
    std::vector<int> order(static_cast<size_t>(m_n));
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return height[a] > height[b]; });

    m_rootOf.assign(static_cast<size_t>(m_n), -1);
    m_linkNode.assign(static_cast<size_t>(numLinks), -1);
    m_dis.push_back(DisNode{{}, {}, -1});
    m_root = 0;
    for (int w : order) {
        if (m_rootOf[w] != -1 || m_graph[w].empty())
            continue; // a word without links lies in no tree
        int d = BuildDis(w, w);
        DisNode& root = m_dis[static_cast<size_t>(m_root)];
        if (root.word < 0)
            root.word = m_dis[d].word;
        const DisNode copy = m_dis[d];
        root.links.insert(root.links.end(), copy.links.begin(), copy.links.end());
        root.cons.insert(root.cons.end(), copy.cons.begin(), copy.cons.end());
    }
}

int FatLinkage::BuildDis(int w, int root)
{
    int id = static_cast<int>(m_dis.size());
    m_dis.push_back(DisNode{{}, {}, w});
    if (m_rootOf[w] != -1 && m_rootOf[w] != root)
        m_violation = true;
    m_rootOf[w] = root;
    // The words still to visit go on the shared stack above those of the
    // nodes this one is built within; it takes them all off before it returns.
    size_t base = m_stack.size();
    m_stack.push_back(w);
    while (m_stack.size() > base) {
        int x = m_stack.back();
        m_stack.pop_back();
        std::vector<int> down;
        for (const Edge& e : m_graph[x]) {
            if (e.dir == 0) {
                if (m_linkNode[static_cast<size_t>(e.link)] != id) {
                    m_linkNode[static_cast<size_t>(e.link)] = id;
                    m_dis[id].links.push_back(e.link);
                }
                if (m_rootOf[e.word] == -1) {
                    m_rootOf[e.word] = root;
                    m_stack.push_back(e.word);
                } else if (m_rootOf[e.word] != root) {
                    m_violation = true;
                }
            } else if (e.dir < 0) {
                if (m_rootOf[e.word] == -1)
                    m_violation = true;
            } else {
                down.push_back(e.word);
            }
        }
        if (down.empty())
            continue;
        int con = static_cast<int>(m_con.size());
        m_con.push_back(ConNode{{}, 0, x});
        m_dis[id].cons.push_back(con);
        for (int o : down) {
            if (m_rootOf[o] != -1) {
                m_violation = true; // reached twice: not a tree
                continue;
            }
            // Each conjunct is a tree of its own: a word that two conjuncts
            // both reach through plain links makes the structure improper.
            int choice = BuildDis(o, o);
            m_con[con].choices.push_back(choice);
        }
        if (m_con[con].choices.empty())
            m_violation = true;
    }
    return id;
}

// The choices below a node, counted up to one past the most a linkage may
// expand into.
long long FatLinkage::Count(int dis) const
{
    long long n = 1;
    for (int c : m_dis[dis].cons) {
        long long sum = 0;
        for (int d : m_con[c].choices)
            sum = std::min(sum + Count(d), kMaxSublinkages + 1LL);
        n = std::min(n * std::max(sum, 1LL), kMaxSublinkages + 1LL);
    }
    return n;
}

bool FatLinkage::TooManyChoices() const { return !m_violation && Count(m_root) > kMaxSublinkages; }

int FatLinkage::NumChoices() const
{
    if (m_violation)
        return 1;
    long long n = Count(m_root);
    if (n > kMaxSublinkages)
        ThrowParserLimit("too many sublinkages");
    return static_cast<int>(n);
}

bool FatLinkage::AdvanceCon(int c)
{
    ConNode& n = m_con[c];
    if (n.choices.empty())
        return false;
    if (AdvanceDis(n.choices[n.current]))
        return true;
    if (++n.current < static_cast<int>(n.choices.size()))
        return true;
    n.current = 0;
    return false;
}

bool FatLinkage::AdvanceDis(int d)
{
    for (int c : m_dis[d].cons)
        if (AdvanceCon(c))
            return true;
    return false;
}

void FatLinkage::Patch(int d, const std::vector<Pending>& pending)
{
    const DisNode& node = m_dis[d];
    for (int li : node.links)
        m_used[li] = 1;
    bool through = !node.cons.empty() && m_con[node.cons[0]].word == node.word;
    if (!through)
        for (const Pending& p : pending) {
            m_changed[p.link] = 1;
            (p.side == 'l' ? m_newL : m_newR)[p.link] = node.word;
        }
    for (size_t k = 0; k < node.cons.size(); ++k) {
        const ConNode& c = m_con[node.cons[k]];
        std::vector<Pending> next;
        for (const Edge& e : m_graph[c.word])
            if (e.dir == 0)
                next.push_back(Pending{e.link, e.word > c.word ? 'l' : 'r'});
        if (k == 0 && through)
            next.insert(next.end(), pending.begin(), pending.end());
        if (!c.choices.empty())
            Patch(c.choices[static_cast<size_t>(c.current)], next);
    }
}

namespace {
const Connector* FatEndConnector(const Disjunct* d, uint8_t priority)
{
    for (int side = 0; side < 2; ++side)
        for (const Connector* c = side ? d->right : d->left; c; c = c->next)
            if (c->priority == priority)
                return c;
    return nullptr;
}

// Where a disjunct of a conjunction word came from. A copy made for a special
// word (either, both, a comma before the conjunction) keeps its lists as the
// element has them.
FatOrigin OriginOf(const ConjunctionTables& t, const Disjunct* d, int label)
{
    if (const FatOrigin* made = t.madeFrom.Get(d))
        return *made;
    FatOrigin o;
    o.label = label;
    if (d->right && d->right->priority == kUpPriority)
        o.upSide = 1;
    else if (d->left && d->left->priority == kUpPriority)
        o.upSide = -1;
    return o;
}
} // namespace

// The connector that stands at `word` for a link moved there from the
// conjunction word: the same place in the and-list element that the word's
// "up" (else "down") connector names as the connector had in the conjunction
// word's element.
const Connector* FatLinkage::ElementConnector(int word, const Connector* old, int conjunctionWord) const
{
    const Disjunct* here = m_chosen[static_cast<size_t>(word)];
    const Disjunct* there = m_chosen[static_cast<size_t>(conjunctionWord)];
    if (!here || !there || !m_s->andTables)
        ThrowParserLimit("conjunction word without its disjunct");
    const ConjunctionTables& t = *m_s->andTables;
    const Connector* names = FatEndConnector(here, kUpPriority);
    if (!names)
        names = FatEndConnector(here, kDownPriority);
    const Connector* down = FatEndConnector(there, kDownPriority);
    if (!names || !down || names->label < 0 || static_cast<size_t>(names->label) >= t.labels.size())
        ThrowParserLimit("and-list element missing");
    int k = ElementPosition(OriginOf(t, there, down->label), PositionIn(there, old));
    const AndLabel& label = t.labels[static_cast<size_t>(names->label)];
    for (size_t e = 0; e < label.elements.size(); ++e)
        if (label.texts[e] == names->text) {
            if (const Connector* c = k ? AtPosition(label.elements[e], k) : nullptr)
                return c;
            break;
        }
    ThrowParserLimit("and-list element missing");
}

LinkLists FatLinkage::Sublinkages(LinkOrigins* origins, ParserResources* resources)
{
    LinkLists out;
    if (origins)
        origins->clear();
    std::vector<const char*> recorded(static_cast<size_t>(m_numLinks));
    for (int i = 0; i < m_numLinks; ++i)
        recorded[i] = m_links[i].l >= 0 ? LinkLabel(m_s, m_links[i].lc->text, m_links[i].rc->text) : nullptr;
    if (m_violation) {
        CountedVector<Link> all(m_links, m_links + m_numLinks);
        for (int i = 0; i < m_numLinks; ++i)
            all[i].name = recorded[i];
        out.push_back(std::move(all));
        if (origins) {
            origins->emplace_back(static_cast<size_t>(m_numLinks));
            std::iota(origins->back().begin(), origins->back().end(), 0);
        }
        return out;
    }
    int count = NumChoices();
    for (int choice = 0; choice < count; ++choice) {
        if (choice > 0 && resources && ResourcesExhausted(resources))
            break;
        m_used.assign(static_cast<size_t>(m_numLinks), 0);
        m_changed.assign(static_cast<size_t>(m_numLinks), 0);
        m_newL.assign(static_cast<size_t>(m_numLinks), -1);
        m_newR.assign(static_cast<size_t>(m_numLinks), -1);
        Patch(m_root, {});
        CountedVector<Link> sub;
        CountedVector<int> from;
        for (int i = 0; i < m_numLinks; ++i) {
            Link l = m_links[i];
            if (l.l < 0)
                continue;
            l.name = recorded[i];
            bool free = m_rootOf[l.l] == -1 || m_rootOf[l.r] == -1;
            if (!m_used[i] && !m_changed[i] && !free)
                continue;
            if (m_changed[i]) {
                // Each end moves from the conjunction word it stood on, and
                // its connector is that word's: a link between two
                // conjunctions moves at both ends, each by its own word.
                if (m_newL[i] >= 0) {
                    l.l = m_newL[i];
                    if (l.lc->priority == 0)
                        l.lc = const_cast<Connector*>(ElementConnector(l.l, l.lc, m_links[i].l));
                }
                if (m_newR[i] >= 0) {
                    l.r = m_newR[i];
                    if (l.rc->priority == 0)
                        l.rc = const_cast<Connector*>(ElementConnector(l.r, l.rc, m_links[i].r));
                }
                if (l.l > l.r)
                    std::swap(l.l, l.r);
            }
            if (MatchConnectors(l.lc, l.rc)) {
                const char* made = LinkLabel(m_s, l.lc->text, l.rc->text);
                if (!KeepRecorded(recorded[i], made))
                    l.name = made;
            }
            sub.push_back(l);
            from.push_back(i);
        }
        out.push_back(std::move(sub));
        if (origins)
            origins->push_back(std::move(from));
        AdvanceDis(m_root);
    }
    return out;
}

int FatLinkage::AndCost() const
{
    int cost = 0;
    for (int c = 0; c < m_n; ++c) {
        if (!m_s->isConjunction[static_cast<size_t>(c)])
            continue;
        std::vector<uint8_t> visited(static_cast<size_t>(m_n), 0);
        if (m_s->dictionary->leftWallDefined && m_n > 0)
            visited[0] = 1;
        visited[c] = 1;
        int largest = 0, smallest = 250, conjuncts = 0;
        std::vector<int> heads{c};
        while (!heads.empty()) {
            int x = heads.back();
            heads.pop_back();
            for (const Edge& e : m_graph[x]) {
                if (e.dir != 1 || visited[e.word])
                    continue;
                visited[e.word] = 1;
                if (m_s->words[static_cast<size_t>(e.word)].text == ",") {
                    heads.push_back(e.word);
                    continue;
                }
                int size = 0;
                std::vector<int> stack{e.word};
                while (!stack.empty()) {
                    int y = stack.back();
                    stack.pop_back();
                    ++size;
                    for (const Edge& f : m_graph[y])
                        if (f.dir >= 0 && !visited[f.word]) {
                            visited[f.word] = 1;
                            stack.push_back(f.word);
                        }
                }
                ++conjuncts;
                largest = std::max(largest, size);
                smallest = std::min(smallest, size);
            }
        }
        if (conjuncts)
            cost += largest - smallest;
    }
    return cost;
}

namespace {
// The element's text differs from the "down" connector's text somewhere, and
// only where the connector's text has "*" or the element's has "^": the
// connector would link to the element's "up" connectors as well.
bool OtherElementFits(const char* down, const char* element)
{
    if (std::strlen(down) != std::strlen(element))
        ThrowParserLimit("and-list texts of different lengths");
    bool differs = false;
    for (; *down; ++down, ++element) {
        if (*down == *element)
            continue;
        if (*down != '*' && *element != '^')
            return false;
        differs = true;
    }
    return differs;
}
} // namespace

bool FatLinkage::Canonical() const
{
    if (!m_s->andTables)
        return true;
    const ConjunctionTables& t = *m_s->andTables;
    // The words at the "down" end of a fat link: conjunctions and the commas
    // between conjuncts.
    std::vector<uint8_t> fatEnd(static_cast<size_t>(m_n), 0);
    for (int i = 0; i < m_numLinks; ++i) {
        const Link& k = m_links[i];
        if (k.l < 0 || k.lc->label < -1)
            continue;
        if (k.lc->priority == kDownPriority)
            fatEnd[static_cast<size_t>(k.l)] = 1;
        if (k.rc->priority == kDownPriority)
            fatEnd[static_cast<size_t>(k.r)] = 1;
    }
    for (int w = 0; w < m_n; ++w) {
        if (!fatEnd[static_cast<size_t>(w)])
            continue;
        const Disjunct* d = m_chosen[static_cast<size_t>(w)];
        const Connector* down = d ? FatEndConnector(d, kDownPriority) : nullptr;
        if (!down || down->label < 0 || static_cast<size_t>(down->label) >= t.labels.size())
            ThrowParserLimit("conjunction word without its and-list");
        const FatOrigin origin = OriginOf(t, d, down->label);
        // The word's other links: its own connector's place in the element (0
        // for its "up" connector), the connector at the other end and which
        // side that is on. Its "down" links hold for any element that fits.
        struct Use {
            int position;
            const Connector* own;
            const Connector* other;
            bool otherOnRight;
        };
        std::vector<Use> uses;
        for (int i = 0; i < m_numLinks; ++i) {
            const Link& k = m_links[i];
            if (k.l < 0 || k.lc->label < -1 || (k.l != w && k.r != w))
                continue;
            const Connector* own = k.l == w ? k.lc : k.rc;
            if (own->priority == kDownPriority)
                continue;
            int position = own->priority == kUpPriority ? 0 : ElementPosition(origin, PositionIn(d, own));
            if (own->priority == 0 && position == 0)
                ThrowParserLimit("connector outside its and-list element");
            uses.push_back(Use{position, own, k.l == w ? k.rc : k.lc, k.l == w});
        }
        const AndLabel& label = t.labels[static_cast<size_t>(down->label)];
        for (size_t e = 0; e < label.elements.size(); ++e) {
            if (!OtherElementFits(down->text, label.texts[e]))
                continue;
            const Disjunct* f = label.elements[e];
            bool serves = true;
            for (const Use& u : uses) {
                Connector mine = *u.own;
                if (u.position != 0) {
                    const Connector* c = AtPosition(f, u.position);
                    if (!c) {
                        serves = false;
                        break;
                    }
                    mine = *c;
                } else {
                    // The "up" connector names, under its own label, the
                    // element that holds what this element would give up.
                    if (u.own->label < 0 || static_cast<size_t>(u.own->label) >= t.labels.size())
                        ThrowParserLimit("and-list label missing");
                    mine.text = UpTextFor(f, origin, u.own->label);
                }
                bool ok = u.otherOnRight ? MatchConnectors(&mine, u.other) : MatchConnectors(u.other, &mine);
                if (!ok) {
                    serves = false;
                    break;
                }
            }
            if (serves)
                return false; // the linkage made with that element is the one kept
        }
    }
    return true;
}

// The text of the "up" connector that the fat form of element f would have,
// cut as `origin` says, under label `upLabel`: the text of the element of
// that label with the same connectors (texts and multi flags) as the cut.
const char* FatLinkage::UpTextFor(const Disjunct* f, const FatOrigin& origin, int upLabel) const
{
    const ConjunctionTables& t = *m_s->andTables;
    const AndLabel& up = t.labels[static_cast<size_t>(upLabel)];
    auto sameCut = [&](const Disjunct* e) {
        const Connector* a = f->left;
        const Connector* b = e->left;
        for (int i = 0; i < origin.cutLeft; ++i, a = a->next, b = b->next)
            if (!a || !b || a->multi != b->multi || std::strcmp(a->text, b->text) != 0)
                return false;
        if (b)
            return false;
        a = f->right;
        b = e->right;
        for (int i = 0; i < origin.cutRight; ++i, a = a->next, b = b->next)
            if (!a || !b || a->multi != b->multi || std::strcmp(a->text, b->text) != 0)
                return false;
        return !b;
    };
    for (size_t e = 0; e < up.elements.size(); ++e)
        if (sameCut(up.elements[e]))
            return up.texts[e];
    ThrowParserLimit("and-list element missing");
}
