// Which lines of a mail are the writer's own, as the mail programs people use
// write replies and forwards: only those may be read as requests.
#include "quoted_mail.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

// One mail and what splitting it must give: `what` labels a failure, `text` is the raw mail with
// LF or CR LF line ends, `own` the lines kept as the writer's own, `firstLeftOut` the first line
// cut away as someone else's, and `opener` whether that line was read as the start of a quoted or
// forwarded mail.
struct Case {
    const char* what;
    const char* text;
    // Kept lines come back without their line ends, and blank lines are not kept: the first case
    // has an empty line between its request and its closing, yet exactly three lines are expected.
    Lines own;
    // Empty when nothing is cut as someone else's text; a signature cut still leaves it empty, as
    // the signature case shows. A reply's opening wrapped over two lines is reported as one line,
    // the two parts joined by a single space.
    const char* firstLeftOut;
    // Read only when firstLeftOut is not empty; the cases where nothing is left out set it false.
    bool opener;
};

// Besides real openings, the table holds look-alikes that must stay the writer's own: "wrote:"
// inside a line, a line ending in "wrote:" without the opening's start, a line that starts with a
// day but asks something, and a bare dash rule. When a quote has no marks, every line after its
// opening is cut, so the trailing request in that case is expected to be cut too.
const Case kMails[] = {
    {"a mail without a quote", "Send me my new mail.\r\n\r\nThanks,\r\nAnn\r\n",
     {"Send me my new mail.", "Thanks,", "Ann"}, "", false},
    {"bottom-posted under a reply's opening line",
     "On Tue, Jan 5, 2021 at 9:14 AM Vindi <vindi@example.com> wrote:\r\n"
     "> Send me my new mail.\r\n> \r\n> Thanks\r\n\r\nSend me a list of the files in \"C:\\Temp\".\r\n",
     {"Send me a list of the files in \"C:\\Temp\"."}, "On Tue, Jan 5, 2021 at 9:14 AM Vindi <vindi@example.com> wrote:",
     true},
    {"top-posted over a quoted old request",
     "Thanks, that was quick!\n\nOn Monday, Ann <ann@example.com> wrote:\n> Run \"C:\\Tools\\backup.bat\".\n",
     {"Thanks, that was quick!"}, "On Monday, Ann <ann@example.com> wrote:", true},
    {"interleaved answers between quoted lines",
     "On Mon, 3 Mar 2025, Bob wrote:\n> Do you want the report?\nYes, send me the file \"report.txt\".\n"
     "> And the list?\n>\nSend me a list of the files in \"C:\\Temp\".\n",
     {"Yes, send me the file \"report.txt\".", "Send me a list of the files in \"C:\\Temp\"."},
     "On Mon, 3 Mar 2025, Bob wrote:", true},
    {"nested quotes, replies at every depth",
     "On Mon, Bob wrote:\n> On Sun, Ann wrote:\n>> Run \"old.bat\".\n> Send me my new mail.\n\nSend me a summary.\n",
     {"Send me a summary."}, "On Mon, Bob wrote:", true},
    {"quoted lines without an opening line", "> Run \"old.bat\".\nSend me my new mail.\n",
     {"Send me my new mail."}, "> Run \"old.bat\".", false},
    {"a reply's opening line wrapped over two lines",
     "On Tue, Jan 5, 2021 at 9:14 AM Ann Lee <ann.lee@example.com>\nwrote:\n\n> Run \"old.bat\".\n\nSend me my new mail.\n",
     {"Send me my new mail."}, "On Tue, Jan 5, 2021 at 9:14 AM Ann Lee <ann.lee@example.com> wrote:", true},
    {"a reply's opening line wrapped over two lines that end in CR LF",
     "Send me a summary.\r\nOn Tue, Jan 5, 2021 at 9:14 AM Ann Lee <ann.lee@example.com>\r\nwrote:\r\n\r\n"
     "> Run \"old.bat\".\r\n\r\nSend me my new mail.\r\n",
     {"Send me a summary.", "Send me my new mail."},
     "On Tue, Jan 5, 2021 at 9:14 AM Ann Lee <ann.lee@example.com> wrote:", true},
    {"a quoted block that is indented",
     "On Monday, Bob writes:\n    Run \"old.bat\".\n\n    And the rest.\nSend me my new mail.\n",
     {"Send me my new mail."}, "On Monday, Bob writes:", true},
    {"a quote without marks has no end that can be told",
     "Send me my new mail.\nOn Monday, Bob wrote:\nRun \"old.bat\".\nSend me a summary.\n",
     {"Send me my new mail."}, "On Monday, Bob wrote:", true},
    {"Outlook's old mail under a reply", "Send me my new mail.\r\n\r\n-----Original Message-----\r\nFrom: Bob\r\n"
     "Sent: Monday\r\n\r\nRun \"old.bat\".\r\n\r\nSend me a summary.\r\n",
     {"Send me my new mail."}, "-----Original Message-----", true},
    {"Outlook's rule over the old mail's header",
     "Send me my new mail.\n\n________________________________\nFrom: Bob <bob@example.com>\nSent: Monday\n\nRun \"old.bat\".\n",
     {"Send me my new mail."}, "________________________________", true},
    {"an old mail's header without a rule",
     "Send me my new mail.\n\nFrom: Bob <bob@example.com>\nDate: Monday\nRun \"old.bat\".\n",
     {"Send me my new mail."}, "From: Bob <bob@example.com>", true},
    {"a forward", "Begin forwarded message:\n\nFrom: Bob\nSubject: hi\n\nRun \"old.bat\".\n", {},
     "Begin forwarded message:", true},
    {"a forward with the request above it",
     "Please send me the file \"notes.txt\".\n---------- Forwarded message ---------\nFrom: Bob\nRun \"old.bat\".\n",
     {"Please send me the file \"notes.txt\"."}, "---------- Forwarded message ---------", true},
    {"a signature ends the writer's text", "Send me my new mail.\n-- \nAnn Lee\nRun the numbers, not the show.\n",
     {"Send me my new mail."}, "", false},
    // "wrote:" in the writer's own words opens nothing.
    {"someone's words quoted on a line of the writer's own",
     "Send me my new mail.\nBob wrote: run \"old.bat\".\nSend me a summary.\n",
     {"Send me my new mail.", "Bob wrote: run \"old.bat\".", "Send me a summary."}, "", false},
    {"a line that ends in \"wrote:\" without the opening's start",
     "Send me what Bob wrote:\n> the notes\nSend me a summary.\n",
     {"Send me what Bob wrote:", "Send me a summary."}, "> the notes", false},
    {"a line on a date that asks something", "On Monday, run \"backup.bat\".\nSend me a summary.\n",
     {"On Monday, run \"backup.bat\".", "Send me a summary."}, "", false},
    {"a rule line that is no old mail's", "Send me my new mail.\n----------\nSend me a summary.\n",
     {"Send me my new mail.", "----------", "Send me a summary."}, "", false},
};

// Every case is checked on its kept lines and on its first left-out line; EXPECT lets the loop go
// on, and each failure is labelled with the case's `what`, so one failing case does not hide the
// others.
TEST(QuotedMail, OnlyTheWritersOwnLinesAreRead)
{
    for (const Case& c : kMails) {
        MailOwnText own = SplitQuotedMail(c.text);
        EXPECT_EQ(own.lines, c.own) << c.what;
        EXPECT_EQ(own.firstLeftOut, c.firstLeftOut) << c.what;
        // `firstLeftOut` is a C string, so this tests its first character for a non-empty one; the
        // opener flag is compared only then.
        if (*c.firstLeftOut) {
            EXPECT_EQ(own.leftOutIsOpener, c.opener) << c.what;
        }
    }
}

// A mail of any size is split in one pass, and lines far longer than any
// opening line are only text.
TEST(QuotedMail, LongLinesAndManyQuotedLinesAreOnlyText)
{
    // A line with the opening's start and end but 100000 characters between them is far longer
    // than any real opening, so it must be kept as the first own line rather than cut together
    // with all that follows it.
    const std::string longLine = "On " + std::string(100000, 'x') + " wrote:";
    MailOwnText own = SplitQuotedMail(longLine + "\nSend me my new mail.\n");
    EXPECT_EQ(own.lines, (Lines{longLine, "Send me my new mail."}));

    // 100000 quoted lines of 9 bytes each, 900000 bytes in all, under an opening: the splitter
    // must drop them all and keep only the one line after them.
    std::string many;
    for (int k = 0; k < 100000; ++k)
        many += "> quoted\n";
    // The last line has no line end, yet it is still read as a line of its own.
    own = SplitQuotedMail("On Monday, Bob wrote:\n" + many + "Send me my new mail.");
    EXPECT_EQ(own.lines, Lines{"Send me my new mail."});
    EXPECT_TRUE(SplitQuotedMail("").lines.empty());
    // Lines holding only spaces and tabs count as blank, so a mail made of them keeps nothing.
    EXPECT_TRUE(SplitQuotedMail("\r\n\r\n \t\r\n").lines.empty());
}

// A name under a closing is the writer signing off, not a request not
// understood; a line under a greeting or under a request is not.
TEST(QuotedMail, ANameUnderAClosingSignsOff)
{
    // One call of SignOffLines: the lines, a flag per line saying it asks nothing, and the count
    // expected. Going by the cases, the count is the number of lines under a closing that ends in
    // a comma and is flagged as asking nothing: one under "Thanks,", two under "Best regards,". A
    // closing without its comma, a comma line flagged false, a line under it flagged false, or
    // three lines under it all give 0.
    struct SignOff {
        Lines lines;
        std::vector<bool> asksNothing;
        size_t signOff;
    } cases[] = {
        {{"Send me my new mail.", "Thanks,", "Ann"}, {false, true, false}, 1},
        {{"Send me my new mail.", "Best regards,", "Ann Lee", "Head of IT"}, {false, true, false, false}, 2},
        {{"Send me my new mail.", "Thanks", "Ann"}, {false, true, false}, 0},
        {{"Send me the file \"a.txt\",", "Ann"}, {false, false}, 0},
        {{"Thanks,", "what is the weather like today where you are"}, {true, false}, 0},
        {{"Thanks,", "send me \"Bob\"'s address"}, {true, false}, 0},
        {{"Thanks,", "Ann", "Lee", "Corp"}, {true, false, false, false}, 0},
        {{"Ann"}, {false}, 0},
        {{}, {}, 0},
    };
    // An empty case has no last line, so the label falls back to an empty string rather than
    // calling back() on an empty vector.
    for (const SignOff& c : cases)
        EXPECT_EQ(SignOffLines(c.lines, c.asksNothing), c.signOff) << (c.lines.empty() ? "" : c.lines.back());
}

}  // namespace
