// The cost of reading one request line the engine's way - the judgement of
// what it asks, the line parsed within its budget, then the parts the finder
// offers, then the reading with words left out, each parsed with the
// program's start-up grammar under the same budget - and of the judgement
// alone, for long lines a sender may write, each beside a plain line of the
// same length in the same run: clauses that each decline, clauses that ask
// what the assistant can do or tell of things, and one small cue word
// repeated ("you you you ...", "just just ...", "last week last week ..."),
// which the judgement reads word by word, and the clauses of one kind
// repeated at every size up to the longest, each size beside its plain line:
// what shows whether the cost grows with the line alone. Requests of
// ordinary length come first. "cues" is the cue rows' reading alone, the
// data half of the judgement. No plug-in takes a text, so every offer is
// made: the most a line costs. Every round is printed, then the median. Not
// a test.
//   request_line_bench [rounds] [longest line, characters]
#include "request_line_reading.h"

#include "cue_engine.h"

#include "parser/core/parser_error.h"
#include "parser/dict/dictionary.h"
#include "parser/options/parse_options.h"
#include "parser/sentence/linkage.h"
#include "parser/sentence/sentence.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

double Ms(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - since).count();
}

// One round of the engine's path: the line's budget starts before the
// judgement, as the engine's does.
double ReadOnce(const std::string& line, CGrammarDictionary& dict, ParseOptions* opts, size_t& offers)
{
    auto start = std::chrono::steady_clock::now();
    const double lineStarted = ParserNow();
    offers = 0;
    RequestLineHooks hooks;
    hooks.isWord = [&dict](const std::string& w) { return dict.BooleanLookup(w.c_str()) != 0; };
    hooks.timeUp = [lineStarted] { return (ParserNow() - lineStarted) * 1000.0 >= kRequestLineTimeMs; };
    hooks.offer = [&](const std::string& text, OfferedAs, size_t) {
        ++offers;
        ParseOptionsStartRequestParseBudget(opts, lineStarted);
        if (ParseOptionsResourcesExhausted(opts))
            return -1;
        try {
            CSentence s(text.c_str(), &dict);
            if (s.IsValid() && s.Parse(opts) > 0) {
                CLinkage l(0, &s, opts);
                delete l.GetWordLinkages();
            }
        } catch (const ParserLimitException&) {
        }
        return 0;
    };
    ReadRequestLine(line, hooks);
    return Ms(start);
}

double JudgeOnce(const std::string& line)
{
    auto start = std::chrono::steady_clock::now();
    RequestJudgement j = JudgeRequestLine(line);
    const double ms = Ms(start);
    if (j.evidence.size() > line.size() + 1)  // keeps the call
        std::printf("?");
    return ms;
}

double CuesOnce(const std::string& line)
{
    auto start = std::chrono::steady_clock::now();
    const CueReading c = ReadCues(line);
    const double ms = Ms(start);
    if (c.masked.size() != line.size())  // keeps the call
        std::printf("?");
    return ms;
}

std::string Repeat(const std::string& piece, size_t length, const std::string& end)
{
    std::string s;
    while (s.size() + piece.size() + end.size() <= length)
        s += piece;
    return s + end;
}

// A request, then ordinary words of many kinds that ask nothing more and
// stop nothing (the judgement lets the line act, so it is offered and
// parsed): the plain line each long line is set beside.
std::string Plain(size_t length)
{
    static const char* const kWords[] = {
        "the", "garden", "behind", "our", "old", "house", "with", "green", "leaves", "and", "a", "big", "apple",
        "tree", "from", "her", "orchard", "near", "the", "river", "and", "the", "children", "and", "football", "and",
        "long", "summer", "evenings", "and", "the", "prices", "of", "bread", "and", "the", "weather", "and", "the",
        "new", "bridge", "of", "the", "council", "across", "the", "valley", "for", "trains", "with", "timber", "for",
        "the", "harbour", "town", "beyond", "the", "hills",
    };
    std::string s = "Please send me my new mail and the note about ";
    for (size_t k = 0; s.size() < length; ++k)
        s += std::string(kWords[k % (sizeof kWords / sizeof *kWords)]) + " ";
    s.resize(length - 1);
    return s + ".";
}

std::string Load()
{
    std::ifstream in("/proc/loadavg");
    std::string text;
    std::getline(in, text);
    return text;
}

struct Line {
    std::string name, text;
};

void Report(const char* what, const Line& l, const std::vector<double>& rounds, size_t offers)
{
    std::vector<double> sorted = rounds;
    std::sort(sorted.begin(), sorted.end());
    std::printf("%-7s %-44s %7zu %9.2f %9.2f %6zu  rounds:", what, l.name.c_str(), l.text.size(),
                sorted[sorted.size() / 2], sorted.back(), offers);
    for (double r : rounds)
        std::printf(" %.2f", r);
    std::printf("\n");
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    const int reps = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    const size_t longest = argc > 2 ? static_cast<size_t>(std::max(1, std::atoi(argv[2]))) : 100000;
    std::string dir = VX_GRAMMAR_DIR;
    CGrammarDictionary dict((dir + "/VindalexW.Vqt").c_str(), (dir + "/VindalexR.Vqt").c_str(), nullptr, 0, nullptr);
    if (!dict.IsLoaded()) {
        std::fprintf(stderr, "cannot load the grammar from %s\n", dir.c_str());
        return 1;
    }
    ParseOptions* opts = CreateParseOptions();
    const std::string request = "send me my new mail";
    std::vector<Line> lines = {
        {"12 words, an ordinary request", "Hi Vindi, could you please send me my new mail? Thanks a lot."},
        {"22 words, greeting, reason and thanks",
         "Hi Vindi. Since I am away from my desk today, could you send me the new mail from \"John\" please? "
         "Thanks a lot."},
        {"16 words, a declined clause and a request", "Don't run \"C:\\Tools\\slow.bat\" today, please run "
                                                       "\"C:\\Tools\\quick.bat\" instead of it."},
        {"19 words, a polite request with a time", "Good morning Vindi, when you get a chance could you please "
                                                    "send me the messages from Ann that came yesterday?"},
    };
    for (size_t n : {5000u, 10000u}) {
        std::string k = std::to_string(n);
        lines.push_back({k + " chars, plain words, no comma", Repeat("send me my new mail and ", n, request)});
    }
    // The clauses of one kind repeated, at every size up to the longest,
    // each beside a plain line of its length.
    std::vector<size_t> sizes;
    for (size_t n : {size_t(5000), size_t(10000), size_t(20000), size_t(40000), size_t(80000), size_t(100000)})
        if (n < longest)
            sizes.push_back(n);
    sizes.push_back(longest);
    for (size_t n : sizes) {
        std::string k = std::to_string(n);
        lines.push_back({k + " chars, plain: a request, ordinary words", Plain(n)});
        lines.push_back({k + " chars, every clause a request", Repeat("send me my new mail, ", n, request)});
        // Questions of what it can do, or remarks, in every clause of one sentence.
        lines.push_back({k + " chars, every clause a question", Repeat("can you send me x, ", n, request)});
        lines.push_back({k + " chars, every clause tells", Repeat("the printer jammed, ", n, request)});
        lines.push_back({k + " chars, every clause declines", Repeat("don't run it, ", n, request)});
        // One small cue word repeated: what a sender may mail to make the
        // judgement slow.
        if (n != 10000 && n != longest)
            continue;
        lines.push_back({k + " chars, \"you \" repeated", Repeat("you ", n, request)});
        lines.push_back({k + " chars, \"just \" repeated", Repeat("just ", n, request)});
        lines.push_back({k + " chars, \"last week \" repeated", Repeat("last week ", n, request)});
    }
    std::printf("load average: %s\nline budget: %d ms\n", Load().c_str(), kRequestLineTimeMs);
    std::printf("cues:   the cue rows' reading alone; judge:  the judgement alone (the cues and the passes);\n"
                "engine: the whole line the engine's way (judgement, parses, parts)\n");
    std::printf("%-7s %-44s %7s %9s %9s %6s\n", "", "line", "chars", "median", "worst", "offers");
    for (const Line& l : lines) {
        std::vector<double> cued, judged, read;
        size_t offers = 0;
        for (int r = 0; r < reps; ++r)
            cued.push_back(CuesOnce(l.text));
        Report("cues", l, cued, 0);
        for (int r = 0; r < reps; ++r)
            judged.push_back(JudgeOnce(l.text));
        Report("judge", l, judged, 0);
        for (int r = 0; r < reps; ++r)
            read.push_back(ReadOnce(l.text, dict, opts, offers));
        Report("engine", l, read, offers);
    }
    std::printf("load average: %s\n", Load().c_str());
    DeleteParseOptions(opts);
    return 0;
}
