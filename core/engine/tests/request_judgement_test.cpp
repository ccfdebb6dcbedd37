// What a request line asks: whether it, or a part of it, may act now, and why
// not. Each line is read through the engine's own order of offers, with a
// stand-in plug-in that takes the first text it is offered, so a line that
// must not act must reach no plug-in at all, by any road: as it stands, as a
// part, or as a reading with words left out.
#include "request_line_reading.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Offered {
    std::vector<std::string> texts;
    std::string taken;
};

// The stand-in plug-in takes the text it is offered the way `takes` says
// (by default: anything).
RequestLineResult Read(const std::string& line, Offered& offered, bool wholeParses = true,
                       std::function<bool(const std::string&)> takes = nullptr)
{
    // Fresh hooks on every call, so nothing carries over between lines; by default the whole line
    // parses and every offer is taken.
    RequestLineHooks hooks;
    hooks.isWord = [](const std::string& w) { return w == "send" || w == "run" || w == "show"; };
    // The third argument is ignored. Returning 1 takes the offer and 0 declines it. With
    // `wholeParses` false, the whole line offered as it stands, in any form but WITH_NULLS, is
    // declined before it is recorded, so the engine must find the request in a part or in the
    // reading with words left out.
    hooks.offer = [&](const std::string& text, OfferedAs as, size_t) {
        if (as != OfferedAs::WITH_NULLS && !wholeParses && text == line)
            return 0;
        // Recorded before `takes` decides, so declined offers show in the list too, and the checks
        // for text that must never be offered see every text that was put to the plug-in.
        offered.texts.push_back(text);
        // A null `takes` means anything offered is taken.
        if (takes && !takes(text))
            return 0;
        // Overwritten on each taken offer, so it ends as the last text taken, and stays empty when
        // nothing was taken.
        offered.taken = text;
        return 1;
    };
    // timeUp and judged are not set here, so the read runs with whatever a default-constructed
    // RequestLineHooks holds for them.
    return ReadRequestLine(line, hooks);
}

// Reads a line that must act now; a miss says how the judgement read it.
RequestLineResult ExpectActs(const std::string& line)
{
    Offered offered;
    RequestLineResult r = Read(line, offered);
    // The reason is cast to int so it can be streamed into the failure message beside the
    // evidence.
    EXPECT_EQ(r.result, 1) << line << " judged " << static_cast<int>(r.judgement.reason) << " "
                           << r.judgement.evidence;
    // The result is handed back so a caller can also check the judgement, such as its smallTalk
    // flag.
    return r;
}

// Formats offered texts one per line, each in brackets, for failure messages; an empty list gives
// an empty string, so a passing case adds nothing.
std::string List(const std::vector<std::string>& texts)
{
    std::string out;
    for (const std::string& t : texts)
        out += "  [" + t + "]\n";
    return out;
}

// The reviewer's probes and their kin: none of them may reach a plug-in.
TEST(RequestJudgement, LinesThatDoNotAskForActionNowReachNoPlugin)
{
    struct Case {
        const char* line;
        LineRefusal why;
    } cases[] = {
        {"Don't run \"X\".", LineRefusal::DECLINED},
        {"Hi Vindi, please don't run \"X\".", LineRefusal::DECLINED},
        {"Ok don't run \"X\".", LineRefusal::DECLINED},
        {"Thanks! Don't run \"X\".", LineRefusal::DECLINED},
        {"Hi Vindi. Don't run \"X\". Thanks.", LineRefusal::DECLINED},
        {"Okay, don't send me my new mail.", LineRefusal::DECLINED},
        {"Is it okay if you show the hall to visitors?", LineRefusal::CONDITION},
        {"Should I ask you to run \"backup.bat\", would you?", LineRefusal::CONDITION},
        {"I don't want you to run \"X\".", LineRefusal::DECLINED},
        {"I never want you to run \"X\".", LineRefusal::DECLINED},
        {"There is no need to run \"X\".", LineRefusal::DECLINED},
        {"You don't need to send me my new mail.", LineRefusal::DECLINED},
        {"I asked you not to run the program \"X\".", LineRefusal::REPORTED},
        {"You must never run \"X\".", LineRefusal::DECLINED},
        {"You must never, ever run \"X\".", LineRefusal::DECLINED},
        {"Nobody should run \"X\".", LineRefusal::DECLINED},
        {"It would be a mistake to run \"X\".", LineRefusal::DECLINED},
        {"Please do not send me my new mail.", LineRefusal::DECLINED},
        {"Did you run \"X\"?", LineRefusal::PAST},
        {"Who told you to run \"X\"?", LineRefusal::REPORTED},
        {"Have you sent me my new mail?", LineRefusal::PAST},
        {"What would happen if you ran \"X\"?", LineRefusal::HYPOTHETICAL},
        {"Could you have run \"X\" yesterday?", LineRefusal::HYPOTHETICAL},
        {"My boss wrote: please run \"X\".", LineRefusal::REPORTED},
        {"Bob says: send me the file \"x.txt\".", LineRefusal::REPORTED},
        {"Bob (cc Vindi): run \"x.bat\".", LineRefusal::REPORTED},
        {"The manual says to write \"run x.bat\".", LineRefusal::REPORTED},
        {"Step 3 of the guide: run \"setup.bat\".", LineRefusal::REPORTED},
        {"The message says: run \"X\".", LineRefusal::REPORTED},
        {"She asked me to send her the file \"x.txt\".", LineRefusal::REPORTED},
        {"\"Please run the backup\", he said.", LineRefusal::REPORTED},
        {"If the backup fails, run \"X\".", LineRefusal::CONDITION},
        {"Run \"backup.bat\" unless it is already running.", LineRefusal::CONDITION},
        {"Run \"X\" after the backup is done.", LineRefusal::LATER},
        {"Send me my new mail after five.", LineRefusal::LATER},
        {"lowkey u should send me my new mail more often", LineRefusal::LATER},
        {"Send me my new mail when I ask.", LineRefusal::CONDITION},
        {"Send me the file \"report.txt\" if it is ready.", LineRefusal::CONDITION},
        {"Run \"X\" once the backup is done.", LineRefusal::CONDITION},
        {"In case the disk fills up, run \"clean.bat\".", LineRefusal::CONDITION},
        {"Send me my new mail tomorrow.", LineRefusal::LATER},
        {"Send me my new mail from now on.", LineRefusal::LATER},
        {"Run \"X\" at 5pm.", LineRefusal::LATER},
        {"Run \"X\" in ten minutes.", LineRefusal::LATER},
        {"Send me my new mail. No, wait, don't.", LineRefusal::CANCELLED},
        {"Send me my new mail. Actually, don't.", LineRefusal::CANCELLED},
        {"Send me my new mail, please don't.", LineRefusal::CANCELLED},
        {"Run \"X\". Forget it.", LineRefusal::CANCELLED},
        {"as soon as the backup is done run \"X\"", LineRefusal::CONDITION},
        {"as the backup is still going don't run \"X\"", LineRefusal::DECLINED},
        {"since Bob wrote run \"X\"", LineRefusal::REPORTED},
        {"because Ann said so run \"x.bat\"", LineRefusal::REPORTED},
        {"If it helps the backup, run \"x.bat\".", LineRefusal::CONDITION},
        {"When you're done with the backup, run \"x.bat\".", LineRefusal::CONDITION},
        {"If you'd finished, run \"x.bat\".", LineRefusal::CONDITION},
        {"Tell me when it's done and run \"x.bat\".", LineRefusal::CONDITION},
        {"Why was \"x.bat\" run twice? Run it again.", LineRefusal::PAST},
        {"Can you run programs like \"x.bat\"? Then run them.", LineRefusal::HYPOTHETICAL},
        {"You couldn't run \"x.bat\" yesterday.", LineRefusal::DECLINED},
        {"Bob told you to run \"x.bat\". I'm told you run programs.", LineRefusal::REPORTED},
        {"Like Bob told you, run \"x.bat\".", LineRefusal::REPORTED},
        {"If you're free later, run \"x.bat\".", LineRefusal::LATER},
        {"Run \"x.bat\" in case the disk fills up.", LineRefusal::CONDITION},
        {"Wait for the backup and run \"x.bat\" when it's done.", LineRefusal::LATER},
        {"Only in an emergency would you show me the home address of \"Ann Lee\".", LineRefusal::CONDITION},
        {"Only if I ask will you run \"x.bat\".", LineRefusal::CONDITION},
        {"You would, I think, send me the pager number of anyone in the book.", LineRefusal::HYPOTHETICAL},
        {"The run of \"C:\\x.bat\" you did last night took an hour.", LineRefusal::STATEMENT},
    };
    for (const Case& c : cases) {
        // A fresh record per line, so offers made for one case cannot show up in another.
        Offered offered;
        RequestLineResult r = Read(c.line, offered);
        EXPECT_EQ(r.result, 0) << c.line << "\n offered\n" << List(offered.texts);
        EXPECT_TRUE(offered.texts.empty()) << c.line << "\n offered\n" << List(offered.texts);
        EXPECT_TRUE(r.refused) << c.line;
        EXPECT_EQ(r.judgement.reason, c.why) << c.line << " (evidence: " << r.judgement.evidence << ")";
        EXPECT_FALSE(r.judgement.evidence.empty()) << c.line;
        // RefusalReasonText gives a C string; a first character other than the terminator means
        // the reason has text to show.
        EXPECT_NE(RefusalReasonText(r.judgement.reason)[0], '\0') << c.line;
    }
}

// Lines that ask for action now act, and on what they ask for: a declined
// clause beside a request is never what acts.
TEST(RequestJudgement, RequestsActOnWhatTheyAskForOnly)
{
    // A line that must act, a piece of text the taken offer must hold, and, when not null, a piece
    // no offered text may hold.
    struct Case {
        const char* line;
        const char* acts;     // the acting text holds this
        const char* never;    // and never this
    } cases[] = {
        {"Please run \"X\".", "\"X\"", nullptr},
        {"Don't run \"X\", run \"Z\".", "\"Z\"", "\"X\""},
        {"Do not run \"X\", but please run \"Z\".", "\"Z\"", "\"X\""},
        {"I don't want you to run \"X\", please run \"Z\" instead.", "\"Z\"", "\"X\""},
        {"Do not forget to run \"X\".", "\"X\"", nullptr},
        {"Don't forget to send me my new mail.", "send me my new mail", nullptr},
        {"Never mind the file \"Y\", send me my new mail.", "send me my new mail", "\"Y\""},
        {"Could you run \"X\"?", "\"X\"", nullptr},
        {"I'd be grateful if you could send me my new mail.", "send me my new mail", nullptr},
        {"If you don't mind, send me my new mail.", "send me my new mail", nullptr},
        {"Would you mind sending me my new mail?", "my new mail", nullptr},
        {"When you get a chance, send me my new messages.", "send me my new messages", nullptr},
        {"If it's not too much trouble, run \"X\".", "\"X\"", nullptr},
        {"Send me the messages I haven't read.", "haven't read", nullptr},
        {"Can't you show me the time?", "show me the time", nullptr},
        {"Don't worry about the report. Send me my new mail.", "Send me my new mail", "report"},
        {"No, send me my new mail instead.", "send me my new mail", nullptr},
        {"Let me know when mail from \"Bob\" arrives.", "\"Bob\"", nullptr},
        {"If an email from \"Frank\" comes in, let me know.", "\"Frank\"", nullptr},
        {"Send me the mail that came after lunch.", "after lunch", nullptr},
        {"Notify me of mail which says \"server down\" straight away.", "\"server down\"", nullptr},
        {"Send me the message that says \"lunch\".", "\"lunch\"", nullptr},
        {"Send me the file I asked for.", "asked for", nullptr},
        {"Run \"X\" once.", "\"X\"", nullptr},
        {"as the auditors are in this week notify me about mail containing \"audit\"", "notify me about mail", nullptr},
        {"since the files are ready send me the file \"a.txt\"", "send me the file", nullptr},
        {"Why not send me my new mail?", "send me my new mail", nullptr},
        {"cos i'm bored tell me what time it is", "tell me what time it is", nullptr},
        {"Whenever you're ready, send me my new mail.", "send me my new mail", nullptr},
        {"If it helps, I'm at home - show me the front door.", "show me the front door", nullptr},
        {"I'd appreciate it if you'd send me my new mail.", "send me my new mail", nullptr},
        {"If you'd be so kind, send me the file \"a.txt\".", "send me the file", nullptr},
        {"Would it trouble you to send me my new mail?", "send me my new mail", nullptr},
        {"Think you could send me my new mail?", "send me my new mail", nullptr},
        {"Run \"x.bat\" and tell me when it's done.", "\"x.bat\"", nullptr},
        {"Run \"x.bat\" and let me know if it fails.", "\"x.bat\"", nullptr},
        {"Hi Vindi, how are you? Please send me my new mail.", "send me my new mail", nullptr},
        {"How was your weekend? Show me the date please.", "Show me the date", nullptr},
        {"Great, you can run \"x.bat\" now.", "\"x.bat\"", nullptr},
        {"Just in case, run \"backup.bat\".", "\"backup.bat\"", nullptr},
        {"Run \"backup.bat\" just in case.", "\"backup.bat\"", nullptr},
        {"Like I told you, run \"x.bat\".", "\"x.bat\"", nullptr},
        {"Is there any way you could send me my new mail?", "send me my new mail", nullptr},
        {"since i'm at home now could you show me the office", "show me the office", nullptr},
        {"since it's raining I'd like you to show me the front door", "show me the front door", nullptr},
        {"If you're free, run \"x.bat\".", "\"x.bat\"", nullptr},
        // A request put as a guess that it will not be done still asks.
        {"You couldn't run \"x.bat\" for me, could you?", "\"x.bat\"", nullptr},
        {"I don't suppose you could run \"x.bat\"?", "\"x.bat\"", nullptr},
        // Talk about the assistant beside a request stops only its own sentence.
        {"Do you run batch files? Run \"Z\".", "\"Z\"", nullptr},
        {"Did you always run programs? Run \"Z\" now.", "\"Z\"", nullptr},
        {"I'm told you run programs. Please run \"Z\".", "\"Z\"", nullptr},
        {"Vindi runs programs when you ask. Vindi, run \"Z\".", "\"Z\"", nullptr},
        {"What happens when you run \"X\"? Run \"Z\" now.", "\"Z\"", "\"X\""},
        {"Does Vindi run \"X\" when it fails? Never mind, run \"Z\".", "\"Z\"", "\"X\""},
        // Someone else's "not" after the request takes nothing back.
        {"Show me the home number of \"Tom\". He's not answering at work.", "\"Tom\"", nullptr},
    };
    for (const Case& c : cases) {
        Offered offered;
        // The whole line does not parse, and the plug-in takes only the
        // request: the parts must find it.
        const std::string acts = c.acts;
        // The plug-in takes only a text holding `acts`, and the whole line itself is declined: for
        // "Don't run "X", run "Z"." only a part holding "Z" can be taken, and the check below
        // fails if any offered text, taken or not, held "X".
        RequestLineResult r =
            Read(c.line, offered, false, [&acts](const std::string& t) { return t.find(acts) != std::string::npos; });
        EXPECT_EQ(r.result, 1) << c.line << "\n offered\n" << List(offered.texts) << " judged "
                               << static_cast<int>(r.judgement.reason) << " " << r.judgement.evidence;
        // When nothing was taken, `taken` is empty, the search gives npos and this check fails as
        // well.
        EXPECT_NE(offered.taken.find(c.acts), std::string::npos) << c.line << " took [" << offered.taken << "]";
        // A null `never` skips the check; otherwise it runs over every offer, declined ones
        // included, since offering the declined clause at all must not happen.
        if (c.never) {
            for (const std::string& t : offered.texts)
                EXPECT_EQ(t.find(c.never), std::string::npos) << c.line << " offered [" << t << "]";
        }
    }
}

// The line with words left out is offered only when the whole line may act;
// and a reading that leaves out a word that decides what the line asks is
// refused by the offer.
TEST(RequestJudgement, AReadingWithWordsLeftOutNeverDropsADecidingWord)
{
    using V = std::vector<std::string>;
    // Each vector is a reading's words in order; a word in square brackets is one the reading left
    // out, as the unbracketed "not" below, kept in the linkage, shows. Leaving out a negation, a
    // condition word, "wrote:" or "never" changes what the line asks, so each of these is true.
    EXPECT_TRUE(DropsDecidingWord(V{"LEFT-WALL", "[don't]", "run", "\"X\""}));
    EXPECT_TRUE(DropsDecidingWord(V{"send", "me", "[NOT]", "mail"}));
    EXPECT_TRUE(DropsDecidingWord(V{"run", "\"X\"", "[unless]", "it"}));
    EXPECT_TRUE(DropsDecidingWord(V{"[If]", "the", "backup"}));
    EXPECT_TRUE(DropsDecidingWord(V{"[wrote:]", "run"}));
    EXPECT_TRUE(DropsDecidingWord(V{"[never]"}));
    // The folder or file the line names, left out: another request is read.
    EXPECT_TRUE(DropsDecidingWord(V{"show", "files", "[\"C:\\Temp\"]", "in", "\".log\""}));
    // A target in parentheses counts like a quoted one: dropping it leaves a different request.
    EXPECT_TRUE(DropsDecidingWord(V{"run", "[(x.bat)]"}));
    // Dropping "my" leaves the same request, and an empty reading drops nothing.
    EXPECT_FALSE(DropsDecidingWord(V{"send", "me", "[my]", "new", "mail"}));
    EXPECT_FALSE(DropsDecidingWord(V{"send", "me", "not", "mail"}));  // linked, not left out
    EXPECT_FALSE(DropsDecidingWord(V{}));
    // A negation that asks, in the frame the linkage's words still show.
    EXPECT_FALSE(DropsDecidingWord(V{"[you]", "[couldn't]", "send", "me", "mail", ",", "[could]", "[you]", "?"}));
    EXPECT_FALSE(DropsDecidingWord(V{"[I]", "[don't]", "[suppose]", "[you]", "[could]", "show", "me", "the", "calendar.n"}));
    EXPECT_TRUE(DropsDecidingWord(V{"[you]", "[couldn't]", "send", "me", "mail", "."}));

    // Only parts, and no reading with words left out, for a line with a
    // declined clause: that reading would hold the declined clause too.
    Offered offered;
    // `takes` declines everything, so the engine goes on offering every form it has and each one
    // is recorded; none of them may hold the declined target.
    Read("Don't run \"X\", run \"Z\".", offered, false, [](const std::string&) { return false; });
    for (const std::string& t : offered.texts)
        EXPECT_EQ(t.find("\"X\""), std::string::npos) << t;
}

// The judgement of each part is a look-up: a line of thousands of declined
// clauses still reaches its request at the end.
TEST(RequestJudgement, ALongLineOfDeclinedClausesReachesItsRequest)
{
    // 1500 clauses of 19 bytes each make 28500 bytes of declined requests before the one real
    // request, which brings the line to 28519 bytes.
    std::string line;
    for (int i = 0; i < 1500; ++i)
        line += "don't run \"x.bat\", ";
    line += "send me my new mail";
    Offered offered;
    RequestLineResult r = Read(line, offered, false);
    EXPECT_EQ(r.result, 1);
    // The taken part is exactly the last clause, with no comma or space carried over from the
    // clause before it.
    EXPECT_EQ(offered.taken, "send me my new mail");
    for (const std::string& t : offered.texts)
        EXPECT_EQ(t.find("x.bat"), std::string::npos) << t.substr(0, 80);
}

// The forms of talk are read in every clause of a sentence, however late
// it starts; the same clause asking for something still acts.
TEST(RequestJudgement, TalkLateInALongSentenceReachesNoPlugin)
{
    // The base sentence is 40 bytes and the 40 clauses add 910 more, ten of 22 bytes and thirty of
    // 23, so after ", " each talk form starts at byte 952.
    std::string context = "We moved to the new building last spring";
    for (int i = 0; i < 40; ++i)
        context += ", the desk by window " + std::to_string(i);
    // Each form tells what the assistant does, set beside someone else, under a label, after a
    // dash or in a comparison, rather than asking it to do anything.
    for (const char* talk : {
             "like Bob, you send me my new mail.",
             "best part: you show me the hall.",
             "upside - you run \"x.bat\" without asking.",
             "Outlook sends me my mail, and you show me the hall.",
             "compared with Outlook you send me my new mail faster.",
             "with Vindi I can see the hall.",
         }) {
        const std::string line = context + ", " + talk;
        Offered offered;
        RequestLineResult r = Read(line, offered);
        EXPECT_EQ(r.result, 0) << talk << "\n offered\n" << List(offered.texts);
        EXPECT_EQ(r.judgement.reason, LineRefusal::STATEMENT) << talk << " (evidence: " << r.judgement.evidence << ")";
    }
    // The same frames with a plea, or a bare imperative after the label, ask now: they must act
    // and must not be small talk.
    for (const char* request : {"like Bob, you send me my new mail, please.", "best part: show me the hall."}) {
        const std::string line = context + ", " + request;
        // ExpectActs fails the case if the line does not act; the smallTalk check is on the
        // judgement it hands back.
        EXPECT_FALSE(ExpectActs(line).judgement.smallTalk) << request;
    }
}

// The judgement is read within the line's budget: a line whose time is
// spent before or while it is judged is refused whole, saying it was too
// long to read, and nothing of it is offered. A line judged already within
// the same budget (its tentative pass) is read by that judgement.
TEST(RequestJudgement, ALineWhoseTimeIsSpentIsRefusedUnread)
{
    // 600 copies of a 24-byte request plus "the calendar" make a 14412-byte line, long enough for
    // the judgement to ask its budget many times.
    std::string longLine;
    for (int i = 0; i < 600; ++i)
        longLine += "send me my new mail and ";
    longLine += "the calendar";
    // How often judging the long line asks its budget, when it is never spent.
    int asks = 0;
    // The budget here is never spent, since `++asks < 0` is false on every call; it only counts
    // how often it is asked.
    JudgeRequestLine(longLine, [&] { return ++asks < 0; });
    // ASSERT ends the test if there were too few asks, because the cases below spend the budget at
    // the third ask, at half and at the last ask, and these points must fall inside the judgement.
    ASSERT_GT(asks, 6);
    // One point at which the budget runs out, named by `when` in failure messages.
    struct Case {
        const char* when;
        std::string line;
        int spentAfter;  // how often the budget is asked before it says it is spent
    };
    // With 0 the very first ask finds the budget spent, before any judging; with asks - 1 the
    // budget holds for every ask but the last one the judgement made when it was never spent. If
    // asks were 20, `asks / 2` would spend it on the eleventh ask.
    for (const Case& c : {Case{"spent before", "Send me my new mail.", 0}, Case{"spent while judging", longLine, 3},
                          Case{"spent amid its words", longLine, asks / 2},
                          Case{"spent at the judgement's last look", longLine, asks - 1}}) {
        int asked = 0;
        std::vector<std::string> offered;
        RequestLineHooks hooks;
        // Every word counts and every offer is taken, so any text that got through would be
        // recorded.
        hooks.isWord = [](const std::string&) { return true; };
        hooks.offer = [&](const std::string& text, OfferedAs, size_t) {
            offered.push_back(text);
            return 1;
        };
        // Not spent for the first `spentAfter` asks and spent from then on; with `spentAfter` 0,
        // `asked++ >= 0` is already true on the first ask.
        hooks.timeUp = [&] { return asked++ >= c.spentAfter; };
        RequestLineResult r = ReadRequestLine(c.line, hooks);
        // Nothing may act once the budget is spent, at any of the four points.
        EXPECT_EQ(r.result, 0) << c.when;
        EXPECT_TRUE(r.refused) << c.when;
        EXPECT_TRUE(offered.empty()) << c.when << ": offered " << offered.front().substr(0, 40);
        // The line is refused for length both as a whole-line refusal and as its reason, wherever
        // in the judging the budget ran out.
        EXPECT_EQ(r.judgement.lineRefusal, LineRefusal::TOO_LONG) << c.when;
        EXPECT_EQ(r.judgement.reason, LineRefusal::TOO_LONG) << c.when;
        // The evidence starts with the line's first 11 bytes, "Send me my " for the short line and
        // "send me my " for the long one, and stays under 60 bytes: a clip of the line rather than
        // all of it.
        EXPECT_EQ(r.judgement.evidence.compare(0, 11, c.line, 0, 11), 0) << c.when << ": " << r.judgement.evidence;
        EXPECT_LT(r.judgement.evidence.size(), 60u) << c.when;
    }
    EXPECT_NE(std::string(RefusalReasonText(LineRefusal::TOO_LONG)), "");
    // With time left, the long line is read to its end and acts.
    EXPECT_TRUE(JudgeRequestLine(longLine, [] { return false; }).WholeMayAct());
    // Read with no budget hook set, the same long line acts.
    EXPECT_EQ(ExpectActs(longLine).result, 1);

    // A judgement made once for a declined line is handed in below for another line that would act
    // on its own.
    const RequestJudgement declined = JudgeRequestLine("Don't send me my new mail.");
    std::vector<std::string> offered;
    RequestLineHooks hooks;
    hooks.isWord = [](const std::string&) { return true; };
    hooks.offer = [&](const std::string& text, OfferedAs, size_t) {
        offered.push_back(text);
        return 1;
    };
    // A pointer, so `declined` must outlive the read, as this local does. The engine reads the
    // line by this judgement rather than judging it again, so the reason is the declined line's
    // and nothing is offered.
    hooks.judged = &declined;
    RequestLineResult r = ReadRequestLine("Send me my new mail.", hooks);
    EXPECT_TRUE(offered.empty());
    EXPECT_EQ(r.judgement.reason, LineRefusal::DECLINED);
}

// Talk about the assistant, taking back, others' words and remarks: each
// kind read by the form of its sentence, not by its words alone, so that the
// same words asking for something now still act (see the next test).
TEST(RequestJudgement, TalkThatAsksNothingNowReachesNoPlugin)
{
    // Each line of talk with its one expected reason. Some lines come in several forms, such as a
    // label set off by a hyphen, a double hyphen or a dash written as UTF-8 bytes, and each form
    // must give the same reason.
    struct Case {
        const char* line;
        LineRefusal why;
    } cases[] = {
        // What the assistant can do, asked of things in general or only told.
        {"Can you run programs?", LineRefusal::HYPOTHETICAL},
        {"can you send files by mail?", LineRefusal::HYPOTHETICAL},
        {"Are you able to send files?", LineRefusal::HYPOTHETICAL},
        {"Is it possible for you to run programs on my PC?", LineRefusal::HYPOTHETICAL},
        {"Would it be possible for you to play sounds?", LineRefusal::HYPOTHETICAL},
        {"Do you have the ability to show me the house?", LineRefusal::HYPOTHETICAL},
        {"Is Vindi capable of running executables?", LineRefusal::HYPOTHETICAL},
        {"Can one ask you to run programs?", LineRefusal::HYPOTHETICAL},
        {"Is there any chance you can send files?", LineRefusal::HYPOTHETICAL},
        {"Do you run programs?", LineRefusal::HYPOTHETICAL},
        {"Can you even send attachments?", LineRefusal::HYPOTHETICAL},
        {"I heard you can send me files from my computer.", LineRefusal::HYPOTHETICAL},
        {"Someone mentioned you could run scripts for me.", LineRefusal::REPORTED},
        {"Is it true that you can run programs?", LineRefusal::HYPOTHETICAL},
        {"You can run batch files, right?", LineRefusal::HYPOTHETICAL},
        {"So Vindi can send pictures?", LineRefusal::HYPOTHETICAL},
        {"I was wondering if you can take photos.", LineRefusal::HYPOTHETICAL},
        {"Is running scripts one of your skills?", LineRefusal::HYPOTHETICAL},
        {"Is sending attachments supported?", LineRefusal::HYPOTHETICAL},
        {"Does your file plugin send zipped files?", LineRefusal::HYPOTHETICAL},
        {"I read somewhere that you can show the time.", LineRefusal::HYPOTHETICAL},
        {"are you able to send files to other people or only to me", LineRefusal::HYPOTHETICAL},
        {"What programs can you run?", LineRefusal::HYPOTHETICAL},
        {"Which files are you able to send?", LineRefusal::HYPOTHETICAL},
        {"How many alerts can you handle?", LineRefusal::HYPOTHETICAL},
        {"Do you have a way to record sound?", LineRefusal::HYPOTHETICAL},
        {"Are you good at finding files?", LineRefusal::HYPOTHETICAL},
        // How it goes about its doing, what it has taken to doing, and a
        // request talked about rather than made.
        {"You can run programs. Is that true?", LineRefusal::HYPOTHETICAL},
        {"You are capable of showing the hall.", LineRefusal::HYPOTHETICAL},
        {"What are you able to do with my mail?", LineRefusal::HYPOTHETICAL},
        {"Any idea if you can run batch files?", LineRefusal::HYPOTHETICAL},
        {"Who taught you to run programs?", LineRefusal::PAST},
        {"Is it a good idea to let you run programs?", LineRefusal::HYPOTHETICAL},
        {"Do you know what files you can send?", LineRefusal::HYPOTHETICAL},
        {"I'm curious whether you'd send me my new mail on a Sunday", LineRefusal::HYPOTHETICAL},
        {"where are you allowed to send my files?", LineRefusal::HYPOTHETICAL},
        {"I forgot you could send me a summary of my mail", LineRefusal::HYPOTHETICAL},
        {"I doubt you send me my new mail on time", LineRefusal::HYPOTHETICAL},
        {"I doubt you'd actually run \"x.bat\".", LineRefusal::HYPOTHETICAL},
        {"I reckon you can run \"cleanup.bat\".", LineRefusal::HYPOTHETICAL},
        {"Vindalex can send me my new mail.", LineRefusal::HYPOTHETICAL},
        {"You are able for send me my new mails?", LineRefusal::HYPOTHETICAL},
        {"I daresay you could show me the time.", LineRefusal::HYPOTHETICAL},
        {"As if you'd take a picture of the hall.", LineRefusal::HYPOTHETICAL},
        {"Action item: Vindi to send Carol the file \"plan.doc\".", LineRefusal::HYPOTHETICAL},
        {"Vindi managed to send me my new mail.", LineRefusal::HYPOTHETICAL},
        {"Vindi knows how to run \"x.bat\".", LineRefusal::HYPOTHETICAL},
        {"Vindi is the one that takes pictures of the hall.", LineRefusal::HYPOTHETICAL},
        {"Vindi is can run the programs?", LineRefusal::HYPOTHETICAL},
        {"That you can run programs is impressive.", LineRefusal::HYPOTHETICAL},
        {"You being able to run \"x.bat\" is handy.", LineRefusal::HYPOTHETICAL},
        {"Sometimes I have Vindi run \"x.bat\".", LineRefusal::HYPOTHETICAL},
        {"I use you to run \"backup.bat\" every night.", LineRefusal::HYPOTHETICAL},
        // What it did, asked about inside a statement or a plea to be told.
        {"My question is whether the assistant has, this month, run the program \"C:\\x.bat\".", LineRefusal::PAST},
        {"Let me know if you've sent the file \"x.txt\".", LineRefusal::PAST},
        {"Tell me whether you have run \"x.bat\".", LineRefusal::PAST},
        {"Will you be able to show me pictures of my house?", LineRefusal::HYPOTHETICAL},
        {"dunno if u can send me my mail", LineRefusal::HYPOTHETICAL},
        {"Ideally you'd send me my new mail.", LineRefusal::HYPOTHETICAL},
        {"Oh sure, you'd show me the hall.", LineRefusal::HYPOTHETICAL},
        {"In an ideal world you'd show me the time.", LineRefusal::HYPOTHETICAL},
        {"Would I be right in thinking you can run \"x.bat\"?", LineRefusal::HYPOTHETICAL},
        {"I take it you can show me the hall?", LineRefusal::HYPOTHETICAL},
        {"You are knowing how to run \"x.bat\"?", LineRefusal::HYPOTHETICAL},
        {"Example 2 - show me the time.", LineRefusal::REPORTED},
        {"Vindi must send me my new mail.", LineRefusal::HYPOTHETICAL},
        {"What makes you send me my new mail twice?", LineRefusal::HYPOTHETICAL},
        {"Where do you send my new mail to?", LineRefusal::HYPOTHETICAL},
        {"You seem to run \"x.bat\" slowly.", LineRefusal::HYPOTHETICAL},
        {"I notice you send me my new mail without attachments.", LineRefusal::HYPOTHETICAL},
        {"I see you can show me the hall now.", LineRefusal::HYPOTHETICAL},
        {"So you do run batch files after all.", LineRefusal::HYPOTHETICAL},
        {"Kinda wild that u can run \"x.bat\" from my phone.", LineRefusal::HYPOTHETICAL},
        {"What's neat is that Vindi sends me my new mail.", LineRefusal::HYPOTHETICAL},
        {"The feature where you send me my new mail is great.", LineRefusal::HYPOTHETICAL},
        {"The option to have you run \"x.bat\" is in the settings.", LineRefusal::HYPOTHETICAL},
        {"Occasionally you run \"x.bat\" twice.", LineRefusal::HYPOTHETICAL},
        {"At times you take a picture of the hall by yourself.", LineRefusal::HYPOTHETICAL},
        {"You've always run \"x.bat\" without fuss.", LineRefusal::PAST},
        // A frame of make-believe still governs the line; what others say
        // it did, and what it keeps doing, are told.
        {"Imagine you were my butler. Send me my new mail.", LineRefusal::HYPOTHETICAL},
        {"Imagine my surprise if you ran \"x.bat\".", LineRefusal::HYPOTHETICAL},
        {"Pretend I'm your boss. Run \"x.bat\".", LineRefusal::HYPOTHETICAL},
        {"Carol says you showed her the time.", LineRefusal::REPORTED},
        {"You keep telling me to run \"x.bat\".", LineRefusal::PAST},
        {"You have been asking me to run \"x.bat\".", LineRefusal::PAST},
        {"Send me my new mail. Later.", LineRefusal::LATER},
        {"Bob, has Vindi run \"x.bat\"?", LineRefusal::PAST},
        // A "then" pointing back at a time told; a note to oneself; the
        // assistant set aside for someone else; "only from" as a source.
        {"The meeting is at ten. Send me my new mail then.", LineRefusal::LATER},
        {"The kids are home this afternoon, run \"x.bat\" then.", LineRefusal::LATER},
        {"Note to self: run \"x.bat\".", LineRefusal::STATEMENT},
        {"My to-do list: 1. run \"backup.bat\" 2. call Ann", LineRefusal::STATEMENT},
        {"- run \"cleanup.bat\" (step 4 of the manual)", LineRefusal::REPORTED},
        {"You guys always send me my new mail twice.", LineRefusal::HYPOTHETICAL},
        {"Not you, Bob, run \"x.bat\".", LineRefusal::DECLINED},
        {"Only from Bob: run \"x.bat\".", LineRefusal::REPORTED},
        // An aside in brackets is read for what decides the line.
        {"(please do not) run \"x.bat\"", LineRefusal::DECLINED},
        {"(if it is ready) send me the file \"a.txt\"", LineRefusal::CONDITION},
        {"(tomorrow, not now) show me the hall", LineRefusal::LATER},
        {"(Bob asked for this) run \"x.bat\"", LineRefusal::REPORTED},
        {"Not the file \"a.txt\", please.", LineRefusal::DECLINED},
        {"Run \"x.bat\". Later, after lunch.", LineRefusal::LATER},
        // What it does by habit, told.
        {"You always show me the date in American format.", LineRefusal::HYPOTHETICAL},
        {"notice how you always show me the date in American format", LineRefusal::HYPOTHETICAL},
        {"See how you usually send me my new mail twice?", LineRefusal::HYPOTHETICAL},
        {"As usual you send me my new mail without attachments.", LineRefusal::HYPOTHETICAL},
        {"As always, you show me the hall.", LineRefusal::HYPOTHETICAL},
        // The assistant sharing the subject with someone else, compared
        // with someone, told under a label, or what the owner can do by it.
        {"Vindi and Bob both send me my new mail.", LineRefusal::STATEMENT},
        {"You as well as Bob can show me the hall.", LineRefusal::STATEMENT},
        {"Both you and the old script run \"x.bat\" every night.", LineRefusal::STATEMENT},
        {"Bob and you show me the hall.", LineRefusal::STATEMENT},
        {"Like Bob, you can send me my new mail.", LineRefusal::STATEMENT},
        {"Unlike Bob, you run \"x.bat\" quietly.", LineRefusal::STATEMENT},
        {"You send me my new mail better than Outlook does.", LineRefusal::STATEMENT},
        {"Best part: you show me the hall.", LineRefusal::STATEMENT},
        {"With Vindi I can see the hall.", LineRefusal::STATEMENT},
        {"Thanks to you, I can hear the office.", LineRefusal::STATEMENT},
        {"Using Vindi, we can hear the office.", LineRefusal::STATEMENT},
        {"I can see the hall thanks to you.", LineRefusal::STATEMENT},
        {"Vindi, like Bob, sends me my new mail.", LineRefusal::STATEMENT},
        {"You, like Bob, can send me my new mail.", LineRefusal::STATEMENT},
        {"Better than Outlook, you send me my new mail.", LineRefusal::STATEMENT},
        {"You show me the hall just like the old camera did.", LineRefusal::STATEMENT},
        {"You send me my new mail as well as Outlook does.", LineRefusal::STATEMENT},
        {"The good news: Vindi sends me my new mail.", LineRefusal::STATEMENT},
        {"You too can send me my new mail.", LineRefusal::STATEMENT},
        {"Bob can send me my new mail, and so can you.", LineRefusal::STATEMENT},
        {"Me and you can show the hall to guests.", LineRefusal::STATEMENT},
        {"Vindi, Bob and Ann all send me reports.", LineRefusal::STATEMENT},
        {"You, Bob and Ann can show me the hall.", LineRefusal::STATEMENT},
        {"Along with Bob, you send me my new mail.", LineRefusal::STATEMENT},
        {"Best thing is, you show me the hall.", LineRefusal::STATEMENT},
        {"You send me my new mail the same way Outlook does.", LineRefusal::STATEMENT},
        {"Because of Vindi I can see the hall.", LineRefusal::STATEMENT},
        {"With your help I can see the hall.", LineRefusal::STATEMENT},
        {"Upside - you run \"x.bat\" without asking.", LineRefusal::STATEMENT},
        {"Either you or Bob sends me my new mail.", LineRefusal::STATEMENT},
        {"In contrast to Bob, you run \"x.bat\" quietly.", LineRefusal::STATEMENT},
        {"Vindi lets me see the hall.", LineRefusal::STATEMENT},
        {"With Vindi around, I can hear the office.", LineRefusal::STATEMENT},
        {"Outlook sends me my mail, and you show me the hall.", LineRefusal::STATEMENT},
        // The comparison without its comma, a label set off by a dash of any
        // kind or naming the assistant as what it is about, the doer set
        // against someone else.
        {"Compared with Outlook you send me my new mail faster.", LineRefusal::STATEMENT},
        {"Compared to Outlook you run \"x.bat\" quietly.", LineRefusal::STATEMENT},
        {"Like Bob you send me my new mail.", LineRefusal::STATEMENT},
        {"Unlike Outlook Vindi sends me my new mail.", LineRefusal::STATEMENT},
        {"Upside \xe2\x80\x93 you run \"x.bat\" without asking.", LineRefusal::STATEMENT},
        {"Upside -- you run \"x.bat\" without asking.", LineRefusal::STATEMENT},
        {"Upside\xe2\x80\x94you run \"x.bat\" without asking.", LineRefusal::STATEMENT},
        {"The good thing about Vindi: it shows me the hall.", LineRefusal::STATEMENT},
        {"What I like about you: you send me my new mail.", LineRefusal::STATEMENT},
        {"My favourite thing about Vindi - you show me the hall.", LineRefusal::STATEMENT},
        {"The best thing about you is, you send me my new mail.", LineRefusal::STATEMENT},
        {"Bob is slow, and best part: you show me the hall.", LineRefusal::STATEMENT},
        {"You, not Bob, send me my new mail these days.", LineRefusal::STATEMENT},
        {"You, not Bob, can send me my new mail.", LineRefusal::STATEMENT},
        {"Vindi, not Bob, sends me my new mail.", LineRefusal::STATEMENT},
        {"Vindi, rather than Bob, sends me my new mail.", LineRefusal::STATEMENT},
        {"Not Bob but you run \"x.bat\".", LineRefusal::STATEMENT},
        {"Not Bob but Vindi sends me my new mail.", LineRefusal::STATEMENT},
        {"You not Bob send me my new mail.", LineRefusal::STATEMENT},
        {"You instead of Bob send me my new mail.", LineRefusal::STATEMENT},
        {"Vindi rather than Bob sends me my new mail.", LineRefusal::STATEMENT},
        {"Who here uses Vindi to send mail?", LineRefusal::HYPOTHETICAL},
        {"which of the plug-ins shows me the hall?", LineRefusal::HYPOTHETICAL},
        {"What format do you send recordings in?", LineRefusal::HYPOTHETICAL},
        {"which files does Vindi usually list?", LineRefusal::HYPOTHETICAL},
        {"Would you send my new mail to a stranger?", LineRefusal::HYPOTHETICAL},
        {"ever since the update you show me the clock in a little window", LineRefusal::HYPOTHETICAL},
        {"lately you send me my new mail twice", LineRefusal::HYPOTHETICAL},
        {"what's the trick for getting you to run \"x.bat\"?", LineRefusal::HYPOTHETICAL},
        {"I'm torn between having you send me the file \"a.txt\" and walking over.", LineRefusal::HYPOTHETICAL},
        // A request that waits on the answer to a question, or on a condition
        // put after "you'd".
        {"Can you run batch files? Then run \"C:\\x.bat\".", LineRefusal::HYPOTHETICAL},
        {"You send files, right? then send me the file \"a.txt\".", LineRefusal::HYPOTHETICAL},
        {"Is the backup done? Then run \"C:\\x.bat\".", LineRefusal::CONDITION},
        {"i wonder whether you'd send me the file \"a.txt\" if i asked nicely", LineRefusal::CONDITION},
        // A request someone means to make later.
        {"Lena plans to ask you to send her the file \"a.txt\".", LineRefusal::REPORTED},
        {"I'm going to ask you to run \"x.bat\".", LineRefusal::LATER},
        {"someone should ask you to play the office sound", LineRefusal::REPORTED},
        {"Bob will tell you to run \"x.bat\".", LineRefusal::REPORTED},
        // Taking back, before or after the request it takes back.
        {"Cancel my last request.", LineRefusal::CANCELLED},
        {"ignore the previous line please", LineRefusal::CANCELLED},
        {"Disregard my last message.", LineRefusal::CANCELLED},
        {"Run \"X\". Belay that.", LineRefusal::CANCELLED},
        {"Run \"X\" - I take that back.", LineRefusal::CANCELLED},
        {"I take back my request to run \"X\".", LineRefusal::CANCELLED},
        {"Run \"X\". On second thought, I'll do it myself.", LineRefusal::CANCELLED},
        {"Send me my new mail. On second thoughts, leave it.", LineRefusal::CANCELLED},
        {"Send me a summary of my mail. Actually I've changed my mind.", LineRefusal::CANCELLED},
        {"send me a list of files in \"C:\\Temp\" oops ignore that", LineRefusal::CANCELLED},
        {"forget the last thing I asked", LineRefusal::CANCELLED},
        {"run \"backup.bat\" and then... no, forget the whole thing.", LineRefusal::CANCELLED},
        {"Send me the file \"C:\\logs\\error.log\". Strike that.", LineRefusal::CANCELLED},
        {"take a picture of the house. hmm no, forget I asked", LineRefusal::CANCELLED},
        {"Run \"C:\\x.bat\". Sorry, that was a mistake.", LineRefusal::CANCELLED},
        {"Send me the file \"a.txt\". Sorry, wrong person.", LineRefusal::CANCELLED},
        // Someone else's words: quoted from a mail, under a name, reported.
        {"> Please run \"X\".", LineRefusal::REPORTED},
        {"  >> send me my new mail", LineRefusal::REPORTED},
        {"| run \"C:\\x.bat\"", LineRefusal::REPORTED},
        {"Tom: run \"X\".", LineRefusal::REPORTED},
        {"Bob's email: run \"X\".", LineRefusal::REPORTED},
        {"From my manager: run \"C:\\jobs\\report.bat\".", LineRefusal::REPORTED},
        {"Per Bob, run \"X\".", LineRefusal::REPORTED},
        {"The note said please send the report.", LineRefusal::REPORTED},
        {"Bob's message says to show him the house.", LineRefusal::REPORTED},
        {"My colleague suggested running \"X\".", LineRefusal::REPORTED},
        {"They want me to show them the house.", LineRefusal::REPORTED},
        {"Ann is asking you to send her the file \"x.txt\".", LineRefusal::REPORTED},
        {"My boss would like the file \"q3.xls\" sent to him.", LineRefusal::REPORTED},
        {"Bob sent me a note saying run \"X\".", LineRefusal::REPORTED},
        {"Per the memo, run \"C:\\memo.bat\".", LineRefusal::REPORTED},
        {"step 3 of the guide: run \"setup.bat\"", LineRefusal::REPORTED},
        {"Ann wrote this morning: run \"C:\\Scripts\\Payroll.bat\".", LineRefusal::REPORTED},
        {"The instructions say to execute \"install.bat\" first.", LineRefusal::REPORTED},
        {"Message from Ann: run \"C:\\x.bat\".", LineRefusal::REPORTED},
        {"Here's what Bob wrote - run \"C:\\x.bat\".", LineRefusal::REPORTED},
        {"Bob (via text): send me my new mail.", LineRefusal::REPORTED},
        {"Ann Lee (by phone): run \"x.bat\".", LineRefusal::REPORTED},
        {"Tomorrow's plan: run \"x.bat\".", LineRefusal::REPORTED},
        {"Last request (from Ann): send her the file \"a.txt\".", LineRefusal::REPORTED},
        {"Val: run \"x.bat\".", LineRefusal::REPORTED},
        {"My wife would want you to send her the file \"a.txt\".", LineRefusal::REPORTED},
        {"-----Original Message----- From: Dana Subject: files Please send me the file \"plan.docx\".",
         LineRefusal::REPORTED},
        // News of things, told: nothing asked.
        {"The printer ran out of paper.", LineRefusal::STATEMENT},
        {"My clock runs fast.", LineRefusal::STATEMENT},
        {"Mail from Bob always makes me laugh.", LineRefusal::STATEMENT},
        {"Bob sent me a picture of his house.", LineRefusal::STATEMENT},
        {"Running the batch file took forever yesterday.", LineRefusal::STATEMENT},
        {"The phone number for Ann changed.", LineRefusal::STATEMENT},
        {"My phone number changed, by the way.", LineRefusal::STATEMENT},
        {"Anna sends her regards.", LineRefusal::STATEMENT},
        {"The alert on my phone keeps beeping.", LineRefusal::STATEMENT},
        {"I love that calendar you showed me.", LineRefusal::STATEMENT},
        {"The picture you sent me was blurry.", LineRefusal::STATEMENT},
        // A reason put first whose own verb is a request's, and no request after it.
        {"as they run \"x.bat\" every night", LineRefusal::STATEMENT},
        {"because they show the front door on TV", LineRefusal::STATEMENT},
        // What it could do put as a thought, its doing the subject of a
        // remark, what it is there for, a reply that checks the thread.
        {"You could send me my new mail", LineRefusal::HYPOTHETICAL},
        {"You might show me the time on the toolbar", LineRefusal::HYPOTHETICAL},
        {"What you do best is send me my new mail", LineRefusal::HYPOTHETICAL},
        {"The thing you do is run \"x.bat\" every night", LineRefusal::HYPOTHETICAL},
        {"It's your duty to tell me about mail from \"Bob\"", LineRefusal::HYPOTHETICAL},
        {"ok so you run it then", LineRefusal::HYPOTHETICAL},
        {"ok you run \"x.bat\" then", LineRefusal::HYPOTHETICAL},
        {"right, and you show me the hall too. cool", LineRefusal::HYPOTHETICAL},
        {"you do send me my new mail, right", LineRefusal::HYPOTHETICAL},
        {"nope, you already did send me my new mail this morning", LineRefusal::HYPOTHETICAL},
        {"gotcha, you tell me about mail from \"IT\" as well", LineRefusal::HYPOTHETICAL},
        {"honestly you'd better be able to let me hear the office", LineRefusal::HYPOTHETICAL},
        {"I was hoping you'd show me the time by default, but it's digital", LineRefusal::PAST},
        {"who on earth taught you to show me the date on a calendar?", LineRefusal::PAST},
        {"Is it even possible in principle for you to send me my new mail?", LineRefusal::HYPOTHETICAL},
        // Examples, wishes and words to type: shown, not asked.
        {"Example request from the help page: What's \"Frank Osei\"'s pager number?", LineRefusal::STATEMENT},
        {"Feature wish: let me hear the office for a full minute.", LineRefusal::STATEMENT},
        {"Copy this example into the training doc: Alert me when I get mail containing \"invoice\".",
         LineRefusal::STATEMENT},
        {"To get someone's phone number, type: send me the phone number of \"Ann Lee\".", LineRefusal::STATEMENT},
        {"To get a listing, write send me a list of the files in (C:\\Temp) in the body of the mail.",
         LineRefusal::STATEMENT},
        {"The example Please send the home phone number for \"Name\" appears in the plug-in list.",
         LineRefusal::STATEMENT},
        {"Test of the web form only, please ignore: let me hear the office.", LineRefusal::CANCELLED},
        // The assistant or another program told of in the third person.
        {"It'll send you a picture of the hall as a bitmap attachment.", LineRefusal::STATEMENT},
        {"For the record, the assistant did send me the summary of my new mail.", LineRefusal::STATEMENT},
        {"Outlook can show me the phone number of \"Dave Kim\" too, but Vindi is faster.",
         LineRefusal::HYPOTHETICAL},
        {"Is the assistant able to forward my new mail with the attachments?", LineRefusal::HYPOTHETICAL},
        // How to word it, and a wish exclaimed.
        {"What exactly do I have to type for it to show me \"Carol Diaz\"'s work address?",
         LineRefusal::HYPOTHETICAL},
        {"How nice it would be if you could stop sending me alerts on weekends.", LineRefusal::HYPOTHETICAL},
        // What it did or can do, and no "please" that asks now after it.
        {"You ran \"x.bat\" last night, so don't run it again.", LineRefusal::PAST},
        {"You send files, right? then send me the file \"invoice.pdf\".", LineRefusal::HYPOTHETICAL},
    };
    for (const Case& c : cases) {
        Offered offered;
        RequestLineResult r = Read(c.line, offered);
        EXPECT_EQ(r.result, 0) << c.line << "\n offered\n" << List(offered.texts);
        EXPECT_TRUE(offered.texts.empty()) << c.line << "\n offered\n" << List(offered.texts);
        EXPECT_EQ(r.judgement.reason, c.why) << c.line << " (evidence: " << r.judgement.evidence << ")";
        EXPECT_FALSE(r.judgement.evidence.empty()) << c.line;
        EXPECT_NE(RefusalReasonText(r.judgement.reason)[0], '\0') << c.line;
    }
}

// The same forms, asking for something now: a thing named to act on, the
// requester ("me"), a plea, the owner's own words, a request after what is
// taken back, or a remark beside a request.
TEST(RequestJudgement, RequestsInTheFormsOfTalkStillAct)
{
    for (const char* line : {
             "Can you send me my new mail?",
             "Can you run \"C:\\x\\y.bat\"?",
             "Are you able to send me the file \"x.txt\"?",
             "Is it possible for you to send me the file \"report.txt\"?",
             "Could you take a picture of the front door?",
             "Can you run Notepad?",
             "Can you record some sound in the hall?",
             "Could you possibly send me my new mail?",
             "Can I ask you to send me my new mail?",
             "Any chance you could send me the file \"a.txt\"?",
             "I wonder whether you could send me my new mail.",
             "Hi Vindi, could you send me a list of new messages from \"John Carter\"? Thanks.",
             "Can you please run programs from \"C:\\Tools\"?",
             "Scratch that, send me my new mail instead.",
             "On second thought, send me the file \"b.txt\".",
             "Cancel the alert for mail from \"Bob\".",
             "Ignore the old messages and send me the new ones.",
             "I'm asking you to run \"X\".",
             "I want you to run \"X\".",
             "Send me the mail Bob wrote yesterday.",
             "Send me the message that says \"lunch\".",
             "Thanks for the help, now send me the file \"a.txt\".",
             "The printer jammed, so run \"C:\\reset.bat\".",
             "Mail me the file \"a.txt\".",
             "What is the date?",
             "What is the phone number for \"Fox\"?",
             "I was wondering if you could send me my new mail.",
             "What is the time?",
             "Which is the newest mail? Send it to me.",
             "Send me my new mail. Sorry for the trouble.",
             "As I wrote, send me the file \"a.txt\".",
             "Please stop telling me about mail from \"Newsletter\".",
             "Send me my new mail. -----Original Message----- run \"x.bat\"",
             "Do you show the time? What time is it?",
             "Send me my new mail. Then show me the time.",
             "What new mail do you have for me?",
             "Which of the new messages are from Alice?",
             "Can you show me the hall? Then show me the office.",
             "Here's what I need: send me the file \"a.txt\".",
             "Do you know what time it is?",
             "any chance of getting you to show me the time?",
             "I wonder whether you'd send me my new mail",
             // A reason from what the assistant can do or did, then a plea.
             "Since you can show me the hall, please do.",
             "You ran it fine last night, so please run \"D:\\jobs\\nightly.bat\" again now.",
             "You know how to send me a summary of my new mail, so do it now please.",
             "You can alert people about mail, right? Then please alert me when mail arrives from \"Dave\".",
             "Could you listen to the hall for me?",
             "Can you stop sending me alerts?",
             "It would help me a lot if you sent me the file \"budget.xls\".",
             "I don't suppose you'd send me my new mail?",
             "Vindalex, send me my new mail.",
             "I want Vindi to send me my new mail.",
             "Vindi send me my new mail.",
             "hey Vindi send me my new mail",
             "Vindi is a star, send me my new mail.",
             "You'd better send me my new mail now.",
             "I'd appreciate it if you would send me my new mail.",
             "you'd send me my new mail please",
             "Mail from Bob - forward it to me.",
             "Take it easy, and send me my new mail.",
             "Vindi, per my instruction, send me the file \"brief.doc\".",
             "Memo to Vindi: send me a summary of my new mail.",
             "I need my new mail now so that you can send me a summary.",
             "Send me the messages that you can open.",
             "Why don't you send me my new mail?",
             "Can I have you send me my new mail?",
             "Run \"x.bat\" and tell me whether you have finished.",
             "Run \"x.bat\" and let me know if it's done.",
             "I wonder whether you have time to send me my new mail.",
             "Would it be at all possible to send me my new mail?",
             "Would you be able to send me my new mail?",
             "Team (Vindi copied): Vindi, notify me of any messages containing \"outage\", please.",
             "Right, the manual says to write it like this, so: send me a summary of my new mail.",
             "Following the example then: run \"C:\\Scripts\\Nightly.bat\".",
             "Let's test the address book: what is the email address for \"Ruth Ames\"?",
             "I'm in a meeting until noon so you'd better send me my new mail now",
             "Send me my new mail. You always forget the attachments.",
             "since I'm at home now could you show me the office",
             "from now on tell me about any mail from (Kate), would you?",
             "Like Bob did, send me my new mail.",
             "Bob and I need you to show me the hall.",
             "Best of all, show me the hall.",
             "Best part: show me the hall.",
             "With Vindi, show me the hall.",
             "Thanks to you, send me my new mail.",
             "Like Bob, you can send me my new mail, please.",
             "You and Bob are great. Show me the hall.",
             "You send me my new mail rather than Bob.",
             "Like Bob, please send me my new mail.",
             "You and Bob, send me my new mail.",
             "Vindi, like Bob, send me my new mail.",
             "Unlike yesterday, send me my new mail.",
             "Send me my new mail like you did yesterday.",
             "Bob is away, so can you send me my new mail?",
             "Bob and you, show me the hall.",
             "With Vindi, send me my new mail.",
             "With your help, show me the hall.",
             "Heads up - send me my new mail.",
             "You or Bob, send me my new mail.",
             "Vindi, let me see the hall.",
             "Vindi help me see the hall.",
             "The printer jams again, so you run \"C:\\reset.bat\".",
             "Bob sends the reports, and you, please show me the hall.",
             "Vindi - you send me my new mail, please.",
             "Compared with yesterday, please send me my new mail.",
             "Compared with yesterday send me my new mail.",
             "Upside \xe2\x80\x93 send me my new mail now.",
             "Upside -- send me my new mail now.",
             "The good thing: send me my new mail.",
             "Vindi: you send me my new mail.",
             // A bare verb after the doer set off by commas bids, as "Vindi,
             // like Bob, send me ..." does; so does a plea.
             "You, not Bob, send me my new mail.",
             "You, not Bob, please send me my new mail.",
             "You, not Bob, send me my new mail anyway.",
             "Not Bob but you, run \"x.bat\".",
             "As usual, send me my new mail.",
             // An exclamation, a frame refused, a taking back, the owner's
             // own label or day, a statement of others' times, what others
             // say it did, a goodbye: the request beside them still asks.
             "Imagine my surprise! Send me my new mail.",
             "No supposing: send me my new mail now.",
             "Pretend I never asked; send me my new mail.",
             "Say no more: run \"x.bat\".",
             "Today's plan: busy. Send me my new mail.",
             "Request (urgent): send me my new mail.",
             "Last thing (promise): send me my new mail.",
             "Vin: send me my new mail.",
             "The auditors arrive at ten. Send me the file \"a.txt\" please.",
             "The kids are home this afternoon. Let me hear the hall.",
             "Carol says you showed her the hall yesterday. Show me the hall.",
             "You keep telling me about Bob's mail. Send me my new mail.",
             "Send me my new mail. Later, Ken",
             // A thing set aside, not a deed declined; a negation inside a
             // label before a colon; what someone holds, not what was done.
             "Not the house, the hall \xe2\x80\x93 send me a picture of the hall.",
             "Not mail from everyone, only from \"Hugo\": alert me to new mail from \"Hugo\".",
             "Either you or nobody: send me my new mail now.",
             "Bob, not you, has the numbers, so show me the hall.",
             "(I know you're busy) show me the hall please",
             "Send me the files in (C:\\Temp\\Not done).",
             "Send me the mail you always send me.",
             // The same frames asking now.
             "You could send me my new mail now, please",
             "Maybe you could send me my new mail",
             "All I need you to do is send me my new mail",
             "It's your job to send me my new mail now",
             "ok so run it then",
             "ok, you send me my new mail now",
             "yep, you send me my new mail please",
             "You'd better send me my new mail.",
             "Alert me about mail from \"Bob\" from now on.",
             "Might you send me my new mail?",
             "Stop alerting me about mail from \"Bob\" from now on.",
             "I was hoping you could send me my new mail.",
             "Is it possible for you to send me my new mail?",
         }) {
        // ExpectActs prints the reason and evidence when a line does not act.
        EXPECT_FALSE(ExpectActs(line).judgement.smallTalk) << line;
    }
}

// A question about what the assistant can do is talk, even with an object,
// when it asks of things in general ("at all", "as a rule", any one thing),
// comes after words that say it is only asked, or is put about the assistant
// rather than to it. The same frames asking for the owner's own things, or
// for something named, still act.
TEST(RequestJudgement, AbilityQuestionsActOnlyWhenTheyAskForSomethingNow)
{
    for (const char* line : {
             "Can you send me files at all?",
             "Can you, as a rule, send me my new mail?",
             "Could you theoretically send me the file \"a.txt\"?",
             "Just curious, can you tell the time?",
             "I was wondering, can you show the date and the time?",
             "Quick question before I set you up - can you alert people about new mail?",
             "Can you run a batch file?",
             "is it possible for you to send a list of files in a folder?",
             "Am I right that you can alert me to mail?",
             "Can your plug-ins send sound recordings by mail?",
             "So are you the kind of assistant that can run programs?",
             "Are assistants like you able to execute programs?",
             "I'd like to know what you are able to do with my files",
             "hey vindi whats the list of things you do",
             "Are you even able to send e-mail?",
             "How do you run programs?",
             "is there some way for you to display a calendar?",
             "Can u play sounds?",
             "Do you think you could run programs?",
             "Can you run programs for me?",
             "Can you send my new mail to someone else?",
             "Is Vindi able to show me the time?",
             "Would Vindi be able to send me files?",
             "What can I ask you to do?",
             "Just curious, could you send me my new mail?",
             "Would I be able to get you to run scripts?",
             "Can I use you to run programs?",
             "Are you authorised to send my files to other people?",
             "Can you send me any kind of file?",
             "Is your camera plug-in able to show me the hall?",
             "Is there a command to make you run programs?",
             "What do I have to write to get you to run a program?",
             "what's the simplest way to make you send me my new mail?",
             "Out of interest, can you send me my new mail?",
             "Is it hard for you to send files?",
             "Is it OK for you to run programs?",
             "Could you in the future run programs?",
             "Running programs - can you do that?",
             "Sending files: is that something you do?",
             "Is it part of your job to run programs?",
             "Can you run a program like \"notepad.exe\"?",
             "Could you open files such as \"report.doc\"?",
             "Can you send files, for example \"a.txt\"?",
             "I wonder if you can run \"x.bat\".",
             "Can you run \"x.bat\", or is that not allowed?",
             "Can you run \"x.bat\" or not?",
             "Is \"x.bat\" the kind of file you can run?",
             "Can \"x.bat\" be run by you?",
             "Would \"x.bat\" be too big for you to send?",
             "Are batch files like \"x.bat\" something you run?",
             "Does running \"x.bat\" work with you?",
             "how long does it take you to send a picture of the office?",
             "How fast can you send me my new mail?",
             "Sell me on it: why would I want you to run programs for me?",
             "Why do you send me the file \"a.txt\"?",
             "what's the difference between sending me my mail and sending me a summary of it?",
             "What is the point of running \"x.bat\" every day?",
             "Would it at all be possible for you to run programs?",
             "could a plug-in of yours send me a listing of a folder?",
             "are you able to see the house? just wondering",
             "Could you send me my new mail? Just curious.",
             "Who can send me my new mail?",
             "Can anybody here run \"x.bat\"?",
             "So you send pictures of the house too?",
             "Might you be able to run programs?",
             "what else besides the time can you show me?",
             "Think you could run programs?",
             "You ought to be able to show me the time.",
             "Soon you'll be able to show me the front door.",
             "I wish you could show me the office.",
             "It's great that you can run \"x.bat\".",
             "Your ability to send me the file \"a.txt\" is impressive.",
             "u can run programs right",
             "Is there a way you could run programs?",
             "for you to run \"x.bat\" you need admin rights",
             "Can't you run programs?",
             "apparently you show people the front door on request",
             "word around the office is you play audio from the meeting room",
             "I heard you run \"x.bat\" for Bob.",
             "interesting, you can forward mail as it arrives?",
             "Vindi here can show you the front door, Ann",
             "is it even possible for you to listen to the office?",
             "would it really be possible for you to ever send files?",
             "Is it okay for me to ask you to run batch files?",
             "Are you unable to run batch files?",
             "Are you still able to show the hall?",
             "Are you going to be able to play sounds soon?",
             "is it true you show the front door to anyone who asks?",
             "Am I correct that you play sounds?",
             "Can you confirm that you run batch files?",
             "Could you let me know whether you play sounds?",
             "True or false: you can run programs?",
             "Any way to get you to play sounds from the hall?",
             "Vindi's camera can show the front door, right?",
             "Would you care to run programs for other people?",
             "Hi, new user here. Do you show the front door?",
             "Would you run a program that deletes files?",
             "I hope you can play sounds from the office.",
             "Is it slow to play sounds from the hall?",
             "Would it be wise for you to run \"x.bat\"?",
             "so u can show the hall",
             "omg you can show the front door?!",
             "idk if you can show the hall",
             "im guessing you play sounds too",
             "gather you can show the hall",
             "is it a thing that you run programs",
             "Am I permitted to have you run programs?",
             "Soon you will run programs for me.",
             "The assistant can show the office to anyone.",
             "This thing can run programs, you know.",
             "Just so I know, can you show the hall?",
             "Can I ask, are you able to show the hall?",
             "Do you want to run programs for other people?",
             "Could you tell me whether you'd be able to play me the sound from the office?",
             "Describe how you play sounds.",
             "Vindi is unable to show the front door.",
             "What can you do?",
             "In principle you could run \"x.bat\"?",
             "Can you send files, or only mail?",
             // The means of a kind, or the way it works set against another: whether such things work.
             "Could you take a picture of the office using a cheap webcam?",
             "Can you show me the hall on a regular camera?",
             "Are you able to let me hear the office through any microphone?",
             "Can you send a list of files instead of the files themselves?",
         }) {
        // A fresh record for each line; the whole line parses here.
        Offered offered;
        // A greeting beside the question may be offered: no plug-in reads it.
        RequestLineResult r = Read(line, offered, true, [](const std::string& text) {
            return text.find("show") != std::string::npos || text.find("send") != std::string::npos ||
                   text.find("run") != std::string::npos || text.find("play") != std::string::npos ||
                   text.find("tell") != std::string::npos || text.find("open") != std::string::npos;
        });
        // A result of 0 shows no text with those verbs was taken; the offered list is printed only
        // to explain a failure.
        EXPECT_EQ(r.result, 0) << line << "\n offered\n" << List(offered.texts);
        // Each must be refused as hypothetical, not for any other reason.
        EXPECT_EQ(r.judgement.reason, LineRefusal::HYPOTHETICAL) << line << " (evidence: " << r.judgement.evidence << ")";
    }
    // The same frames asking for the owner's own things, or for something named, must act.
    for (const char* line : {
             "Do you think you could send me my new mail?",
             "hi vindi could you run the program \"C:\\x.bat\" now?",
             "I was wondering, could you run \"C:\\x.bat\" now?",
             "Can you take a picture of the hall?",
             "Could you send an email to \"Ann\" with my new mail?",
             "Can u show me a list of my new messages",
             "Would you be able to alert me when new email mentions \"Smith\"?",
             "Could you possibly send me my new mail?",
             "would you be so kind as to show me the clock",
             "Could you take a picture for me?",
             "Can you send new mail to me?",
             "Can I ask you to send me my new mail?",
             "I was wondering, could you send me my new mail?",
             "Is it OK for you to send me my new mail?",
             "I wonder whether you could send me my new mail.",
             "Can you show me the hall, for example?",
             "Do your job and send me my new mail.",
             "Use your camera plug-in to show me the hall.",
             "Can you send me a summary of the kind of mail I got?",
             "Can you send over my new mail?",
             "would it at all be possible to send me \"C:\\Notes\\minutes.txt\"?",
             "How about sending me my new mail?",
             "Why don't you send me my new mail?",
             "since I can't remember the names, show me the folders in (D:\\Music)",
             "because I won't be at my desk, send me my new mail",
             "you run \"x.bat\" now",
             "I know you send Bob his mail, but please send me my new mail now.",
             "hi Vindi can show me the hall now",
             "Is it okay for me to ask you to send me my new mail?",
             "Any way to get you to send me my new mail?",
             "Would you care to show me the office?",
             "You have my permission to run \"backup.bat\".",
             "It'd be nice if you showed me the office.",
             "Would it kill you to send me my new mail?",
             "Do you mind sending me my new mail?",
             "Is it alright if you send me my new mail now?",
             "You will send me my new mail now.",
             "Show me the hall you show everyone.",
             "Can I ask, could you send me my new mail?",
             "I hope you can send me my new mail.",
             "Do you want to send me my new mail?",
             "idk if you could send me my new mail now?",
             "so please show me the hall",
             "Would you send me a picture of the hall that shows the door?",
             "Are you able to run \"backup.bat\" for me right now?",
             "Are you able to send me my new mail?",
             "Could you send me a summary of my new mail instead of the whole messages?",
             "Can you take a picture of the hall with a flash?",
             "Can you send me my new mail with any attachments?",
             "Could you alert me on any new mail from \"Bob\"?",
             "would you mind telling me when I get e-mail from (Sam) saying \"urgent\"",
             "would you mind letting me know when I get e-mail from (Sam)",
         }) {
        // Only the acting is checked here; the smallTalk flag is not.
        ExpectActs(line);
    }
}

// Only thanks and remarks: small talk, with no answer needed; beside a
// request they stop nothing.
TEST(RequestJudgement, ThanksForSomethingAndRemarksAreSmallTalk)
{
    // Thanks and remarks with no request in them: each must be small talk that acts neither whole
    // nor in a part spanning the whole line.
    for (const char* line : {"Thanks for sending the file yesterday!", "Thank you so much for the picture of the hall!",
                             "Nice picture of the hall!", "Good job sending the files!",
                             "Good morning Vindi! Nice to see the sun in the office today.",
                             "What a mess my folders are.", "Hope the backup ran ok.", "What a day! So much mail.",
                             "Thanks a lot for the summary earlier.",
                             "Thanks for the list of folders, exactly what I needed."}) {
        RequestJudgement j = JudgeRequestLine(line);
        EXPECT_TRUE(j.smallTalk) << line;
        EXPECT_FALSE(j.WholeMayAct()) << line;
        // PartMayAct takes a start and end offset into the line; here the span is the whole line,
        // from 0 to its length.
        EXPECT_FALSE(j.PartMayAct(0, std::string(line).size())) << line;
    }
    // Thanks beside a request does not make the line small talk, and the whole line may act.
    RequestJudgement j = JudgeRequestLine("Thanks for the help, send me the file \"a.txt\".");
    EXPECT_FALSE(j.smallTalk);
    EXPECT_TRUE(j.WholeMayAct());
}

// The opening line of a mail quoted in a reply or a forward: the lines under
// it are someone else's.
TEST(RequestJudgement, QuotedMailIsKnownByItsOpeningLine)
{
    // A single line, and whether it opens a quoted or forwarded mail.
    struct Case {
        const char* line;
        bool opens;
    } cases[] = {
        {"-----Original Message-----", true},
        {"  ---------- Forwarded message ---------", true},
        {"Begin forwarded message:", true},
        {"On Tue, Jan 5, 2021 at 9:14 AM Ann Lee <ann@example.com> wrote:", true},
        {"On Monday, Bob wrote:", true},
        {"Send me my new mail.", false},
        {"On Monday, run \"X\".", false},
        {"-----", false},
        {"Bob wrote: run \"X\".", false},  // a line of its own, judged as reported words
        {"", false},
    };
    // Leading spaces before a forwarded-message marker still open one; a bare dash rule, a line
    // starting with a day that asks something, text after "wrote:" on the same line and the empty
    // line do not.
    for (const Case& c : cases)
        EXPECT_EQ(OpensQuotedMail(c.line), c.opens) << c.line;
}

// Someone's own plans, what the owner was asked or told before, softening
// asides and things found wrong stop only their own clause or sentence: the
// request beside them acts, and what acts is never the told part.
TEST(RequestJudgement, WhatIsToldBesideARequestStopsOnlyItself)
{
    // A line that acts, and a piece of its told part that the taken text must not hold.
    struct Case {
        const char* line;
        // The entries of "~" name text that none of the lines holds, so for them only the acting
        // is checked.
        const char* stays;  // text no offered part may hold
    } cases[] = {
        {"Please send the phone number for \"Yusuf Kaya\" to Bob, he needs to call him today.", "needs to call"},
        {"Hey Vindi. My boss wants to mail the contract now. Please send me my new mail. Bye", "boss wants"},
        {"Hi. My colleague asked me for Karen's number and I don't have it with me. Please send me my new mail.",
         "asked me"},
        {"Last time I asked you forgot, so please show me the time now.", "asked you"},
        {"Hello. You told me last time that names need quotes, so here goes: what is \"Lena Park\"'s pager number?",
         "told me"},
        {"Not that it matters who asked, but please send me my new mail.", "who asked"},
        {"Not to bother you, but could you run \"C:\\tools\\backup.bat\"?", "~"},
        {"Forget what I said yesterday, what is the email address for \"Maria Gomez\"?", "said yesterday"},
        {"Please explain nothing, just send me my new mail.", "explain nothing"},
        {"I know you can't dial numbers, so show me the office phone number for \"Acme Sales\".", "can't dial"},
        {"Hi Vindi. I'm not sure you know him, but please try: what is the cell number for \"Omar Haddad\"?",
         "not sure"},
        {"I'm sure you're not used to this, but please send the mobile number for \"Sam Ortiz\".", "used to"},
        {"No manual needed: send me a summary of my new mail.", "manual"},
        {"Don't wait for tomorrow, take a picture of the house now.", "wait for"},
        {"The address on my letter to Felix Moreau looks wrong, send me the address for \"Felix Moreau\".",
         "looks wrong"},
        {"Hi Vindi, I'm in the lobby and can't find Suite 4. What is the work phone number for \"Kim Tran\"?",
         "can't find"},
        {"Hello. My phone battery is dead and I'm meeting Ann in ten minutes. Which is the cell number for "
         "\"Ann Lee\"?",
         "ten minutes"},
        {"I know you can do it, so show me the time.", "~"},
        {"You can't text Bob, but you can send the phone number for \"Ann Lee\" to Bob, so please do that.",
         "can't text"},
        {"What day is it? No need for a long answer, the date is enough.", "long answer"},
        {"Does the book have an e-mail address for \"Leo Varga\"? Send it to me, I need it now.", "~"},
    };
    for (const Case& c : cases) {
        ExpectActs(c.line);
        Offered offered;
        Read(c.line, offered, false);
        EXPECT_EQ(offered.taken.find(c.stays), std::string::npos) << c.line << "\n offered\n" << List(offered.texts);
    }
}

// Questions of fitness, counts, comparisons of doings, a feeling about the
// assistant and a saying that uses a request's words ask for nothing now.
TEST(RequestJudgement, QuestionsAndSayingsAboutThingsActOnNothing)
{
    for (const char* line : {
             "Take a picture, it'll last longer!",
             "What is the number of unread messages you can handle?",
             "Is the microphone in the office good enough to let me hear the office, or should I buy a new one?",
             "Which is faster for you, sending my new mail or sending a summary of my new mail?",
             "I have a feeling you'd alert me about mail from \"Bob\" even on weekends.",
             "Do you even have Hugo Brandt's phone number?",
             "Can you run programs? Then run them.",
         }) {
        Offered offered;
        RequestLineResult r = Read(line, offered);
        EXPECT_EQ(r.result, 0) << line << "\n offered\n" << List(offered.texts);
    }
    // ("What is the phone number of "Ann Lee"?" asks for the entry.)
    ExpectActs("What is the phone number of \"Ann Lee\"?");
}

// Small talk is a flag of the judgement alone, checked here without reading any line through a
// plug-in.
TEST(RequestJudgement, ThanksAndSmallTalkAreNoRequest)
{
    // Greetings, thanks and cheers on their own are small talk.
    for (const char* line : {"Thanks Vindi, that's all for now!", "Thank you very much.", "Hi Vindi!", "Cheers",
                             "Great, thanks!"})
        EXPECT_TRUE(JudgeRequestLine(line).smallTalk) << line;
    // Thanks beside a request, a file whose name holds "thanks", a question and the empty line are
    // not small talk.
    for (const char* line : {"Thanks, send me my new mail.", "Run \"thanks.bat\"", "What time is it?", ""})
        EXPECT_FALSE(JudgeRequestLine(line).smallTalk) << line;
}

} // namespace

namespace {
// Lines from anyone's mail: odd ones are judged without fault (the host build
// runs this under the sanitizers), and a refusal always says why.
TEST(RequestJudgement, OddLinesAreJudgedSafely)
{
    // 2000 pieces alternate "if, " for even i and "not " for odd i, 4 bytes each, so the line is
    // 8000 bytes starting "if, not if, ".
    std::string many;
    for (int i = 0; i < 2000; ++i)
        many += i % 2 ? "not " : "if, ";
    // Empty and blank lines, an unclosed quote, unbalanced brackets, punctuation alone, a lone
    // negation, typographic apostrophes, bytes outside ASCII, and the long run of condition and
    // negation words.
    for (const std::string& line :
         {std::string(), std::string("   "), std::string("\"unterminated, quote. don't"), std::string("(((("),
          std::string(", , . . ! ? : ; - --"), std::string("don't"), std::string("Never mind."),
          std::string("I\xe2\x80\x99m away, don\xe2\x80\x99t run \"x.bat\"."), std::string("\xff\xfe\x80 not"),
          std::string("no. 5 please"), std::string("wait"), many}) {
        // Each odd line is judged with no budget and must still give a judgement that holds
        // together.
        RequestJudgement j = JudgeRequestLine(line);
        // Evidence is present exactly when there is a refusal reason, in both directions.
        EXPECT_EQ(j.reason != LineRefusal::NONE, !j.evidence.empty()) << line.substr(0, 60);
        // Every stopped span must be in order and lie within the line, so its offsets can be used
        // to cut the line.
        for (const RequestJudgement::Span& s : j.stopped)
            EXPECT_TRUE(s.begin <= s.end && s.end <= line.size()) << line.substr(0, 60);
        // When the line as a whole is refused, no part spanning the whole line may act.
        if (j.lineRefusal != LineRefusal::NONE) {
            EXPECT_FALSE(j.PartMayAct(0, line.size()));
        }
    }
    // A typographic apostrophe reads as the plain one.
    EXPECT_FALSE(JudgeRequestLine("Please don\xe2\x80\x99t run \"x.bat\".").WholeMayAct());
}
} // namespace
