/*
 * Decides whether the link at a given index is a forward-mail request and fills a ForwardReading
 * with its details. First it finds the word linked to a trigger word and rejects the request
 * unless that word starts with a mail word and passes the owner, forward, address, phone-message
 * and summary checks. Then it overwrites the caller's unread and attachment defaults with the
 * first matching word it finds. It also reads a sender filter after "from" or "by", which may
 * carry a message ID, and the recipient name. ReadForPhrasing runs the same reading with both
 * defaults set to 1 and reports it as the test-mode number.
 */
#include "forward_reading.h"

#include "request_words.h"

#include <cstring>
#include <vector>

namespace {

// Takes the length from the array's type, so it works only on real arrays, not pointers.
template <size_t N>
constexpr int Count(const char* const (&)[N])
{
    return static_cast<int>(N);
}

const char* const kMailWords[] = {"message", "e-mail", "email", "mail"};
const std::vector<const char*> kSummaryVerbs =
    requestwords::WithAskingVerbs({"send", "show", "what", "which"}, true, true);
const char* const kSummaryNouns[] = {"list", "summary", "overview", "rundown"};
// The first four mean no attachments.
const char* const kAttachmentWords[] = {"without", "less", "minus", "sans", "with", "including", "plus", "avec"};
const int kNoAttachmentWords = 4;
// Checked against the other end of a "Jp" link, so "without attachments" and "plus files" both
// count.
const char* const kAttachmentObjects[] = {"attachment", "file"};
// The first seven mean unread only.
const char* const kNewWords[] = {"new",  "unread", "un-read", "unopened", "untouched", "un-opened",
                                 "un-touched", "old", "read", "opened", "touched"};
// The index FindLinkage returns decides the meaning: "unread" at index 1 gives unread only, "old"
// at index 7 gives all messages.
const int kUnreadWords = 7;
const char* const kSenderWords[] = {"from", "by"};

// Matches by prefix, so the list word "mail" also accepts "mails" and "mailbox"; a prefix longer
// than the text never matches.
bool BeginsWith(const CString& text, const CString& prefix)
{
    return text.GetLength() >= prefix.GetLength() && text.Left(prefix.GetLength()) == prefix;
}

bool BeginsWithAny(const CString& word, const char* const* list, int count)
{
    for (int i = 0; i < count; ++i)
        if (BeginsWith(word, list[i]))
            return true;
    return false;
}

} // namespace

bool ReadForwardRequest(const char* const* triggerWords, int triggerCount, int linkIndex,
                        const WordLinkageList* links, int defaultNew, int defaultAttach, ForwardReading& reading)
{
    if (!links || linkIndex < 0 || linkIndex >= static_cast<int>(links->size()))
        return false;
    const WordLinkage& link = (*links)[static_cast<size_t>(linkIndex)];
    CString left = link.m_strLeftWord;
    CString right = link.m_strRightWord;
    left.MakeLower();
    right.MakeLower();
    CString object;
    int objectAt = -1;
    // A later match overwrites an earlier one, and the right-word test runs second. For the
    // trigger "send.v" and the link send–mail, "send" is a prefix of the trigger, so the object is
    // "mail" at the right index.
    for (int i = 0; i < triggerCount; ++i) {
        CString trigger = triggerWords[i];
        if (BeginsWith(trigger, left))
            object = right, objectAt = link.m_nRightIndex;
        if (BeginsWith(trigger, right))
            object = left, objectAt = link.m_nLeftIndex;
    }
    reading.m_strObject = object;
    // When no trigger matched, the object stays empty, and no mail word is a prefix of an empty
    // word, so the request is rejected.
    if (!BeginsWithAny(object, kMailWords, Count(kMailWords)))
        return false;
    // "Do I have new mail?" asks whether; "Could I have my new mail?" asks for it.
    const int verbAt = objectAt == link.m_nRightIndex ? link.m_nLeftIndex : link.m_nRightIndex;
    // The verb is the other end of the trigger link and is passed in its original case.
    if (!requestwords::OwnerAsks(links, verbAt, verbAt == link.m_nLeftIndex ? link.m_strLeftWord : link.m_strRightWord))
        return false;
    // "Forward me new mail from Bob" sets an alert; only a forward of mail
    // plainly in the box is this plug-in's.
    const CString verb = verbAt == link.m_nLeftIndex ? left : right;
    if (BeginsWith(verb, "forward") && !requestwords::ForwardsMailInBox(links, objectAt))
        return false;
    // "Which email address does ... have?": an address, the address book's, not mail.
    for (const WordLinkage& other : *links)
        if ((other.m_nLeftIndex == objectAt + 1 && BeginsWith(other.m_strLeftWord, "address")) ||
            (other.m_nRightIndex == objectAt + 1 && BeginsWith(other.m_strRightWord, "address")))
            return false;
    // "a text message", "a voice message": a phone's, no mail to forward.
    for (const WordLinkage& other : *links)
        if (other.m_nRightIndex == objectAt && std::strncmp(other.m_strLinkLabel, "AN", 2) == 0 &&
            (BeginsWith(other.m_strLeftWord, "text") || BeginsWith(other.m_strLeftWord, "voice") ||
             BeginsWith(other.m_strLeftWord, "sms")))
            return false;
    // A summary of the messages is the summary plug-in's request.
    if (FindFullLink(links, "O", kSummaryVerbs.data(), static_cast<int>(kSummaryVerbs.size()), kSummaryNouns,
                     Count(kSummaryNouns), 0))
        return false;

    int side = 0, word = 0;
    reading.m_nNewOnly = defaultNew;
    // Only the first "A" link with a listed word counts.
    if (FindLinkage(links, "A", kNewWords, Count(kNewWords), 1, 0, side, word, 0, -1) >= 0)
        reading.m_nNewOnly = word < kUnreadWords ? 1 : 0;

    reading.m_nAttachments = defaultAttach;
    int count = static_cast<int>(links->size());
    // Each search starts at the index just after the last hit, and the loop stops at the first
    // link whose other word is "attachment" or "file". In "without attachments", "without" is
    // index 0, which is below 4, so attachments become 0.
    for (int at = 0; at < count; ++at) {
        at = FindLinkage(links, "Jp", kAttachmentWords, Count(kAttachmentWords), 1, 0, side, word, at, -1);
        if (at < 0)
            break;
        if (CompareLinkWord(&(*links)[static_cast<size_t>(at)], kAttachmentObjects, Count(kAttachmentObjects), 0, 1) !=
            -1) {
            reading.m_nAttachments = word < kNoAttachmentWords ? 0 : 1;
            break;
        }
    }

    // Cleared first, so that no earlier value survives when there is no sender phrase.
    reading.m_strSenderFilter.Empty();
    reading.m_strMessageID.Empty();
    int at = FindLinkage(links, "Js", kSenderWords, Count(kSenderWords), 1, 1, side, word, 0, -1);
    if (at >= 0) {
        const WordLinkage& sender = (*links)[static_cast<size_t>(at)];
        const CString name = requestwords::TakenName(links, sender, side == 1);
        // A time word after "from" or "by" gives no sender filter.
        reading.m_strSenderFilter = requestwords::TimeWord(name) ? CString() : WordAsWritten(name);
        // A filter such as "MID42" keeps "42" as the message ID.
        if (BeginsWith(reading.m_strSenderFilter, "MID"))
            reading.m_strMessageID = reading.m_strSenderFilter.Mid(3);
    }

    reading.m_strRecipient = requestwords::RecipientName(links);
    return true;
}

namespace {

// Example: unread only, no attachments and no sender filter give 1 + 2 + 4 = 7.
bool ReadForPhrasing(int, int linkIndex, const std::vector<WordLinkage>* links, RequestReading& reading)
{
    const char* triggers[kForwardRowCount];
    for (int i = 0; i < kForwardRowCount; ++i)
        triggers[i] = kForwardRows[i].word;
    ForwardReading forward;
    if (!ReadForwardRequest(triggers, kForwardRowCount, linkIndex, links, 1, 1, forward))
        return false;
    reading.m_strReading.Format("%d", forward.Number());
    reading.m_strFilters = forward.m_strSenderFilter;
    reading.m_strRecipient = forward.m_strRecipient;
    return true;
}

} // namespace

extern const PluginRequestReader kRelvaneReader = {"Relvane", kForwardRows, kForwardRowCount, ReadForPhrasing};
