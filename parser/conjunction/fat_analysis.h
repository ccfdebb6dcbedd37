// The analysis of a linkage with fat links: the word graph, the tree of the
// conjunctions' choices, and the plain sublinkage of each choice.
#pragma once
#include "parser/core/parser_memory.h"
#include "parser/disjunct/connector.h"

#include <vector>

class CSentence;
struct FatOrigin;
struct ParserResources;

// Links of the plain sublinkages, in counted parser memory.
using LinkLists = CountedVector<CountedVector<Link>>;
using LinkOrigins = CountedVector<CountedVector<int>>;

// A link counts as fat when either connector is a "down" connector.
bool HasFatLinks(const Link* links, int numLinks);

// One end of a link in the word graph of a linkage: the link, the word at the
// other end, and this end's direction (0 plain, 1 "down", -1 "up").
struct WordEdge {
    int link, word, dir;
};

// The heights of the words of a link graph whose word w has the edges
// edges[first[w] .. first[w + 1]): from each word in turn with height 250, a
// word not reached yet takes the height it is given and passes (height -
// direction) on to each neighbour in the order of its edges, depth first.
// Unreached words (none, once every word has started a walk) stay 0.
CountedVector<int> WordHeights(const CountedVector<WordEdge>& edges, const CountedVector<int>& first);

// The most sublinkages one linkage may expand into.
constexpr int kMaxSublinkages = kMaxLinks * 4;

class FatLinkage {
public:
    // `links` and `chosen` (per word) are the extracted linkage's.
    FatLinkage(CSentence* sentence, const Link* links, int numLinks, const std::vector<Disjunct*>& chosen);

    // The conjunction structure is not a proper tree.
    bool Improper() const { return m_violation; }
    // Throws the parser's limit exception past kMaxSublinkages.
    int NumChoices() const;
    // More choices than a linkage may expand into: the linkage cannot be used.
    bool TooManyChoices() const;
    // The plain linkages, one per choice of the conjunctions, in enumeration
    // order. With `origins`, each sublinkage's links are matched by the index
    // of the linkage's link that each was made from. With `resources`, the
    // expansion ends once they are exhausted, after the first sublinkage.
    LinkLists Sublinkages(LinkOrigins* origins = nullptr, ParserResources* resources = nullptr);
    // The spread of the conjuncts' sizes, summed over the conjunction words.
    int AndCost() const;
    // Of the equivalent ways to find this linkage, this is the one to keep: no
    // conjunction word could have used another element of its and-list, one
    // that its "down" connector would match as well, that serves every link
    // the word has.
    bool Canonical() const;

private:
    using Edge = WordEdge;
    // Each word's edges in one array: word w's are edges[first[w] .. first[w + 1]),
    // in the order of the links.
    struct Graph {
        struct Range {
            const Edge* from;
            const Edge* to;
            const Edge* begin() const { return from; }
            const Edge* end() const { return to; }
            bool empty() const { return from == to; }
        };
        Range operator[](size_t w) const { return {edges.data() + first[w], edges.data() + first[w + 1]}; }
        CountedVector<Edge> edges;
        CountedVector<int> first;
    };
    struct DisNode {
        CountedVector<int> cons, links;
        int word;
    };
    struct ConNode {
        CountedVector<int> choices;
        int current = 0;
        int word;
    };
    struct Pending {
        int link;
        char side; // 'l': the left end moves, 'r': the right end
    };

    int BuildDis(int w, int root);
    long long Count(int dis) const;
    bool AdvanceDis(int dis);
    bool AdvanceCon(int con);
    void Patch(int dis, const std::vector<Pending>& pending);
    const Connector* ElementConnector(int word, const Connector* old, int conjunctionWord) const;
    const char* UpTextFor(const Disjunct* f, const FatOrigin& origin, int upLabel) const;

    CSentence* m_s;
    const Link* m_links;
    int m_numLinks;
    const std::vector<Disjunct*>& m_chosen;
    int m_n;
    bool m_violation = false;
    Graph m_graph;
    CountedVector<int> m_rootOf;
    CountedVector<int> m_linkNode; // while building: the node each plain link was put in, -1 none
    CountedVector<int> m_stack;    // while building: words to visit, the nodes being built one above another
    CountedVector<DisNode> m_dis;
    CountedVector<ConNode> m_con;
    int m_root = -1;
    // patch of the current choice
    CountedVector<uint8_t> m_used, m_changed;
    CountedVector<int> m_newL, m_newR;
};
