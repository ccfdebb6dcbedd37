// The judgement's cue rows: every row fires on the lines it gives and on none
// of its silent ones, and the row that decides a line names itself; the
// engine's frames, scopes and templates on small rows of a test's own.
#include "cue_engine.h"
#include "request_judgement.h"
#include "request_line_reading.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

namespace {

bool Fired(const CueReading& r, const std::string& id)
{
    return std::find(r.fired.begin(), r.fired.end(), id) != r.fired.end();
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
            if (!row.frame) {
                const RequestJudgement j = JudgeRequestLine(line);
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
row day
  category later
  direction stop
  scope clause
  template on the <digit>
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
        {"As soon as possible, run it.", ""},       // "_": words must stand before it
    };
    for (const Case& c : cases) {
        const CueReading r = ReadCues(c.line, rows);
        std::string fired;
        for (const std::string& id : r.fired)
            fired += (fired.empty() ? "" : " ") + id;
        EXPECT_EQ(fired, c.fires) << c.line;
    }
}

// "<~class>" reads a word of none of the class's members (never a name or a
// mark); "over-neutral yes" lets a cue begin on a word a neutral frame covers.
TEST(CueEngine, NegatedClassesAndCuesOverNeutralWords)
{
    const CueRows rows = ParseCueRows(R"(
class held: a the time
row whether-frame
  category frame
  direction neutral
  scope words
  template _ {whether}
  fires x
row plain
  category past
  direction stop
  scope sentence
  template {whether you have} <~held>
  fires x
row over
  category past
  direction stop
  scope sentence
  over-neutral yes
  template {whether you did} <~held>
  fires x
)");
    ASSERT_TRUE(rows.errors.empty()) << rows.errors.front();
    struct Case {
        const char* line;
        const char* fires;  // "" for none
    } cases[] = {
        {"Whether you have run it.", "plain"},
        {"Whether you have the time.", ""},             // a member of the class
        {"Whether you have \"x.bat\".", ""},          // a name is no word of any class
        {"Whether you have.", ""},                      // nor is a mark
        {"Tell me whether you have run it.", ""},       // the frame's "whether" begins no cue
        {"Tell me whether you did run it.", "over"},    // unless the row reads over it
        {"Tell me whether you did a backup.", ""},
    };
    for (const Case& c : cases) {
        std::string fired;
        for (const std::string& id : ReadCues(c.line, rows).fired)
            if (id != "whether-frame")
                fired += (fired.empty() ? "" : " ") + id;
        EXPECT_EQ(fired, c.fires) << c.line;
    }
}

// The passes and the cues joined: the reason whose words come first in the
// line is given, and a line refused only by leaning on a sentence the cues
// stopped gives the cues' reason and words.
TEST(CueEngine, TheReasonFoundFirstInTheLineIsGiven)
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
         }) {
        const CueRows rows = ParseCueRows(bad);
        EXPECT_FALSE(rows.errors.empty()) << bad;
        EXPECT_TRUE(rows.rows.empty()) << bad;
    }
}

}  // namespace
