// Finding the request inside a line that says more than the request.
#include "parser/tokenize/request_parts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace {

bool KnownVerb(const std::string& word)
{
    static const std::set<std::string> verbs = {"send", "show", "run", "give", "let", "execute"};
    return verbs.count(word) != 0;
}

std::vector<std::string> Parts(const std::string& line) { return RequestParts(line, KnownVerb); }

std::string Listed(const std::vector<std::string>& parts)
{
    std::string out;
    for (const std::string& p : parts)
        out += "  [" + p + "]\n";
    return out;
}

TEST(RequestParts, FindTheRequestAroundWhatIsSaidBesideIt)
{
    struct Case {
        const char* line;
        const char* request;
    } cases[] = {
        {"Hi Vindi. Please send me my new mail. Thanks a lot.", "Please send me my new mail."},
        {"I am at the airport, so please send me my new mail.", "please send me my new mail."},
        {"Since I'm away, show me the time.", "show me the time."},
        {"Send me my new mail because I am away.", "Send me my new mail"},
        {"I'm on the train so send me my new mail", "send me my new mail"},
        {"Send me the file \"a.txt\" so that I can read it", "Send me the file \"a.txt\""},
        {"Show me the clock please, my laptop's clock is wrong", "Show me the clock please"},
        {"Hi Vindi send me my new mail", "send me my new mail"},
        {"(I know you're busy) show me the time please", "show me the time please"},
        // A dash of any kind sets a piece off as a comma does.
        {"Subject says it all \xe2\x80\x93 let me hear the office.", "let me hear the office."},
        {"Not the house, the hall \xe2\x80\x94 send me a picture of the hall.", "send me a picture of the hall."},
        // ... written against the words beside it, too, as the judgement reads it.
        {"Subject says it all\xe2\x80\x94let me hear the office.", "let me hear the office."},
        // An initial's "." ends no sentence; a title's neither.
        {"Show me the U.S.A. office. Thanks.", "Show me the U.S.A. office."},
        {"Send me my new mail thanks", "Send me my new mail"},
        {"I'd like you to show me the time.", "show me the time."},
        {"Please be so kind as to show me the date.", "show me the date."},
        {"Are you able to run \"x.bat\"?", "run \"x.bat\"?"},
        {"I wonder if you could show me the calendar.", "show me the calendar."},
        {"Don't forget to send me my mail.", "send me my mail."},
        // The "-ing" verb of "would you mind" back to the form the dictionary knows.
        {"Would you mind sending me the file \"a.txt\"?", "send me the file \"a.txt\"?"},
        {"Would you mind running \"x.bat\"?", "run \"x.bat\"?"},
        {"Would you mind giving me the list?", "give me the list?"},
        {"Would you mind executing \"x.bat\"?", "execute \"x.bat\"?"},
        // ... also of a verb only a plug-in's own words know.
        {"Would you mind stopping the alerts?", "stop the alerts?"},
        {"Would you mind alerting me to new mail?", "alert me to new mail?"},
        // The book's entry asked about, then taken up by the request, the
        // need of it or a clause after the need.
        {"Is Bob Marsh's address in there? Send it over, the courier is waiting.", "Send Bob Marsh's address over"},
        {"Do you still have the phone number for \"Paul Grant\"? Please send it, I lost mine.",
         "send the phone number for \"Paul Grant\""},
        {"Hi Vindi, is Nina Cole's e-mail address in the book? I need it now.", "send me Nina Cole's e-mail address"},
        {"Is there a mobile number for \"Grace Okafor\" in the book? I need to text her, send it please.",
         "send a mobile number for \"Grace Okafor\" please."},
        {"Ben Adler's cell number, do you have it? Send it to me please.", "Send me Ben Adler's cell number please."},
        {"my phone died and i need bob marsh's cell number, please send it", "send bob marsh's cell number"},
        // What it can do, then bidden done.
        {"You can't text Bob, but you can send the phone number for \"Ann Lee\" to Bob, so please do that.",
         "send the phone number for \"Ann Lee\" to Bob"},
        // Whose it is, named in the clause before.
        {"I need to call Ann Lee, what's her cell number?", "what's Ann Lee's cell number?"},
        {"Any idea what Maria Gomez's cell number is? I need it right now.", "what is Maria Gomez's cell number"},
        // The need told first, how soon apart from the thing, and the
        // question after it asking for it.
        {"I need the fax number for \"Ida Moss\" right away, could you send it to me?",
         "send me the fax number for \"Ida Moss\"?"},
        // The question to be told after a plea and a joiner.
        {"You know the book, so please tell me what the fax number for \"Ida Moss\" is.",
         "what is the fax number for \"Ida Moss\""},
        // Where the data is kept, a shrug and what the assistant holds are no part of the request.
        {"What's the phone number for \"Ann Lee\" in the book now?", "What's the phone number for \"Ann Lee\""},
        {"show me the address you have for \"Dave Mills\" anyway.", "show me the address for \"Dave Mills\""},
        {"I'll run the meeting; you run \"x.bat\" please.", "run \"x.bat\" please."},
        {"Would you mind telling me about new mail?", "tell me about new mail?"},
        {"Mind sending me my new mail?", "send me my new mail?"},
        {"Any chance of you sending me my new mail?", "send me my new mail?"},
        {"Why not send me my new mail?", "send me my new mail?"},
        {"why don't you show me the time", "show me the time"},
        {"any chance of running \"x.bat\"?", "run \"x.bat\"?"},
        {"Any chance you could show me the time?", "show me the time?"},
        {"any chance of getting you to show me the time?", "show me the time?"},
        {"what about showing me the time?", "show me the time?"},
        {"as the auditors are in this week send me my new mail", "send me my new mail"},
        {"for what it's worth show me the time", "show me the time"},
        {"cos i'm bored show me the time", "show me the time"},
        {"since i'm at home now could you show me the office", "could you show me the office"},
        {"if you don't mind send me my new mail", "send me my new mail"},
        {"I'd appreciate it if you'd send me my new mail.", "send me my new mail."},
        {"Think you could show me the time?", "show me the time?"},
        {"Would you mind terribly sending me my new mail?", "send me my new mail?"},
        {"how about sending me the file named \"todo.txt\"", "send me the file named \"todo.txt\""},
        {"Is it alright if you send me my new mail now?", "send me my new mail now?"},
        {"If you could be so kind as to show me the date.", "show me the date."},
        // A wish put with its verb in the past, the verb put back.
        {"it'd be great if you sent my new messages to (Carol)", "send my new messages to (Carol)"},
        {"I'd be grateful if you ran \"x.bat\".", "run \"x.bat\"."},
        {"it would be nice if you showed me the time", "show me the time"},
        {"would be super helpful if you executed \"x.bat\"", "execute \"x.bat\""},
        {"Vindi, go ahead and send me my new mail", "send me my new mail"},
        {"do me a favour and run \"x.bat\"", "run \"x.bat\""},
        {"Thanks. Now send me the file \"a.txt\" too.", "send me the file \"a.txt\" too."},
        // A plea before a question.
        {"please could you show me the time?", "could you show me the time?"},
        // A title or an initial ends no sentence.
        {"Send the mail from Dr. Patel to me. Thanks.", "Send the mail from Dr. Patel to me."},
        {"Send the mail from J. Smith to me. Thanks.", "Send the mail from J. Smith to me."},
        // The question it asks to be told, and a plea put inside the request.
        {"Tell me please what is the email address of \"Ingrid\".", "what is the email address of \"Ingrid\"."},
        {"tell me what \"Tom\"'s mobile number is please", "what is \"Tom\"'s mobile number"},
        {"Send me please the file \"a.txt\"", "Send me the file \"a.txt\""},
        {"I wonder if you might send me my new mail.", "send me my new mail."},
        {"I would ask that you now show me the time.", "show me the time."},
        {"Vindi, I need you show me the office please.", "show me the office please."},
        {"um send me the file \"Q3.ppt\" I need it for the flight ok", "send me the file \"Q3.ppt\""},
        // A short aside set off by commas, and a possessive written without its apostrophe.
        {"Kindly forward me, with immediate effect, any mail from \"Bob\".", "Kindly forward me any mail from \"Bob\"."},
        {"vindi whats \"tyler\"s cell number", "whats \"tyler\"'s cell number"},
        // The thing named first and taken up again after the verb, read in
        // its place ("send it to me" as "send me ...").
        {"My new mail - send it to me now, please.", "send me my new mail now, please."},
        {"The hall? Show it to me now please", "Show me the hall now please"},
        {"that file \"agenda.docx\" - send it to me again, would you?", "send me that file \"agenda.docx\" again, would you?"},
        {"A summary of my new messages - please send me one now", "send me a summary of my new messages now"},
        {"(C:\\Projects): show me a list of the folders in there please", "show me a list of the folders in (C:\\Projects) please"},
        {"Mail from \"Carol\" - alert me about that, please.", "alert me about mail from \"Carol\", please."},
        {"\"cleanup.bat\" with the parameter \"-all\": run that now, Vindi", "run \"cleanup.bat\" with the parameter \"-all\" now, Vindi"},
        // The thing held or needed, taken up by the request after it.
        {"You know \"Yusuf Aydin\"'s work phone number, so please send it to me now.",
         "send me \"Yusuf Aydin\"'s work phone number now."},
        {"Do you happen to have \"Sara Lind\"'s phone number handy? Send it over, please.",
         "Send \"Sara Lind\"'s phone number over, please."},
        {"I need \"Zoe Marr\"'s address for the invitation, what is it?", "what is \"Zoe Marr\"'s address?"},
        {"I need the email address of \"Jack Tran\" - would you mind sending it?",
         "send the email address of \"Jack Tran\"?"},
        {"Can you please look up the business phone number of \"Paula Greene\" and send it to me?",
         "send me the business phone number of \"Paula Greene\"?"},
        // Thanks in advance for what is asked, a deed it knows how to do,
        // a wish that would help, the question "what the date is today".
        {"Thank you in advance for sending me \"Karen Holt\"'s work phone number.",
         "send me \"Karen Holt\"'s work phone number."},
        {"You know how to send me a summary of my new mail, so do it now please.",
         "send me a summary of my new mail"},
        {"It would help me a lot if you sent me the file \"budget.xls\".", "send me the file \"budget.xls\"."},
        {"Hello, could you tell me what the date is today?", "what is the date today?"},
        // The thing asked for put as the assistant's own or its holder's,
        // asked as "what is ...", a line written in capitals read in lower
        // case, "please do:" taking up the doing named before it.
        {"Which address do you have for \"Bob\"?", "what is the address for \"Bob\"?"},
        {"which fax number have you got for \"Ravi\"? send it over", "what is the fax number for \"Ravi\"?"},
        {"Which email address does \"Tom\" have?", "what is \"Tom\"'s email address?"},
        {"Which is the home phone number for \"Paul\"?", "what is the home phone number for \"Paul\"?"},
        {"WHAT IS THE OFFICE PHONE NUMBER FOR \"JIM BOYLE\"?", "what is the office phone number for \"JIM BOYLE\"?"},
        {"SEND ME THE FILE C:\\URGENT\\contract.pdf NOW", "send me the file C:\\URGENT\\contract.pdf now"},
        {"Since you can show me addresses, please do: the address for \"Kim\".", "show me the address for \"Kim\"."},
        {"I'd like the fax number for \"Ravi\" now, please send it.", "send the fax number for \"Ravi\"."},
        {"You have Ann Lee's cell number, don't you? Send it to me please.", "Send me Ann Lee's cell number please."},
    };
    // "that" before a noun of its own stands for nothing named before.
    for (const char* part : {"send me my new mail file \"b.txt\" instead", "send me my new mail file \"b.txt\""}) {
        std::vector<std::string> parts = Parts("My new mail - send me that file \"b.txt\" instead");
        EXPECT_EQ(std::find(parts.begin(), parts.end(), part), parts.end()) << Listed(parts);
    }
    for (const Case& c : cases) {
        std::vector<std::string> parts = Parts(c.line);
        EXPECT_NE(std::find(parts.begin(), parts.end(), c.request), parts.end())
            << c.line << "\n wanted [" << c.request << "] among\n"
            << Listed(parts);
    }
}

// Thanks after a request are left off before any other part is tried: read
// with the request, "thanks" becomes its name ("... to (Carol) - thanks!").
TEST(RequestParts, ThanksAfterTheRequestAreLeftOffFirst)
{
    struct Case {
        const char* line;
        const char* first;
    } cases[] = {
        {"it'd be great if you sent my new messages to (Carol) - thanks!", "it'd be great if you sent my new messages to (Carol)"},
        {"would be super helpful if you sent me the file \"log.txt\" thanks", "would be super helpful if you sent me the file \"log.txt\""},
        {"show me the files in (C:\\Logs) cheers", "show me the files in (C:\\Logs)"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> parts = Parts(c.line);
        ASSERT_FALSE(parts.empty()) << c.line;
        EXPECT_EQ(parts.front(), c.first) << c.line << "\n" << Listed(parts);
        for (const std::string& part : parts)
            EXPECT_EQ(part.find("thanks"), std::string::npos) << c.line << "\n" << Listed(parts);
    }
}

TEST(RequestParts, NeverCutsANameNorLeavesAFragment)
{
    for (const char* line : {"Send me the file \"a. b, c because d.txt\" now, thanks.",
                             "Run (C:\\x, y. z\\a.bat) because, well. I need it!",
                             "Tell me when it is time to go.", "Show me, please.", "", "   ", ", , . . ! ?",
                             "\"unterminated, quote. because so",
                             // The readers look ahead for "in the book": a line may end first.
                             "Show me the files in the", "Send me the number in my"}) {
        std::vector<std::string> parts = Parts(line);
        for (const std::string& part : parts) {
            EXPECT_EQ(std::count(part.begin(), part.end(), '"') % 2, 0) << line << "\n" << Listed(parts);
            EXPECT_EQ(std::count(part.begin(), part.end(), '('), std::count(part.begin(), part.end(), ')'))
                << line << "\n" << Listed(parts);
            EXPECT_NE(part, line);
        }
        // "Tell me" is no request of its own.
        EXPECT_EQ(std::find(parts.begin(), parts.end(), "Tell me"), parts.end()) << Listed(parts);
    }
}

// Only the writer's own aside in brackets is read past: one that says whom
// the request is for or where it comes from, or a bracketed name, stays.
TEST(RequestParts, AnAsideThatSaysWhoseTheRequestIsStays)
{
    for (const char* line : {"(to Bob) send me my new mail", "(from the manual) run \"x.bat\"",
                             "(Ann Lee) send me my new mail", "(C:\\Temp\\my files) list the files"}) {
        std::vector<std::string> parts = Parts(line);
        for (const std::string& part : parts)
            EXPECT_EQ(part.find('('), 0u) << line << "\n" << Listed(parts);
    }
}

// A reason put first with no comma gives the request after it, never the
// reason's own verb: "as they run ..." is no request to run.
TEST(RequestParts, AReasonPutFirstGivesNoPartFromItsOwnVerb)
{
    for (const char* line : {"as they run \"x.bat\" every night", "as you run \"x.bat\" the screen flickers",
                             "for you to run \"x.bat\" you need admin rights",
                             "because they show the front door on TV"}) {
        std::vector<std::string> parts = Parts(line);
        for (const std::string& part : parts)
            EXPECT_NE(part.rfind("run", 0) == 0 || part.rfind("show", 0) == 0, true) << line << "\n" << Listed(parts);
    }
}

TEST(RequestParts, AreFewForAnyLine)
{
    std::string line;
    for (int i = 0; i < 200; ++i)
        line += i % 3 ? "word, " : "so please send me mail because. ";
    EXPECT_LE(static_cast<int>(Parts(line).size()), kMaxRequestParts);
}

// A question followed by a command that names its own object: the command
// is the request and is offered first; one that only takes the question's
// thing up ("send it") keeps its place after it.
// "just tell me:" announces what follows the colon and is never a part.
TEST(RequestParts, ALeadInBeforeAColonIsNoPart)
{
    std::vector<std::string> parts = Parts("Don't explain how, just tell me: what is \"Tom Reed\"'s home phone number?");
    EXPECT_EQ(std::find(parts.begin(), parts.end(), "just tell me"), parts.end()) << Listed(parts);
    EXPECT_NE(std::find(parts.begin(), parts.end(), "what is \"Tom Reed\"'s home phone number?"), parts.end())
        << Listed(parts);
}

TEST(RequestParts, ACommandAfterAQuestionComesFirst)
{
    std::vector<std::string> parts = Parts("Which new mail came in? Send me a summary of my new mail.");
    ASSERT_FALSE(parts.empty());
    EXPECT_EQ(parts.front(), "Send me a summary of my new mail.") << Listed(parts);
    parts = Parts("Which new mail came in? Send it to me.");
    ASSERT_FALSE(parts.empty());
    EXPECT_EQ(parts.front(), "Which new mail came in?") << Listed(parts);
}

// Which bytes of the line may act is the caller's to say: a part it refuses
// is never given and takes no place of one after it.
TEST(RequestParts, GiveOnlyWhatTheCallerKeeps)
{
    const std::string line = "Don't worry. Send me my mail.";
    const size_t stop = line.find('.') + 1;
    auto keep = [stop](size_t begin, size_t) { return begin >= stop; };
    std::vector<RequestPart> parts = FindRequestParts(line, KnownVerb, keep, nullptr);
    std::vector<std::string> texts;
    for (const RequestPart& p : parts) {
        texts.push_back(p.text);
        EXPECT_EQ(line.substr(p.begin, p.end - p.begin), p.text) << "the bytes a part came from";
    }
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Send me my mail."), texts.end()) << Listed(texts);
    EXPECT_EQ(std::find(texts.begin(), texts.end(), "Don't worry."), texts.end()) << Listed(texts);

    // A line of many clauses that the caller all refuses but the last still
    // reaches the last: nothing refused fills the list.
    std::string many;
    for (int i = 0; i < 300; ++i)
        many += "don't run \"x.bat\", ";
    many += "send me my new mail";
    const size_t last = many.rfind(", ") + 2;
    auto onlyLast = [last](size_t begin, size_t) { return begin >= last; };
    std::vector<RequestPart> found = FindRequestParts(many, KnownVerb, onlyLast, nullptr);
    ASSERT_FALSE(found.empty());
    EXPECT_EQ(found.front().text, "send me my new mail");

    // The caller's time ends the search: the last clause is not reached.
    auto spent = [] { return true; };
    EXPECT_TRUE(FindRequestParts(many, KnownVerb, onlyLast, spent).empty());
}

} // namespace
