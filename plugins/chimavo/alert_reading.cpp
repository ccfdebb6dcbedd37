#include "alert_reading.h"

#include "request_words.h"

namespace {

template <size_t N>
constexpr int Count(const char* const (&)[N])
{
    return static_cast<int>(N);
}

const char* const kAlertVerbs[] = {"tell",     "notify",    "alert",    "forward",   "know",   "telling",
                                   "notifying", "alerting", "forwarding", "warn",    "inform", "ping",
                                   "told",      "notified", "alerted"};
const char* const kMailWords[] = {"message", "e-mail", "email", "mail"};
// ("No more alerts": the wish's last word is "more".)
const char* const kStopWords[] = {"stop", "finish", "discontinue", "end", "cancel", "more"};
const char* const kSenderWords[] = {"from", "by"};
const char* const kTextWords[] = {"contain", "contains", "containing", "saying", "says", "said", "mention", "say"};
// "Stop sending me alerts.", "Stop the alerts.": a stop request may name the
// alerts themselves.
const char* const kStopVerbs[] = {"tell",       "notify", "alert", "forward",     "know",   "telling", "notifying",
                                  "alerting",   "forwarding", "send", "sending", "stop", "end",     "discontinue",
                                  "finish",     "cancel", "more"};
const char* const kAlertNouns[] = {"alert"};

// The other word of the first "Js" link that has one of the words (a quoted
// or bracketed name after the word winning over stray words the parse took
// in its place), stripped of its quotes or brackets and lower-cased; false
// when there is none.
bool JoinedParameter(const WordLinkageList* links, const char* const* words, int count, CString& value)
{
    int side = 0, word = 0;
    int at = FindLinkage(links, "Js", words, count, 1, 1, side, word, 0, -1);
    if (at < 0)
        return false;
    const WordLinkage& link = (*links)[static_cast<size_t>(at)];
    value = WordAsWritten(requestwords::TakenName(links, link, side == 1));
    value.MakeLower();
    return true;
}

bool BeginsWithAnyLower(CString word, const char* const* words, int count)
{
    word.MakeLower();
    for (int i = 0; i < count; ++i)
        if (word.Find(words[i]) == 0)
            return true;
    return false;
}

// A request that begins with its condition ("When mail from "Bob" comes in,
// tell me."): the clause's word ("when", "if") names the alert verb with an
// "OC" link and its own verb with a "C" link; the mail is that verb's subject
// or object.
bool FrontedClauseAboutMail(const WordLinkageList* links)
{
    for (const WordLinkage& asks : *links) {
        if (CString(asks.m_strLinkLabel) != "OC" ||
            !BeginsWithAnyLower(asks.m_strRightWord, kAlertVerbs, Count(kAlertVerbs)))
            continue;
        for (const WordLinkage& clause : *links) {
            if (CString(clause.m_strLinkLabel) != "C" || clause.m_nLeftIndex != asks.m_nLeftIndex)
                continue;
            int verb = clause.m_nRightIndex;
            for (const WordLinkage& mail : *links) {
                CString label = mail.m_strLinkLabel;
                if (label.IsEmpty() || (label[0] != 'S' && label[0] != 'O'))
                    continue;
                bool left = mail.m_nRightIndex == verb &&
                            BeginsWithAnyLower(mail.m_strLeftWord, kMailWords, Count(kMailWords));
                bool right = mail.m_nLeftIndex == verb &&
                             BeginsWithAnyLower(mail.m_strRightWord, kMailWords, Count(kMailWords));
                if (left || right)
                    return true;
            }
        }
    }
    return false;
}

// The verb of writing in "Tell me when "Bob" writes.": the alert verb takes
// "when" (WK), "when" the verb of writing (WC). -1 when there is none.
int WritingVerb(const WordLinkageList* links)
{
    for (const WordLinkage& asks : *links) {
        if (CString(asks.m_strLinkLabel) != "WK" ||
            !BeginsWithAnyLower(asks.m_strLeftWord, kAlertVerbs, Count(kAlertVerbs)))
            continue;
        for (const WordLinkage& clause : *links)
            if (CString(clause.m_strLinkLabel) == "WC" && clause.m_nLeftIndex == asks.m_nRightIndex)
                return clause.m_nRightIndex;
    }
    return -1;
}

// Who writes: the writing verb's subject (S), as written. False when there
// is no such clause. A pronoun or "someone" names nobody whose mail could be
// told apart: no sender then.
bool WritingSender(const WordLinkageList* links, bool& named, CString& sender)
{
    static const char* const kNobody[] = {"he",   "she",    "they",     "it",     "someone", "somebody",
                                          "anyone", "anybody", "everyone", "everybody", "who", "one"};
    const int verb = WritingVerb(links);
    if (verb < 0)
        return false;
    named = false;
    for (const WordLinkage& subject : *links) {
        CString label = subject.m_strLinkLabel;
        if (subject.m_nRightIndex != verb || label.IsEmpty() || label[0] != 'S' || label.Find("SI") == 0)
            continue;
        CString who = WordAsWritten(subject.m_strLeftWord);
        who.MakeLower();
        bool nobody = false;
        for (const char* word : kNobody)
            nobody = nobody || who == word;
        if (!nobody && !who.IsEmpty()) {
            named = true;
            sender = who;
        }
    }
    return true;
}

// What someone writes about, in "Tell me when "Sue" writes about the lease":
// the writing verb takes "about" (WT), "about" the subject (J); as written,
// lower-cased. False when there is none.
bool WritingAbout(const WordLinkageList* links, CString& text)
{
    const int verb = WritingVerb(links);
    for (const WordLinkage& about : *links) {
        if (verb < 0 || about.m_nLeftIndex != verb || CString(about.m_strLinkLabel) != "WT")
            continue;
        for (const WordLinkage& subject : *links)
            if (subject.m_nLeftIndex == about.m_nRightIndex && CString(subject.m_strLinkLabel).Find("J") == 0) {
                text = WordAsWritten(requestwords::TakenName(links, subject, true));
                text.MakeLower();
                return !text.IsEmpty();
            }
    }
    return false;
}

// The mail the alert verb's "O" link names is picked out as mail that has
// come already: "the" mail, with a clause or participle on it in the past
// ("the messages sent to me by Bob", "the mail I got from Ann", "the messages
// that came today"). That is mail in the box, which no alert waits for.
// "any email that is sent by ...", "mail that mentions ...", "messages that
// arrive from ..." still describe mail to come.
bool MailAlreadyCome(const WordLinkageList* links, int objectLink)
{
    const WordLinkage& object = (*links)[static_cast<size_t>(objectLink)];
    const int mail = BeginsWithAnyLower(object.m_strRightWord, kMailWords, Count(kMailWords)) ? object.m_nRightIndex
                                                                                                 : object.m_nLeftIndex;
    bool picked = false;
    for (const WordLinkage& det : *links) {
        CString word = WordAsWritten(det.m_strLeftWord);
        word.MakeLower();
        picked = picked || (det.m_nRightIndex == mail && CString(det.m_strLinkLabel).Find("D") == 0 &&
                            (word == "the" || word == "those" || word == "these"));
    }
    if (!picked)
        return false;
    for (const WordLinkage& clause : *links) {
        CString label = clause.m_strLinkLabel;
        if (clause.m_nLeftIndex != mail || label.IsEmpty() || !(label[0] == 'B' || label.Find("Mv") == 0))
            continue;
        CString verb = WordAsWritten(clause.m_strRightWord);
        verb.MakeLower();
        static const char* const kPast[] = {"sent", "got", "gotten", "came", "received", "arrived", "wrote",
                                            "written", "delivered", "forwarded", "had", "read", "saw", "seen"};
        for (const char* past : kPast)
            if (verb == past)
                return true;
        if (verb.GetLength() > 3 && verb.Right(2) == "ed")
            return true;
    }
    return false;
}

// The link that names the mail an alert verb is about: the verb's "O" link
// to a mail word ("tell me about new messages"), or the "O" or "J" link of a
// preposition the verb takes ("alert me to new mail"). Its index, or -1. The
// word must begin with the mail word, not merely begin it: in "Tell me." the
// verb's object "me" is no "message".
int AlertObject(const WordLinkageList* links)
{
    static const char* const kAbout[] = {"to", "about", "of", "on", "for"};
    const int count = static_cast<int>(links->size());
    for (int at = 0; at < count; ++at) {
        const WordLinkage& link = (*links)[static_cast<size_t>(at)];
        const CString label = link.m_strLinkLabel;
        if (label.IsEmpty() || (label[0] != 'O' && label[0] != 'J') ||
            !BeginsWithAnyLower(link.m_strRightWord, kMailWords, Count(kMailWords)))
            continue;
        if (label[0] == 'O' && BeginsWithAnyLower(link.m_strLeftWord, kAlertVerbs, Count(kAlertVerbs)))
            return at;
        CString prep = WordAsWritten(link.m_strLeftWord);
        prep.MakeLower();
        bool about = false;
        for (const char* word : kAbout)
            about = about || prep == word;
        for (const WordLinkage& hang : *links)
            if (about && hang.m_nRightIndex == link.m_nLeftIndex && CString(hang.m_strLinkLabel).Find("MV") == 0 &&
                BeginsWithAnyLower(hang.m_strLeftWord, kAlertVerbs, Count(kAlertVerbs)))
                return at;
    }
    return -1;
}

} // namespace

bool ReadAlertRequest(const WordLinkageList* links, AlertReading& reading)
{
    reading = AlertReading();
    if (!links)
        return false;
    int side = 0, word = 0;
    // The stop word heads the request ("Stop alerting me ..."), or the
    // auxiliary of a question leads to it ("Can you stop notifying me ...?").
    reading.m_bStop = FindLinkage(links, "W", kStopWords, Count(kStopWords), 1, 1, side, word, 0, -1) >= 0 ||
                      FindLinkage(links, "I", kStopWords, Count(kStopWords), 1, 1, side, word, 0, -1) >= 0;
    const int object = AlertObject(links);
    // A request about mail that has come asks for that mail, not for an alert.
    if (object >= 0 && !reading.m_bStop && MailAlreadyCome(links, object))
        return false;
    // A forward that names what only mail in the box has is the mail-sending
    // plug-in's ("Forward my unread mail to Maria").
    static const char* const kForward[] = {"forward"};
    if (object >= 0 && !reading.m_bStop) {
        const WordLinkage& asks = (*links)[static_cast<size_t>(object)];
        if (CString(asks.m_strLinkLabel).Find("O") == 0 && BeginsWithAnyLower(asks.m_strLeftWord, kForward, 1) &&
            requestwords::ForwardsMailInBox(links, asks.m_nRightIndex))
            return false;
    }
    bool writerNamed = false;
    CString writer;
    const bool aboutWriting = WritingSender(links, writerNamed, writer);
    bool aboutMail = object >= 0 || FrontedClauseAboutMail(links) || aboutWriting;
    bool aboutAlerts = reading.m_bStop &&
                       FindFullLink(links, "O", kStopVerbs, Count(kStopVerbs), kAlertNouns, Count(kAlertNouns), 0);
    if (!aboutMail && !aboutAlerts) {
        reading.m_bStop = false;
        return false;
    }
    reading.m_bSender = JoinedParameter(links, kSenderWords, Count(kSenderWords), reading.m_strSender);
    if (!reading.m_bSender && writerNamed) {
        reading.m_bSender = true;
        reading.m_strSender = writer;
    }
    reading.m_bText = JoinedParameter(links, kTextWords, Count(kTextWords), reading.m_strText);
    if (!reading.m_bText && aboutWriting)
        reading.m_bText = WritingAbout(links, reading.m_strText);
    return true;
}

namespace {

bool ReadForPhrasing(int, int, const std::vector<WordLinkage>* links, RequestReading& reading)
{
    AlertReading alert;
    if (!ReadAlertRequest(links, alert))
        return false;
    reading.m_strReading = alert.m_bStop ? "stop" : "alert";
    CString filters;
    if (alert.m_bSender)
        filters = "from " + alert.m_strSender;
    if (alert.m_bText)
        filters += CString(filters.IsEmpty() ? "" : ", ") + "containing " + alert.m_strText;
    reading.m_strFilters = filters;
    reading.m_strRecipient.Empty();
    return true;
}

} // namespace

extern const PluginRequestReader kChimavoReader = {"Chimavo", kAlertRows, kAlertRowCount, ReadForPhrasing};
