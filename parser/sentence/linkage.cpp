/*
 * Turns one of a sentence's stored linkage records into a readable linkage. The constructor
 * extracts the record's links into the sentence's parse info and labels every word. It then splits
 * a linkage with fat links into plain sublinkages, or takes it as one, and runs each sublinkage
 * through the post-processor to collect domains and any violation. The getters afterwards read the
 * sublinkage selected by `current`, which only SetCurrent moves. Link getters report a bad index
 * by setting errno to -1 and returning null or -1.
 */
#include "parser/sentence/linkage.h"

#include "parser/conjunction/fat_analysis.h"
#include "parser/core/parser_error.h"
#include "parser/count/parse_set.h"
#include "parser/dict/dictionary.h"
#include "parser/options/parse_options.h"
#include "parser/postprocess/post_processor.h"
#include "parser/sentence/sampling.h"
#include "parser/sentence/sentence.h"
#include "word_linkage.h"

#include <cerrno>
#include <cstring>

std::vector<std::string> ComputeLinkageWordLabels(const CSentence* sentence, const ParseOptions* options)
{
    const ParseInfo& pi = *sentence->parseInfo;
    const CGrammarDictionary* dict = sentence->dictionary;
    std::vector<std::string> labels(static_cast<size_t>(sentence->numWords));
    for (int w = 0; w < sentence->numWords; ++w) {
        std::string label = sentence->words[w].text;
        const Disjunct* d = pi.chosenDisjuncts[static_cast<size_t>(w)];
        if (d) {
            if (options->showWordForms) {
                // For an idiom word only the part of the disjunct text before its first '.' is
                // kept; strcspn gives the full length when there is no '.', so the whole text is
                // kept then.
                if (IsIdiomWord(d->text))
                    label.assign(d->text, std::strcspn(d->text, "."));
                else
                    label = d->text;
            }
        } else {
            // A word with no chosen disjunct is a null word in this linkage and is shown
            // bracketed, e.g. "dog" becomes "[dog]".
            label = "[" + sentence->words[w].text + "]";
        }
        labels[static_cast<size_t>(w)] = std::move(label);
    }
    // The wall labels overwrite whatever the first and last words got above; the numWords check
    // keeps front() and back() off an empty vector.
    if (dict->leftWallDefined && sentence->numWords > 0)
        labels.front() = "/////";
    if (dict->rightWallDefined && sentence->numWords > 0)
        labels.back() = "/////";
    return labels;
}

CLinkage::CLinkage(int index, CSentence* sentence_, ParseOptions* options_) : sentence(sentence_), options(options_)
{
    // An index equal to numLinkagesPostProcessed passes this check and is clamped below; only
    // larger or negative indices throw.
    if (!sentence || !sentence->parseInfo || index < 0 || index > sentence->numLinkagesPostProcessed ||
        sentence->linkageInfo.empty())
        ThrowParserLimit("linkage index out of range");
    // With three records, index 3 is taken as 2, the last one.
    if (index >= static_cast<int>(sentence->linkageInfo.size()))
        index = static_cast<int>(sentence->linkageInfo.size()) - 1;
    numWords = sentence->numWords;
    info = sentence->linkageInfo[static_cast<size_t>(index)];

    ParseInfo& pi = *sentence->parseInfo;
    // ExtractLinks must come before the labels: ComputeLinkageWordLabels reads the chosenDisjuncts
    // that this call fills for the record's sample.
    pi.ExtractLinks(info.index, sentence->sampler);
    for (const std::string& label : ComputeLinkageWordLabels(sentence, options))
        words.emplace_back(label.c_str(), label.size());

    // A conjunction linkage is read as one plain sublinkage per choice of its
    // conjunctions; an improper one as it stands. The reading is part of the
    // caller's budget: once it is spent, the linkage keeps the sublinkages
    // read so far (the first one always).
    ParserResources* budget = options ? options->resources : nullptr;
    LinkLists plain;
    if (HasFatLinks(pi.links, pi.N_links)) {
        plain = FatLinkage(sentence, pi.links, pi.N_links, pi.chosenDisjuncts).Sublinkages(nullptr, budget);
    } else {
        plain.emplace_back(pi.links, pi.links + pi.N_links);
        // A plain linkage has no names yet, so each link's label is merged here from its two
        // connector texts.
        for (Link& l : plain.back())
            l.name = LinkLabel(sentence, l.lc->text, l.rc->text);
    }
    CPostProcessor* pp = sentence->dictionary->postProcessor;
    for (CountedVector<Link>& links : plain) {
        // The budget is checked only once a sublinkage is stored, so an exhausted budget still
        // leaves exactly one sublinkage.
        if (!sublinkages.empty() && budget && ResourcesExhausted(budget))
            break;
        Sublinkage sub;
        for (const Link& l : links)
            sub.links.push_back(LinkageLink{l.l, l.r, l.lc->text, l.rc->text, l.name ? l.name : ""});
        sub.domains.resize(sub.links.size());
        // Improper fat linkages are not post-processed, so their links get no domains and no
        // violation.
        if (pp && !info.improperFat) {
            PostProcessResult result =
                pp->Process(PostProcessInput{sentence, numWords, links.data(), static_cast<int>(links.size())});
            // Domains are copied only when the result has one entry per link; otherwise every link
            // keeps the empty list made by the resize above.
            if (result.domains.size() == sub.links.size())
                for (size_t i = 0; i < result.domains.size(); ++i)
                    for (const std::string& name : result.domains[i])
                        sub.domains[i].emplace_back(name.c_str(), name.size());
            if (result.violated) {
                sub.hasViolation = true;
                sub.violation.assign(result.violation.c_str(), result.violation.size());
            }
            // The reset between sublinkages keeps each one's processing separate from the next.
            pp->ResetLinkage();
        }
        sublinkages.push_back(std::move(sub));
    }
    // What the post-processor gathered for this sentence goes too: a linkage
    // read later is checked against every rule, not only those the sampling
    // found relevant.
    if (pp)
        pp->ResetSentence();
    numSublinkages = static_cast<int>(sublinkages.size());
    current = 0;
}

bool CLinkage::SetCurrent(int i)
{
    if (i < 0 || i >= numSublinkages)
        return false;
    current = i;
    return true;
}

// This reads sublinkages[current] without a check, so it relies on current staying in range, which
// SetCurrent ensures.
int CLinkage::GetNumLinks() const { return static_cast<int>(sublinkages[static_cast<size_t>(current)].links.size()); }

const char* CLinkage::GetWord(int i) const
{
    if (i < 0 || i >= numWords) {
        // errno set to -1 is the error signal the link getters share with callers.
        errno = -1;
        return nullptr;
    }
    return words[static_cast<size_t>(i)].c_str();
}

bool CLinkage::ValidLink(int i) const
{
    if (i < 0 || i >= GetNumLinks()) {
        errno = -1;
        return false;
    }
    return true;
}

int CLinkage::GetLinkLeftWord(int i) const
{
    return ValidLink(i) ? sublinkages[static_cast<size_t>(current)].links[static_cast<size_t>(i)].l : -1;
}

int CLinkage::GetLinkRightWord(int i) const
{
    return ValidLink(i) ? sublinkages[static_cast<size_t>(current)].links[static_cast<size_t>(i)].r : -1;
}

const char* CLinkage::GetLinkLabel(int i) const
{
    return ValidLink(i) ? sublinkages[static_cast<size_t>(current)].links[static_cast<size_t>(i)].label.c_str()
                        : nullptr;
}

const char* CLinkage::GetLinkLeftConnector(int i) const
{
    return ValidLink(i) ? sublinkages[static_cast<size_t>(current)].links[static_cast<size_t>(i)].lc.c_str() : nullptr;
}

const char* CLinkage::GetLinkRightConnector(int i) const
{
    return ValidLink(i) ? sublinkages[static_cast<size_t>(current)].links[static_cast<size_t>(i)].rc.c_str() : nullptr;
}

int CLinkage::GetLinkNumDomains(int i) const
{
    // Here -1 marks a bad index, which keeps it apart from a valid link that has zero domains.
    return ValidLink(i) ? static_cast<int>(sublinkages[static_cast<size_t>(current)].domains[static_cast<size_t>(i)].size())
                        : -1;
}

std::vector<const char*> CLinkage::GetLinkDomainNames(int i) const
{
    std::vector<const char*> names;
    if (!ValidLink(i))
        return names;
    for (const ExternalString& s : sublinkages[static_cast<size_t>(current)].domains[static_cast<size_t>(i)])
        names.push_back(s.c_str());
    return names;
}

const char* CLinkage::GetViolationName() const
{
    const Sublinkage& s = sublinkages[static_cast<size_t>(current)];
    // The result is null when the current sublinkage broke no rule.
    return s.hasViolation ? s.violation.c_str() : nullptr;
}

std::vector<WordLinkage>* CLinkage::GetWordLinkages() const
{
    // The vector is allocated with new and handed back, so the caller must delete it.
    auto* list = new std::vector<WordLinkage>();
    const CGrammarDictionary* dict = sentence->dictionary;
    for (const LinkageLink& l : sublinkages[static_cast<size_t>(current)].links) {
        // A link whose left end is -1 is skipped, as every reader does.
        if (l.l == -1)
            continue;
        const char* left = words[static_cast<size_t>(l.l)].c_str();
        if ((l.l == 0 && dict->leftWallDefined) || (l.l == numWords - 1 && dict->rightWallDefined))
            left = "/////";
        list->push_back(WordLinkage(CString(left), CString(l.label.c_str()),
                                    CString(words[static_cast<size_t>(l.r)].c_str()), l.l, l.r));
    }
    return list;
}
