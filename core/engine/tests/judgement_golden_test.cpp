// The judgement's outcome for every line the project has ever judged (every
// line of the phrasing tables and every line of the judgement's own tests),
// frozen in judgement_golden.tsv. Rebuilding how the judgement reads a line
// must reproduce each outcome, except for the lines listed, each with its
// reason, in judgement_golden_changes.tsv. A listed line that no longer
// differs fails too, so the list never holds a stale excuse.
//
// VX_WRITE_GOLDEN=<file> writes today's outcomes of every table and test
// line to <file> instead of checking (run it on the commit being frozen).
#include "request_judgement.h"
#include "testsupport/testsupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

const char* const kTables[] = {
    "phrasing_table.tsv", "heldout_tune.tsv",    "heldout_test.tsv",  "request_probes.tsv", "talk_probes.tsv",
    "recall_forms.tsv",   "restraint_tune.tsv",  "restraint_test.tsv", "restraint_tune2.tsv", "abilities_tune3.tsv",
    "tune4.tsv",          "tune5.tsv",           "tune6.tsv",         "tune7.tsv",          "tune8.tsv",
    "tune9.tsv",          "tune10.tsv",          "tune11.tsv",        "tune12.tsv",         "tune13.tsv",
    "tune14.tsv",         "tune15.tsv",          "fresh2_tune.tsv",
};

const char* RefusalName(LineRefusal r)
{
    switch (r) {
    case LineRefusal::NONE: return "none";
    case LineRefusal::DECLINED: return "declined";
    case LineRefusal::CANCELLED: return "cancelled";
    case LineRefusal::CONDITION: return "condition";
    case LineRefusal::LATER: return "later";
    case LineRefusal::REPORTED: return "reported";
    case LineRefusal::PAST: return "past";
    case LineRefusal::HYPOTHETICAL: return "hypothetical";
    case LineRefusal::STATEMENT: return "statement";
    case LineRefusal::TOO_LONG: return "too long";
    }
    return "?";
}

// One outcome as a golden field set: refusal, reason, evidence, small talk,
// stopped spans as the words they cover (offsets would hide nothing more).
std::string Outcome(const std::string& line)
{
    RequestJudgement j = JudgeRequestLine(line);
    std::string out = std::string(RefusalName(j.lineRefusal)) + "\t" + RefusalName(j.reason) + "\t" + j.evidence +
                      "\t" + (j.smallTalk ? "talk" : "-") + "\t";
    for (size_t k = 0; k < j.stopped.size(); ++k)
        out += (k ? " | " : "") + line.substr(j.stopped[k].begin, j.stopped[k].end - j.stopped[k].begin);
    for (char& c : out)
        if (c == '\n' || c == '\r')
            c = ' ';
    return out;
}

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) {
        if (!l.empty() && l.back() == '\r')
            l.pop_back();
        lines.push_back(l);
    }
    return lines;
}

// The sentences of a table: the first column of every row.
void TableLines(const std::string& table, std::vector<std::string>& out)
{
    for (const std::string& l : Lines(testsupport::ReadFile(testsupport::SourcePath("plugins/tests/" + table)))) {
        if (l.empty() || l[0] == '#')
            continue;
        out.push_back(l.substr(0, l.find('\t')));
    }
}

// The judgement tests' lines: their string literals that hold a space.
void TestLiterals(std::vector<std::string>& out)
{
    const std::string src = testsupport::ReadFile(testsupport::SourcePath("core/engine/tests/request_judgement_test.cpp"));
    for (size_t i = 0; i < src.size(); ++i) {
        if (src[i] != '"' || (i > 0 && src[i - 1] == '\''))
            continue;
        std::string lit;
        size_t j = i + 1;
        for (; j < src.size() && src[j] != '"' && src[j] != '\n'; ++j) {
            if (src[j] == '\\' && j + 1 < src.size()) {
                ++j;
                lit += src[j] == 'n' ? '\n' : src[j] == 't' ? '\t' : src[j];
            } else {
                lit += src[j];
            }
        }
        if (j < src.size() && src[j] == '"' && lit.find(' ') != std::string::npos && lit.find('\n') == std::string::npos &&
            lit.find('\t') == std::string::npos)
            out.push_back(lit);
        i = j;
    }
}

std::vector<std::string> AllJudgedLines()
{
    std::vector<std::string> lines;
    for (const char* t : kTables)
        TableLines(t, lines);
    TestLiterals(lines);
    std::set<std::string> seen;
    std::vector<std::string> unique;
    for (const std::string& l : lines)
        if (!l.empty() && seen.insert(l).second)
            unique.push_back(l);
    return unique;
}

// line -> fields after the line, from a tab-separated file (comments skipped).
std::map<std::string, std::string> ReadKeyed(const std::string& relative)
{
    std::map<std::string, std::string> keyed;
    for (const std::string& l : Lines(testsupport::ReadFile(testsupport::SourcePath(relative)))) {
        if (l.empty() || l[0] == '#')
            continue;
        size_t tab = l.find('\t');
        keyed[l.substr(0, tab)] = tab == std::string::npos ? "" : l.substr(tab + 1);
    }
    return keyed;
}

TEST(JudgementGolden, EveryFrozenOutcomeHoldsOrIsAReviewedChange)
{
    if (const char* target = std::getenv("VX_WRITE_GOLDEN")) {
        std::ofstream out(target, std::ios::binary);
        out << "# The judgement's outcome for every table and test line, frozen.\n"
               "# Columns: line, refusal of the whole line, reason given, its evidence, small talk, stopped words.\n";
        for (const std::string& l : AllJudgedLines())
            out << l << "\t" << Outcome(l) << "\n";
        GTEST_SKIP() << "wrote " << target;
    }
    const std::map<std::string, std::string> golden = ReadKeyed("core/engine/tests/judgement_golden.tsv");
    ASSERT_FALSE(golden.empty());
    // line -> "<new outcome fields>\t<reason>": the new outcome is the
    // fields before the last tab.
    const std::map<std::string, std::string> changes = ReadKeyed("core/engine/tests/judgement_golden_changes.tsv");
    std::string unexpected, stale;
    int differing = 0;
    for (const auto& [line, frozen] : golden) {
        const std::string now = Outcome(line);
        auto change = changes.find(line);
        if (change != changes.end()) {
            const std::string wanted = change->second.substr(0, change->second.rfind('\t'));
            if (now != wanted)
                unexpected += "  " + line + "\n    listed change: " + wanted + "\n    now:           " + now + "\n";
            if (now == frozen)
                stale += "  " + line + "\n";
            continue;
        }
        if (now != frozen) {
            ++differing;
            unexpected += "  " + line + "\n    frozen: " + frozen + "\n    now:    " + now + "\n";
        }
    }
    for (const auto& [line, why] : changes)
        if (!golden.count(line))
            stale += "  " + line + " (not a frozen line)\n";
    EXPECT_TRUE(unexpected.empty()) << differing << " outcomes differ from the frozen ones and are not listed:\n"
                                    << unexpected;
    EXPECT_TRUE(stale.empty()) << "listed changes that no longer differ:\n" << stale;
}

// What keeps a line that must not act from acting, as the tables' sixth
// column names it: the refusal of the whole line, "part <reason>" when only
// some words are stopped, "small talk", or "no reading" when the judgement
// lets the line through and only the plug-ins' readings keep it back.
std::string Why(const std::string& line)
{
    RequestJudgement j = JudgeRequestLine(line);
    if (j.lineRefusal != LineRefusal::NONE)
        return RefusalName(j.lineRefusal);
    if (j.smallTalk)
        return "small talk";
    if (!j.stopped.empty())
        return j.reason == LineRefusal::NONE ? "part" : std::string("part ") + RefusalName(j.reason);
    return "no reading";
}

// The tuning tables' lines that must not act are kept back by the judgement
// for the reason their row names; a line the judgement starts to refuse, or
// refuses for another reason, fails until its row says so.
TEST(JudgementGolden, LinesThatMustNotActAreKeptBackForTheirRowsReason)
{
    std::string wrong;
    int checked = 0;
    for (const char* table : kTables) {
        int number = 0;
        for (const std::string& l : Lines(testsupport::ReadFile(testsupport::SourcePath(std::string("plugins/tests/") + table)))) {
            ++number;
            if (l.empty() || l[0] == '#')
                continue;
            std::vector<std::string> f;
            for (size_t start = 0;;) {
                size_t tab = l.find('\t', start);
                f.push_back(l.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
                if (tab == std::string::npos)
                    break;
                start = tab + 1;
            }
            if (f.size() < 6 || f[1] != "-")
                continue;
            ++checked;
            const std::string now = Why(f[0]);
            if (now != f[5])
                wrong += std::string("  ") + table + " line " + std::to_string(number) + ": " + f[0] + "\n    row: " +
                         f[5] + "\n    now: " + now + "\n";
        }
    }
    EXPECT_GT(checked, 0) << "no table row names why it must not act";
    EXPECT_TRUE(wrong.empty()) << "lines kept back for another reason than their row's:\n" << wrong;
}

} // namespace
