// Parsing whole sentences with the fixture grammar: null counts, limits,
// sampling and ordering, the post-processor seam, and the faults mended.
#include "fixture_grammar.h"
#include "parser/core/parser_error.h"
#include "parser/count/parse_set.h"
#include "parser/disjunct/build_disjuncts.h"
#include "parser/prepare/prepare.h"
#include "parser/postprocess/post_processor.h"
#include "parser/sentence/linkage.h"
#include "parser/sentence/sentence.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <string>

using fixture::Dictionary;

namespace {

std::string Repeat(const char* word, int n)
{
    std::string text;
    for (int i = 0; i < n; ++i)
        text += std::string(word) + " ";
    return text;
}

} // namespace

TEST(Sentence, FixtureLoads)
{
    ASSERT_TRUE(Dictionary().IsLoaded()) << LastGrammarErrorText();
    EXPECT_TRUE(Dictionary().leftWallDefined);
    EXPECT_TRUE(Dictionary().rightWallDefined);
    EXPECT_TRUE(Dictionary().unknownWordDefined);
    EXPECT_TRUE(Dictionary().capitalizedWordsDefined);
    EXPECT_TRUE(Dictionary().numbersDefined);
    EXPECT_TRUE(Dictionary().hyphenatedWordsDefined);
    EXPECT_NE(Dictionary().andableConnectors, nullptr);
    EXPECT_NE(Dictionary().unlimitedConnectors, nullptr);
    EXPECT_EQ(Dictionary().postProcessor, nullptr);
}

TEST(Sentence, NullCounts)
{
    struct Case {
        const char* text;
        int valid; // -1: at least one
        int nulls;
    } cases[] = {
        {"send me new mail", -1, 0},
        {"send me new mail the", -1, 1},
        {"send me new mail the the", -1, 2},
        {"the the the the the the the the", 0, 6}, // needs 9: gives up after 6
    };
    for (const Case& c : cases) {
        fixture::Options o;
        CSentence s(c.text, &Dictionary());
        ASSERT_TRUE(s.IsValid()) << c.text;
        int valid = s.Parse(o.p);
        if (c.valid < 0)
            EXPECT_GE(valid, 1) << c.text;
        else
            EXPECT_EQ(valid, c.valid) << c.text;
        EXPECT_EQ(s.nullCount, c.nulls) << c.text;
        EXPECT_EQ(s.Parse(o.p), valid) << "a second parse starts over: " << c.text;
    }
}

TEST(Sentence, SentenceLength)
{
    fixture::Options o;
    CSentence ok(Repeat("the", 247).c_str(), &Dictionary()); // 249 words with the walls
    ASSERT_TRUE(ok.IsValid());
    EXPECT_EQ(ok.Parse(o.p), 0);
    CSentence tooLong(Repeat("the", 248).c_str(), &Dictionary()); // 250
    ASSERT_TRUE(tooLong.IsValid());
    EXPECT_THROW(tooLong.Parse(o.p), ParserLimitException);
}

TEST(Sentence, FailedConstructionParsesToNothing)
{
    fixture::Options o;
    for (const char* text : {"", "   ", "word,,,,,,,,,,"}) {
        CSentence s(text, &Dictionary());
        EXPECT_FALSE(s.IsValid()) << text;
        EXPECT_EQ(s.Parse(o.p), 0) << text;
        EXPECT_EQ(s.numLinkagesFound, 0);
        EXPECT_FALSE(s.parseInfo);
        EXPECT_THROW(CLinkage(0, &s, o.p), ParserLimitException);
    }
    CGrammarDictionary broken("no-such-file.dict", nullptr, nullptr, 0, nullptr);
    CSentence s("send me mail", &broken);
    EXPECT_FALSE(s.IsValid());
    EXPECT_EQ(s.Parse(o.p), 0);
}

TEST(Sentence, OrderIsStableAndExplicit)
{
    fixture::Options o;
    CSentence s("show the mail from john in the inbox folder", &Dictionary());
    ASSERT_GE(s.Parse(o.p), 2);
    ASSERT_EQ(s.numLinkagesPostProcessed, s.numLinkagesFound);
    for (size_t i = 1; i < s.linkageInfo.size(); ++i) {
        int c = CompareLinkages(&s.linkageInfo[i - 1], &s.linkageInfo[i]);
        EXPECT_LE(c, 0);
        if (c == 0) {
            EXPECT_LT(s.linkageInfo[i - 1].index, s.linkageInfo[i].index) << "ties keep enumeration order";
        }
    }
    // Every record is a different linkage.
    std::set<int> indices;
    for (const LinkageInfo& li : s.linkageInfo)
        indices.insert(li.index);
    EXPECT_EQ(indices.size(), s.linkageInfo.size());
}

TEST(Sentence, SamplingSpreadsTheIndices)
{
    fixture::Options o;
    o.p->linkageLimit = 2;
    CSentence s("show the mail from john in the inbox folder", &Dictionary());
    s.Parse(o.p);
    int n = s.numLinkagesFound;
    ASSERT_GE(n, 4);
    ASSERT_EQ(s.numLinkagesAlloced, 2);
    ASSERT_EQ(s.linkageInfo.size(), 2u);
    std::set<int> got;
    for (const LinkageInfo& li : s.linkageInfo)
        got.insert(li.index);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_LT(*got.begin(), n / 2) << "one from each half";
    EXPECT_GE(*got.rbegin(), n / 2);
    CSentence again("show the mail from john in the inbox folder", &Dictionary());
    again.Parse(o.p);
    std::set<int> second;
    for (const LinkageInfo& li : again.linkageInfo)
        second.insert(li.index);
    EXPECT_EQ(second, got) << "the same sentence always gets the same sample";
}

namespace {
double g_now = 0;
double SteppingClock()
{
    g_now += 0.5;
    return g_now;
}
} // namespace

TEST(Sentence, TimeAndMemoryLimitsCutTheParseShort)
{
    {
        fixture::Options o;
        SetParserClock(SteppingClock);
        ParseOptionsSetTimeLimit(o.p, 1);
        ResetResources(o.p->resources);
        CSentence s("show the mail from john in the inbox folder", &Dictionary());
        EXPECT_EQ(s.Parse(o.p), 0);
        SetParserClock(nullptr);
    }
    {
        fixture::Options o;
        ParseOptionsSetMemoryLimit(o.p, 1);
        CSentence s("send me new mail", &Dictionary());
        EXPECT_EQ(s.Parse(o.p), 0) << "exhausted before the parse starts";
        ResetResources(o.p->resources);
        ParseOptionsSetMemoryLimit(o.p, kNoMemoryLimit);
        EXPECT_GE(s.Parse(o.p), 1);
    }
    {
        // A limit that the parse's own tables cross: cut short during counting.
        fixture::Options o;
        CSentence s("show the mail from john in the inbox folder", &Dictionary());
        ParseOptionsSetMemoryLimit(o.p, static_cast<int>(GetParserMemoryCounters().inUse + 4096));
        EXPECT_EQ(s.Parse(o.p), 0);
        EXPECT_TRUE(o.p->resources->memoryExhausted);
    }
}

namespace {

// Stands in for the rule-driven post-processor: rejects indirect objects and
// puts every link into domain "m". Throws once when asked to.
class TestPostProcessor : public CPostProcessor {
public:
    static int throwsLeft;
    static int instances;
    TestPostProcessor() { ++instances; }
    ~TestPostProcessor() override { --instances; }
    static int firstPasses;
    void FirstPass(const PostProcessInput&) override { ++firstPasses; }
    PostProcessResult Process(const PostProcessInput& in) override
    {
        if (throwsLeft > 0) {
            --throwsLeft;
            throw ParserLimitException{"post-processing failed"};
        }
        PostProcessResult r;
        r.domains.assign(static_cast<size_t>(in.numLinks), {"m"});
        for (int i = 0; i < in.numLinks; ++i)
            if (std::strcmp(in.links[i].name, "Y") == 0) {
                r.violated = true;
                r.violation = "no indirect objects";
            }
        return r;
    }
    void ResetLinkage() override {}
    static int sentenceResets;
    void ResetSentence() override { ++sentenceResets; }
};
int TestPostProcessor::sentenceResets = 0;
int TestPostProcessor::throwsLeft = 0;
int TestPostProcessor::firstPasses = 0;
int TestPostProcessor::instances = 0;

CPostProcessor* MakeTestPostProcessor(const char*, const char*, const void*, unsigned, GrammarEscapeCallback)
{
    return new TestPostProcessor;
}

} // namespace

TEST(Sentence, PostProcessorSeam)
{
    SetPostProcessorFactory(MakeTestPostProcessor);
    std::string text = fixture::FixtureText("fixture.dict");
    {
        testsupport::TempDir dir;
        testsupport::WriteFile(dir.file("g.dict"), PackGrammarFile(text));
        testsupport::WriteFile(dir.file("fixture-nouns.words"), PackGrammarFile(fixture::FixtureText("fixture-nouns.words")));
        fixture::ScopedCurrentDir cd(dir.path());
        CGrammarDictionary first("g.dict", "rules", nullptr, 0, nullptr);
        CGrammarDictionary second("g.dict", nullptr, nullptr, 0, nullptr);
        ASSERT_TRUE(first.IsLoaded());
        ASSERT_NE(first.postProcessor, nullptr);
        EXPECT_EQ(second.postProcessor, first.postProcessor) << "one post-processor for the process";
        EXPECT_EQ(TestPostProcessor::instances, 1);

        fixture::Options o;
        // A failure in the middle of a parse leaves nothing behind for the next one.
        TestPostProcessor::throwsLeft = 1;
        CSentence failing("send me new mail", &first);
        EXPECT_THROW(failing.Parse(o.p), ParserLimitException);
        EXPECT_FALSE(failing.sampler.InUse());

        CSentence s("send me new mail", &first);
        int valid = s.Parse(o.p);
        EXPECT_GE(valid, 1);
        EXPECT_GE(s.nullCount, 1) << "the only full linkage breaks a rule";
        ASSERT_GE(s.linkageInfo.size(), 1u);
        EXPECT_EQ(s.linkageInfo.front().violations, 0) << "valid linkages sort first";
        int resets = TestPostProcessor::sentenceResets;
        CLinkage l(0, &s, o.p);
        EXPECT_GT(TestPostProcessor::sentenceResets, resets)
            << "a linkage's post-processing leaves nothing of the sentence behind";
        ASSERT_GT(l.GetNumLinks(), 0);
        EXPECT_EQ(l.GetLinkNumDomains(0), 1);
        EXPECT_STREQ(l.GetLinkDomainNames(0).at(0), "m");
        EXPECT_EQ(l.GetViolationName(), nullptr);

        // Long sentences get a first pass over the chosen linkages first.
        TestPostProcessor::firstPasses = 0;
        EXPECT_EQ(s.firstPassDone, 0);
        std::string longLine = "show the mail from john in the inbox folder";
        CSentence shortOne(longLine.c_str(), &first);
        shortOne.Parse(o.p);
        EXPECT_EQ(TestPostProcessor::firstPasses, 0) << "under 30 words: no first pass";
        for (int i = 0; i < 4; ++i)
            longLine += " from john in the inbox folder";
        CSentence longOne(longLine.c_str(), &first);
        ASSERT_GE(longOne.numWords, o.p->twoPassLength);
        longOne.Parse(o.p);
        EXPECT_EQ(longOne.firstPassDone, 1);
        EXPECT_GT(TestPostProcessor::firstPasses, 0);

        // A parse whose linkages all break a rule keeps them, sorted, with the message.
        CSentence bad("send me mail", &first);
        o.p->maxNullCount = 0;
        EXPECT_EQ(bad.Parse(o.p), 0);
        EXPECT_GE(bad.numLinkagesPostProcessed, 1);
        CLinkage b(0, &bad, o.p);
        EXPECT_STREQ(b.GetViolationName(), "no indirect objects");
    }
    EXPECT_EQ(TestPostProcessor::instances, 0) << "released with the last dictionary";
    SetPostProcessorFactory(nullptr);
}

TEST(Sentence, ParsesGiveBackTheirMemory)
{
    fixture::Options o;
    Dictionary(); // loaded before the count starts
    int64_t before = GetParserMemoryCounters().inUse;
    for (int round = 0; round < 3; ++round) {
        for (const char* text : {"send me new mail", "show the mail from john in the inbox folder",
                                 "xyzzy foo bar send", "the the the the the the the the"}) {
            CSentence s(text, &Dictionary());
            s.Parse(o.p);
            if (s.numLinkagesPostProcessed > 0) {
                CLinkage l(0, &s, o.p);
                delete l.GetWordLinkages();
            }
        }
        EXPECT_EQ(GetParserMemoryCounters().inUse, before) << "round " << round;
    }
}

namespace {
// Reads as the start of the line's budget until `g_readsLeft` reads are used
// up, then as a second later: the budget runs out at that read.
int g_readsLeft = 0;
double CountdownClock() { return g_readsLeft-- > 0 ? 0.0 : 1.0; }
} // namespace

TEST(Sentence, RequestLineBudgetCutsAtAnyPointAndLeavesAUsableResult)
{
    fixture::Options o;
    SetParserClock(CountdownClock);
    g_readsLeft = 1000000;
    ParseOptionsStartRequestLineBudget(o.p);
    EXPECT_EQ(ParseOptionsGetTimeLimitMs(o.p), kRequestParseTimeMs);
    EXPECT_EQ(ParseOptionsGetMemoryLimit(o.p), GetParserMemoryCounters().inUse + kRequestLineMemoryBytes);
    // Lines through every stage: conjunction pruning and and-lists, the second
    // preparation for null words, counting and sampling.
    const char* const lines[] = {
        "show me the mail and send him the files",
        "send mail, files or messages",
        "send me new mail please",
        "show the mail from john in the inbox folder",
    };
    for (const char* line : lines) {
        g_readsLeft = 1000000;
        ParseOptionsStartRequestLineBudget(o.p);
        CSentence whole(line, &Dictionary());
        int full = whole.Parse(o.p);
        ASSERT_GT(full, 0) << line;
        ASSERT_FALSE(ParseOptionsResourcesExhausted(o.p)) << line;
        bool completed = false;
        // Every early stopping point, then ever wider steps through the count.
        for (int reads = 0; reads < 1000000 && !completed; reads += 1 + reads / 16) {
            g_readsLeft = 1000000;
            ParseOptionsStartRequestLineBudget(o.p);
            g_readsLeft = reads;
            CSentence s(line, &Dictionary());
            int valid = s.Parse(o.p);
            bool cut = o.p->resources->timerExpired != 0;
            completed = !cut;
            if (!cut) {
                EXPECT_EQ(valid, full) << line << ", budget spent after " << reads << " reads";
                continue;
            }
            // Cut short: nothing, or linkages found in time that can be read.
            EXPECT_LE(valid, full) << line;
            if (valid > 0) {
                CLinkage l(0, &s, o.p);
                EXPECT_GT(l.GetNumLinks(), 0) << line;
            }
            if (HasFailure())
                break;
        }
        EXPECT_TRUE(completed) << line << ": the parse never finished within the budget";
    }
    SetParserClock(nullptr);
}

namespace {
// What any linkage the parser hands out must be, however its parse ended:
// its links join two words left to right within the line and do not cross,
// the words shown left out ("[word]") are as many as the parse's null count,
// and no link reaches a word left out.
void ExpectProperLinkage(const CSentence& s, CLinkage& l)
{
    int shownNull = 0;
    for (int w = 0; w < l.GetNumWords(); ++w) {
        const char* word = l.GetWord(w);
        ASSERT_NE(word, nullptr);
        shownNull += word[0] == '[';
    }
    EXPECT_EQ(shownNull, s.nullCount);
    for (int sub = 0; sub < l.GetNumSublinkages(); ++sub) {
        ASSERT_TRUE(l.SetCurrent(sub));
        for (int i = 0; i < l.GetNumLinks(); ++i) {
            int a = l.GetLinkLeftWord(i), b = l.GetLinkRightWord(i);
            if (a < 0)
                continue;
            ASSERT_LT(a, b) << "link " << i << " of sublinkage " << sub;
            ASSERT_LT(b, s.numWords);
            EXPECT_NE(l.GetWord(a)[0], '[') << "a link reaches a word left out";
            EXPECT_NE(l.GetWord(b)[0], '[') << "a link reaches a word left out";
            for (int j = 0; j < l.GetNumLinks(); ++j) {
                int c = l.GetLinkLeftWord(j), d = l.GetLinkRightWord(j);
                EXPECT_FALSE(c >= 0 && a < c && c < b && b < d)
                    << "links " << a << "-" << b << " and " << c << "-" << d << " cross";
            }
        }
    }
    l.SetCurrent(0);
}

// Long request lines over the fixture's words: noun phrases joined by
// conjunctions, the words in a fixed random order, and a pasted paragraph
// that the grammar mostly does not know.
std::string LongLine(int kind, int words)
{
    const char* const phrases[] = {"the new mail", "all old files", "my big report", "the messages from john",
                                   "the weather in paris", "your unread reports"};
    const char* const joins[] = {"and", "or", "but", ","};
    const char* const vocabulary[] = {"send", "show", "me", "him", "the", "all", "my", "new", "old", "mail",
                                      "files", "report", "from", "to", "in", "and", "or", "please", "now", ","};
    const char* const prose[] = {"Hi", "all,", "as", "discussed", "we", "will", "move", "the", "review", "to",
                                 "Thursday", "so", "please", "send", "me", "your", "figures", "and", "the", "old",
                                 "reports", "from", "the", "shared", "folder", "by", "Wednesday."};
    std::string line;
    int n = 0;
    unsigned random = 12345u + static_cast<unsigned>(words);
    auto add = [&](const std::string& part) {
        line += (line.empty() ? "" : " ") + part;
        n += 1 + static_cast<int>(std::count(part.begin(), part.end(), ' '));
    };
    if (kind == 0)
        add("please send me");
    for (int i = 0; n < words; ++i) {
        switch (kind) {
        case 0:
            add(phrases[i % 6]);
            if (n < words)
                add(joins[i % 4]);
            break;
        case 1:
            random = random * 1103515245u + 12345u;
            add(vocabulary[(random >> 8) % (sizeof vocabulary / sizeof *vocabulary)]);
            break;
        default:
            add(prose[i % (sizeof prose / sizeof *prose)]);
            break;
        }
    }
    return line;
}
} // namespace

// However long the line, once its budget is spent the parse ends with nothing
// or with linkages found in time that can be read, and the line is answered
// as not understood or from that reading. The clock is ours: the budget runs
// out after a given number of reads, whatever the machine's speed.
TEST(Sentence, LongLinesEndWithinTheBudgetWithNothingOrAReading)
{
    fixture::Options o;
    SetParserClock(CountdownClock);
    const char* const kinds[] = {"conjunctions", "random words", "pasted paragraph"};
    for (int kind = 0; kind < 3; ++kind)
        for (int words : {40, 60, 100, 200, 230}) {
            const std::string line = LongLine(kind, words);
            for (int reads : {0, 1, 30, 300, 3000}) {
                SCOPED_TRACE(std::to_string(words) + " words, " + kinds[kind] + ", budget spent after " +
                             std::to_string(reads) + " clock reads");
                g_readsLeft = 1000000;
                ParseOptionsStartRequestLineBudget(o.p);
                g_readsLeft = reads;
                CSentence s(line.c_str(), &Dictionary());
                ASSERT_TRUE(s.IsValid());
                int valid = s.Parse(o.p);
                // Spent before the parse began: nothing is found.
                if (reads == 0)
                    EXPECT_EQ(valid, 0);
                if (valid == 0)
                    continue;
                CLinkage l(0, &s, o.p);
                std::unique_ptr<std::vector<WordLinkage>> links(l.GetWordLinkages());
                ASSERT_TRUE(links);
                EXPECT_FALSE(links->empty());
                ExpectProperLinkage(s, l);
            }
        }
    // The memory side of the budget: a line whose parse needs more than is
    // left ends the same way.
    g_readsLeft = 1000000;
    for (int kind = 0; kind < 3; ++kind) {
        SCOPED_TRACE(std::string("200 words, ") + kinds[kind] + ", no memory to spare");
        ParseOptionsStartRequestLineBudget(o.p);
        ParseOptionsSetMemoryLimit(o.p, static_cast<int>(GetParserMemoryCounters().inUse) + 4096);
        CSentence s(LongLine(kind, 200).c_str(), &Dictionary());
        EXPECT_EQ(s.Parse(o.p), 0);
        EXPECT_TRUE(o.p->resources->memoryExhausted);
    }
    ParseOptionsSetMemoryLimit(o.p, kNoMemoryLimit);
    ParseOptionsSetTimeLimitMs(o.p, -1);
    SetParserClock(nullptr);
}

// A line longer than the tokenizer takes is not parsed at all.
TEST(Sentence, LineOverTheWordLimitIsNotParsed)
{
    fixture::Options o;
    CSentence s(LongLine(1, kMaxSentenceWords + 1).c_str(), &Dictionary());
    EXPECT_FALSE(s.IsValid());
    EXPECT_EQ(s.Parse(o.p), 0);
}

namespace {
double g_clockNow = 0;
double SetClock() { return g_clockNow; }
} // namespace

// Reading a linkage is part of the line's budget: once the time or the memory
// is spent, a conjunction linkage is read as its first sublinkage only, the
// same one a full reading starts with, instead of expanding every choice.
TEST(Sentence, ReadingALinkageEndsWithTheBudget)
{
    fixture::Options o;
    const char* line = "send mail, files or messages";
    CSentence s(line, &Dictionary());
    ASSERT_GT(s.Parse(o.p), 0);
    CLinkage whole(0, &s, o.p);
    ASSERT_GE(whole.GetNumSublinkages(), 3) << line;
    std::unique_ptr<std::vector<WordLinkage>> first(whole.GetWordLinkages());

    struct Case {
        const char* what;
        bool time;
    } cases[] = {{"time spent", true}, {"memory spent", false}};
    SetParserClock(SetClock);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_clockNow = 0;
        ParseOptionsStartRequestLineBudget(o.p);
        if (c.time)
            g_clockNow = 60;
        else
            ParseOptionsSetMemoryLimit(o.p, static_cast<int>(GetParserMemoryCounters().inUse) - 1);
        CLinkage cut(0, &s, o.p);
        EXPECT_EQ(cut.GetNumSublinkages(), 1);
        std::unique_ptr<std::vector<WordLinkage>> links(cut.GetWordLinkages());
        ASSERT_EQ(links->size(), first->size());
        for (size_t i = 0; i < links->size(); ++i)
            EXPECT_EQ((*links)[i].m_strLinkLabel, (*first)[i].m_strLinkLabel) << i;
        ExpectProperLinkage(s, cut);
    }
    SetParserClock(nullptr);
    ParseOptionsSetTimeLimitMs(o.p, -1);
    ParseOptionsSetMemoryLimit(o.p, kNoMemoryLimit);
    ParseOptionsResetResources(o.p);
    CLinkage again(0, &s, o.p);
    EXPECT_EQ(again.GetNumSublinkages(), whole.GetNumSublinkages()) << "with the budget back, every reading";
}

// The sentence's tables, the duplicate check's table and the expansion of
// expressions are parser memory that the memory limit reads; a linkage, which
// outlives the parse and is handed out, is external memory.
TEST(Sentence, ItsTablesAreCountedParserMemory)
{
    fixture::Options o;
    std::string line = Repeat("mail", 200);
    CSentence s(line.c_str(), &Dictionary());
    ASSERT_TRUE(s.IsValid());
    const size_t n = static_cast<size_t>(s.numWords);
    auto grows = [](const std::function<void()>& step) {
        ResetParserMemoryPeak();
        const int64_t before = GetParserMemoryCounters().inUse;
        step();
        return GetParserMemoryCounters().maxInUse - before;
    };
    EXPECT_GE(grows([&] { s.BuildDeletable(o.p); }), static_cast<int64_t>((n + 1) * (n + 1)));
    EXPECT_GE(grows([&] { s.BuildEffectiveDistance(o.p); }), static_cast<int64_t>(n * (n + 1) * sizeof(int16_t)));

    // Duplicate elimination: its table is two lists' heads per bucket.
    ParserArena arena;
    Disjunct* list = nullptr;
    const int count = 1000;
    for (int i = 0; i < count; ++i) {
        Disjunct* d = arena.New<Disjunct>();
        d->text = "mail.n";
        d->next = list;
        list = d;
    }
    EXPECT_GE(grows([&] { list = EliminateDuplicateDisjuncts(list); }),
              static_cast<int64_t>(2 * 2 * count * sizeof(Disjunct*)));
    EXPECT_EQ(CountDisjuncts(list), 1);

    // Expanding a word's expression into its alternatives: the builder holds
    // its clauses and their connectors, each in a list of its own, and both
    // are counted (16 alternatives of one connector each, no working lists).
    std::vector<const DictNode*> entries = Dictionary().Lookup("CSentenceParser");
    ASSERT_FALSE(entries.empty());
    ClauseBuilder builder;
    const int64_t beforeClauses = GetParserMemoryCounters().inUse;
    const ClauseList& clauses = builder.Build(entries[0]->exp);
    const int64_t held = GetParserMemoryCounters().inUse - beforeClauses;
    EXPECT_EQ(clauses.clauses.size(), 16u);
    EXPECT_EQ(clauses.pool.size(), 16u);
    EXPECT_GE(held, static_cast<int64_t>(clauses.clauses.capacity() * sizeof(ClauseList::Clause) +
                                         clauses.pool.capacity() * sizeof(ClauseConnector)))
        << "the clauses and their connectors are both counted";

    // A linkage: external memory while it lives, all of it given back.
    CSentence request("send me new mail", &Dictionary());
    ASSERT_GT(request.Parse(o.p), 0);
    const ParserMemoryCounters before = GetParserMemoryCounters();
    {
        CLinkage l(0, &request, o.p);
        EXPECT_GT(GetParserMemoryCounters().externalInUse, before.externalInUse + 4 * 8);
    }
    EXPECT_EQ(GetParserMemoryCounters().externalInUse, before.externalInUse);
}
