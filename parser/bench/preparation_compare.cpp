// Parses generated lines with the program's own grammar twice, as the program
// prepares them and prepared in full, and counts the lines on which the two
// differ: in their counts, in any sorted linkage record or its readings, or in
// the linkage the engine offers; and the lines that end in a limit error.
//   preparation_compare [lines of each kind] [seed] [--show N] [--dump FILE]
//   preparation_compare --line TEXT [min null count] [max null count]
// (--show: print the first N lines that differ, with both reports; --dump:
// write every line's report as the program prepares it, so that two builds of
// the parser can be compared byte for byte; --line: both reports of one line).
#include "parser/tests/preparation_corpus.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

struct Tally {
    int lines = 0, differ = 0, countsDiffer = 0, offeredDiffer = 0, limitErrors = 0, limitErrorsFull = 0;
    int parsed = 0, withNullWords = 0, conjunctions = 0, sampled = 0;
    double nowSeconds = 0, fullSeconds = 0;
};

std::string FirstLine(const std::string& report)
{
    return report.substr(0, report.find('\n'));
}

std::string Offered(const std::string& report)
{
    size_t at = report.find("\noffered");
    return at == std::string::npos ? std::string() : report.substr(at);
}

} // namespace

int main(int argc, char** argv)
{
#ifndef VX_GRAMMAR_DIR
    std::fprintf(stderr, "built without the program's grammar\n");
    return 1;
#else
    int perKind = argc > 1 ? std::atoi(argv[1]) : 20000;
    uint32_t seed = argc > 2 ? static_cast<uint32_t>(std::strtoul(argv[2], nullptr, 10)) : 20261213u;
    int show = 0;
    FILE* dump = nullptr;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--show") == 0)
            show = std::atoi(argv[i + 1]);
        if (std::strcmp(argv[i], "--dump") == 0 && !(dump = std::fopen(argv[i + 1], "w"))) {
            std::fprintf(stderr, "cannot write %s\n", argv[i + 1]);
            return 1;
        }
    }
    std::string dir = VX_GRAMMAR_DIR;
    CGrammarDictionary dict((dir + "/VindalexW.Vqt").c_str(), (dir + "/VindalexR.Vqt").c_str(), nullptr, 0, nullptr);
    if (!dict.IsLoaded()) {
        std::fprintf(stderr, "cannot load the grammar from %s: %s\n", dir.c_str(), LastGrammarErrorText().c_str());
        return 1;
    }
    ParseOptions* options = CreateParseOptions();
    if (argc > 2 && std::strcmp(argv[1], "--line") == 0) {
        corpus::Line line{argv[2], {argc > 3 ? std::atoi(argv[3]) : 0, argc > 4 ? std::atoi(argv[4]) : 6}};
        std::string now = corpus::ParseReport(line, dict, options, false).text;
        std::string full = corpus::ParseReport(line, dict, options, true).text;
        std::printf("%s--- prepared in full: %s\n%s", now.c_str(), now == full ? "the same" : "", now == full ? "" : full.c_str());
        DeleteParseOptions(options);
        return 0;
    }
    corpus::Generator generator(corpus::Vocabulary(dict), seed);
    int shown = 0;
    for (int kind = 0; kind < 2; ++kind) {
        Tally t;
        for (int i = 0; i < perKind; ++i) {
            corpus::Line line = kind == 0 ? generator.RandomWords() : generator.Request();
            auto t0 = std::chrono::steady_clock::now();
            corpus::Report nowReport = corpus::ParseReport(line, dict, options, false);
            auto t1 = std::chrono::steady_clock::now();
            corpus::Report fullReport = corpus::ParseReport(line, dict, options, true);
            const std::string& now = nowReport.text;
            const std::string& full = fullReport.text;
            t.nowSeconds += std::chrono::duration<double>(t1 - t0).count();
            t.fullSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t1).count();
            ++t.lines;
            t.parsed += nowReport.valid > 0;
            t.withNullWords += nowReport.valid > 0 && nowReport.nullCount > 0;
            t.conjunctions += nowReport.conjunctions;
            t.sampled += nowReport.sampled;
            t.limitErrors += nowReport.limitError;
            t.limitErrorsFull += fullReport.limitError;
            if (dump)
                std::fprintf(dump, "--- \"%s\" (null counts %d to %d)\n%s", line.text.c_str(), line.nulls.min,
                             line.nulls.max, now.c_str());
            if (now == full && !nowReport.limitError)
                continue;
            if (now != full) {
                ++t.differ;
                t.countsDiffer += FirstLine(now) != FirstLine(full);
                t.offeredDiffer += Offered(now) != Offered(full);
            }
            if (shown < show) {
                ++shown;
                std::printf("--- \"%s\" (null counts %d to %d)\n%s--- prepared in full:\n%s\n", line.text.c_str(),
                            line.nulls.min, line.nulls.max, now.c_str(), full.c_str());
            }
        }
        std::printf("%s: %d lines (%d parsed, %d of them with null words; %d with conjunction linkages; %d sampled): "
                    "%d differ from the full preparation (%d in their counts, %d in the offered linkage); "
                    "limit errors %d (full preparation %d); parsed and read in %.1f s (in full: %.1f s)\n",
                    kind == 0 ? "random words" : "request-like lists with junk words", t.lines, t.parsed,
                    t.withNullWords, t.conjunctions, t.sampled, t.differ, t.countsDiffer, t.offeredDiffer, t.limitErrors,
                    t.limitErrorsFull, t.nowSeconds, t.fullSeconds);
        std::fflush(stdout);
    }
    if (dump)
        std::fclose(dump);
    DeleteParseOptions(options);
    return 0;
#endif
}
