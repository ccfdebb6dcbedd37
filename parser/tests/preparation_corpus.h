// Generated request lines and what a parse makes of each, written out in full
// and in order: the counts, every sorted linkage record with the readings of
// its linkage, and the linkage the engine offers. Two preparations of the same
// line are the same when these texts are equal. Shared by the tests and the
// comparison tool that runs the long corpora.
#pragma once
#include "parser/core/parser_error.h"
#include "parser/dict/dictionary.h"
#include "parser/options/parse_options.h"
#include "parser/prepare/prepare.h"
#include "parser/sentence/linkage.h"
#include "parser/sentence/sentence.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace corpus {

// The null counts a line is parsed with: the program's (0 to 6, the first with
// a valid linkage), or one range of its own.
struct NullCounts {
    int min = 0, max = 6;
};

struct Line {
    std::string text;
    NullCounts nulls;
};

// The words a user can type: every entry of the dictionary without its
// subscript, but the reserved entries, the word classes and the idioms.
inline std::vector<std::string> Vocabulary(const CGrammarDictionary& dict)
{
    std::vector<std::string> words;
    std::vector<const DictNode*> stack{dict.root};
    while (!stack.empty()) {
        const DictNode* n = stack.back();
        stack.pop_back();
        if (!n)
            continue;
        stack.push_back(n->left);
        stack.push_back(n->right);
        std::string w = n->string;
        size_t dot = w.find('.');
        if (dot != std::string::npos && dot > 0)
            w = w.substr(0, dot);
        bool typed = !w.empty() && w[0] != '<' && w.find('_') == std::string::npos &&
                     std::none_of(w.begin(), w.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
        if (typed)
            words.push_back(w);
    }
    std::sort(words.begin(), words.end());
    words.erase(std::unique(words.begin(), words.end()), words.end());
    return words;
}

// Makes the lines of two kinds from one seed, the same lines on every run.
class Generator {
public:
    // Requests are kept to `maxWords` words.
    Generator(std::vector<std::string> vocabulary, uint32_t seed, int maxWords = 40)
        : m_words(std::move(vocabulary)), m_random(seed), m_maxWords(maxWords)
    {
    }

    // 3 to 12 words of the vocabulary, with up to two of them a conjunction
    // or a comma.
    Line RandomWords()
    {
        static const char* const joins[] = {"and", "or", ",", "but"};
        int length = 3 + Below(10);
        int joined = Below(3);
        std::vector<std::string> words;
        for (int i = 0; i < length; ++i)
            words.push_back(m_words.empty() ? "mail" : m_words[static_cast<size_t>(Below(static_cast<int>(m_words.size())))]);
        for (int j = 0; j < joined; ++j)
            words[static_cast<size_t>(1 + Below(length - 1))] = joins[Below(4)];
        return {Join(words), Nulls()};
    }

    // A request that lists things: a verb, noun phrases joined by "and", "or"
    // and commas, some with a list of their own inside ("the reports from
    // john or the reports from john backups", "new or old reports"), and one
    // to three words that do not belong (some of them unknown to the grammar).
    Line Request()
    {
        std::vector<std::string> words = RequestWords();
        for (int tries = 0; tries < 100 && static_cast<int>(words.size()) > m_maxWords; ++tries)
            words = RequestWords();
        if (static_cast<int>(words.size()) > m_maxWords)
            words.resize(static_cast<size_t>(std::max(m_maxWords, 1)));
        return {Join(words), Nulls()};
    }

private:
    std::vector<std::string> RequestWords()
    {
        static const char* const verbs[] = {"send me", "show me", "run", "forward", "please find", "let me see",
                                            "give him", "delete", "list", "print"};
        std::vector<std::string> words;
        Append(words, verbs[Below(10)]);
        int phrases = 2 + Below(3);
        for (int p = 0; p < phrases; ++p) {
            if (p > 0) {
                static const char* const joins[] = {"and", "or", "and", ",", "or", ", and"};
                Append(words, joins[Below(6)]);
            }
            NounPhrase(words, 0);
        }
        int junk = 1 + Below(3);
        for (int j = 0; j < junk; ++j) {
            static const char* const unknown[] = {"asap2", "zorbly", "xq", "blenk", "frumious", "kaptol"};
            std::string w = Below(3) == 0 ? std::string(unknown[Below(6)])
                                          : (m_words.empty() ? std::string("got")
                                                             : m_words[static_cast<size_t>(Below(static_cast<int>(m_words.size())))]);
            words.insert(words.begin() + 1 + Below(static_cast<int>(words.size())), w);
        }
        return words;
    }

    int Below(int n) { return n <= 1 ? 0 : static_cast<int>(m_random() % static_cast<uint32_t>(n)); }

    static void Append(std::vector<std::string>& words, const std::string& text)
    {
        std::istringstream in(text);
        for (std::string w; in >> w;)
            words.push_back(w);
    }

    static std::string Join(const std::vector<std::string>& words)
    {
        std::string line;
        for (const std::string& w : words)
            line += (line.empty() ? "" : " ") + w;
        return line;
    }

    void NounPhrase(std::vector<std::string>& words, int depth)
    {
        static const char* const determiners[] = {"the", "a", "my", "all the", "some", "his", "", "the"};
        static const char* const adjectives[] = {"new", "old", "big", "last", "urgent", "latest"};
        static const char* const nouns[] = {"reports", "report", "mail", "calendar", "files", "letters", "notes",
                                            "backups", "pictures", "messages", "week", "morning", "summary",
                                            "computers", "folder", "list"};
        static const char* const names[] = {"john", "alice", "bob", "the office", "the basement", "today"};
        static const char* const prepositions[] = {"from", "of", "in", "about", "for", "with"};
        Append(words, determiners[Below(8)]);
        if (Below(6) == 0) {
            // Joined adjectives: "new or old reports and the calendar" links
            // one conjunction to the other.
            Append(words, adjectives[Below(6)]);
            Append(words, Below(2) ? "or" : "and");
            Append(words, adjectives[Below(6)]);
        } else {
            for (int a = Below(4) / 2; a > 0; --a)
                Append(words, adjectives[Below(6)]);
        }
        Append(words, nouns[Below(16)]);
        if (Below(3) == 0) {
            Append(words, prepositions[Below(6)]);
            if (depth < 1 && Below(3) == 0) {
                // A list inside the phrase: "from john or the office".
                NounPhrase(words, depth + 1);
                Append(words, Below(2) ? "or" : "and");
                NounPhrase(words, depth + 1);
            } else {
                Append(words, names[Below(6)]);
            }
        }
    }

    NullCounts Nulls()
    {
        switch (Below(4)) {
        case 0:
        case 1:
            return {0, 6};
        case 2: {
            int k = Below(4);
            return {k, k};
        }
        default:
            return {1 + Below(2), 6};
        }
    }

    std::vector<std::string> m_words;
    std::mt19937 m_random;
    int m_maxWords;
};

// What a parse of the line gives, written out in order (`text`): the counts,
// each sorted record with its linkage's words and the links of every reading,
// the linkage the engine offers, or the parser's limit error. Beside it, what
// the line reached.
struct Report {
    std::string text;
    bool limitError = false;
    int valid = 0, nullCount = 0;
    bool sampled = false; // more linkages than the limit: the records are a sample
    bool conjunctions = false; // some record is of a linkage with conjunctions
};

inline Report ParseReport(const Line& line, CGrammarDictionary& dict, ParseOptions* options, bool full)
{
    Report report;
    SetFullPreparation(full);
    int min = options->minNullCount, max = options->maxNullCount;
    options->minNullCount = line.nulls.min;
    options->maxNullCount = line.nulls.max;
    std::ostringstream out;
    try {
        CSentence s(line.text.c_str(), &dict);
        int valid = s.Parse(options);
        report.valid = valid;
        report.nullCount = s.nullCount;
        report.sampled = s.numLinkagesFound > options->linkageLimit;
        out << "valid " << valid << " found " << s.numLinkagesFound << " kept " << s.numLinkagesAlloced
            << " analysed " << s.numLinkagesPostProcessed << " nulls " << s.nullCount << "\n";
        for (int k = 0; k < s.numLinkagesPostProcessed; ++k) {
            const LinkageInfo& i = s.linkageInfo[static_cast<size_t>(k)];
            report.conjunctions = report.conjunctions || i.fat != 0;
            out << "#" << k << " index " << i.index << " fat " << int{i.fat} << " canonical " << int{i.canonical}
                << " improper " << int{i.improperFat} << " domains " << int{i.inconsistentDomains} << " violations "
                << i.violations << " null " << i.nullWords << " cost " << i.disjunctCost << " and " << i.andCost
                << " length " << i.linkLength << "\n";
            CLinkage l(k, &s, options);
            out << " ";
            for (int w = 0; w < l.GetNumWords(); ++w)
                out << " " << (l.GetWord(w) ? l.GetWord(w) : "?");
            out << "\n";
            for (int r = 0; r < l.GetNumSublinkages(); ++r) {
                l.SetCurrent(r);
                out << "  |";
                for (int j = 0; j < l.GetNumLinks(); ++j)
                    if (l.GetLinkLeftWord(j) >= 0)
                        out << " " << l.GetLinkLeftWord(j) << "-" << l.GetLinkLabel(j) << "-" << l.GetLinkRightWord(j);
                out << "\n";
            }
        }
        if (valid > 0) {
            CLinkage offered(0, &s, options);
            std::unique_ptr<std::vector<WordLinkage>> links(offered.GetWordLinkages());
            out << "offered";
            if (links)
                for (const WordLinkage& w : *links)
                    out << " " << w.m_nLeftIndex << ":" << static_cast<const char*>(w.m_strLeftWord) << "-"
                        << static_cast<const char*>(w.m_strLinkLabel) << "-" << w.m_nRightIndex << ":"
                        << static_cast<const char*>(w.m_strRightWord);
            out << "\n";
        }
    } catch (const ParserLimitException& e) {
        out << "limit error: " << (e.reason ? e.reason : "?") << "\n";
        report.limitError = true;
    }
    options->minNullCount = min;
    options->maxNullCount = max;
    SetFullPreparation(false);
    report.text = out.str();
    return report;
}

} // namespace corpus
