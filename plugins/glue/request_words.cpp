#include "request_words.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <iterator>
#include <vector>

namespace requestwords {

namespace {

// A grammar word without its part-of-speech suffix ("send.v" -> "send").
CString Base(const CString& word)
{
    int point = word.Find('.');
    return point <= 0 ? word : word.Left(point);
}

// No "@": an address is no file.
bool FileNameChar(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || std::strchr("_-$~!#%&+=", c) != nullptr ||
           static_cast<unsigned char>(c) >= 0x80;
}

// "name.ext": a name, a point and an extension of two to four letters or
// digits, at least one a letter. The dictionary's own words carry one-letter
// subscripts ("report.n", "let.c"), which this never takes for an extension.
bool FileName(const char* text, int n)
{
    int point = -1;
    for (int i = n - 1; i >= 0 && point < 0; --i)
        if (text[i] == '.')
            point = i;
    const int ext = n - point - 1;
    if (point <= 0 || ext < 2 || ext > 4)
        return false;
    bool letter = false;
    for (int i = point + 1; i < n; ++i) {
        if (!std::isalnum(static_cast<unsigned char>(text[i])))
            return false;
        letter = letter || std::isalpha(static_cast<unsigned char>(text[i]));
    }
    for (int i = 0; i < point; ++i)
        if (!FileNameChar(text[i]) && text[i] != '.')
            return false;
    return letter;
}

// The kinds of file a bare name may stand for without a folder: the programs
// and documents people ask for. Not ".com", which ends web addresses too.
bool KnownExtension(const char* ext, int n)
{
    static const char* const kKnown[] = {"bat", "cmd", "exe", "msi", "ps1", "vbs", "js",  "wsf", "txt", "log",
                                         "ini", "csv", "xml", "doc", "docx", "xls", "xlsx", "ppt", "pptx", "pdf",
                                         "rtf", "htm", "html", "zip", "jpg", "jpeg", "png", "gif", "bmp", "wav",
                                         "mp3", "bak", "tmp", "dat"};
    for (const char* known : kKnown) {
        if (static_cast<int>(std::strlen(known)) != n)
            continue;
        int i = 0;
        while (i < n && std::tolower(static_cast<unsigned char>(ext[i])) == known[i])
            ++i;
        if (i == n)
            return true;
    }
    return false;
}

// A bare file name without a folder: "notepad.exe", "report.txt".
bool BareFileName(const CString& word)
{
    const char* text = word;
    const int n = word.GetLength();
    if (word.Find('\\') >= 0 || word.Find('/') >= 0 || !FileName(text, n))
        return false;
    const char* point = std::strrchr(text, '.');
    return KnownExtension(point + 1, static_cast<int>(text + n - point - 1));
}

// A bare Windows path whose last part is a file name: "C:\x\y.bat",
// "\\server\share\y.bat".
bool BarePath(const CString& word)
{
    const char* text = word;
    const int n = word.GetLength();
    int start;
    if (n > 3 && std::isalpha(static_cast<unsigned char>(text[0])) && text[1] == ':' &&
        (text[2] == '\\' || text[2] == '/'))
        start = 3;
    else if (n > 2 && text[0] == '\\' && text[1] == '\\')
        start = 2;
    else
        return false;
    int last = start;
    for (int i = start; i < n; ++i) {
        if (text[i] == '\\' || text[i] == '/')
            last = i + 1;
        else if (!FileNameChar(text[i]) && text[i] != '.')
            return false;
    }
    return FileName(text + last, n - last);
}

// True when the word is punctuation alone: ASCII marks, and the dashes and
// the ellipsis of Unicode's general punctuation (U+2010-U+2015, U+2026).
bool PunctuationOnly(const CString& word)
{
    const unsigned char* text = reinterpret_cast<const unsigned char*>(static_cast<const char*>(word));
    const int n = word.GetLength();
    for (int i = 0; i < n;) {
        if (text[i] < 0x80) {
            if (std::isalnum(text[i]))
                return false;
            ++i;
        } else if (i + 2 < n && text[i] == 0xe2 && text[i + 1] == 0x80 &&
                   ((text[i + 2] >= 0x90 && text[i + 2] <= 0x95) || text[i + 2] == 0xa6)) {
            i += 3;
        } else {
            return false;
        }
    }
    return n > 0;
}

} // namespace

bool QuotedOrBracketed(const CString& word)
{
    return !word.IsEmpty() && (word[0] == '"' || word[0] == '(');
}

CString TakenName(const WordLinkageList* links, const WordLinkage& link, bool prepositionLeft, int* position)
{
    const CString& taken = prepositionLeft ? link.m_strRightWord : link.m_strLeftWord;
    const int from = prepositionLeft ? link.m_nLeftIndex : link.m_nRightIndex;
    const int at = prepositionLeft ? link.m_nRightIndex : link.m_nLeftIndex;
    if (position)
        *position = at;
    if (!links || QuotedOrBracketed(taken) || at <= from + 1)
        return taken;
    // The first such name after the preposition: the parse lists links, not
    // words, so each end is looked at.
    const CString* first = nullptr;
    int firstAt = at;
    for (const WordLinkage& other : *links) {
        if (other.m_nLeftIndex > from && other.m_nLeftIndex < firstAt && QuotedOrBracketed(other.m_strLeftWord)) {
            first = &other.m_strLeftWord;
            firstAt = other.m_nLeftIndex;
        }
        if (other.m_nRightIndex > from && other.m_nRightIndex < firstAt && QuotedOrBracketed(other.m_strRightWord)) {
            first = &other.m_strRightWord;
            firstAt = other.m_nRightIndex;
        }
    }
    // No quoted name: punctuation ("-", "--", an em dash) names nobody
    // either; the word the parse hung on it just before it is the name.
    if (!first && PunctuationOnly(taken)) {
        for (const WordLinkage& other : *links)
            if (other.m_nLeftIndex == at - 1 && other.m_nLeftIndex > from && !PunctuationOnly(other.m_strLeftWord)) {
                first = &other.m_strLeftWord;
                firstAt = at - 1;
            }
    }
    if (!first)
        return taken;
    if (position)
        *position = firstAt;
    return *first;
}

bool PlainlyNamed(const WordLinkageList* links, int word, const CString& text)
{
    if (QuotedOrBracketed(text))
        return true;
    if (!BarePath(text) && !BareFileName(text))
        return false;
    // A space cut the path: the word after it goes on with a folder or a file.
    for (size_t i = 0; links && i < links->size(); ++i) {
        const WordLinkage& link = (*links)[i];
        const CString* next = link.m_nLeftIndex == word + 1    ? &link.m_strLeftWord
                              : link.m_nRightIndex == word + 1 ? &link.m_strRightWord
                                                               : nullptr;
        // The walls are written "/////".
        if (next && *next != "/////" && (next->Find('\\') >= 0 || next->Find('/') >= 0))
            return false;
    }
    return true;
}

bool BeginsWith(const CString& text, const char* prefix)
{
    int n = static_cast<int>(std::strlen(prefix));
    return text.GetLength() >= n && std::strncmp(text, prefix, static_cast<size_t>(n)) == 0;
}

bool BeginsWithAny(const CString& word, const char* const* list, int count)
{
    for (int i = 0; i < count; ++i)
        if (BeginsWith(word, list[i]))
            return true;
    return false;
}

const WordLinkage* LinkAt(const WordLinkageList* links, int index)
{
    if (!links || index < 0 || index >= static_cast<int>(links->size()))
        return nullptr;
    return &(*links)[static_cast<size_t>(index)];
}

CString ObjectOfTrigger(const RequestRow* rows, int rowCount, int linkIndex, const WordLinkageList* links,
                        CString* asWritten)
{
    const WordLinkage* link = LinkAt(links, linkIndex);
    if (!link)
        return CString();
    CString left = link->m_strLeftWord;
    CString right = link->m_strRightWord;
    left.MakeLower();
    right.MakeLower();
    CString object;
    if (!OwnerAsks(links, link->m_nLeftIndex, left) || !OwnerAsks(links, link->m_nRightIndex, right))
        return CString();
    for (int i = 0; i < rowCount; ++i) {
        CString trigger = rows[i].word;
        // A row written "send" must find the grammar's "send.v" too.
        if ((!left.IsEmpty() && BeginsWith(trigger, left)) || Base(trigger) == Base(left)) {
            object = right;
            if (asWritten)
                *asWritten = link->m_strRightWord;
        }
        if ((!right.IsEmpty() && BeginsWith(trigger, right)) || Base(trigger) == Base(right)) {
            object = left;
            if (asWritten)
                *asWritten = link->m_strLeftWord;
        }
    }
    return object;
}

std::vector<const char*> WithAskingVerbs(std::initializer_list<const char*> own, bool giving, bool showing)
{
    std::vector<const char*> verbs(own);
    if (giving)
        verbs.insert(verbs.end(), std::begin(kGivingVerbs), std::end(kGivingVerbs));
    if (showing)
        verbs.insert(verbs.end(), std::begin(kShowingVerbs), std::end(kShowingVerbs));
    return verbs;
}

namespace {

// A time hung on the verb ("I want my mail tonight", "I need it at 5", "...
// on Monday"): when the thing is wanted, not now. "from"/"since" name the
// mail's time ("my new messages from this morning").
bool TimeOnVerb(const WordLinkageList* links, int position)
{
    for (const WordLinkage& hang : *links) {
        if (hang.m_nLeftIndex != position || !BeginsWith(hang.m_strLinkLabel, "MV"))
            continue;
        CString word = Base(hang.m_strRightWord);
        word.MakeLower();
        if (TimeWord(word))
            return true;
        if (word == "from" || word == "since")
            continue;
        for (const WordLinkage& object : *links) {
            if (object.m_nLeftIndex != hang.m_nRightIndex || !BeginsWith(object.m_strLinkLabel, "J"))
                continue;
            const CString when = object.m_strRightWord;
            if (TimeWord(when) || (!when.IsEmpty() && std::isdigit(static_cast<unsigned char>(when[0]))))
                return true;
        }
    }
    return false;
}

// "I want ...", "we need ...": the verb as written in the present, its subject
// ("S" link straight to it) the owner (or the owner written in it: "I'd
// like ...", "I'd love ..."), every word of the line read, no time
// hung on it. A wish put in another tense, of someone else, led by a word
// the parse leaves out ("I would need ...") or for later asks for nothing now.
bool OwnerWishes(const WordLinkageList* links, int position, const CString& base)
{
    const bool liking = base == "like" || base == "love";
    if ((base != "want" && base != "need" && !liking) || !EveryWordLinked(links) || TimeOnVerb(links, position))
        return false;
    for (const WordLinkage& subject : *links) {
        // "I'd like": the grammar reads it as one word, its halves joined.
        if (liking) {
            CString who = subject.m_strLeftWord;
            who.MakeLower();
            if (subject.m_nRightIndex == position && BeginsWith(subject.m_strLinkLabel, "ID") && who == "i'd")
                return true;
            continue;
        }
        if (subject.m_nRightIndex != position || !BeginsWith(subject.m_strLinkLabel, "S"))
            continue;
        CString who = Base(subject.m_strLeftWord);
        who.MakeLower();
        if (who == "i" || who == "we")
            return true;
    }
    return false;
}

} // namespace

bool OwnerAsks(const WordLinkageList* links, int position, const CString& verb)
{
    if (!links)
        return true;
    // "In what order do you list the files?": "do" asks whether or how the
    // assistant does it, never for it now.
    for (const WordLinkage& aux : *links) {
        CString auxWord = aux.m_strLeftWord;
        auxWord.MakeLower();
        if (aux.m_nRightIndex == position && CString(aux.m_strLinkLabel) == "I" &&
            (auxWord == "do" || auxWord == "does" || auxWord == "did"))
            return false;
    }
    CString lower = verb;
    lower.MakeLower();
    if (BeginsWith(lower, "want") || BeginsWith(lower, "need") || BeginsWith(lower, "like") ||
        BeginsWith(lower, "love"))
        return OwnerWishes(links, position, Base(lower));
    if (!BeginsWith(lower, "have"))
        return true;
    // The auxiliary that leads to "have" (I) and takes the owner as its
    // inverted subject (SI): "could I have", "may we have".
    static const char* const kAsking[] = {"could", "can", "may", "might"};
    for (const WordLinkage& aux : *links) {
        if (aux.m_nRightIndex != position || CString(aux.m_strLinkLabel) != "I")
            continue;
        CString auxWord = aux.m_strLeftWord;
        auxWord.MakeLower();
        bool asking = false;
        for (const char* a : kAsking)
            asking = asking || Base(auxWord) == a;
        if (!asking)
            continue;
        for (const WordLinkage& subject : *links) {
            CString who = subject.m_strRightWord;
            who.MakeLower();
            if (subject.m_nLeftIndex == aux.m_nLeftIndex && BeginsWith(subject.m_strLinkLabel, "SI") &&
                (who == "i" || who == "we"))
                return true;
        }
    }
    return false;
}

int FindAskingLink(const WordLinkageList* links, const char* label, const char* const* verbs, int verbCount,
                   const char* const* objects, int objectCount)
{
    const int size = links ? static_cast<int>(links->size()) : 0;
    for (int position = 0; position < size; ++position) {
        int side = 0, word = 0;
        position = FindLinkage(links, label, verbs, verbCount, 1, 0, side, word, position, size);
        if (position < 0)
            break;
        const WordLinkage& link = (*links)[static_cast<size_t>(position)];
        if (CompareLinkWord(&link, objects, objectCount, 0, 1) != -1 &&
            OwnerAsks(links, link.m_nLeftIndex, link.m_strLeftWord))
            return position;
    }
    return -1;
}

bool EveryWordLinked(const WordLinkageList* links)
{
    if (!links || links->empty())
        return false;
    int last = -1;
    for (const WordLinkage& link : *links)
        last = std::max(last, std::max(link.m_nLeftIndex, link.m_nRightIndex));
    std::vector<bool> linked(static_cast<size_t>(last + 1), false);
    for (const WordLinkage& link : *links) {
        if (link.m_nLeftIndex >= 0)
            linked[static_cast<size_t>(link.m_nLeftIndex)] = true;
        if (link.m_nRightIndex >= 0)
            linked[static_cast<size_t>(link.m_nRightIndex)] = true;
    }
    return std::find(linked.begin(), linked.end(), false) == linked.end();
}

int NamedAlone(const WordLinkageList* links, const char* const* words, int count)
{
    if (!EveryWordLinked(links))
        return -1;
    for (size_t i = 0; i < links->size(); ++i) {
        const WordLinkage& head = (*links)[i];
        if (head.m_nLeftIndex == 0 && BeginsWith(head.m_strLinkLabel, "Wi") &&
            CompareLinkWord(&head, words, count, 0, 1) >= 0)
            return static_cast<int>(i);
    }
    return -1;
}

bool TimeWord(const CString& word)
{
    if (QuotedOrBracketed(word))
        return false;
    CString lower = Base(word);
    lower.MakeLower();
    static const char* const kTimes[] = {"morning", "afternoon", "evening", "night",    "tonight",  "today",  "tomorrow", "later",
                                         "yesterday", "week",   "weekend", "month",    "year",     "hour",
                                         "minute",  "lunch",    "lunchtime", "noon",   "midnight", "breakfast",
                                         "dinner",  "monday",   "tuesday", "wednesday", "thursday", "friday",
                                         "saturday", "sunday"};
    for (const char* time : kTimes)
        if (lower == time)
            return true;
    return false;
}

CString OtherWord(const WordLinkage& link, int side)
{
    return side ? link.m_strRightWord : link.m_strLeftWord;
}

namespace {

// The word at `position` hangs (by "MV") on a verb that a noun's clause
// links to ("B"): the verb of "the mail sent to me", not the request's.
bool OnDescribingVerb(const WordLinkageList* links, int position)
{
    for (const WordLinkage& hang : *links) {
        if (hang.m_nRightIndex != position || !BeginsWith(hang.m_strLinkLabel, "MV"))
            continue;
        for (const WordLinkage& clause : *links)
            if (clause.m_nRightIndex == hang.m_nLeftIndex && BeginsWith(clause.m_strLinkLabel, "B"))
                return true;
    }
    return false;
}

} // namespace

namespace {

// The word at `position` heads a phrase put before the request, up to its
// comma ("CO").
bool Fronted(const WordLinkageList* links, int position)
{
    for (const WordLinkage& link : *links)
        if (link.m_nLeftIndex == position && BeginsWith(link.m_strLinkLabel, "CO"))
            return true;
    return false;
}

} // namespace

CString RecipientName(const WordLinkageList* links)
{
    static const char* const kRecipientWords[] = {"to"};
    // A pronoun after "to" names nobody the address book knows: "... to read
    // them all" is no recipient. The owner's own "to me" stays as written.
    static const char* const kNoRecipient[] = {"him", "her", "them", "it", "you", "us", "this", "that"};
    int side = 0, word = 0;
    for (int at = 0; links && at < static_cast<int>(links->size()); ++at) {
        at = FindLinkage(links, "Ox", kRecipientWords, 1, 1, 1, side, word, at, -1);
        if (at < 0)
            break;
        const WordLinkage& toLink = (*links)[static_cast<size_t>(at)];
        const CString taken = TakenName(links, toLink, side == 1);
        // Put before the request ("To "Ann", send ..."), "to" names the
        // recipient only in quotes or brackets: "To save time, send ..." is a
        // purpose whose parse may take "time" for a name.
        if (Fronted(links, side == 1 ? toLink.m_nLeftIndex : toLink.m_nRightIndex) && !QuotedOrBracketed(taken))
            continue;
        CString name = WordAsWritten(taken);
        CString lower = name;
        lower.MakeLower();
        // "the messages sent to me by "Anna"": "to me" on a verb that
        // describes the thing asked for says whom it came to, not whom the
        // answer goes to. (A name there may still be the recipient: "the
        // messages which came from "Olga" to (Piotr)".)
        if (lower == "me" && OnDescribingVerb(links, side == 1 ? (*links)[static_cast<size_t>(at)].m_nLeftIndex
                                                                : (*links)[static_cast<size_t>(at)].m_nRightIndex))
            continue;
        bool pronoun = false;
        for (const char* p : kNoRecipient)
            pronoun = pronoun || lower == p;
        if (!pronoun)
            return name;
    }
    return CString();
}

} // namespace requestwords
