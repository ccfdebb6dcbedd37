// The program's own grammar, as the build packs it: random lines of its words
// give the same result with the preparation's shortcuts as with the full
// preparation, and the same with the pruning passes as without them.
#include "fixture_grammar.h"
#include "preparation_corpus.h"
#include "prune_compare.h"
#include "parser/core/parser_error.h"
#include "parser/sentence/sentence.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

CGrammarDictionary& ProgramGrammar()
{
    static std::unique_ptr<CGrammarDictionary> dict = std::make_unique<CGrammarDictionary>(
        VX_GRAMMAR_DIR "/VindalexW.Vqt", VX_GRAMMAR_DIR "/VindalexR.Vqt", nullptr, 0, nullptr);
    return *dict;
}

using corpus::Vocabulary;

bool HasConjunction(const std::string& line)
{
    for (const char* c : {" and ", " or ", " but ", " nor ", " , "})
        if ((" " + line + " ").find(c) != std::string::npos)
            return true;
    return false;
}

std::string RandomLine(std::mt19937& random, const std::vector<std::string>& words, int length)
{
    // A third of the lines join two phrases, as requests that list things do.
    const char* const joins[] = {"and", "or", ","};
    std::string line;
    bool joined = random() % 3 == 0;
    for (int i = 0; i < length; ++i) {
        std::string w = words[random() % words.size()];
        if (joined && i == length / 2)
            w = joins[random() % 3];
        line += (i ? " " : "") + w;
    }
    return line;
}
} // namespace

TEST(ProgramGrammar, ShortcutsAndPruningChangeNoResultOnRandomLines)
{
    ASSERT_TRUE(ProgramGrammar().IsLoaded()) << LastGrammarErrorText();
    const std::vector<std::string> words = Vocabulary(ProgramGrammar());
    ASSERT_GT(words.size(), 100u) << "the vocabulary of the program's grammar";
    // The program's settings (null counts 0 to 6, the first with a valid
    // linkage), and complete linkages only, where the shortcuts differ most.
    fixture::Options program, complete;
    complete.p->maxNullCount = 0;
    std::mt19937 random(20261212);
    int parsed = 0, withConjunctions = 0;
    for (int round = 0; round < 120; ++round) {
        const std::string line = RandomLine(random, words, 3 + static_cast<int>(random() % 6));
        for (ParseOptions* o : {program.p, complete.p}) {
            SCOPED_TRACE(line + (o == complete.p ? " (complete linkages only)" : ""));
            int fullValid = 0, valid = 0;
            SetFullPreparation(true);
            std::set<std::string> full = Readings(line, o, true, fullValid, ProgramGrammar());
            SetFullPreparation(false);
            EXPECT_EQ(Readings(line, o, true, valid, ProgramGrammar()), full);
            EXPECT_EQ(valid, fullValid);
            parsed += valid > 0;

            int plainValid = 0;
            std::set<std::string> plain = Readings(line, o, false, plainValid, ProgramGrammar());
            EXPECT_EQ(valid > 0, plainValid > 0);
            if (HasConjunction(line)) {
                // An and-list is made from what pruning leaves: the ways of
                // finding one reading may differ in number, the readings not.
                ++withConjunctions;
                for (const std::string& r : full)
                    EXPECT_TRUE(plain.count(r)) << r;
            } else {
                Outcome pruned = ParseOnce(line, ProgramGrammar(), o, true);
                Outcome unpruned = ParseOnce(line, ProgramGrammar(), o, false);
                EXPECT_EQ(pruned.found, unpruned.found);
                EXPECT_EQ(pruned.nullCount, unpruned.nullCount);
                EXPECT_EQ(pruned.linkages, unpruned.linkages);
            }
        }
        if (HasFailure())
            return;
    }
    // The lines reach what the comparison is about.
    EXPECT_GT(parsed, 20);
    EXPECT_GT(withConjunctions, 20);
}
