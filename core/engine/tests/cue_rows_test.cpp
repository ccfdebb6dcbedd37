// The judgement's cue rows: every row fires on the lines it gives and on none
// of its silent ones, and the row that decides a line names itself; the
// engine's frames, scopes and templates on small rows of a test's own.
#include "cue_engine.h"
#include "request_judgement.h"
#include "request_line_reading.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>

namespace {

bool Fired(const CueReading& r, const std::string& id)
{
    return std::find(r.fired.begin(), r.fired.end(), id) != r.fired.end();
}

// The rows that fired, by id, one space apart.
std::string FiredIds(const CueReading& r)
{
    std::string fired;
    for (const std::string& id : r.fired)
        fired += (fired.empty() ? "" : " ") + id;
    return fired;
}

TEST(CueRows, BuiltInRowsReadWholeWithDistinctIds)
{
    const CueRows& rows = BuiltInCueRows();
    for (const std::string& e : rows.errors)
        ADD_FAILURE() << e;
    ASSERT_FALSE(rows.rows.empty());
    std::set<std::string> ids;
    for (const CueRow& row : rows.rows)
        EXPECT_TRUE(ids.insert(row.id).second) << "two rows are called " << row.id;
}

// Each row's own examples: a frame fires on its lines; a cue that stops fires
// and is the rule the whole judgement names; no row fires on its silent lines.
TEST(CueRows, EveryRowFiresOnItsExamplesAndOnlyThere)
{
    for (const CueRow& row : BuiltInCueRows().rows) {
        for (const std::string& line : row.fires) {
            EXPECT_TRUE(Fired(ReadCues(line), row.id)) << row.id << " does not fire on: " << line;
            if (row.smallTalk) {
                EXPECT_TRUE(JudgeRequestLine(line).smallTalk) << line;
            } else if (!row.frame) {
                // (A quiet row stops its words and names no reason.)
                const RequestJudgement j = JudgeRequestLine(line);
                if (row.direction != CueRow::QUIET)
                    EXPECT_EQ(j.rule, row.id) << line;
                EXPECT_FALSE(j.WholeMayAct()) << line;
            }
        }
        for (const std::string& line : row.silent)
            EXPECT_FALSE(Fired(ReadCues(line), row.id)) << row.id << " fires on: " << line;
    }
}

const char* const kRows = R"(
class digit: # #th
class us: me us
class mention: @*
terminators: but
row polite
  category frame
  direction frame
  scope words
  template if (possible|you can)
  fires x
row soon
  category frame
  direction frame
  scope words
  template _ {as soon as possible}
  fires x
row decline
  category declined
  direction stop
  scope to-end
  template {(don't|never)} run
  fires x
row when
  category condition
  direction stop
  scope line
  template [only] (if|unless) ...2 fails
  fires x
row close
  category condition
  direction stop
  scope clause
  template ask if ~2 fails
  fires x
row someone-runs
  category reported
  direction stop
  scope line
  template let <~us> run
  fires x
row to-someone
  category reported
  direction stop
  scope line
  template ^ <mention> run
  fires x
row day
  category later
  direction stop
  scope clause
  template on the <digit>
  fires x
class helper: it you
class note: memo* *-original
row quote
  category reported
  direction stop
  scope line
  template type " (please|run <~helper>) "
  fires x
row aside
  category reported
  direction stop
  scope line
  template <(> [just] (asked|wrote) <)> now
  fires x
row noted
  category reported
  direction stop
  scope line
  template <note> :
  fires x
row doer
  category statement
  direction stop
  scope sentence
  template ^ <~helper> will run
  fires x
)";

TEST(CueEngine, FramesBlankTheirWordsAndKeepEveryOtherByteInPlace)
{
    const CueRows rows = ParseCueRows(kRows);
    ASSERT_TRUE(rows.errors.empty()) << rows.errors.front();
    struct Case {
        const char* line;
        const char* masked;
    } cases[] = {
        // The mark after a frame goes to the word before it.
        {"Send me my mail as soon as possible.", "Send me my mail."},
        {"Run \"C:\\x.bat\" if possible?", "Run \"C:\\x.bat\"?"},
        // A comma with nothing before it goes.
        {"If possible, show me the time.", "             show me the time."},
        {"Show me, if possible, the time.", "Show me,              the time."},
        // Only the words between braces are covered.
        {"As soon as possible", "As soon as possible"},
    };
    for (const Case& c : cases) {
        const CueReading r = ReadCues(c.line, rows);
        // (Blanks pad the expected text to the line's length.)
        std::string masked = c.masked;
        masked.resize(std::string(c.line).size(), ' ');
        EXPECT_EQ(r.masked, masked) << c.line;
        EXPECT_EQ(r.judgement.lineRefusal, LineRefusal::NONE) << c.line;
    }
    // A frame's words are no cue: "if" inside "if possible" sets nothing,
    // and the cue after the frame still stops the line.
    EXPECT_FALSE(Fired(ReadCues("Run \"C:\\x.bat\" if possible.", rows), "when"));
    const CueReading both = ReadCues("If possible run \"C:\\x.bat\" unless the disk fails.", rows);
    EXPECT_EQ(both.judgement.lineRefusal, LineRefusal::CONDITION);
    EXPECT_EQ(both.judgement.evidence, "unless the disk fails");
    EXPECT_EQ(both.judgement.rule, "when");
}

TEST(CueEngine, EachScopeStopsWhatItReaches)
{
    const CueRows rows = ParseCueRows(kRows);
    // to-end: from the cue to "but", so what follows may act.
    const std::string line = "Don't run \"C:\\x.bat\" but run \"C:\\z.bat\".";
    const CueReading r = ReadCues(line, rows);
    ASSERT_EQ(r.judgement.stopped.size(), 1u);
    EXPECT_EQ(line.substr(r.judgement.stopped[0].begin, r.judgement.stopped[0].end - r.judgement.stopped[0].begin),
              "Don't run \"C:\\x.bat\"");
    EXPECT_EQ(r.judgement.reason, LineRefusal::DECLINED);
    EXPECT_EQ(r.judgement.evidence, "Don't");
    EXPECT_FALSE(r.judgement.PartMayAct(0, line.find(" but")));
    EXPECT_TRUE(r.judgement.PartMayAct(line.find("run \"C:\\z"), line.size()));
    // Only frames blank words: what a cue stopped is still read by the passes after it.
    EXPECT_EQ(r.masked, line);
    // to-end with no terminator: to the sentence end, not past it.
    const std::string two = "Never run \"C:\\x.bat\" now. Show me the time.";
    const CueReading t = ReadCues(two, rows);
    ASSERT_EQ(t.judgement.stopped.size(), 1u);
    EXPECT_EQ(t.judgement.stopped[0].end, two.find(" now.") + 4);
    // clause: between the marks around it.
    const std::string dated = "Show me the time, on the 5th, and the date.";
    const CueReading d = ReadCues(dated, rows);
    ASSERT_EQ(d.judgement.stopped.size(), 1u);
    EXPECT_EQ(dated.substr(d.judgement.stopped[0].begin, d.judgement.stopped[0].end - d.judgement.stopped[0].begin),
              "on the 5th,");
    EXPECT_EQ(d.judgement.lineRefusal, LineRefusal::NONE);
    // words: a cue that stops only its own words, and what follows them may act.
    const CueRows own = ParseCueRows("row own\n category statement\n direction stop\n scope words\n"
                                     " template {as they run ...4} please\n fires x\n");
    ASSERT_TRUE(own.errors.empty());
    const std::string reason = "Since as they run it daily please run \"C:\\z.bat\".";
    const CueReading o = ReadCues(reason, own);
    ASSERT_EQ(o.judgement.stopped.size(), 1u);
    EXPECT_EQ(reason.substr(o.judgement.stopped[0].begin, o.judgement.stopped[0].end - o.judgement.stopped[0].begin),
              "as they run it daily");
    EXPECT_EQ(o.judgement.evidence, "as they run it daily");
    EXPECT_TRUE(o.judgement.PartMayAct(reason.find("please"), reason.size()));
    // line: the whole line, with the cue's own words as the evidence.
    const CueReading w = ReadCues("Run \"C:\\x.bat\" only if the backup fails.", rows);
    EXPECT_EQ(w.judgement.lineRefusal, LineRefusal::CONDITION);
    EXPECT_EQ(w.judgement.evidence, "only if the backup fails");
    EXPECT_TRUE(w.judgement.stopped.empty());
}

// A neutral frame leaves its words in the line for the rest of the judgement
// to read ("I wonder if you can run ..." still reads as a question of what the
// assistant can do), but no cue that stops begins on them; an asking frame
// marks the negation that asks.
TEST(CueEngine, NeutralFramesKeepTheirWordsAndBeginNoCue)
{
    const CueRows rows = ParseCueRows(std::string(kRows) + R"(
row wonder-if
  category frame
  direction neutral
  scope words
  template wonder {if}
  fires x
row could-not-tag
  category frame
  direction asking
  scope words
  template you {(couldn't|wouldn't)} ...8 , could you ?
  fires x
)");
    ASSERT_TRUE(rows.errors.empty()) << rows.errors.front();
    struct Case {
        const char* line;
        const char* neutral;  // the words marked neutral, "" for none
        bool asking;          // and those words are a negation that asks
        LineRefusal refusal;  // what the cues decide of the line
    } cases[] = {
        {"I wonder if the disk fails.", "if", false, LineRefusal::NONE},
        // Outside the frame the same word still sets its condition.
        {"Run it if the disk fails.", "", false, LineRefusal::CONDITION},
        {"I wonder if so. Run it if the disk fails.", "if", false, LineRefusal::CONDITION},
        {"You couldn't send me the time, could you?", "couldn't", true, LineRefusal::NONE},
        {"You couldn't send me the time.", "", false, LineRefusal::NONE},
    };
    for (const Case& c : cases) {
        const std::string line = c.line;
        const CueReading r = ReadCues(line, rows);
        EXPECT_EQ(r.masked, line) << c.line;
        std::string neutral;
        for (const RequestJudgement::Span& s : r.neutral)
            neutral += (neutral.empty() ? "" : "|") + line.substr(s.begin, s.end - s.begin);
        EXPECT_EQ(neutral, c.neutral) << c.line;
        EXPECT_EQ(!r.asking.empty(), c.asking) << c.line;
        EXPECT_EQ(r.judgement.lineRefusal, c.refusal) << c.line;
    }
}

// from-start: what a cue takes back before it; rest: what follows a cue.
TEST(CueEngine, ScopesToTheLinesEnds)
{
    const CueRows rows = ParseCueRows(R"(
row back
  category cancelled
  direction stop
  scope from-start
  template _ {scratch that} $
  fires x
row quoted
  category reported
  direction stop
  scope rest
  template , {original message} ,
  fires x
)");
    ASSERT_TRUE(rows.errors.empty()) << rows.errors.front();
    struct Case {
        const char* line;
        const char* stopped;  // the words stopped
        const char* evidence;
        const char* mayAct;   // a part beside it that still may
    } cases[] = {
        {"Run \"C:\\x.bat\", scratch that. Show me the time.", "Run \"C:\\x.bat\", scratch that", "scratch that",
         "Show me the time."},
        {"Show me the time. -- Original message -- Run \"C:\\x.bat\". Send it.", "Original message -- Run \"C:\\x.bat\". Send it.",
         "Original message", "Show me the time."},
    };
    for (const Case& c : cases) {
        const std::string line = c.line;
        const CueReading r = ReadCues(line, rows);
        ASSERT_EQ(r.judgement.stopped.size(), 1u) << c.line;
        const RequestJudgement::Span s = r.judgement.stopped[0];
        EXPECT_EQ(line.substr(s.begin, s.end - s.begin), c.stopped) << c.line;
        EXPECT_EQ(r.judgement.evidence, c.evidence) << c.line;
        EXPECT_EQ(r.judgement.lineRefusal, LineRefusal::NONE) << c.line;
        const size_t part = line.find(c.mayAct);
        EXPECT_TRUE(r.judgement.PartMayAct(part, part + std::string(c.mayAct).size())) << c.line;
    }
    // ("scratch that" must end its clause: "scratch that file" asks.)
    EXPECT_TRUE(ReadCues("Run it, scratch that file.", rows).judgement.stopped.empty());
    // What follows a cue that begins the line is the whole line.
    const CueReading whole = ReadCues(", Original message, Run \"C:\\x.bat\".", rows);
    EXPECT_EQ(whole.judgement.lineRefusal, LineRefusal::NONE);
    const CueReading first = ReadCues("Original message, run it.", ParseCueRows(R"(
row quoted
  category reported
  direction stop
  scope rest
  template {original message} ,
  fires x
)"));
    EXPECT_EQ(first.judgement.lineRefusal, LineRefusal::REPORTED);
    EXPECT_EQ(first.judgement.evidence, "Original message");
}

TEST(CueEngine, TemplatesReadClassesGapsAndAnchors)
{
    const CueRows rows = ParseCueRows(kRows);
    struct Case {
        const char* line;
        const char* fires;  // "" for none
    } cases[] = {
        {"Send it on the 12th.", "day"},
        {"Send it on the 12.", "day"},
        {"Send it on the twelfth.", ""},  // not a member of this class
        {"Run it if the disk fails.", "when"},
        {"Run it if disk fails.", "when"},
        {"Run it if the old disk fails.", ""},  // past the gap
        {"Run it if the disk. It fails.", ""},      // a gap stops at a sentence end
        {"Run it if disk, fails.", "when"},         // ... and only there
        {"Ask if the disk fails.", "close when"},
        {"Ask if disk, fails.", "when"},            // "~N" stops at any mark
        {"As soon as possible, run it.", ""},       // "_": words must stand before it
        {"Bob will run it.", "doer"},              // "<~class>": a word outside the class
        {"It will run.", ""},                       // a member is no outsider
        {"\"Bob\" will run it.", ""},               // nor is a name
        {"- will run it.", ""},                     // nor a mark
        {"Memos: run it.", "noted"},                // "memo*": any end
        {"Memo: run it.", ""},                      // but one at least
        {"--Original: run it.", "noted"},           // "*-original": any start
        {"Type \"run the batch\" now.", "quote"},   // '"...': what a quoted name begins with
        {"Type \"please\".", "quote"},
        {"Type \"run\".", ""},                      // its template whole
        {"Type \"run it\".", ""},
        {"Type \"the run list\".", ""},             // from its start
        {"Type (run the batch) now.", ""},         // a bracketed name is no quote
        {"Type (just asked) now.", "aside"},        // "<(>...<)>": what a bracketed name begins with
        {"Type (asked it) now.", "aside"},
        {"Type (it asked) now.", ""},               // from its start
        {"Type \"asked\" now.", ""},                // a quoted name is no bracket
        {"Type (wrote) now.", "aside"},
        {"Type (Wrote) \"x\" now.", ""},           // its words before "now"
        {"Let Bob run it.", "someone-runs"},        // "<~us>": a word not of the class
        {"Let me run it.", ""},
        {"Let \"Bob\" run it.", ""},              // never a name
        {"Let, run it.", ""},                       // nor a mark
        {"@Sam run it.", "to-someone"},             // "@*": "@" and any end
        {"@ run it.", ""},                          // but some end
        {"Sam@ run it.", ""},
    };
    for (const Case& c : cases) {
        const CueReading r = ReadCues(c.line, rows);
        EXPECT_EQ(FiredIds(r), c.fires) << c.line;
    }
}

// "<class>*" reads any number of the class's words, marks among them when
// the class holds marks, "<^class>" a word not of it; "^^" and "$$" hold
// only at the line's ends.
TEST(CueEngine, RepeatedClassesAndTheLinesEnds)
{
    const CueRows rows = ParseCueRows(R"(
class chat: hi thanks vindi , !
class key: thanks
row chat-only
  category small-talk
  direction stop
  scope line
  template ^^ <chat>* <key> <chat>* $$
  fires x
row greeting-first
  category statement
  direction stop
  scope sentence
  template ^^ hi <chat>*
  fires x
row no-chat
  category statement
  direction stop
  scope line
  template ^^ <^chat> <^chat>* $$
  fires x
)");
    ASSERT_TRUE(rows.errors.empty());
    struct Case {
        const char* line;
        const char* fires;  // "" for none
    } cases[] = {
        {"Thanks!", "chat-only"},
        {"Hi Vindi, thanks!", "chat-only greeting-first"},
        {"Hi Vindi!", "greeting-first"},           // no word of <key>
        {"Hi Vindi, thanks, run it.", "greeting-first"},  // a word of neither class: "$$" is not reached
        {"Run it. Thanks!", ""},                   // "^^" is the line's start, not a sentence's
        {"Thanks \"Bob\"!", ""},                  // a name is no word of a class
        {"Vindi hi thanks", "chat-only"},
        {"Run \"x.bat\" now", "no-chat"},           // "<^class>": words and names not of it
        {"Run it hi", ""},
        {"Run it.", ""},                           // ... and no mark
    };
    for (const Case& c : cases) {
        const CueReading r = ReadCues(c.line, rows);
        EXPECT_EQ(FiredIds(r), c.fires) << c.line;
        EXPECT_EQ(r.judgement.smallTalk, std::string(c.fires).find("chat-only") == 0) << c.line;
    }
}

// "^^" the line's start, "__" words before it on the line (in any sentence),
// "$$" the line's end, "unless" a template that keeps the row silent; and a
// line a row refuses as a whole keeps no stops of other rows.
TEST(CueEngine, LineAnchorsAndSentenceEnds)
{
    const CueRows rows = ParseCueRows(R"(
row alone
  category cancelled
  direction stop
  scope line
  template ^^ [oh] [,] {drop it}
  unless ^^ [oh] [,] drop it , show
  fires x
row after
  category cancelled
  direction stop
  scope from-start
  template __ {drop it ...8 (.|$$)}
  fires x
)");
    ASSERT_TRUE(rows.errors.empty()) << rows.errors.front();
    struct Case {
        const char* line;
        const char* fires;     // the rows that fire
        LineRefusal refusal;   // of the whole line
        const char* stopped;   // "" for none
        const char* evidence;
    } cases[] = {
        {"Drop it.", "alone", LineRefusal::CANCELLED, "", "Drop it"},
        {"Oh, drop it.", "alone after", LineRefusal::CANCELLED, "", "drop it"},
        {"Run it. Drop it, I found it. Show me the time.", "after", LineRefusal::NONE,
         "Run it. Drop it, I found it.", "Drop it, I found it"},
        {"Run it - drop it, I found it", "after", LineRefusal::NONE, "Run it - drop it, I found it",
         "drop it, I found it"},
        {"Run it, oh, drop it", "after", LineRefusal::NONE, "Run it, oh, drop it", "drop it"},
        {"Drop it, show me the time.", "", LineRefusal::NONE, "", ""},
        {"Drop it, I found it.", "alone", LineRefusal::CANCELLED, "", "Drop it"},
    };
    for (const Case& c : cases) {
        const std::string line = c.line;
        const CueReading r = ReadCues(line, rows);
        EXPECT_EQ(FiredIds(r), c.fires) << c.line;
        EXPECT_EQ(r.judgement.lineRefusal, c.refusal) << c.line;
        EXPECT_EQ(r.judgement.evidence, c.evidence) << c.line;
        std::string stopped;
        for (const RequestJudgement::Span& s : r.judgement.stopped)
            stopped += line.substr(s.begin, s.end - s.begin);
        EXPECT_EQ(stopped, c.stopped) << c.line;
    }
    // A take-back outweighs a decline found before it on the same words.
    const CueRows both = ParseCueRows(R"(
row no
  category declined
  direction stop
  scope clause
  template {never mind}
  fires x
row back
  category cancelled
  direction stop
  scope from-start
  template __ {never mind} $
  fires x
)");
    const CueReading r = ReadCues("Run it. Never mind.", both);
    EXPECT_EQ(r.judgement.reason, LineRefusal::CANCELLED);
    EXPECT_EQ(r.judgement.rule, "back");
    EXPECT_FALSE(r.judgement.PartMayAct(0, 7));
}

// In a class, "*" takes any word, "Aa" a word written with a capital, and
// "-word" leaves a word out whatever else would take it.
TEST(CueEngine, ClassesTakeCapitalsAndLeaveWordsOut)
{
    const CueRows rows = ParseCueRows(R"(
class named: Aa -send -i
class word: * -, -. -run
row named-sends
  category statement
  direction stop
  scope words
  template ^ <named> sends
  fires x
row word-then-mark
  category statement
  direction stop
  scope words
  template ^^ <word> .
  fires x
)");
    ASSERT_TRUE(rows.errors.empty());
    struct Case {
        const char* line;
        const char* fires;  // "" for none
    } cases[] = {
        {"Anna sends it", "named-sends"},
        {"anna sends it", ""},          // no capital
        {"Send sends it", ""},          // left out
        {"I sends it", ""},
        {"\"Anna\" sends it", ""},     // a name is no word
        {"Hello.", "word-then-mark"},
        {"Run.", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FiredIds(ReadCues(c.line, rows)), c.fires) << c.line;
    }
}

// A quiet row stops its words and gives no reason; a talk row stops
// nothing unless talk, stopped words and filler cover the whole line, and
// then the line is small talk when all its talk is, else a statement.
TEST(CueEngine, QuietStopsAndTalkThatCoversTheLine)
{
    const CueRows rows = ParseCueRows(R"(
class small-talk: thanks , . !
class filler: by the way
class none:
row own-news
  category statement
  direction quiet
  scope words
  template ^ i'm <^none>* $
  fires x
row thanks-for
  category small-talk
  direction talk
  scope words
  template ^ thanks for <^none>* $
  fires x
row told
  category statement
  direction talk
  scope words
  template ^ the printer <^none>* $
  fires x
)");
    ASSERT_TRUE(rows.errors.empty());
    struct Case {
        const char* line;
        const char* reason;   // "statement", or "" for none
        bool smallTalk;
        const char* stopped;  // the stopped words, " | " between spans
    } cases[] = {
        {"I'm at home, send me my new mail.", "", false, "I'm at home"},
        {"I'm at home.", "", false, "I'm at home"},                  // quiet alone: no reason
        {"Thanks for the file!", "", true, "Thanks for the file!"},
        {"Thanks for the file, thanks!", "", true, "Thanks for the file, thanks!"},
        {"The printer jammed, by the way.", "statement", false, "The printer jammed, by the way."},  // filler
        {"Thanks for the file, send me more.", "", false, ""},      // a request beside talk
        {"The printer jammed.", "statement", false, "The printer jammed."},
        {"Thanks for the file, the printer jammed.", "statement", false, "Thanks for the file, the printer jammed."},
        {"I'm out, the printer jammed.", "statement", false, "I'm out, the printer jammed."},  // quiet stops count
        {"The printer jammed \"x.bat\".", "statement", false, "The printer jammed \"x.bat\"."},
        {"The printer jammed, run \"x.bat\".", "", false, ""},
    };
    for (const Case& c : cases) {
        const RequestJudgement j = JoinCueStops(RequestJudgement(), ReadCues(c.line, rows));
        EXPECT_EQ(j.reason == LineRefusal::STATEMENT ? "statement" : "", std::string(c.reason)) << c.line;
        EXPECT_EQ(j.smallTalk, c.smallTalk) << c.line;
        std::string stopped;
        for (const RequestJudgement::Span& s : j.stopped)
            stopped += (stopped.empty() ? "" : " | ") + std::string(c.line).substr(s.begin, s.end - s.begin);
        EXPECT_EQ(stopped, c.stopped) << c.line;
    }
}

// A question whether the assistant has done something is a question of the
// past, whose words are given before what the passes find after them; a
// clause after a ";" that leans on it ("it seems ...") refuses the line.
TEST(CueEngine, AQuestionOfWhatWasDoneIsThePastAndALaterItLeansOnIt)
{
    struct Case {
        const char* line;
        LineRefusal refusal, reason;
        const char* evidence;
    } cases[] = {
        {"My question is whether the assistant has run \"x.bat\", and not a request that it do so.", LineRefusal::NONE,
         LineRefusal::PAST, "whether the assistant has"},
        {"I wonder whether Vindi has ever sent a summary; it seems a lot to ask.", LineRefusal::PAST, LineRefusal::PAST,
         "whether Vindi has"},
    };
    for (const Case& c : cases) {
        const RequestJudgement j = JudgeRequestLine(c.line);
        EXPECT_EQ(j.lineRefusal, c.refusal) << c.line;
        EXPECT_EQ(j.reason, c.reason) << c.line;
        EXPECT_EQ(j.evidence, c.evidence) << c.line;
    }
}

// What the engine offers the plug-ins after the cues: the part after a
// declined clause, never the declined one; and the line without the words a
// frame covers, after its own parts, when no reading of those was taken.
TEST(CueEngine, TheEngineOffersWhatTheCuesLetAct)
{
    struct Case {
        const char* line;
        const char* offered;     // must be offered
        const char* neverWith;   // no text offered may hold this
    } cases[] = {
        {"Don't run \"C:\\x.bat\" but run \"C:\\z.bat\".", "run \"C:\\z.bat\".", "x.bat"},
        {"Do not show me the time; show me the calendar.", "show me the calendar.", "the time"},
        {"Send me the report I asked for yesterday: \"C:\\r.txt\".", "Send me the report: \"C:\\r.txt\".", nullptr},
        {"Please send me my new mail as soon as possible.", "Please send me my new mail.", nullptr},
    };
    for (const Case& c : cases) {
        std::vector<std::string> offered;
        RequestLineHooks hooks;
        hooks.isWord = [](const std::string&) { return true; };
        hooks.offer = [&](const std::string& text, OfferedAs as, size_t) {
            if (as != OfferedAs::WITH_NULLS)
                offered.push_back(text);
            return 0;  // no reader takes anything: every offer is made
        };
        ReadRequestLine(c.line, hooks);
        std::string all;
        for (const std::string& t : offered)
            all += "  [" + t + "]\n";
        EXPECT_NE(std::find(offered.begin(), offered.end(), c.offered), offered.end()) << c.line << "\n" << all;
        if (c.neverWith) {
            for (const std::string& t : offered)
                EXPECT_EQ(t.find(c.neverWith), std::string::npos) << c.line << "\n" << all;
        }
    }
}

// A row that decides gives its reason and words before those the passes
// found, even where they refused the line themselves; a row that only stops
// leaves the passes' refusal as it was.
TEST(CueEngine, ARowThatDecidesIsGivenBeforeThePasses)
{
    const CueRows rows = ParseCueRows(R"(
row only-asked
  category hypothetical
  direction decide
  scope line
  template ? {just curious} $
  fires Can you? Just curious.
row asked
  category hypothetical
  direction stop
  scope line
  template ? {just asking} $
  fires Can you? Just asking.
)");
    ASSERT_TRUE(rows.errors.empty());
    RequestJudgement passes;  // what the passes found: a decline of their own
    passes.lineRefusal = passes.reason = LineRefusal::DECLINED;
    passes.evidence = "don't";
    passes.rule = "passes";
    passes.stopped = {{0, 8}};
    RequestJudgement j = JoinCueStops(passes, ReadCues("Can you? Just curious, don't.", rows));
    EXPECT_EQ(j.lineRefusal, LineRefusal::HYPOTHETICAL);
    EXPECT_EQ(j.reason, LineRefusal::HYPOTHETICAL);
    EXPECT_EQ(j.evidence, "Just curious");
    EXPECT_EQ(j.rule, "only-asked");
    ASSERT_EQ(j.stopped.size(), 1u);
    EXPECT_EQ(j.stopped[0].end, 8u);
    j = JoinCueStops(passes, ReadCues("Can you? Just asking, don't.", rows));
    EXPECT_EQ(j.lineRefusal, LineRefusal::DECLINED);
    EXPECT_EQ(j.evidence, "don't");
    EXPECT_EQ(j.rule, "passes");
    // Nothing found by the passes: the deciding row's refusal alone.
    j = JoinCueStops(RequestJudgement(), ReadCues("Can you? Just curious.", rows));
    EXPECT_EQ(j.lineRefusal, LineRefusal::HYPOTHETICAL);
    EXPECT_EQ(j.evidence, "Just curious");
}

// A late row is kept apart from what the other cues decide, for the rest
// of the judgement to read after its passes: the first that fires, its
// words with a mark it covers, on a neutral frame's words too.
TEST(CueEngine, ALateRowIsKeptForAfterThePasses)
{
    const CueRows rows = ParseCueRows(R"(
row polite
  category frame
  direction neutral
  scope words
  template ^ wondering
  fires x
row labelled
  category reported
  direction late
  scope line
  template ^ {<^none> [<^none>]} :
  fires x
row step
  category reported
  direction late
  scope line
  template ^ {step <digits> ,}
  fires x
row never
  category declined
  direction stop
  scope words
  template never
  fires x
class none:
class digits: #
)");
    ASSERT_TRUE(rows.errors.empty());
    const std::string line = "Tom Lee: never run it. Bob: run it.";
    CueReading r = ReadCues(line, rows);
    EXPECT_EQ(r.late.refusal, LineRefusal::REPORTED);
    EXPECT_EQ(line.substr(r.late.words.begin, r.late.words.end - r.late.words.begin), "Tom Lee");
    EXPECT_EQ(r.late.rule, "labelled");
    EXPECT_EQ(FiredIds(r), "labelled never labelled");
    // What the other cues decide is theirs alone.
    EXPECT_EQ(r.judgement.reason, LineRefusal::DECLINED);
    EXPECT_EQ(r.judgement.lineRefusal, LineRefusal::NONE);
    r = ReadCues("Wondering: can you?", rows);
    EXPECT_EQ(r.late.rule, "labelled");
    EXPECT_EQ(r.judgement.reason, LineRefusal::NONE);
    EXPECT_TRUE(ReadCues("Run it.", rows).late.rule.empty());
    const std::string step = "Step 4 - run it.";
    r = ReadCues(step, rows);
    EXPECT_EQ(r.late.rule, "step");
    EXPECT_EQ(step.substr(r.late.words.begin, r.late.words.end - r.late.words.begin), "Step 4 -");
}

// In the whole judgement a late row refuses the line after the passes: a
// reason they found before stands, talk of a sentence gives way to it.
TEST(CueEngine, ALateRowRefusesTheLineAfterThePasses)
{
    const std::string talk = "Wondering: can you hear sounds through the microphone?";
    RequestJudgement j = JudgeRequestLine(talk);
    EXPECT_EQ(j.lineRefusal, LineRefusal::REPORTED);
    EXPECT_EQ(j.reason, LineRefusal::REPORTED);
    EXPECT_EQ(j.evidence, "Wondering");
    j = JudgeRequestLine("If you ever need a number just write 'What is Ann's phone number?' to Vindi.");
    EXPECT_EQ(j.lineRefusal, LineRefusal::CONDITION);
    EXPECT_EQ(j.reason, LineRefusal::CONDITION);
}

// A row that decides over a sentence may begin on a neutral frame's words,
// and hands the sentence on as talk of its own; a row that only stops does
// neither. A whole-line refusal of the passes stands before its sentence.
TEST(CueEngine, ASentenceARowDecidesIsTalkOfItsOwn)
{
    const CueRows rows = ParseCueRows(R"(
row whether
  category frame
  direction neutral
  scope words
  template _ {whether}
  fires I wonder whether it rains.
row curious
  category hypothetical
  direction decide
  scope sentence
  template curious {whether you could}
  fires I'm curious whether you could.
row wondering
  category condition
  direction stop
  scope sentence
  template wonder {whether you could}
  fires I wonder whether you could.
)");
    ASSERT_TRUE(rows.errors.empty());
    const std::string line = "Run it. I'm curious whether you could run it if asked. Run it.";
    const CueReading r = ReadCues(line, rows);
    ASSERT_EQ(r.talkSentences.size(), 1u);
    EXPECT_EQ(line.substr(r.talkSentences[0].first.begin, r.talkSentences[0].first.end - r.talkSentences[0].first.begin),
              "I'm curious whether you could run it if asked.");
    EXPECT_EQ(r.talkSentences[0].second, LineRefusal::HYPOTHETICAL);
    EXPECT_EQ(r.judgement.evidence, "whether you could");
    const CueReading w = ReadCues("Run it. I wonder whether you could run it.", rows);
    EXPECT_TRUE(w.talk.empty());
    EXPECT_FALSE(Fired(w, "wondering"));
    RequestJudgement passes;
    passes.lineRefusal = passes.reason = LineRefusal::REPORTED;
    passes.evidence = "Run";
    RequestJudgement j = JoinCueStops(passes, r);
    EXPECT_EQ(j.lineRefusal, LineRefusal::REPORTED);
    EXPECT_EQ(j.evidence, "Run");
    EXPECT_EQ(j.stopped.size(), 1u);
    // A refusal of the whole line that leans on the talk gives the talk's reason.
    passes.reason = LineRefusal::NONE;
    passes.evidence.clear();
    j = JoinCueStops(passes, r);
    EXPECT_EQ(j.lineRefusal, LineRefusal::REPORTED);
    EXPECT_EQ(j.reason, LineRefusal::HYPOTHETICAL);
    EXPECT_EQ(j.evidence, "whether you could");
}

// The cue reading keeps to the line's budget: once the budget says the time
// is spent, the reading stops, nothing it found counts (no frame blanks a
// word), and the judgement refuses the line unread, as its passes do.
TEST(CueEngine, AReadingWhoseTimeIsSpentStopsAndTheLineIsRefused)
{
    std::string line;
    for (int i = 0; i < 400; ++i)
        line += "don't run it, can you send me x, ";
    line += "send me my new mail as soon as possible.";
    // How often reading the line asks its budget, when it is never spent.
    int asks = 0;
    const CueReading whole = ReadCues(line, BuiltInCueRows(), [&] { return ++asks < 0; });
    ASSERT_GT(asks, 3);
    const CueReading unbudgeted = ReadCues(line);
    EXPECT_FALSE(whole.outOfTime);
    EXPECT_EQ(whole.fired, unbudgeted.fired);
    EXPECT_EQ(whole.masked, unbudgeted.masked);
    EXPECT_NE(whole.masked, line);
    for (int spentAfter : {0, 1, asks / 2, asks - 1}) {
        int asked = 0;
        const std::function<bool()> timeUp = [&] { return asked++ >= spentAfter; };
        const CueReading cut = ReadCues(line, BuiltInCueRows(), timeUp);
        EXPECT_TRUE(cut.outOfTime) << "spent after " << spentAfter;
        EXPECT_TRUE(cut.fired.empty()) << "spent after " << spentAfter;
        EXPECT_TRUE(cut.judgement.stopped.empty() && cut.judgement.reason == LineRefusal::NONE) << spentAfter;
        EXPECT_EQ(cut.masked, line);
        asked = 0;
        const RequestJudgement j = JudgeRequestLine(line, timeUp);
        EXPECT_EQ(j.lineRefusal, LineRefusal::TOO_LONG) << "spent after " << spentAfter;
        EXPECT_EQ(j.reason, LineRefusal::TOO_LONG) << "spent after " << spentAfter;
        EXPECT_EQ(j.evidence.compare(0, 11, line, 0, 11), 0) << j.evidence;
        EXPECT_FALSE(j.WholeMayAct());
    }
}

TEST(CueEngine, RowsTheDataGetsWrongAreReportedAndLeftOut)
{
    for (const char* bad : {
             "row a\n category condition\n direction stop\n scope line\n template (if|unless\n fires x\n",
             "row b\n category wish\n direction stop\n scope line\n template if\n fires x\n",
             "row c\n category frame\n direction frame\n scope line\n template if possible\n fires x\n",
             "row d\n category condition\n direction stop\n scope line\n template if\n",
             "row e\n category later\n direction stop\n scope line\n template on <day>\n fires x\n",
             "row f\n category later\n direction stop\n scope line\n template on ...20 day\n fires x\n",
             "row g\n category later\n direction stop\n scope line\n template on (the {day})\n fires x\n",
             "row h\n category condition\n direction neutral\n scope line\n template if\n fires x\n",
             "row i\n category frame\n direction decide\n scope words\n template if\n fires x\n",
             "row j\n category reported\n direction stop\n scope line\n template type \" run\n fires x\n",
             "row k\n category reported\n direction stop\n scope line\n template <(> asked\n fires x\n",
             "row l\n category reported\n direction stop\n scope line\n template <(> asked \"\n fires x\n",
         }) {
        const CueRows rows = ParseCueRows(bad);
        EXPECT_FALSE(rows.errors.empty()) << bad;
        EXPECT_TRUE(rows.rows.empty()) << bad;
    }
}

}  // namespace
