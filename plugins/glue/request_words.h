// Word tests shared by the plug-ins' request readings: the object of the
// trigger word, list-word prefixes, the other end of a link. Portable: only
// the links and strings.
#pragma once

#include "request_reading.h"

#include <initializer_list>
#include <vector>

namespace requestwords {

template <size_t N>
constexpr int Count(const char* const (&)[N])
{
    return static_cast<int>(N);
}

bool BeginsWith(const CString& text, const char* prefix);
// True when word begins with one of the list's words.
bool BeginsWithAny(const CString& word, const char* const* list, int count);

// The word at the other end of the link from its trigger word: for each row
// whose trigger word begins with (or, without its ".v"-style suffix, equals)
// one end of the link, the other end, lower-cased; the last such row decides.
// Empty when no row's trigger is on the link or the index is out of range.
// asWritten, when given, receives the same word in its own letter case.
CString ObjectOfTrigger(const RequestRow* rows, int rowCount, int linkIndex, const WordLinkageList* links,
                        CString* asWritten = nullptr);

// The other word of the link from the one a FindLinkage matched (side 1: the left word matched).
CString OtherWord(const WordLinkage& link, int side);

// A recipient name from the first "Ox" link with "to", as the user wrote it.
CString RecipientName(const WordLinkageList* links);

// True when the word is a quoted or bracketed name: "C:\a.txt", (C:\a.txt).
bool QuotedOrBracketed(const CString& word);

// True when the word at position `word` names a file or program plainly: a
// quoted or bracketed name, or, written bare, a Windows path or a file name
// with the extension of a program or document ("C:\tools\x.bat", "\\server\jobs\x.bat",
// "notepad.exe"). A time, a place, a manner word or a pronoun after the request
// never is; nor is a bare path that a space cut in two (the word after it goes
// on with a backslash: C:\Program Files\x.exe written without quotes).
bool PlainlyNamed(const WordLinkageList* links, int word, const CString& text);

// The word a preposition's link takes (the right word when the preposition
// is the left one), as written in the line: a quoted or bracketed name
// written between the preposition and that word wins over it. In "from "Bob
// Smith" - thanks!" the parse may take the dash for the name and "Bob Smith"
// for a word that describes it; the sender is the one in quotes. Without a
// quoted name, punctuation taken for the name gives way to the word just
// before it ("from Bob - thanks!"). position, when given, receives the word
// position of the name returned.
CString TakenName(const WordLinkageList* links, const WordLinkage& link, bool prepositionLeft,
                  int* position = nullptr);

// The verbs that ask for a thing to be given, as "send" does: "Give me
// ...", "May I have ...?", "I want my unread mail", "I need the fax number
// of ...", "I'd love a list of ...". A plug-in that takes "send" takes these
// too; "have" and the wishes only as OwnerAsks allows them.
inline constexpr const char* kGivingVerbs[] = {"give", "have", "want", "need", "like", "love"};
// The verbs that ask to be shown a thing, as "show" does: "Display ...",
// "Put ... on my screen" (the grammar gives "put" no object without it).
inline constexpr const char* kShowingVerbs[] = {"display", "put"};

// A plug-in's own request verbs followed by the giving verbs (when `giving`)
// and the showing verbs (when `showing`), for the word lists of the link
// queries.
std::vector<const char*> WithAskingVerbs(std::initializer_list<const char*> own, bool giving, bool showing);

// True unless the verb at `position` is "want" or "need" said by someone else
// than the owner in the present ("she wants ...", "I needed ...", "do you
// need ...?"; "I want ...", "we need ..." ask), or "have" asked by someone else than
// the owner ("Could I have ...?", "May we have ...?" ask for the thing; "Do
// you have ...?", "Do I have ...?", "the files they have" do not), or a verb
// that "do" leads to ("In what order do you list ...?" asks how the
// assistant does it).
bool OwnerAsks(const WordLinkageList* links, int position, const CString& verb);

// FindFullLink for a request verb and its object: the index of the first
// link labelled `label` from one of `verbs` to one of `objects` whose verb
// OwnerAsks allows, or -1.
int FindAskingLink(const WordLinkageList* links, const char* label, const char* const* verbs, int verbCount,
                   const char* const* objects, int objectCount);

// True when a word after "from" says when, not who: "my new messages from
// this morning", "the mail from yesterday". A name in quotes or brackets is
// always a name.
bool TimeWord(const CString& word);

// True when every word of the parse is linked: a word the parse left out may
// be the one that makes the line no request ("I would need ...", "Do I need
// ...?").
bool EveryWordLinked(const WordLinkageList* links);

// "calendar pls", "picture of the office, please": the link that heads the
// line from the wall ("Wi") onto one of `words`, which the grammar gives that
// head only with "please" or "now" after it, every word of the line read (a
// line whose other words the parse left out says more than the thing's
// name). Its index, or -1.
int NamedAlone(const WordLinkageList* links, const char* const* words, int count);

// The link at index, or null when out of range.
const WordLinkage* LinkAt(const WordLinkageList* links, int index);

} // namespace requestwords
