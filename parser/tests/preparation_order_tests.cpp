// The program's own grammar: a line prepared as the program prepares it reads
// exactly as it does prepared in full, record by record and in the same order
// (which linkage each record is, the readings of the sampled linkages, the
// linkage the engine offers), on generated request lines with lists, words
// that do not belong and every setting of null counts; and lines with nested
// lists read instead of ending in a limit error.
#include "fixture_grammar.h"
#include "preparation_corpus.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

CGrammarDictionary& ProgramGrammar()
{
    static std::unique_ptr<CGrammarDictionary> dict = std::make_unique<CGrammarDictionary>(
        VX_GRAMMAR_DIR "/VindalexW.Vqt", VX_GRAMMAR_DIR "/VindalexR.Vqt", nullptr, 0, nullptr);
    return *dict;
}

struct Reached {
    int parsed = 0, withNullWords = 0, conjunctions = 0, sampled = 0;
};

// Parses every line both ways and expects the same report; stops after a few
// lines that differ, each shown with both reports.
Reached ExpectSameAsFullPreparation(const std::vector<corpus::Line>& lines)
{
    fixture::Options o;
    Reached reached;
    int differing = 0;
    for (const corpus::Line& line : lines) {
        SCOPED_TRACE("\"" + line.text + "\", null counts " + std::to_string(line.nulls.min) + " to " +
                     std::to_string(line.nulls.max));
        corpus::Report now = corpus::ParseReport(line, ProgramGrammar(), o.p, false);
        corpus::Report full = corpus::ParseReport(line, ProgramGrammar(), o.p, true);
        EXPECT_FALSE(now.limitError) << now.text;
        if (now.text != full.text) {
            ADD_FAILURE() << "as the program prepares it:\n" << now.text << "prepared in full:\n" << full.text;
            if (++differing == 5)
                break;
        }
        reached.parsed += now.valid > 0;
        reached.withNullWords += now.valid > 0 && now.nullCount > 0;
        reached.conjunctions += now.conjunctions;
        reached.sampled += now.sampled;
    }
    return reached;
}

} // namespace

TEST(PreparationOrder, GeneratedRequestsReadAsPreparedInFull)
{
    ASSERT_TRUE(ProgramGrammar().IsLoaded()) << LastGrammarErrorText();
    // Requests of up to 14 words keep the run short under the sanitizers;
    // the comparison tool runs the long corpora.
    corpus::Generator generator(corpus::Vocabulary(ProgramGrammar()), 52, 14);
    std::vector<corpus::Line> lines;
    for (int i = 0; i < 1000; ++i)
        lines.push_back(generator.Request());
    Reached reached = ExpectSameAsFullPreparation(lines);
    // The lines reach what the comparison is about: null words, linkages
    // with conjunctions, and more linkages than are kept.
    EXPECT_GT(reached.withNullWords, 200);
    EXPECT_GT(reached.conjunctions, 200);
    EXPECT_GT(reached.sampled, 10);
}

TEST(PreparationOrder, GeneratedWordSequencesReadAsPreparedInFull)
{
    ASSERT_TRUE(ProgramGrammar().IsLoaded()) << LastGrammarErrorText();
    corpus::Generator generator(corpus::Vocabulary(ProgramGrammar()), 20261213);
    std::vector<corpus::Line> lines;
    for (int i = 0; i < 3000; ++i)
        lines.push_back(generator.RandomWords());
    Reached reached = ExpectSameAsFullPreparation(lines);
    EXPECT_GT(reached.withNullWords, 300);
    EXPECT_GT(reached.conjunctions, 10);
}

TEST(PreparationOrder, NestedListsWithNullWordsRead)
{
    ASSERT_TRUE(ProgramGrammar().IsLoaded()) << LastGrammarErrorText();
    // A list inside a conjunct of another, around words that do not link.
    const char* const lines[] = {
        "run the reports from john or the reports from john backups and the calendar or the big report",
        "send me the new or old reports and the calendar",
        "show me the letters from alice or bob and the notes from john and alice",
    };
    fixture::Options o;
    for (const char* text : lines) {
        corpus::Line line{text, {0, 6}};
        SCOPED_TRACE(text);
        corpus::Report now = corpus::ParseReport(line, ProgramGrammar(), o.p, false);
        EXPECT_FALSE(now.limitError) << now.text;
        EXPECT_GT(now.valid, 0) << now.text;
        EXPECT_TRUE(now.conjunctions) << now.text;
        EXPECT_EQ(now.text, corpus::ParseReport(line, ProgramGrammar(), o.p, true).text);
    }
}
