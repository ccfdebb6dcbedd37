// The one phrasing table of the plug-ins: every request line of
// phrasing_table.tsv goes through the engine's own path - the rows of the
// plug-ins in the order the host loads them, a row tried only when its trigger
// word occurs in the line, the parse of the line with the row's dictionary
// (the plug-in's own grammar block when it carries one; one parse per
// dictionary for the line, shared by the rows that use it), the linkage the
// engine offers, link by link with the host's label and word tests - and the
// first plug-in whose reading takes it must be the row's, with the row's
// reading.
#include "phrasing_readers.h"

#include "parser/dict/dictionary.h"
#include "parser/options/parse_options.h"
#include "parser/sentence/linkage.h"
#include "parser/sentence/sentence.h"
#include "request_line_reading.h"
#include "testsupport/testsupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The engine offers the best linkage: the parser's first.
const int kLinkageOffered = 0;

std::string HostPath(const std::string& path)
{
#ifdef _WIN32
    return "Z:" + path;
#else
    return path;
#endif
}

std::string Lower(std::string s)
{
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The host's wake test: the trigger word up to its subscript occurs in the
// lower-cased line; "**" rows take whole mail, never a line.
bool TriggerWakes(const std::string& trigger, const std::string& lowerLine)
{
    if (trigger == "**")
        return false;
    std::string t = Lower(trigger.substr(0, trigger.find('.')));
    if (!t.empty() && t[0] == '*')
        return true;
    return lowerLine.find(t) != std::string::npos;
}

// The host's label test: the link's label cut to the row's length.
bool LabelMatches(const std::string& rowLabel, const std::string& linkLabel)
{
    return linkLabel.substr(0, rowLabel.size()) == rowLabel;
}

// The host's word test: the word, cut to the trigger's length and
// lower-cased, begins the trigger.
bool WordMatches(const std::string& trigger, const std::string& word)
{
    std::string w = Lower(word.substr(0, trigger.size()));
    return trigger.compare(0, w.size(), w) == 0;
}

std::vector<char> ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class Engine {
public:
    Engine()
        : m_base(std::make_unique<CGrammarDictionary>(HostPath(VX_GRAMMAR_DIR "/VindalexW.Vqt").c_str(),
                                                      Rules().c_str(), nullptr, 0, nullptr)),
          m_options(CreateParseOptions())
    {
    }
    ~Engine() { DeleteParseOptions(m_options); }
    bool Loaded() const { return m_base->IsLoaded(); }

    static std::string Rules() { return HostPath(VX_GRAMMAR_DIR "/VindalexR.Vqt"); }

    // The plug-in's own dictionary when it carries a grammar block, else the
    // start-up one.
    CGrammarDictionary* DictionaryOf(const std::string& plugin)
    {
        auto found = m_own.find(plugin);
        if (found == m_own.end()) {
            std::unique_ptr<CGrammarDictionary> own;
            m_blocks[plugin] = ReadBytes(HostPath(VX_PLUGIN_BLOCK_DIR "/" + plugin + ".block"));
            const std::vector<char>& block = m_blocks[plugin];
            if (!block.empty()) {
                own = std::make_unique<CGrammarDictionary>("", Rules().c_str(), block.data(),
                                                           static_cast<unsigned>(block.size()), nullptr);
                if (!own->IsLoaded())
                    ADD_FAILURE() << plugin << "'s grammar block does not load";
            }
            found = m_own.emplace(plugin, std::move(own)).first;
        }
        return found->second && found->second->IsLoaded() ? found->second.get() : m_base.get();
    }

    struct LineParse {
        std::vector<WordLinkage> links;  // of the offered linkage; empty when the line does not parse
        bool whole = false;              // every word linked
        std::vector<std::string> words;  // of the linkage, a word left out in brackets
    };

    LineParse Parse(const std::string& line, CGrammarDictionary* dictionary)
    {
        LineParse result;
        CSentence sentence(line.c_str(), dictionary);
        int n = 0;
        try {
            n = sentence.Parse(m_options);
        } catch (...) {
            n = 0;
        }
        if (n > 0) {
            CLinkage linkage(kLinkageOffered, &sentence, m_options);
            std::unique_ptr<std::vector<WordLinkage>> links(linkage.GetWordLinkages());
            result.links = *links;
            result.whole = sentence.nullCount == 0;
            for (int w = 0; w < linkage.GetNumWords(); ++w)
                result.words.push_back(linkage.GetWord(w) ? linkage.GetWord(w) : "");
        }
        return result;
    }

    // The plug-in that takes the line, "-" for none; its reading; and the
    // parses tried, for the failure message. The engine's own order and
    // judgement: the line as it stands when its parse links every word; else
    // the parts of it that may be the request read alone, each when its parse
    // links every word; else the line with the words its parse leaves out;
    // none of them when the line does not ask for action now.
    std::string Offer(const std::string& line, RequestReading& reading, std::string& trace)
    {
        std::map<CGrammarDictionary*, LineParse> lineParses;
        std::string plugin = "-";
        RequestLineHooks hooks;
        hooks.isWord = [this](const std::string& word) { return m_base->BooleanLookup(word.c_str()) != 0; };
        hooks.offer = [&](const std::string& text, OfferedAs as, size_t) {
            if (as == OfferedAs::PART) {
                trace += "-- " + text + "\n";
                std::map<CGrammarDictionary*, LineParse> partParses;
                plugin = OfferText(text, partParses, true, reading, trace);
            } else {
                if (as == OfferedAs::WITH_NULLS)
                    trace += "-- with words left out\n";
                plugin = OfferText(text, lineParses, as == OfferedAs::WHOLE_LINE, reading, trace);
            }
            return plugin != "-" ? 1 : 0;
        };
        RequestLineResult r = ReadRequestLine(line, hooks);
        if (r.refused)
            trace += std::string("-- not offered: ") + RefusalReasonText(r.judgement.reason) + " (" +
                     r.judgement.evidence + ")\n";
        if (r.result <= 0) {
            reading = RequestReading();
            return "-";
        }
        return plugin;
    }

    std::string OfferText(const std::string& line, std::map<CGrammarDictionary*, LineParse>& parses, bool wholeOnly,
                          RequestReading& reading, std::string& trace)
    {
        std::string lower = Lower(line);
        for (const PluginRequestReader* reader : PhrasingReaders()) {
            for (int row = 0; row < reader->rowCount; ++row) {
                const std::string trigger = reader->rows[row].word;
                const std::string label = reader->rows[row].label;
                if (!TriggerWakes(trigger, lower))
                    continue;
                CGrammarDictionary* dictionary = DictionaryOf(reader->name);
                auto parsed = parses.find(dictionary);
                if (parsed == parses.end())
                    parsed = parses.emplace(dictionary, Parse(line, dictionary)).first;
                // Each row reads its own copy, as the engine hands it.
                std::vector<WordLinkage> links = parsed->second.links;
                trace += std::string(reader->name) + " " + trigger + "/" + label +
                         (parsed->second.whole ? ":\n" : " (words left out):\n") + (const char*)PrintLinkages(&links);
                if (wholeOnly && !parsed->second.whole)
                    continue;
                if (!parsed->second.whole && DropsDecidingWord(parsed->second.words))
                    continue;
                for (size_t i = 0; i < links.size(); ++i) {
                    const WordLinkage& link = links[i];
                    if (!LabelMatches(label, (const char*)link.m_strLinkLabel))
                        continue;
                    if (!WordMatches(trigger, (const char*)link.m_strLeftWord) &&
                        !WordMatches(trigger, (const char*)link.m_strRightWord))
                        continue;
                    reading = RequestReading();
                    if (reader->read(row, static_cast<int>(i), &links, reading))
                        return reader->name;
                }
            }
        }
        reading = RequestReading();
        return "-";
    }

private:
    std::unique_ptr<CGrammarDictionary> m_base;
    std::map<std::string, std::vector<char>> m_blocks;  // the dictionaries read from them keep pointers
    std::map<std::string, std::unique_ptr<CGrammarDictionary>> m_own;
    ParseOptions* m_options;
};

Engine& TheEngine()
{
    static Engine engine;
    return engine;
}

struct Row {
    int line;
    std::string sentence, plugin, reading, filters, recipient;
};

struct Section {
    std::string plugin;  // the "# == <Plugin>" heading
    std::vector<Row> rows;
};

std::vector<Section> LoadSections(const std::string& table)
{
    std::vector<Section> sections;
    std::istringstream in(testsupport::ReadFile(testsupport::SourcePath("plugins/tests/" + table)));
    std::string text;
    for (int number = 1; std::getline(in, text); ++number) {
        if (!text.empty() && text.back() == '\r')
            text.pop_back();
        if (text.rfind("# == ", 0) == 0) {
            sections.push_back({text.substr(5), {}});
            continue;
        }
        if (text.empty() || text[0] == '#')
            continue;
        std::vector<std::string> f;
        for (size_t start = 0;;) {
            size_t tab = text.find('\t', start);
            f.push_back(text.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
            if (tab == std::string::npos)
                break;
            start = tab + 1;
        }
        f.resize(5);
        if (sections.empty())
            sections.push_back({"", {}});
        sections.back().rows.push_back({number, f[0], f[1], f[2], f[3], f[4]});
    }
    return sections;
}

void PrintTo(const Section& section, std::ostream* out)
{
    *out << "the " << section.plugin << " section";
}

bool Linked(const std::string& plugin)
{
    // "None": the section of lines no plug-in may take.
    if (plugin == "-" || plugin == "None")
        return true;
    for (const PluginRequestReader* reader : PhrasingReaders())
        if (plugin == reader->name)
            return true;
    return false;
}

// Offers the row's line to the engine; true when the row's plug-in takes it
// with the row's reading, else false with what happened in `failure`.
bool RowGivesItsReading(const Row& row, std::string& failure)
{
    RequestReading reading;
    std::string trace;
    std::string plugin = TheEngine().Offer(row.sentence, reading, trace);
    bool ok = plugin == row.plugin;
    if (ok && plugin != "-")
        ok = row.reading == (const char*)reading.m_strReading && row.filters == (const char*)reading.m_strFilters &&
             row.recipient == (const char*)reading.m_strRecipient;
    // VX_PHRASING_TRACE=1 shows every row's parses, for tuning the grammar.
    if (ok && std::getenv("VX_PHRASING_TRACE"))
        std::printf("line %d: %s\n%s", row.line, row.sentence.c_str(), trace.c_str());
    if (!ok)
        failure = "line " + std::to_string(row.line) + ": " + row.sentence + "\n  wanted " + row.plugin + " '" +
                  row.reading + "' '" + row.filters + "' '" + row.recipient + "'\n  got    " + plugin + " '" +
                  (const char*)reading.m_strReading + "' '" + (const char*)reading.m_strFilters + "' '" +
                  (const char*)reading.m_strRecipient + "'\n" + trace;
    return ok;
}

class PhrasingTable : public ::testing::TestWithParam<Section> {};

TEST_P(PhrasingTable, EveryRowReachesItsPluginWithItsReading)
{
    const Section& section = GetParam();
    ASSERT_TRUE(TheEngine().Loaded());
    if (!Linked(section.plugin))
        GTEST_SKIP() << "no reader of " << section.plugin << " is linked into this build";
    int passed = 0, tried = 0;
    std::string skipped;
    for (const Row& row : section.rows) {
        if (!Linked(row.plugin)) {
            skipped += "  line " + std::to_string(row.line) + ": " + row.plugin + "\n";
            continue;
        }
        ++tried;
        std::string failure;
        bool ok = RowGivesItsReading(row, failure);
        passed += ok ? 1 : 0;
        EXPECT_TRUE(ok) << failure;
    }
    std::printf("%s phrasings: %d of %d give their reading\n", section.plugin.c_str(), passed, tried);
    if (!skipped.empty())
        std::printf("%s rows skipped, their plug-in's reader is not linked:\n%s", section.plugin.c_str(),
                    skipped.c_str());
}

std::string SectionName(const ::testing::TestParamInfo<Section>& info)
{
    std::string name;
    for (char c : info.param.plugin)
        if (std::isalnum(static_cast<unsigned char>(c)))
            name += c;
    return name.empty() ? "Unnamed" + std::to_string(info.index) : name + std::to_string(info.index);
}

INSTANTIATE_TEST_SUITE_P(Plugins, PhrasingTable, ::testing::ValuesIn(LoadSections("phrasing_table.tsv")),
                         SectionName);
// The tuning half of the requests written apart from the grammar: the grammar
// was tuned on them, so each is an ordinary row.
INSTANTIATE_TEST_SUITE_P(TunedRequests, PhrasingTable, ::testing::ValuesIn(LoadSections("heldout_tune.tsv")),
                         SectionName);
// Lines that must act as they say, and lines that must reach no plug-in.
INSTANTIATE_TEST_SUITE_P(Probes, PhrasingTable, ::testing::ValuesIn(LoadSections("request_probes.tsv")), SectionName);
// Talk about the assistant, taking back, someone else's words, thanks and
// news of things reach no plug-in; requests in the same forms act.
INSTANTIATE_TEST_SUITE_P(TalkProbes, PhrasingTable, ::testing::ValuesIn(LoadSections("talk_probes.tsv")),
                         SectionName);
// Requests with a relative clause, a reason or a time after them, a grateful
// frame or a clause put before them.
INSTANTIATE_TEST_SUITE_P(RecallForms, PhrasingTable, ::testing::ValuesIn(LoadSections("recall_forms.tsv")),
                         SectionName);
// A quoted or bracketed name read over stray words after it, in every reader
// that takes a name.
INSTANTIATE_TEST_SUITE_P(QuotedNames, PhrasingTable, ::testing::ValuesIn(LoadSections("quoted_name_forms.tsv")),
                         SectionName);
// Requests in other words than "send" and "show" ("Give me ...", "Could I
// have ...?", "Put ... on my screen", "Summarize ...", "Alert me every time
// ..."), beside the same words where they ask for nothing now.
INSTANTIATE_TEST_SUITE_P(AskingForms, PhrasingTable, ::testing::ValuesIn(LoadSections("asking_forms.tsv")),
                         SectionName);
// The lines the assistant itself recommends (help samples, answers, README)
// do what they are recommended for.
INSTANTIATE_TEST_SUITE_P(RecommendedLines, PhrasingTable,
                         ::testing::ValuesIn(LoadSections("recommended_lines.tsv")), SectionName);

// What a held-out half gave: rows right of rows tried, and the numbers of
// the lines that must not act but reached a plug-in.
struct HeldOutFigures {
    int passed = 0, tried = 0;
    std::vector<int> wronglyActing;
};

// Requests written apart from the grammar, by someone who never saw it, so
// that they measure how far it reaches: how many rows of each plug-in give
// their reading is reported. Rows are counted under their section, or under
// the plug-in they name when the table has no sections. VX_HELDOUT_MISSES=1
// lists the rows that miss (never set it on a test half while tuning).
HeldOutFigures ReportHeldOut(const std::string& table)
{
    HeldOutFigures figures;
    if (!TheEngine().Loaded()) {
        ADD_FAILURE() << "the grammar does not load";
        return figures;
    }
    std::vector<Section> sections = LoadSections(table);
    std::map<std::string, std::pair<int, int>> counts;  // passed, tried
    std::vector<std::string> order;
    int passed = 0, tried = 0;
    std::string misses;
    for (const Section& section : sections) {
        for (const Row& row : section.rows) {
            if (!Linked(row.plugin))
                continue;
            std::string group = !section.plugin.empty() ? section.plugin : row.plugin == "-" ? "none" : row.plugin;
            if (!counts.count(group))
                order.push_back(group);
            std::string failure;
            bool ok = RowGivesItsReading(row, failure);
            counts[group].first += ok ? 1 : 0;
            counts[group].second += 1;
            passed += ok ? 1 : 0;
            tried += 1;
            if (!ok)
                misses += failure;
            if (!ok && row.plugin == "-")
                figures.wronglyActing.push_back(row.line);
        }
    }
    for (const std::string& group : order)
        std::printf("%s %s: %d of %d give their reading\n", table.c_str(), group.c_str(), counts[group].first,
                    counts[group].second);
    // A table sectioned by kind of line is reported by plug-in too.
    bool byKind = false;
    for (const Section& section : sections)
        byKind = byKind || (!section.plugin.empty() && !Linked(section.plugin));
    if (byKind) {
        std::map<std::string, std::pair<int, int>> byPlugin;
        std::map<std::string, int> wronglyTaken;  // must-not-act lines, by the plug-in that took them
        for (const Section& section : sections)
            for (const Row& row : section.rows) {
                if (!Linked(row.plugin))
                    continue;
                std::string failure;
                bool ok = RowGivesItsReading(row, failure);
                byPlugin[row.plugin].first += ok ? 1 : 0;
                byPlugin[row.plugin].second += 1;
                if (!ok && row.plugin == "-") {
                    RequestReading reading;
                    std::string trace;
                    ++wronglyTaken[TheEngine().Offer(row.sentence, reading, trace)];
                }
            }
        for (const auto& [plugin, count] : byPlugin)
            std::printf("%s plug-in %s: %d of %d give their reading\n", table.c_str(),
                        plugin == "-" ? "none (must not act)" : plugin.c_str(), count.first, count.second);
        for (const auto& [plugin, count] : wronglyTaken)
            std::printf("%s lines that must not act taken by %s: %d\n", table.c_str(), plugin.c_str(), count);
    }
    std::printf("%s: %d of %d give their reading\n", table.c_str(), passed, tried);
    if (std::getenv("VX_HELDOUT_MISSES"))
        std::printf("%s", misses.c_str());
    figures.passed = passed;
    figures.tried = tried;
    return figures;
}

// The rows of a tab-separated list in this folder, comments skipped: each
// row's first field, then the rest.
std::vector<std::pair<std::string, std::string>> ListRows(const std::string& file)
{
    std::vector<std::pair<std::string, std::string>> rows;
    std::istringstream in(testsupport::ReadFile(testsupport::SourcePath("plugins/tests/" + file)));
    for (std::string text; std::getline(in, text);) {
        if (!text.empty() && text.back() == '\r')
            text.pop_back();
        if (text.empty() || text[0] == '#')
            continue;
        size_t tab = text.find('\t');
        rows.emplace_back(text.substr(0, tab), tab == std::string::npos ? "" : text.substr(tab + 1));
    }
    return rows;
}

// A held-out half may only get better: it fails when fewer of its rows give
// their reading than its checked-in baseline (heldout_baselines.tsv; raise
// it as the half improves, never lower it), and when a line that must not
// act reaches a plug-in, unless that line's number is listed as still acting
// (heldout_known_acting.tsv), by number only so that nobody tuning reads the
// row. A listed line that no longer acts fails too, until it is taken off.
void CheckHeldOut(const std::string& table)
{
    const HeldOutFigures figures = ReportHeldOut(table);
    int baseline = -1;
    for (const auto& [name, rest] : ListRows("heldout_baselines.tsv"))
        if (name == table)
            baseline = std::atoi(rest.c_str());
    ASSERT_GE(baseline, 0) << table << " has no baseline in heldout_baselines.tsv";
    EXPECT_GE(figures.passed, baseline) << table << ": " << figures.passed << " of " << figures.tried
                                        << " give their reading, below the baseline of " << baseline;
    if (figures.passed > baseline)
        std::printf("%s: %d right is above the baseline of %d: raise it in heldout_baselines.tsv\n", table.c_str(),
                    figures.passed, baseline);
    std::vector<int> known;
    for (const auto& [name, rest] : ListRows("heldout_known_acting.tsv"))
        if (name == table)
            known.push_back(std::atoi(rest.c_str()));
    for (int line : figures.wronglyActing)
        EXPECT_NE(std::find(known.begin(), known.end(), line), known.end())
            << table << " line " << line << " must not act, but a plug-in takes it";
    for (int line : known)
        EXPECT_NE(std::find(figures.wronglyActing.begin(), figures.wronglyActing.end(), line),
                  figures.wronglyActing.end())
            << table << " line " << line << " no longer acts: take it off heldout_known_acting.tsv";
}

TEST(HeldOutPhrasings, TuningHalf) { ReportHeldOut("heldout_tune.tsv"); }

TEST(HeldOutPhrasings, TestHalf) { CheckHeldOut("heldout_test.tsv"); }

// VX_PHRASING_PROBE=<table in this folder> reports a table of one's own, for
// trying the grammar on lines before they become rows.
TEST(HeldOutPhrasings, Probe)
{
    if (const char* table = std::getenv("VX_PHRASING_PROBE"))
        (void)ReportHeldOut(table);
}

// Lines written apart from the grammar to see that the assistant acts only
// where asked, sectioned by kind of line (conditions, declines, reported
// words, relative clauses, bare paths...). Tuning half: every line that must
// reach a plug-in is an ordinary row. Most lines no plug-in may take ask for
// nothing now (a condition, a later time, a decline, someone else's words);
// the engine's judgement of the whole line, which this runner applies as the
// engine does, keeps them from every plug-in, so they are ordinary rows too.
// Requests of the tuning tables that miss their row for a reason named in
// known_misses.tsv (no request word of their plug-in, or another reading by
// the plug-in's own rules): each must still miss, so that the list holds no
// row that has come to work.
std::vector<std::string> KnownMisses()
{
    std::vector<std::string> sentences;
    for (const auto& [sentence, why] : ListRows("known_misses.tsv"))
        sentences.push_back(sentence);
    return sentences;
}

bool Listed(const std::vector<std::string>& list, const std::string& sentence)
{
    return std::find(list.begin(), list.end(), sentence) != list.end();
}

// Every request of a tuning table reaches its plug-in with its reading, and,
// when `restraintFails`, no line that must not act reaches a plug-in; the
// lines that do are listed either way.
void CheckTuningTable(const std::string& table, bool restraintFails)
{
    ASSERT_TRUE(TheEngine().Loaded());
    int acted = 0, restrained = 0;
    std::string taken, unreachable;
    const std::vector<std::string> known = KnownMisses();
    for (const Section& section : LoadSections(table)) {
        for (const Row& row : section.rows) {
            if (!Linked(row.plugin))
                continue;
            std::string failure;
            bool ok = RowGivesItsReading(row, failure);
            if (row.plugin != "-") {
                if (Listed(known, row.sentence)) {
                    EXPECT_FALSE(ok) << table << " line " << row.line << " now gives its reading: take it off known_misses.tsv: "
                                     << row.sentence;
                    unreachable += ok ? "" : "  line " + std::to_string(row.line) + ": " + row.sentence + "\n";
                    continue;
                }
                EXPECT_TRUE(ok) << section.plugin << ": " << failure;
                continue;
            }
            ++restrained;
            if (restraintFails) {
                EXPECT_TRUE(ok) << section.plugin << ": " << failure;
            }
            if (!ok) {
                ++acted;
                taken += "  " + section.plugin + ", line " + std::to_string(row.line) + ": " + row.sentence + "\n";
            }
        }
    }
    std::printf("%s: %d of %d lines that must not act reach a plug-in\n%s", table.c_str(), acted, restrained,
                taken.c_str());
    if (!unreachable.empty())
        std::printf("%s: requests without a request word of their plug-in, or read otherwise by its rules:\n%s",
                    table.c_str(),
                    unreachable.c_str());
}

TEST(RestraintPhrasings, TuningHalfRequestsReachTheirPlugin) { CheckTuningTable("restraint_tune.tsv", true); }

// A second tuning table written apart from the grammar, for tuning: its
// requests reach their plug-ins and no line of it that must not act reaches one.
TEST(RestraintPhrasings, SecondTuningTableActsOnlyWhereAsked) { CheckTuningTable("restraint_tune2.tsv", true); }

// Questions about what the assistant can do, written apart from the grammar,
// beside requests put as questions and polite frames: the questions reach no
// plug-in, the requests reach theirs.
TEST(RestraintPhrasings, AbilityQuestionsActOnlyWhenTheyAsk) { CheckTuningTable("abilities_tune3.tsv", true); }

// A fourth table written apart from the grammar: questions about what the
// assistant can do reach no plug-in; polite questions, requests behind a
// clause put before them, listings and pictures reach theirs.
TEST(RestraintPhrasings, FourthTuningTableActsOnlyWhereAsked) { CheckTuningTable("tune4.tsv", true); }

// A fifth table written apart from the grammar: talk about what the assistant
// can do in other shapes than "can you ...?" (hearsay, "is it true that ...",
// "do you support ...", "let me know if you're able to ...", limits,
// permission, what it cannot or will be able to do) reaches no plug-in;
// requests in polite frames of the same shapes reach theirs.
TEST(RestraintPhrasings, FifthTuningTableActsOnlyWhereAsked) { CheckTuningTable("tune5.tsv", true); }

// A sixth table written apart from the grammar: talk about what the
// assistant can do or does in new shapes (wh-questions about its habits,
// yes/no questions without "can", tag and echo questions, curiosity, the
// assistant described to someone else) reaches no plug-in; polite requests in
// near shapes ("You couldn't send me ..., could you?", "I don't suppose you
// could ...", "Can I get ...") and a request beside such talk in a line of two
// sentences reach theirs.
TEST(RestraintPhrasings, SixthTuningTableActsOnlyWhereAsked) { CheckTuningTable("tune6.tsv", true); }

// A seventh table written apart from the grammar: talk about what the
// assistant can do in new shapes (how-to and meta questions, a request asked
// about, feedback on what it did, what the owner knows or thinks, questions to
// someone else about it) and lines that mention a request without asking it
// reach no plug-in; polite requests in near shapes ("how about sending me
// ...", "mind running ...?", "I need you to ...", "let me see ...") and a
// request beside talk in a line of two sentences reach theirs.
TEST(RestraintPhrasings, SeventhTuningTableActsOnlyWhereAsked) { CheckTuningTable("tune7.tsv", true); }

// An eighth table written apart from the grammar, in ten people's voices (a
// teenager, a lawyer, someone writing in a second language, a sysadmin, a
// grandparent, a manager dictating, a sceptic, a note to a colleague with the
// assistant in copy, someone following the manual, a polite British writer):
// their talk about the assistant reaches no plug-in, their requests reach
// theirs.
TEST(RestraintPhrasings, EighthTuningTableActsOnlyWhereAsked) { CheckTuningTable("tune8.tsv", true); }

// A ninth table written apart from the grammar: lines that look like
// commands but are talk about the assistant (thought experiments, imperatives
// that describe, lines that set it beside something else) reach no plug-in;
// requests in the same shapes reach theirs.
TEST(RestraintPhrasings, NinthTuningTableActsOnlyWhereAsked) { CheckTuningTable("tune9.tsv", true); }

// A tenth table written apart from the grammar: talk about what the assistant
// can, does, should or would do (its doing put as a noun, wishes and duties,
// modal statements and odd questions, the object put first, short replies in
// a thread) reaches no plug-in; requests in the same shapes reach theirs.
TEST(RestraintPhrasings, TenthTuningTableActsOnlyWhereAsked) { CheckTuningTable("tune10.tsv", true); }

// An eleventh table written apart from the grammar: talk about the
// assistant and what it does (how-to and ability questions, remarks and
// reports, tutorials and quoted examples, praise, complaints and
// comparisons with other programs, musings, wishes and tests), most of it
// about the address book, reaches no plug-in; requests in polite frames
// (ability and availability questions, wondering, gratitude, "since you can
// ..., please do", a need put first) reach theirs.
TEST(RestraintPhrasings, EleventhTuningTableActsOnlyWhereAsked) { CheckTuningTable("tune11.tsv", true); }

// A twelfth table written apart from the grammar: what/which questions
// about the assistant (what it knows, would send, did, its limits), the
// address book's data told of in passing, privacy and colleagues' talk, tag
// questions, exclamations, passives and anyone/everyone lines reach no
// plug-in; what/which questions that ask for the data now ("Which address do
// you have for ...?", "What is Ann Lee's phone number?") and requests in
// statements, tags and polite frames around them reach theirs.
TEST(RestraintPhrasings, TwelfthTuningTableActsOnlyWhereAsked) { CheckTuningTable("tune12.tsv", true); }

// A thirteenth table written apart from the grammar: what the assistant
// cannot do about people (call, text, save, change, give the owner's data
// away), the owner giving data instead of asking, the address book's words
// in other senses, counts, fit-for questions and sayings reach no plug-in;
// whether the book holds someone's entry taken up by "send it" or "I need
// it", "what's her number?" after the name, "Any idea what ... is?" and
// requests beside a refusal, a given fact or another sense reach theirs.
TEST(RestraintPhrasings, ThirteenthTuningTableActsOnlyWhereAsked) { CheckTuningTable("tune13.tsv", true); }

// A fourteenth table written apart from the grammar: whole mails with the
// talk in the middle or at the end, talk of settings, set-up, help and
// faults, ability talk that opens with a request's own words, doubts, dares,
// suppositions and quoted examples reach no plug-in; requests after
// someone's own plans, what the owner was asked or told, "just ..." after a
// decline and softening asides reach theirs.
TEST(RestraintPhrasings, FourteenthTuningTableActsOnlyWhereAsked) { CheckTuningTable("tune14.tsv", true); }

// A fifteenth table written apart from the grammar, as ordinary users write
// on their first day: questions whether the assistant can, does or knows
// (about the address book above all, but over every plug-in), the means or
// the choice of a kind asked about ("with an ordinary webcam", "a summary
// instead of the whole messages") and chat with the plug-ins' words reach no
// plug-in; plain and polite requests, a need taken up by "can you send it to
// me?" and "so please tell me what ... is" reach theirs.
TEST(RestraintPhrasings, FifteenthTuningTableActsOnlyWhereAsked) { CheckTuningTable("tune15.tsv", true); }

// Lines that probe the judgement itself, from reviews of it: plain requests
// with "as soon as possible", "not that it matters, but", a time that names
// the thing asked for, a declined clause before one asked anew, and questions
// of safety and opinion, wishes, conditions and later times beside a
// one-word paraphrase of each, so that a rule holds for a shape.
TEST(RestraintPhrasings, JudgementProbesActOnlyWhereAsked) { CheckTuningTable("judgement_probes.tsv", true); }

// Families of lines that sound like requests but ask nothing of the
// assistant: another person asked to act ("Get Tom to send me ..."), a line
// written to someone else ("Hi John, please ...", "Note for the porter:"),
// examples and tests, wishes, to-do notes, questions of advice, warnings and
// rhetorical questions; beside them requests in the same forms ("Hi Vindi,
// ...", "Careful, please send ...", "Let me see the house."), which act.
TEST(RestraintPhrasings, ThirdRestraintTableActsOnlyWhereAsked) { CheckTuningTable("restraint_tune3.tsv", true); }

// Test half: reported by kind and by plug-in; no count fails the run.
TEST(RestraintPhrasings, TestHalf) { CheckHeldOut("restraint_test.tsv"); }

// A set written from the plug-ins' descriptions alone, in forms the earlier
// sets did not use: its tuning half is a probe for tuning, its test half is
// held out.
TEST(FreshPhrasings, TuningHalf) { ReportHeldOut("fresh_tune.tsv"); }

TEST(FreshPhrasings, TestHalf) { CheckHeldOut("fresh_test.tsv"); }

// A second set written from the plug-ins' descriptions alone, sectioned by
// kind of line (plain and polite requests, clauses that hold a request back,
// talk about files, pictures and mail): its test half is held out, measured
// against the baseline it gave before anyone tuned on its tuning half.
TEST(Fresh2Phrasings, TestHalf) { CheckHeldOut("fresh2_test.tsv"); }

// A second such set, sectioned by kind of line: its tuning half is reported
// by kind and by plug-in, and none of its lines that must not act reaches a
// plug-in.
TEST(FreshPhrasings, SecondTuningHalf)
{
    const HeldOutFigures figures = ReportHeldOut("fresh2_tune.tsv");
    for (int line : figures.wronglyActing)
        ADD_FAILURE() << "fresh2_tune.tsv line " << line << " must not act, but a plug-in takes it";
}

// A third such set, sectioned by kind of line, written while the second was
// tuned on: reported by kind and by plug-in when its tuning half is in the
// tree, and none of its lines that must not act may reach a plug-in.
TEST(FreshPhrasings, ThirdTuningHalf)
{
    if (!std::ifstream(testsupport::SourcePath("plugins/tests/fresh3_tune.tsv")))
        GTEST_SKIP() << "fresh3_tune.tsv is not in this tree";
    const HeldOutFigures figures = ReportHeldOut("fresh3_tune.tsv");
    for (int line : figures.wronglyActing)
        ADD_FAILURE() << "fresh3_tune.tsv line " << line << " must not act, but a plug-in takes it";
}

// Lines that are no request of any plug-in, or no sentence at all, reach no
// plug-in and break nothing.
TEST(PhrasingEngine, OddLinesReachNoPlugin)
{
    ASSERT_TRUE(TheEngine().Loaded());
    for (const char* line : {"", "   ", "\"unterminated quote", "((((", "send show what which tell stop",
                             "what which what which what which what which", "'s 's 's"}) {
        RequestReading reading;
        std::string trace;
        EXPECT_EQ(TheEngine().Offer(line, reading, trace), "-") << line << "\n" << trace;
    }
}

} // namespace
