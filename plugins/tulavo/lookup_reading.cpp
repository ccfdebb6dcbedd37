#include "lookup_reading.h"

#include "request_words.h"

#include <cctype>
#include <cstring>
#include <vector>

namespace {

template <size_t N>
constexpr int Count(const char* const (&)[N])
{
    return static_cast<int>(N);
}

const std::vector<const char*> kRequestVerbs =
    requestwords::WithAskingVerbs({"send", "what", "show", "which"}, true, true);
const char* const kPhone[] = {"phone"};
// "the home number", "the work number": a telephone named by its place.
const char* const kNumber[] = {"number"};
const char* const kAddress[] = {"address"};
const char* const kSummary[] = {"summary"};
// "mobile" as "cell": people ask for either.
const char* const kNumberKinds[] = {"fax", "cell", "pager", "mobile"};
const char* const kThe[] = {"the"};
const char* const kObjectsAfterThe[] = {"phone", "fax", "cell", "mobile", "pager", "address"};
const char* const kPhoneModifiers[] = {"fax",  "cell",     "mobile",   "pager", "home", "house",
                                       "office", "business", "work", "job",   "employer"};
const char* const kFor[] = {"for"};
const char* const kOf[] = {"of"};
// The words whose "of" names the person or company asked about: "the address
// of "Acme Corp"", "the phone number of ...".
const char* const kWhoseWords[] = {"phone", "fax", "cell", "mobile", "pager", "address", "number"};
const char* const kPossessive[] = {"'s"};
const char* const kEmail[] = {"email", "e-mail"};
const char* const kTo[] = {"to"};

// A parameter word as the user wrote it, blanks trimmed.
CString Parameter(const CString& word)
{
    CString value = WordAsWritten(word);
    value.TrimLeft();
    value.TrimRight();
    return value;
}

// The word at the link's end, or the quoted or bracketed name before it when
// the grammar took that name as the word's modifier: in "... for "Ann" who
// works in sales" a reading that leaves words out may make "works" the one
// asked about, "Ann" before it; the name written is "Ann".
CString NameWord(const WordLinkageList* links, int index, bool right)
{
    const WordLinkage& link = (*links)[static_cast<size_t>(index)];
    const int position = right ? link.m_nRightIndex : link.m_nLeftIndex;
    for (const WordLinkage& other : *links) {
        const CString& before = other.m_strLeftWord;
        if (other.m_nRightIndex == position && std::strncmp(other.m_strLinkLabel, "AN", 2) == 0 &&
            !before.IsEmpty() && (before[0] == '"' || before[0] == '('))
            return before;
    }
    return right ? link.m_strRightWord : link.m_strLeftWord;
}

// "bob marsh's": both words in lower case and unknown to the dictionary
// (no tag of a known word): a name written small.
bool WrittenLow(const CString& first, const CString& last)
{
    return !first.IsEmpty() && !last.IsEmpty() && std::islower(static_cast<unsigned char>(first[0])) &&
           std::islower(static_cast<unsigned char>(last[0])) && std::strchr(first, '.') == nullptr &&
           std::strchr(last, '.') == nullptr;
}

// The owner before "'s" as written: "Ann Lee's number" names "Ann Lee",
// its first word joined to the last as a name's part (AN) just before it.
CString OwnerName(const WordLinkageList* links, int owner)
{
    const WordLinkage& possessive = (*links)[static_cast<size_t>(owner)];
    CString name = Parameter(possessive.m_strLeftWord);
    for (const WordLinkage& link : *links)
        if (link.m_nRightIndex == possessive.m_nLeftIndex && link.m_nLeftIndex + 1 == possessive.m_nLeftIndex &&
            std::strncmp(link.m_strLinkLabel, "AN", 2) == 0 && !link.m_strLeftWord.IsEmpty() &&
            (std::isupper(static_cast<unsigned char>(link.m_strLeftWord[0])) || WrittenLow(link.m_strLeftWord, name)) &&
            !name.IsEmpty() && name[0] != '"' && name[0] != '(')
            return Parameter(link.m_strLeftWord) + " " + name;
    return name;
}

void SetNumberKind(LookupReading& r, int kind)
{
    // kNumberKinds order: fax, cell, pager, mobile.
    r.m_bFax = kind == 0;
    r.m_bMobile = kind == 1 || kind == 3;
    r.m_bPager = kind == 2;
}

// Which kind of information: false when none is recognised.
bool ReadKind(const WordLinkageList* links, LookupReading& r)
{
    const int verbs = static_cast<int>(kRequestVerbs.size());
    for (const char* label : {"Op", "O*n"})
        if (requestwords::FindAskingLink(links, label, kRequestVerbs.data(), verbs, kPhone, 1) >= 0) {
            r.m_bSingleField = true;
            return true;
        }
    for (const char* label : {"Op", "O*n"})
        if (requestwords::FindAskingLink(links, label, kRequestVerbs.data(), verbs, kAddress, 1) >= 0) {
            r.m_bAddress = true;
            return true;
        }
    if (requestwords::FindAskingLink(links, "Op", kRequestVerbs.data(), verbs, kSummary, 1) >= 0) {
        r.m_bSummary = true;
        return true;
    }
    for (const char* label : {"Op", "O*n"})
        if (requestwords::FindAskingLink(links, label, kRequestVerbs.data(), verbs, kNumber, 1) >= 0 &&
            FindFullLink(links, "A", kPhoneModifiers, Count(kPhoneModifiers), kNumber, 1, 1) >= 0) {
            r.m_bSingleField = true;
            return true;
        }
    int at = requestwords::FindAskingLink(links, "Op", kRequestVerbs.data(), verbs, kNumberKinds, Count(kNumberKinds));
    if (at >= 0) {
        r.m_bSingleField = true;
        SetNumberKind(r, CompareLinkWord(&(*links)[static_cast<size_t>(at)], kNumberKinds, Count(kNumberKinds), 0, 1));
        return true;
    }
    at = requestwords::FindAskingLink(links, "S", kRequestVerbs.data(), verbs, kThe, 1);
    if (at < 0)
        return false;
    int next = FindChainedLinkage(links, (*links)[static_cast<size_t>(at)].m_nRightIndex, "O", 1);
    if (next < 0)
        return false;
    switch (CompareLinkWord(&(*links)[static_cast<size_t>(next)], kObjectsAfterThe, Count(kObjectsAfterThe), 0, 1)) {
    case 0:
        r.m_bSingleField = true;
        return true;
    case 1:
        r.m_bSingleField = r.m_bFax = true;
        return true;
    case 2:
    case 3:
        r.m_bSingleField = r.m_bMobile = true;
        return true;
    case 4:
        r.m_bSingleField = r.m_bPager = true;
        return true;
    case 5:
        r.m_bAddress = true;
        return true;
    default:
        return false;
    }
}

// "the IP address of this computer", "the web address of the company
// intranet": after "of", a word in lower case with a determiner of its own
// is a thing, no person or company of the book.
bool AThing(const WordLinkageList* links, int named)
{
    const WordLinkage& link = (*links)[static_cast<size_t>(named)];
    const CString& word = link.m_strRightWord;
    if (word.IsEmpty() || !std::islower(static_cast<unsigned char>(word[0])))
        return false;
    for (const WordLinkage& other : *links)
        if (other.m_nRightIndex == link.m_nRightIndex && std::strncmp(other.m_strLinkLabel, "D", 1) == 0 &&
            std::strncmp(other.m_strLinkLabel, "DT", 2) != 0)
            return true;
    return false;
}

CString ReadName(const WordLinkageList* links)
{
    int side = 0, word = 0;
    int at = FindLinkage(links, "Js", kFor, 1, 1, 1, side, word, 0, -1);
    if (at >= 0) {
        CString name = Parameter(NameWord(links, at, side == 1));
        if (!name.IsEmpty())
            return name;
    }
    // "... of "Acme Corp"": the grammar may take the name after "of" as a
    // name (Js) or as a thing (FOL).
    int whose = FindFullLink(links, "M", kWhoseWords, Count(kWhoseWords), kOf, 1, 1);
    if (whose >= 0) {
        int of = (*links)[static_cast<size_t>(whose)].m_nRightIndex;
        for (const char* label : {"Js", "FOL"}) {
            int named = FindChainedLinkage(links, of, label, 1);
            if (named >= 0 && AThing(links, named)) {
                continue;
            }
            if (named >= 0) {
                CString name = Parameter(requestwords::TakenName(links, (*links)[static_cast<size_t>(named)], true));
                if (!name.IsEmpty())
                    return name;
            }
        }
    }
    at = requestwords::FindAskingLink(links, "Op", kRequestVerbs.data(), static_cast<int>(kRequestVerbs.size()),
                                      kPossessive, 1);
    if (at >= 0) {
        int owner = FindChainedLinkage(links, (*links)[static_cast<size_t>(at)].m_nRightIndex, "YS", 0);
        if (owner >= 0)
            return OwnerName(links, owner);
    }
    return CString();
}

} // namespace

bool ReadLookupRequest(const WordLinkageList* links, LookupReading& r)
{
    r = LookupReading();
    if (!links || !ReadKind(links, r))
        return false;
    // Every answer names whom it is about: without a name the lookup would
    // give the whole address book.
    r.m_strName = ReadName(links);
    if (r.m_strName.IsEmpty())
        return false;
    // "someone's work number": nobody named, and every entry would match.
    CString name = r.m_strName;
    name.MakeLower();
    for (const char* nobody : {"someone", "somebody", "anyone", "anybody", "everyone", "everybody", "people", "nobody",
                               "whoever", "person", "someone's", "anyone's", "everyone's", "people's"})
        if (name == nobody)
            return false;

    if (r.m_bSingleField) {
        int at = FindFullLink(links, "A", kPhoneModifiers, Count(kPhoneModifiers), kPhone, 1, 1);
        if (at < 0)
            at = FindFullLink(links, "A", kPhoneModifiers, Count(kPhoneModifiers), kNumber, 1, 1);
        if (at >= 0) {
            const WordLinkage* modifier = &(*links)[static_cast<size_t>(at)];
            switch (CompareLinkWord(modifier, kPhoneModifiers, Count(kPhoneModifiers), 1, 0)) {
            case 0:
                r.m_bFax = true;
                break;
            case 1:
            case 2:
                r.m_bMobile = true;
                break;
            case 3:
                r.m_bPager = true;
                break;
            case 4:
            case 5:
                r.m_bHome = true;
                break;
            case -1:
                break;
            default:
                r.m_bBusiness = true;
                break;
            }
        }
    }
    // "email address": the grammar joins the two words as a compound noun (AN).
    bool emailAddress =
        FindFullLink(links, "ID", kEmail, Count(kEmail), kAddress, 1, 0) ||
        FindFullLink(links, "AN", kEmail, Count(kEmail), kAddress, 1, 0);
    if (r.m_bAddress && !r.m_bEmail && emailAddress) {
        r.m_bEmail = r.m_bSingleField = true;
        r.m_bAddress = false;
    }

    int side = 0, word = 0;
    int at = FindLinkage(links, "Ox", kTo, 1, 1, 1, side, word, 0, -1);
    if (at >= 0)
        r.m_strRecipient = Parameter(requestwords::TakenName(links, (*links)[static_cast<size_t>(at)], side == 1));
    return true;
}

namespace {

bool ReadForPhrasing(int, int, const std::vector<WordLinkage>* links, RequestReading& reading)
{
    LookupReading lookup;
    if (!ReadLookupRequest(links, lookup))
        return false;
    reading.m_strReading.Format("%d", lookup.Code());
    reading.m_strFilters = lookup.m_strName;
    reading.m_strRecipient = lookup.m_strRecipient;
    return true;
}

} // namespace

extern const PluginRequestReader kTulavoReader = {"Tulavo", kLookupRows, kLookupRowCount, ReadForPhrasing};
