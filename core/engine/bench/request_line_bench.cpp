// The cost of reading one request line the engine's way - the judgement of
// what it asks, the line parsed within its budget, then the parts the finder
// offers, then the reading with words left out, each parsed with the
// program's start-up grammar under the same budget - for long lines a sender
// may write (5,000 and 10,000 characters of clauses that each decline, the
// worst case of the finder before; the same length without a comma) beside
// a request of ordinary length, in the same run; and lines whose every clause
// asks what the assistant can do, or tells of things, which the judgement
// reads clause by clause. No plug-in takes a text, so
// every offer is made: the most a line costs. Not a test.
//   request_line_bench [repetitions]
#include "request_line_reading.h"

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

struct Figures {
    double medianMs = 0, worstMs = 0;
    size_t offers = 0;
};

Figures Read(const std::string& line, CGrammarDictionary& dict, ParseOptions* opts, int reps)
{
    std::vector<double> times;
    Figures f;
    for (int r = 0; r < reps; ++r) {
        const double lineStarted = ParserNow();
        size_t offers = 0;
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
        auto start = std::chrono::steady_clock::now();
        ReadRequestLine(line, hooks);
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        f.offers = offers;
    }
    std::sort(times.begin(), times.end());
    f.medianMs = times[times.size() / 2];
    f.worstMs = times.back();
    return f;
}

std::string Repeat(const std::string& piece, size_t length, const std::string& end)
{
    std::string s;
    while (s.size() + piece.size() + end.size() <= length)
        s += piece;
    return s + end;
}

std::string Load()
{
    std::ifstream in("/proc/loadavg");
    std::string text;
    std::getline(in, text);
    return text;
}

} // namespace

int main(int argc, char** argv)
{
    int reps = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    std::string dir = VX_GRAMMAR_DIR;
    CGrammarDictionary dict((dir + "/VindalexW.Vqt").c_str(), (dir + "/VindalexR.Vqt").c_str(), nullptr, 0, nullptr);
    if (!dict.IsLoaded()) {
        std::fprintf(stderr, "cannot load the grammar from %s\n", dir.c_str());
        return 1;
    }
    ParseOptions* opts = CreateParseOptions();
    struct Line {
        std::string name, text;
    };
    const std::string request = "send me my new mail";
    std::vector<Line> lines = {
        {"12 words, an ordinary request", "Hi Vindi, could you please send me my new mail? Thanks a lot."},
        {"22 words, greeting, reason and thanks",
         "Hi Vindi. Since I am away from my desk today, could you send me the new mail from \"John\" please? "
         "Thanks a lot."},
        {"16 words, a declined clause and a request", "Don't run \"C:\\Tools\\slow.bat\" today, please run "
                                                       "\"C:\\Tools\\quick.bat\" instead of it."},
    };
    for (size_t n : {5000u, 10000u}) {
        std::string k = std::to_string(n);
        lines.push_back({k + " chars, every clause declines",
                         Repeat("don't run \"x.bat\", ", n, request)});
        lines.push_back({k + " chars, every clause a request", Repeat("send me my new mail, ", n, request)});
        lines.push_back({k + " chars, plain words, no comma", Repeat("send me my new mail and ", n, request)});
        // The judgement's own worst cases: a question of what it can do, or
        // a remark, in every clause of one sentence.
        lines.push_back({k + " chars, every clause a question", Repeat("can you send me x, ", n, request)});
        lines.push_back({k + " chars, every clause tells", Repeat("the printer jammed, ", n, request)});
    }
    std::printf("load average: %s\nline budget: %d ms\n", Load().c_str(), kRequestLineTimeMs);
    std::printf("%-44s %8s %10s %10s %8s\n", "line", "chars", "median ms", "worst ms", "offers");
    for (const Line& l : lines) {
        Figures f = Read(l.text, dict, opts, reps);
        std::printf("%-44s %8zu %10.2f %10.2f %8zu\n", l.name.c_str(), l.text.size(), f.medianMs, f.worstMs,
                    f.offers);
    }
    std::printf("load average: %s\n", Load().c_str());
    DeleteParseOptions(opts);
    return 0;
}
