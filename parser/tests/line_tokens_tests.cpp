// The one cut of a request line, which the finder of a request's parts and
// the judgement's cue rows both read.
#include "parser/tokenize/line_tokens.h"

#include "testsupport/testsupport.h"

#include <gtest/gtest.h>

#include <cctype>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The tokens as the readers see them: a word as its word, a name as written
// in <>, a mark as its mark, "/" where a sentence ends.
std::string Shown(const std::string& line)
{
    std::string out;
    const std::vector<LineToken> tokens = CutLine(line);
    for (size_t k = 0; k < tokens.size(); ++k) {
        const LineToken& t = tokens[k];
        if (k > 0)
            out += tokens[k - 1].sentence != t.sentence ? " / " : " ";
        out += t.name ? "<" + line.substr(t.begin, t.end - t.begin) + ">" : t.word;
    }
    return out;
}

TEST(LineTokens, HardCasesAreCutAsBothReadersNeed)
{
    struct Case {
        const char* line;
        const char* cut;
    } cases[] = {
        // Names whole, the possessive after one kept as written.
        {"Send me \"Bo Ek\"'s home number.", "send me <\"Bo Ek\"> 's home number ."},
        {"whats \"tyler\"s cell number", "whats <\"tyler\"> s cell number"},
        {"Send \"a\",\"b\" now", "send <\"a\"> , <\"b\"> now"},
        {"Run \"x.bat\"?! Now...", "run <\"x.bat\"> ? / now ."},
        {"(I know you're busy) show me the time", "<(I know you're busy)> show me the time"},
        {"Send \"notes.txt (draft) now", "send <\"notes.txt (draft) now>"},
        // Paths, masks and addresses are words; the mark after them is not.
        {"Send the file [D:\\Contracts\\lease.pdf] to \"Ann\".", "send the file d:\\contracts\\lease.pdf to <\"Ann\"> ."},
        {"Email bob@example.com, then list C:\\Temp\\*.txt.", "email bob@example.com , then list c:\\temp\\*.txt ."},
        {"Open www.example.com.", "open www.example.com ."},
        // Quotes and brackets around a word are no part of it; a smiley is
        // a word, not a mark.
        {"is it 'cell' or 'cellular' number you understand?", "is it cell or cellular number you understand ?"},
        {"Do you know my contacts' work phone numbers?", "do you know my contacts work phone numbers ?"},
        {"to do list - 1) buy milk 2) call mum", "to do list , 1 buy milk 2 call mum"},
        {"Stop alerting me about mail from \"Bob\" :)", "stop alerting me about mail from <\"Bob\"> :)"},
        {"Don\xe2\x80\x99t send it", "don't send it"},
        // A dash of any kind, standing alone or between words, parts a clause as a comma does.
        {"Send my mail \xe2\x80\x94 thanks!", "send my mail , thanks !"},
        {"Send my mail\xe2\x80\x94now", "send my mail , now"},
        {"Not the house - the hall -- send it.", "not the house , the hall , send it ."},
        {"Send the e-mail to a well-known man", "send the e-mail to a well-known man"},
        {"Send it -. Now - , please", "send it , . / now , , please"},
        // Which "." ends a sentence: not an initial's, a title's or "No." before a number.
        {"P.S. \xe2\x80\x93 what's \"Hugo\"'s cellular number?", "p.s , what's <\"Hugo\"> 's cellular number ?"},
        {"Show me the U.S.A. office, e.g. the one in Ohio.", "show me the u.s.a office , e.g the one in ohio ."},
        {"Send it to Dr. Lee.", "send it to dr lee ."},
        {"Send me No. 5 of the list.", "send me no 5 of the list ."},
        {"Please run \"C:\\tools\\reindex.bat\". Wait. No. Don't.",
         "please run <\"C:\\tools\\reindex.bat\"> . / wait . / no . / don't ."},
        {"Run it; then stop.", "run it ; then stop ."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Shown(c.line), c.cut) << c.line;
}

TEST(LineTokens, TokensKeepTheirBytesAndTheirPlaces)
{
    // In order, none over another, each inside the line.
    for (const std::string line : {"Send it -. Now", "a --, b \xe2\x80\x94?! c", "\"x\"'s -", "(a) - (b"}) {
        size_t from = 0;
        for (const LineToken& t : CutLine(line)) {
            EXPECT_LE(from, t.begin) << line;
            EXPECT_LT(t.begin, t.end) << line;
            EXPECT_LE(t.end, line.size()) << line;
            from = t.end;
        }
    }

    const std::string line = "Hi Vindi, send me \"a b.txt\"'s copy \xe2\x80\x94 now.";
    const std::vector<LineToken> t = CutLine(line);
    ASSERT_EQ(t.size(), 11u);
    EXPECT_EQ(line.substr(t[5].begin, t[5].end - t[5].begin), "\"a b.txt\"");
    EXPECT_TRUE(Glued(t, 6));  // 's
    EXPECT_FALSE(Glued(t, 7));
    EXPECT_EQ(line.substr(t[8].begin, t[8].end - t[8].begin), "\xe2\x80\x94");
    EXPECT_TRUE(t[8].punctuation);
    EXPECT_EQ(t[2].clause + 1, t[3].clause);  // after the comma
    EXPECT_EQ(t[10].sentence, 0u);
}

// The tables' lines, as the parser cuts them into its words (white space, a
// quoted or bracketed name whole): no token of the shared cut reaches across
// two of them, so no reader reads a word the parser never saw.
std::vector<std::pair<size_t, size_t>> ParserWords(const std::string& line)
{
    std::vector<std::pair<size_t, size_t>> words;
    size_t p = 0;
    while (p < line.size()) {
        while (p < line.size() && std::isspace(static_cast<unsigned char>(line[p])))
            ++p;
        if (p >= line.size())
            break;
        const size_t start = p;
        if (line[p] == '"' || line[p] == '(') {
            const size_t close = line.find(line[p] == '"' ? '"' : ')', p + 1);
            p = close == std::string::npos ? line.size() : close + 1;
        } else {
            while (p < line.size() && !std::isspace(static_cast<unsigned char>(line[p])))
                ++p;
        }
        words.push_back({start, p});
    }
    return words;
}

TEST(LineTokens, TuningTableLinesAreCutWithinTheParsersWords)
{
    const char* const tables[] = {"phrasing_table.tsv", "fresh_tune.tsv", "heldout_tune.tsv", "restraint_tune.tsv",
                                  "restraint_tune2.tsv", "abilities_tune3.tsv", "tune4.tsv", "tune5.tsv", "tune6.tsv",
                                  "tune7.tsv", "tune8.tsv", "tune9.tsv", "tune10.tsv", "tune11.tsv", "tune12.tsv",
                                  "tune13.tsv", "tune14.tsv", "tune15.tsv", "judgement_probes.tsv", "request_probes.tsv",
                                  "talk_probes.tsv", "recall_forms.tsv", "quoted_name_forms.tsv",
                                  "recommended_lines.tsv", "known_misses.tsv"};
    std::string disagreements;
    size_t lines = 0;
    for (const char* table : tables) {
        std::istringstream in(testsupport::ReadFile(testsupport::SourcePath(std::string("plugins/tests/") + table)));
        std::string row;
        while (std::getline(in, row)) {
            if (row.empty() || row[0] == '#')
                continue;
            const std::string line = row.substr(0, row.find('\t'));
            ++lines;
            const auto words = ParserWords(line);
            size_t w = 0;
            for (const LineToken& t : CutLine(line)) {
                while (w < words.size() && words[w].second <= t.begin)
                    ++w;
                const bool inside = w < words.size() && words[w].first <= t.begin && t.end <= words[w].second &&
                                    (!t.name || (t.begin == words[w].first && t.end == words[w].second));
                if (!inside)
                    disagreements += std::string(table) + ": " + line + "\n   at [" +
                                     line.substr(t.begin, t.end - t.begin) + "]\n";
            }
        }
    }
    EXPECT_GT(lines, 0u) << "no table was read";
    EXPECT_EQ(disagreements, "");
}

}  // namespace
