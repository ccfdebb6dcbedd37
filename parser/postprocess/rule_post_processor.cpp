/*
 * Checks a linkage against post-processing rules held in a PPKnowledge and reports the domains of
 * each link. Process collects, once per sentence, the "one" and "none" rules relevant to the link
 * names FirstPass gathered, then tests the "one" rules on the whole linkage. If none fails, it
 * builds a graph of the non-ignored links and grows a domain from each domain-starting link by a
 * depth-first walk. It then sorts and nests the domains and checks the one, none, cycle, connected
 * and bounded rules in that order, returning the first failing message. The input's sentence
 * pointer decides when per-sentence state resets, while graph, visited and stack buffers are
 * reused from linkage to linkage.
 */
#include "parser/postprocess/rule_post_processor.h"

#include "parser/core/parser_error.h"
#include "parser/disjunct/connector.h"

#include <algorithm>

namespace {
enum WalkKind { kStarterWalk, kInclusiveWalk, kBoundedWalk };

// A linear search; the lists it scans are a domain's links or the ignored indices.
bool Contains(const CountedVector<int>& v, int x) { return std::find(v.begin(), v.end(), x) != v.end(); }
} // namespace

CRulePostProcessor::CRulePostProcessor(std::unique_ptr<PPKnowledge> knowledge) : m_knowledge(std::move(knowledge)) {}

void CRulePostProcessor::ResetSentence()
{
    // Drops the relevant-rule state and the violation counters together.
    m_relevantLinks.Clear();
    m_relevantSelectors.Clear();
    m_relevantCollected = false;
    m_relevantOne.clear();
    m_relevantNone.clear();
    m_violationsBeforeDomains = m_violationsAfterDomains = 0;
    m_sentence = nullptr;
}

void CRulePostProcessor::FirstPass(const PostProcessInput& in)
{
    // The relevant rules belong to one sentence: a different one starts afresh.
    if (in.sentence != m_sentence) {
        // Both FirstPass and Process compare the sentence, so whichever sees a new one first
        // resets.
        ResetSentence();
        m_sentence = in.sentence;
    }
    // Links with l == -1 or no name add nothing; names gather across every linkage passed in for
    // the sentence.
    for (int i = 0; i < in.numLinks; ++i)
        if (in.links[i].l != -1 && in.links[i].name)
            m_relevantLinks.Insert(in.links[i].name);
}

bool CRulePostProcessor::Relevant(int rule, const CountedVector<int>& relevant) const
{
    // With no link names gathered, every rule counts as relevant, so Process without FirstPass
    // checks all of them.
    return m_relevantLinks.Empty() || Contains(relevant, rule);
}

void CRulePostProcessor::BuildGraph(const PostProcessInput& in)
{
    // Emptied, not rebuilt: the lists keep their memory from linkage to linkage.
    m_adjacency.resize(static_cast<size_t>(in.numWords));
    for (CountedVector<Adjacent>& a : m_adjacency)
        a.clear();
    m_ignored.clear();
    for (int i = 0; i < in.numLinks; ++i) {
        const Link& l = in.links[i];
        // A negative left word marks an unused link slot.
        if (l.l < 0)
            continue;
        // An ignored link is kept out of the graph, but its index is kept for the cycle rules.
        if (m_knowledge->ignoreLinks.Match(l.name)) {
            m_ignored.push_back(i);
            continue;
        }
        // Each link goes on both of its words' lists, so the graph is undirected.
        m_adjacency[static_cast<size_t>(l.l)].push_back(Adjacent{i, l.r});
        m_adjacency[static_cast<size_t>(l.r)].push_back(Adjacent{i, l.l});
    }
}

// Depth first over the link graph; the kind decides where the domain stops.
void CRulePostProcessor::Walk(const PostProcessInput& in, Domain& d, int kind, int w, int root, int bound)
{
    // An explicit stack: a long chain of words must not exhaust the call stack.
    CountedVector<int>& stack = m_stack;
    stack.assign(1, w);
    // visited must be sized and cleared by the caller; BuildDomains does this before each walk.
    m_visited[static_cast<size_t>(w)] = 1;
    while (!stack.empty()) {
        int x = stack.back();
        stack.pop_back();
        // Every link from x to a word on its left is added, reached or not. Each link is taken
        // only from its right end and each word is popped once, so none is added twice.
        // Non-starter walks take no links at the root.
        if (kind == kStarterWalk || x != root)
            for (const Adjacent& a : m_adjacency[static_cast<size_t>(x)])
                if (a.word < x && a.link != d.starterLink)
                    d.links.push_back(a.link);
        // Pushed in reverse so that neighbours are taken in list order.
        for (auto it = m_adjacency[static_cast<size_t>(x)].rbegin(); it != m_adjacency[static_cast<size_t>(x)].rend();
             ++it) {
            int o = it->word;
            if (m_visited[static_cast<size_t>(o)])
                continue;
            // A starter walk begins at the link's right word and never enters the root, its left
            // word.
            if (kind == kStarterWalk && o == root)
                continue;
            // From the root, an inclusive walk steps only rightward, though later words may still
            // reach left of the root.
            if (kind == kInclusiveWalk && x == root && o < root)
                continue;
            // From the root, a bounded walk enters only words strictly between it and the bound:
            // for a link 3-7, it may step to 4, 5 or 6, but not to 2 or 7.
            if (kind == kBoundedWalk && x == root && (o < root || o >= bound))
                continue;
            // A restricted link leading left of both the root and the current word is not
            // followed.
            if (o < root && o < x && m_knowledge->restrictedLinks.Match(in.links[it->link].name))
                continue;
            // Words are marked when pushed, not when popped, so none enters the stack twice.
            m_visited[static_cast<size_t>(o)] = 1;
            stack.push_back(o);
        }
    }
}

void CRulePostProcessor::BuildDomains(const PostProcessInput& in)
{
    const PPKnowledge& k = *m_knowledge;
    m_domains.clear();
    for (int i = 0; i < in.numLinks; ++i) {
        const Link& l = in.links[i];
        if (l.l < 0 || k.ignoreLinks.Match(l.name))
            continue;
        int kind;
        if (k.domainStarterLinks.Match(l.name))
            kind = kStarterWalk;
        else if (k.inclDomainLinks.Match(l.name))
            kind = kInclusiveWalk;
        else if (k.onlyNoDomainStarterLinks.Match(l.name))
            kind = kBoundedWalk;
        else
            continue;
        // The domain count is capped at kMaxDomains; going past it throws a parser-limit
        // exception.
        if (static_cast<int>(m_domains.size()) >= kMaxDomains)
            ThrowParserLimit("too many domains");
        // The creation index is stored here for the sort's tie-break below.
        Domain d{l.name, i, -1, {}, {}, -1, static_cast<int>(m_domains.size())};
        // The starter link itself belongs to its domain always for inclusive links, and for
        // starter links only when it matches domainContainsLinks.
        if ((kind == kStarterWalk && k.domainContainsLinks.Match(l.name)) || kind == kInclusiveWalk)
            d.links.push_back(i);
        // A fresh visited array keeps each domain's walk independent of the others.
        m_visited.assign(static_cast<size_t>(in.numWords), 0);
        // A bounded walk starts at the left word with the right word as bound; the other kinds
        // start at the right word with the left as root.
        if (kind == kBoundedWalk)
            Walk(in, d, kind, l.l, l.l, l.r);
        else
            Walk(in, d, kind, l.r, l.l, 0);
        m_domains.push_back(std::move(d));
    }
    // Fewest links first; equal sizes keep their order of creation on every platform.
    std::stable_sort(m_domains.begin(), m_domains.end(), [](const Domain& a, const Domain& b) {
        if (a.links.size() != b.links.size())
            return a.links.size() < b.links.size();
        return a.order < b.order;
    });
    for (Domain& d : m_domains) {
        // The first starting-link pattern matching the domain's name sets its type; a domain no
        // pattern matches keeps its initial type.
        for (const StartingLink& s : k.startingLinks)
            if (PostProcessMatch(s.name.c_str(), d.starter)) {
                d.type = s.domain;
                break;
            }
    }
    // A domain's parent is the first later domain, in sorted order, holding all of its links,
    // stored as an index into the sorted list. A domain with no links takes the very next one.
    size_t n = m_domains.size();
    for (size_t a = 0; a < n; ++a) {
        for (size_t b = a + 1; b < n; ++b) {
            bool all = true;
            for (int li : m_domains[a].links)
                if (!Contains(m_domains[b].links, li)) {
                    all = false;
                    break;
                }
            if (all) {
                m_domains[a].parent = static_cast<int>(b);
                break;
            }
        }
    }
    // Each link goes into the innermost list of the first domain holding it, one of the smallest;
    // a link in no domain goes nowhere.
    for (int i = 0; i < in.numLinks; ++i)
        for (Domain& d : m_domains)
            if (Contains(d.links, i)) {
                d.innermost.push_back(i);
                break;
            }
}

bool CRulePostProcessor::Reachable(int from, int to, int withoutLink)
{
    if (from == to)
        return true;
    // The clear is needed because the connected check reads visited after a call: it then marks
    // exactly the words reached.
    std::fill(m_visited.begin(), m_visited.end(), 0);
    CountedVector<int>& stack = m_stack;
    stack.assign(1, from);
    m_visited[static_cast<size_t>(from)] = 1;
    while (!stack.empty()) {
        int x = stack.back();
        stack.pop_back();
        for (const Adjacent& a : m_adjacency[static_cast<size_t>(x)]) {
            // Passing -1 skips no link, since every stored link index is at least 0.
            if (a.link == withoutLink || m_visited[static_cast<size_t>(a.word)])
                continue;
            // Returning early leaves visited partial; only a search for a target no word has, such
            // as -1, marks all reachable words.
            if (a.word == to)
                return true;
            m_visited[static_cast<size_t>(a.word)] = 1;
            stack.push_back(a.word);
        }
    }
    return false;
}

const std::string* CRulePostProcessor::CheckDomainRules(const PostProcessInput& in)
{
    const PPKnowledge& k = *m_knowledge;
    // Only a domain's innermost links are seen, so a link counts for the smallest domain holding
    // it.
    auto containsOne = [&](const Domain& d, const char* selector) {
        for (int li : d.innermost)
            if (PostProcessMatch(selector, in.links[li].name))
                return true;
        return false;
    };
    auto containsName = [&](const Domain& d, const LinkSet& names) {
        for (int li : d.innermost)
            if (names.Match(in.links[li].name))
                return true;
        return false;
    };
    // A "one" rule fails for a domain with a selector link but none of the rule's links; a "none"
    // rule fails when both are present.
    for (size_t r = 0; r < k.oneRules.size(); ++r) {
        if (!Relevant(static_cast<int>(r), m_relevantOne))
            continue;
        const PPRule& rule = k.oneRules[r];
        for (const Domain& d : m_domains)
            if (containsOne(d, rule.selector.c_str()) && !containsName(d, rule.links))
                return &rule.message;
    }
    for (size_t r = 0; r < k.noneRules.size(); ++r) {
        if (!Relevant(static_cast<int>(r), m_relevantNone))
            continue;
        const PPRule& rule = k.noneRules[r];
        for (const Domain& d : m_domains)
            if (containsOne(d, rule.selector.c_str()) && containsName(d, rule.links))
                return &rule.message;
    }
    // Sized here because Reachable fills visited but never resizes it.
    m_visited.assign(static_cast<size_t>(in.numWords), 0);
    for (const PPRule& rule : k.cycleRules) {
        for (int i = 0; i < in.numLinks; ++i) {
            const Link& l = in.links[i];
            if (l.l < 0 || !rule.links.Match(l.name))
                continue;
            // An ignored link is not in the graph, so nothing is skipped for it. Any other link is
            // skipped, so its words must still be joined another way: for links 0-1, 1-2 and 0-2,
            // removing 0-2 still leaves 0-1-2.
            bool ignored = Contains(m_ignored, i);
            if (!Reachable(l.l, l.r, ignored ? -1 : i))
                return &rule.message;
        }
    }
    if (k.hasConnectedRule && in.numWords > 0) {
        // Ignored links connect nothing: a word held only by them counts as
        // unlinked, so a wall-to-wall link does not break every linkage.
        Reachable(0, -1, -1); // marks everything reachable from word 0
        for (int w = 0; w < in.numWords; ++w)
            if (!m_adjacency[static_cast<size_t>(w)].empty() && !m_visited[static_cast<size_t>(w)])
                return &k.connectedMessage;
    }
    for (const PPRule& rule : k.boundedRules) {
        for (const Domain& d : m_domains) {
            // Only domains of the rule's type are checked; a link whose left word lies left of the
            // starter link's left word fails the rule.
            if (d.type != rule.domain)
                continue;
            int root = in.links[d.starterLink].l;
            for (int li : d.links)
                if (in.links[li].l < root)
                    return &rule.message;
        }
    }
    return nullptr;
}

PostProcessResult CRulePostProcessor::Process(const PostProcessInput& in)
{
    PostProcessResult result;
    const PPKnowledge& k = *m_knowledge;
    if (in.sentence != m_sentence) {
        ResetSentence();
        m_sentence = in.sentence;
    }
    // Relevant rules are gathered once per sentence, and only when FirstPass supplied names; each
    // rule's selector is matched against the collected names.
    if (!m_relevantCollected && !m_relevantLinks.Empty()) {
        for (size_t r = 0; r < k.oneRules.size(); ++r)
            if (m_relevantLinks.MatchBackward(k.oneRules[r].selector.c_str())) {
                m_relevantOne.push_back(static_cast<int>(r));
                m_relevantSelectors.Insert(k.oneRules[r].selector);
            }
        for (size_t r = 0; r < k.noneRules.size(); ++r)
            if (m_relevantLinks.MatchBackward(k.noneRules[r].selector.c_str())) {
                m_relevantNone.push_back(static_cast<int>(r));
                m_relevantSelectors.Insert(k.noneRules[r].selector);
            }
        m_relevantCollected = true;
    }

    // This pass runs before any domain is built and looks at every used link of the linkage; it
    // stops at the first failing rule.
    for (size_t r = 0; r < k.oneRules.size() && !result.violated; ++r) {
        if (!Relevant(static_cast<int>(r), m_relevantOne))
            continue;
        const PPRule& rule = k.oneRules[r];
        bool applies = false, kept = false;
        for (int i = 0; i < in.numLinks; ++i) {
            if (in.links[i].l < 0)
                continue;
            applies |= PostProcessMatch(rule.selector.c_str(), in.links[i].name);
            kept |= rule.links.Match(in.links[i].name);
        }
        if (applies && !kept) {
            result.violated = true;
            result.violation = rule.message;
        }
    }
    // A failure here skips graph and domain work, so result.domains stays empty.
    if (result.violated) {
        ++m_violationsBeforeDomains;
        return result;
    }

    BuildGraph(in);
    BuildDomains(in);
    // Even after a domain-rule failure, the domain lists below are still filled in.
    if (const std::string* message = CheckDomainRules(in)) {
        result.violated = true;
        result.violation = *message;
        ++m_violationsAfterDomains;
    }
    result.domains.assign(static_cast<size_t>(in.numLinks), {});
    for (const Domain& d : m_domains)
        for (int li : d.links) {
            auto& list = result.domains[static_cast<size_t>(li)];
            // Inserting at the front leaves each link's list in the reverse of the sorted order,
            // so its largest domain comes first; each entry is the type as a one-character string.
            list.insert(list.begin(), std::string(1, static_cast<char>(d.type)));
        }
    // Domains are dropped after each linkage; the graph buffers are kept.
    m_domains.clear();
    return result;
}

CPostProcessor* CreateRulePostProcessor(const char* dictionaryName, const char* ruleName, const void*, unsigned,
                                        GrammarEscapeCallback)
{
    // Without a rule name, no post-processor is made.
    if (!ruleName)
        return nullptr;
    return new CRulePostProcessor(OpenKnowledge(dictionaryName, ruleName));
}
