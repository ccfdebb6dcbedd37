// Which lines of a mail's text its writer wrote, and which are another mail
// that the writer's mail program quoted in a reply or put under a forward.
// Only the writer's own lines may be requests: a reply that quotes an old
// request must not carry it out again, while what is written below or
// between the quoted lines of a reply is read.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

struct MailOwnText {
    // The writer's own lines, in order, as written (blank lines left out).
    std::vector<std::string> lines;
    // The first line of someone else's words that was left out, as written:
    // the opening line of a quoted or forwarded mail ("On Monday, Bob
    // wrote:", "-----Original Message-----") or a quoted line ("> ...").
    // Empty when the whole text is the writer's own.
    std::string firstLeftOut;
    // True when firstLeftOut opens a quoted or forwarded mail; false when it
    // is a quoted line without one.
    bool leftOutIsOpener = false;
    // The writer went on past the bound: a line of its own was not kept.
    bool more = false;
    // Where the reading stopped when the bound stopped it (the first line
    // not kept); else the text's size.
    size_t readTo = 0;
};

// How much of the writer's own text is kept: at most `lines` lines, and only
// lines that end within the first `bytes` of the kept lines joined, each
// with its line end. At the first line past it the text is read no further:
// a huge mail costs what is kept, not what follows.
struct OwnLinesBound {
    size_t lines = static_cast<size_t>(-1);
    size_t bytes = static_cast<size_t>(-1);
};

// Splits a mail's text (lines ended by CR, LF or CR LF), within the bound:
// - lines beginning with ">" (at any depth, ">>") are quoted and left out,
//   wherever they stand, so a reply written between quoted lines is read;
// - a reply's opening line ("On <date>, <someone> wrote:", also wrapped over
//   two lines) is left out with the quoted block under it (its ">" lines, or
//   its indented lines); what follows the block is read. A quote under such
//   a line that is not marked at all has no end that can be told, so
//   everything below it is the old mail;
// - under a forward's or an old mail's opening line ("-----Original
//   Message-----", "Begin forwarded message:", a rule line and "From:", a
//   "From:" line followed by "Sent:" or "Date:") everything is the old mail;
// - under a signature line ("-- ") everything is the signature.
MailOwnText SplitQuotedMail(std::string_view text, const OwnLinesBound& bound = OwnLinesBound());

// How many of the writer's last own lines are a sign-off under a closing:
// a name or two short lines (at most two lines of at most four words,
// without quotes or sentence marks) right after a line that ends with a
// comma and asks for nothing ("Thanks," "Best regards,"). asksNothing tells
// for each line whether it was read as thanks or a greeting only; the two
// vectors have the same length.
size_t SignOffLines(const std::vector<std::string>& lines, const std::vector<bool>& asksNothing);
