// Conjunctions: the and-lists of a sentence (the shapes the conjoined phrases
// share), the "fat" disjuncts they give the words, the special conjunction words
// (either, neither, not only, both, a comma before a conjunction), and the
// conjunction pass of pruning.
#pragma once
#include "parser/conjunction/disjunct_map.h"
#include "parser/core/parser_memory.h"
#include "parser/disjunct/connector.h"

#include <cstddef>
#include <unordered_map>
#include <vector>

class CSentence;
struct ParseOptions;
struct ParserResources;

// Labels of the special connectors that tie a conjunction to its partner word.
enum : int16_t {
    kCommaLabel = -2,
    kEitherLabel = -3,
    kNeitherLabel = -4,
    kNotButLabel = -5,
    kNotOnlyLabel = -6,
    kBothLabel = -7,
};

constexpr uint8_t kUpPriority = 1;
constexpr uint8_t kDownPriority = 2;

// The most elements one and-list may hold. The combinations of a label grow as
// the powers of two of its distinct cut-downs, so the bound keeps the building
// of the lists, and of every conjunction word's disjuncts from them, within
// reach on a line that meets no time or memory limit. None is ever dropped to
// stay under it: a line whose conjunctions would make more is the parser's
// limit error, and so not understood, as one that meets the memory limit.
constexpr size_t kMaxAndListElements = 4096;

struct AndLabel {
    CountedVector<Disjunct*> elements; // cut-downs of one shape, and their combinations
    CountedVector<const char*> texts;  // per element: its and-connector texts
};

// Where a disjunct of a conjunction word or of a comma came from: the element
// of an and-list, and how its own lists stand to that element's. A fat form
// lacks the first `cutLeft` and `cutRight` connectors of the element's lists
// and has an "up" connector at the head of its right (upSide 1) or left (-1)
// list instead; the comma's "up" connector names its own element.
struct FatOrigin {
    int label = -1, element = -1;
    int cutLeft = 0, cutRight = 0;
    int upSide = 0;
    bool upIsOwnElement = false;
};

struct ConjunctionTables {
    CountedVector<AndLabel> labels;
    CountedVector<CountedVector<int>> hash = CountedVector<CountedVector<int>>(1024);
    DisjunctMap<FatOrigin> madeFrom;
};

// The position in the and-list element that a connector at position k of the
// disjunct made from it has (k > 0 the k-th right connector, -k the k-th left);
// 0 when it stands for none of the element's connectors.
int ElementPosition(const FatOrigin& origin, int k);

// Same shape: equally long lists whose connectors have equal labels and equal
// upper-case parts.
bool SameDisjunctType(const Disjunct* a, const Disjunct* b);
// Same connectors: equal labels, multi flags and texts.
bool SameDisjunct(const Disjunct* a, const Disjunct* b);
// Subscript-wise intersection: equal characters stay, "*" gives way, a conflict
// becomes "^"; the longer text's tail is kept.
const char* IntersectTexts(CSentence* sentence, const char* s, const char* t);

// Builds the and-lists and gives every word its fat disjuncts (the sentence has
// a conjunction); then the special conjunction words. Stops early, leaving the
// words as they are, once the parse's time or memory is spent. With
// `simplePruneFollows`, it leaves out the disjuncts that SimplePrune's first
// pass would remove before they could serve any other.
void BuildConjunctionDisjuncts(CSentence* sentence, ParserResources* resources, bool simplePruneFollows);
// Keeps the disjuncts that can take part in a linkage in which the stretches a
// conjunction makes deletable are left out.
void ConjunctionPrune(CSentence* sentence, ParseOptions* options);
// Removes disjuncts one of whose connectors has no partner on its side. Stops
// early once the parse's time or memory is spent (`resources` may be null).
void SimplePrune(CSentence* sentence, ParserResources* resources);
