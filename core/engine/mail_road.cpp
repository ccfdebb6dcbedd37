// The mail road: what happens to one new mail that the probe found - for the
// assistant or not, help or requests, the two passes over the whole mail, the
// body's lines, and the automatic reply when nothing understood it.
#include "request_engine.h"
#include "answer_limit.h"
#include "help_facts.h"
#include "stop_point.h"
#include "whole_file.h"

#include "assistant_settings.h"
#include "plugin_table.h"
#include "quoted_mail.h"
#include "request_outcome.h"
#include "running_log.h"

#include "mapi/zlm_mapi.h"
#include "reply/reply.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <map>
#include <string>
#include <string_view>

CStringList g_DocumentStrings;
CString g_strLastProcessedID;

CString OriginatorAddress(CZLMMapiMessage& message)
{
    try {
        CZLMMapiRecipient& from = message.GetOriginator();
        if (from.GetSize() == 0)
            return CString();
        from.SetPosition(0);
        return from.GetAddress();
    } catch (...) {
        return CString();
    }
}

namespace {

CString OriginatorName(CZLMMapiMessage& message)
{
    try {
        CZLMMapiRecipient& from = message.GetOriginator();
        if (from.GetSize() == 0)
            return CString();
        from.SetPosition(0);
        return from.GetName();
    } catch (...) {
        return CString();
    }
}

CString Subject(CZLMMapiMessage& message)
{
    try {
        return message.GetSubject();
    } catch (...) {
        return CString();
    }
}

CString NoteText(CZLMMapiMessage& message)
{
    try {
        return message.GetNoteText();
    } catch (...) {
        return CString();
    }
}

// The temporary files that a read without MAPI_SUPPRESS_ATTACH left, last first.
void DeleteTemporaryFiles(CZLMMapiFile& files)
{
    for (ULONG i = files.GetSize(); i >= 1; --i) {
        try {
            files.SetPosition(i - 1);
            CString path = files.GetPathName();
            if (!path.IsEmpty())
                ::DeleteFileA(path);
        } catch (...) {
        }
    }
}

void LogLine(const CString& text) { g_strLog += EngineLogTime() + text; }

// The automatic reply to a request that nothing understood, or to one of
// which something was not carried out: the text says which line and why when
// it is given.
void SendNotUnderstood(CZLMMapi* session, CString& address, const CString& explained = CString())
{
    CString myName = g_Settings.GetMyName();
    CString replySubject = ENGINE_TEXT_AUTO_REPLY_SUBJECT;
    CString replyText = explained.IsEmpty() ? CString(ENGINE_TEXT_AUTO_REPLY) : explained;
    MAPIOutgoingMessage reply(session, &g_strLog, &address, &myName, MODE_EMAIL);
    reply.Subject(&replySubject);
    reply.Text(&replyText);
}

// The note's line of attempts.
#define NOTE_ATTEMPTS "attempts "

#define ENGINE_TEXT_NOT_READ "A request could not be read and was answered as not understood. Subject was: %s (from %s)\r\n"

// When each request was first seen (a batch is seen at once, before any of it
// is answered; a loop's request only after the answer it answers).
std::map<std::string, long long>& FirstSeen()
{
    static std::map<std::string, long long> seen;
    return seen;
}

void NoteSeen(const CString& id)
{
    if (FirstSeen().size() > 10000)
        FirstSeen().clear();
    FirstSeen().emplace(static_cast<const char*>(id), static_cast<long long>(::GetTickCount64()));
}

// Whether the request may be answered; a request held back is logged.
bool AnswerRateAllows(CZLMMapi* session, const CString& id, CZLMMapiMessage& envelope, const CString& answerAddress)
{
    auto found = FirstSeen().find(static_cast<const char*>(id));
    const long long seen = found != FirstSeen().end() ? found->second : static_cast<long long>(::GetTickCount64());
    return AnswerLimitAllows(session, id, envelope, answerAddress, seen);
}

// Names the request being answered to the mail client for as long as it is
// answered (VxMail notes every answer under it; other clients ignore it).
class AnsweringTag {
public:
    explicit AnsweringTag(const CString& id)
    {
        // "<request>/<round>": each carrying-out a round of its own.
        static unsigned rounds = 0;
        CString tag;
        tag.Format("%s/%lx.%u", static_cast<const char*>(id), ::GetTickCount(), ++rounds);
        ::SetEnvironmentVariableA("VXMAIL_ANSWERING", tag);
    }
    ~AnsweringTag() { ::SetEnvironmentVariableA("VXMAIL_ANSWERING", nullptr); }
    AnsweringTag(const AnsweringTag&) = delete;
    AnsweringTag& operator=(const AnsweringTag&) = delete;
};

// Between two lines of a mail, a web request waiting for the engine has its
// turn, so that a mail of many long lines holds the engine for one line at a
// time. The answers of that request are not this mail's: the mail's answering
// tag is put aside meanwhile. False when the engine could not be taken back.
bool LetWaitersInBetweenLines()
{
    if (CRequestLock::Waiting() == 0)
        return true;
    std::string tag;
    DWORD size = ::GetEnvironmentVariableA("VXMAIL_ANSWERING", nullptr, 0);
    if (size > 0) {
        tag.resize(size);
        DWORD n = ::GetEnvironmentVariableA("VXMAIL_ANSWERING", &tag[0], size);
        tag.resize(n < size ? n : 0);
    }
    if (!tag.empty())
        ::SetEnvironmentVariableA("VXMAIL_ANSWERING", nullptr);
    bool back = CRequestLock::LetWaitersIn();
    if (!tag.empty())
        ::SetEnvironmentVariableA("VXMAIL_ANSWERING", tag.c_str());
    return back;
}

// A note on disk naming the mail being answered, from before the mail is
// marked read until its answer went out: "<id> "<subject>" from <sender>",
// then on a line of its own the attempts made on it. A crash in between
// leaves the note behind, and the next start carries the request out again
// (or gives it up after its attempts); an action that threw leaves it marked
// as given up, and the next start logs it. For a request that stays unread
// until it is answered the note is the only record of its attempts (one
// small write, no list to rewrite). It is not flushed: a program that dies
// leaves what it wrote with the system, and after a power loss the box (the
// request is still unread) or the pending list (which is flushed for
// requests marked read) brings the request back.
class AnsweringNote {
public:
    AnsweringNote(const CString& appPath, const CString& text, int attempts)
        : m_path(UnansweredNotePath(appPath)), m_text(text), m_exceptions(std::uncaught_exceptions())
    {
        // One line whatever the subject holds, short enough for the start to
        // read it whole: the attempts' line is the note's own.
        if (m_text.GetLength() > MAX_LINE)
            m_text = m_text.Left(MAX_LINE);
        for (int i = 0; i < m_text.GetLength(); ++i)
            if (static_cast<unsigned char>(m_text[i]) < ' ')
                m_text.SetAt(i, ' ');
        Write(attempts);
    }
    ~AnsweringNote()
    {
        if (m_path.IsEmpty())
            return;
        if (std::uncaught_exceptions() == m_exceptions) {
            ::DeleteFileA(m_path);
            return;
        }
        try {
            Write(CPendingRequests::MAX_ATTEMPTS);
        } catch (...) {
            // Left as it was: the next start carries the request out again.
        }
    }
    // What the start reads of a note (ReportUnansweredMail) holds this line
    // and the attempts' line.
    enum { MAX_LINE = 900 };
    AnsweringNote(const AnsweringNote&) = delete;
    AnsweringNote& operator=(const AnsweringNote&) = delete;

private:
    void Write(int attempts)
    {
        if (m_path.IsEmpty())
            return;
        HANDLE h = ::CreateFileA(m_path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h == INVALID_HANDLE_VALUE)
            return;
        CString text;
        text.Format("%s\r\n" NOTE_ATTEMPTS "%d\r\n", static_cast<const char*>(m_text), attempts);
        DWORD written = 0;
        ::WriteFile(h, static_cast<const char*>(text), static_cast<DWORD>(text.GetLength()), &written, nullptr);
        ::CloseHandle(h);
    }

    CString m_path;
    CString m_text;
    int m_exceptions;
};

} // namespace

CString UnansweredNotePath(const CString& appPath)
{
    return appPath.IsEmpty() ? CString() : appPath + "\\Answering.txt";
}

CString UnansweredRecordPath(const CString& appPath)
{
    return appPath.IsEmpty() ? CString() : appPath + "\\Unanswered.txt";
}

namespace {

// Appends a line to the record of requests never answered, once; the record
// keeps its newest lines within a bound.
bool KeepUnansweredRecord(const CString& path, const CString& line)
{
    enum { MAX_BYTES = 64 * 1024 };
    if (path.IsEmpty())
        return true;
    std::string text;
    HANDLE h = ::CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h != INVALID_HANDLE_VALUE) {
        text.resize(MAX_BYTES);
        DWORD read = 0;
        if (!::ReadFile(h, &text[0], MAX_BYTES, &read, nullptr))
            read = 0;
        text.resize(read);
        ::CloseHandle(h);
    }
    // The same note again (a start whose log could not be written): once.
    const std::string entry = static_cast<const char*>(line);
    const size_t marker = entry.find(ENGINE_TEXT_UNANSWERED_MARK);
    if (marker != std::string::npos && text.find(entry.substr(marker)) != std::string::npos)
        return true;
    text += entry;
    if (text.size() > MAX_BYTES) {
        size_t cut = text.find('\n', text.size() - MAX_BYTES / 2);
        text = cut == std::string::npos ? std::string() : text.substr(cut + 1);
    }
    return ReplaceWholeFile(path, text);
}

// A name under the closing ("Thanks," / "Ann") signs the mail: it is no
// line that was not understood.
void LeaveOutSignOff(const std::vector<std::string>& ownLines, std::vector<RequestLineOutcome>& outcomes)
{
    const size_t tail = std::min<size_t>(ownLines.size(), 3);
    const std::vector<std::string> lastLines(ownLines.end() - tail, ownLines.end());
    std::vector<bool> asksNothing;
    for (const std::string& text : lastLines) {
        bool talk = false;
        for (const RequestLineOutcome& o : outcomes)
            talk = talk || (o.kind == RequestLineOutcome::SMALL_TALK && o.line == text.c_str());
        asksNothing.push_back(talk);
    }
    for (size_t k = lastLines.size() - SignOffLines(lastLines, asksNothing); k < lastLines.size(); ++k) {
        const CString signOff(lastLines[k].c_str());
        outcomes.erase(std::remove_if(outcomes.begin(), outcomes.end(),
                                      [&signOff](const RequestLineOutcome& o) {
                                          const bool noRequest = o.kind == RequestLineOutcome::NOT_UNDERSTOOD ||
                                                                 (o.kind == RequestLineOutcome::REFUSED && !o.woke);
                                          return noRequest && o.line == signOff;
                                      }),
                       outcomes.end());
    }
}

} // namespace

CString PendingRequestsPath(const CString& appPath)
{
    return appPath.IsEmpty() ? CString() : appPath + "\\PendingRequests.txt";
}

void CRequestEngine::ReportUnansweredMail(const std::function<bool()>& persistLog)
{
    const CString path = UnansweredNotePath(m_strAppPath);
    if (path.IsEmpty())
        return;
    HANDLE h = ::CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return;
    char text[1024] = {};
    DWORD read = 0;
    ::ReadFile(h, text, sizeof text - 1, &read, nullptr);
    ::CloseHandle(h);
    // A request the last run had begun on is carried out again while it has
    // attempts left (its answers that went out are not sent again); after
    // that it is given up, and reported.
    CString noted = text;
    // The attempts on a line of their own (none in a note of an older run).
    int attempts = 0;
    const int lineEnd = noted.FindOneOf("\r\n");
    if (lineEnd >= 0) {
        CString rest = noted.Mid(lineEnd);
        rest.TrimLeft();
        noted = noted.Left(lineEnd);
        if (rest.Left(static_cast<int>(sizeof NOTE_ATTEMPTS) - 1) == NOTE_ATTEMPTS)
            attempts = std::atoi(static_cast<const char*>(rest) + sizeof NOTE_ATTEMPTS - 1);
    }
    int blank = noted.Find(' ');
    const CString id = blank > 0 ? noted.Left(blank) : CString();
    // One the list does not count was left unread in the box: listed with
    // its attempts, it is carried out again as one taken earlier.
    if (!id.IsEmpty() && !Pending().Contains(id) && attempts > 0 && attempts < CPendingRequests::MAX_ATTEMPTS &&
        Pending().Resume(id, attempts)) {
        ::DeleteFileA(path);
        return;
    }
    if (!id.IsEmpty() && Pending().Contains(id) && Pending().Attempts(id) < CPendingRequests::MAX_ATTEMPTS) {
        ::DeleteFileA(path);
        return;
    }
    // Given up: it stays listed as such, for the road to mark read without
    // carrying it out (it may still be unread in the box).
    if (!id.IsEmpty() && (Pending().Contains(id) || attempts > 0)) {
        Pending().GiveUp(id);
        m_ReportedGivenUp.insert(static_cast<const char*>(id));
    }
    CString line;
    line.Format(ENGINE_TEXT_UNANSWERED, static_cast<const char*>(noted));
    LogLine(line);
    // Kept apart from the log, which the next starts rotate away.
    const bool kept = KeepUnansweredRecord(UnansweredRecordPath(m_strAppPath), EngineLogTime() + line);
    if (kept && (!persistLog || persistLog()))
        ::DeleteFileA(path);
}

bool CRequestEngine::CheckSender(CString& address, const CString& name, const CString& subject, int& shortReply)
{
    bool accepted = IsSenderAccepted(g_Settings, address, g_DocumentStrings.GetCount() > 0);
    shortReply = IsShortReplySender(g_Settings, address) ? 1 : 0;
    address = ApplyForwardRules(g_Settings, address);
    if (!accepted) {
        CString line;
        line.Format(ENGINE_TEXT_UNAUTHORIZED, static_cast<const char*>(address));
        LogLine(line);
    }
    return accepted;
}

void CRequestEngine::MarkHandled(const CString& messageID)
{
    // An envelope read without a peek marks the mail read and writes no files.
    CZLMMapiMessage scratch;
    CString id = messageID;
    if (m_pSession)
        m_pSession->ReadMail(id, MAPI_ENVELOPE_ONLY | MAPI_SUPPRESS_ATTACH, scratch, nullptr);
}

CPendingRequests& CRequestEngine::Pending()
{
    if (!m_Pending.IsOpen())
        m_Pending.Open(PendingRequestsPath(m_strAppPath));
    return m_Pending;
}

bool CRequestEngine::IsRequestMail(CString id, CZLMMapiMessage& envelope)
{
    CString address = OriginatorAddress(envelope);
    CString subject = Subject(envelope);
    if (envelope.GetMessageType() == ZLM_MESSAGE_TYPE_AUTOMATIC || IsAutomaticMail(address, subject))
        return false;
    if (g_Settings.GetMyName().IsEmpty())
        return true;
    subject.MakeUpper();
    return IsMailForMe(&subject, &id, &address) != 0;
}

long long CRequestEngine::MailClock()
{
    LARGE_INTEGER count;
    ::QueryPerformanceCounter(&count);
    return count.QuadPart;
}

void CRequestEngine::TakeRequests(const CString& current)
{
    enum { MAX_LOOKED_AT = 20000 };
    // The probe looked at every unread mail before this request in this
    // tick: the walk goes on from it, in the listing the probe just made.
    CString seed = !m_strWalkedTo.IsEmpty() && m_strWalkedTo == current ? current : CString();
    m_strWalkedTo.Empty();
    // Read before the walk lists the box: what is listed later came after.
    // A walk that goes on from the probe's request sees what came while the
    // probe walked too: new mail lands last in the box's order (by delivery
    // time), after the request.
    m_nTakenAt = MailClock();
    if (!m_pSession)
        return;
    // Listed all at once, in one write flushed to the disk, before any of
    // them is marked read.
    std::vector<CString> found;
    const int room = Pending().Room();
    for (int n = 0; n < MAX_LOOKED_AT && static_cast<int>(found.size()) < room; ++n) {
        CString id, type;
        const ULONG rc = m_pSession->FindNext(id, type, MAPI_UNREAD_ONLY, seed, nullptr);
        if (rc != 0 && n == 0 && !seed.IsEmpty() && rc != NO_MORE_MESSAGES) {
            // The request is no longer in the box: the walk starts at the first unread mail.
            seed.Empty();
            --n;
            continue;
        }
        if (rc != 0)
            break;
        seed = id;
        if (id == current || m_NotRequests.count(static_cast<const char*>(id)) || m_HandledIDs.IsHandled(id))
            continue;
        if (Pending().Contains(id)) {
            // Noted by a run that ended before it marked it read.
            MarkHandled(id);
            continue;
        }
        CZLMMapiMessage envelope;
        if (m_pSession->ReadMail(id, MAPI_ENVELOPE_ONLY | MAPI_PEEK, envelope, nullptr) != 0)
            continue;
        if (!IsRequestMail(id, envelope)) {
            m_NotRequests.insert(static_cast<const char*>(id));
            continue;
        }
        found.push_back(id);
    }
    // Noted before they are marked read: a run that ends in between finds
    // them in the list, or still unread.
    if (found.empty() || !Pending().AddAll(found))
        return;
    StopForTestIfAsked("taken");
    for (const CString& id : found) {
        NoteSeen(id);
        MarkHandled(id);
    }
}

void CRequestEngine::OnProcess()
{
    if (!m_pSession)
        return;
    // Held for the whole road (the probe already holds it), so that a line
    // can never be taken for unhandled because a web request held the lock;
    // a web request that waits has its turn between two lines of the mail.
    CRequestLock lock(CRequestLock::DefaultWaitMs());
    if (!lock.Acquired())
        return;
    CString id = m_strMessageID;
    if (id == g_strLastProcessedID)
        return;
    g_strLastProcessedID = id;
    NoteSeen(id);

    // The probe's envelope of it, when the probe just read it (a mail's
    // head never changes under the same identifier).
    std::shared_ptr<CZLMMapiMessage> probed;
    probed.swap(m_pProbedEnvelope);
    const bool fresh = probed && m_strProbedID == id;
    m_strProbedID.Empty();
    CZLMMapiMessage envelope;
    if (fresh)
        envelope = *probed;
    else if (m_pSession->ReadMail(id, MAPI_ENVELOPE_ONLY | MAPI_PEEK, envelope, nullptr) != 0)
        return;
    probed.reset();
    CString address = OriginatorAddress(envelope);
    CString subject = Subject(envelope);
    // Mail that a machine sent on its own is never a request: answering it
    // could start a loop with another responder. It stays unread for the
    // user, and the whole-mail rows (alerts) still see it - all but the
    // assistant's own answers, which go out automatic under its name.
    const bool automatic = envelope.GetMessageType() == ZLM_MESSAGE_TYPE_AUTOMATIC || IsAutomaticMail(address, subject);
    const CString myName = g_Settings.GetMyName();
    const bool own = automatic && !myName.IsEmpty() && OriginatorName(envelope).CompareNoCase(myName) == 0;
    // A request taken earlier was judged then, on the settings of that time.
    const bool taken = Pending().Contains(id);
    // Started too often (each start ended the program): it is marked read,
    // and not carried out again.
    if (taken && Pending().GivenUp(id)) {
        // Reported at the start, unless no note named it (a run ended as it
        // began on it): then here, never a silent drop.
        if (!m_ReportedGivenUp.erase(static_cast<const char*>(id))) {
            CString line;
            line.Format(ENGINE_TEXT_UNANSWERED, static_cast<const char*>(id + " \"" + subject + "\" from " + address));
            LogLine(line);
            KeepUnansweredRecord(UnansweredRecordPath(m_strAppPath), EngineLogTime() + line);
        }
        MarkHandled(id);
        Pending().Remove(id);
        return;
    }
    const CString upperSubject = [&] {
        CString s = subject;
        s.MakeUpper();
        return s;
    }();

    if (!taken && (automatic || !IsRequestMail(id, envelope))) {
        if (!own && !myName.IsEmpty())
            ProcessMail(id, &envelope, 1);
        return;
    }
    // Every other request waiting in the box is taken before this one is
    // acted on: a forward or summary of new mail must not swallow it.
    TakeRequests(id);
    // A request that came after the take is left unread for the next tick,
    // whoever walks the unread mail meanwhile.
    struct TakenAtNote {
        explicit TakenAtNote(long long at)
        {
            char text[24];
            std::snprintf(text, sizeof text, "%lld", at);
            ::SetEnvironmentVariableA("VXMAIL_UNREAD_TAKEN_AT", text);
        }
        ~TakenAtNote() { ::SetEnvironmentVariableA("VXMAIL_UNREAD_TAKEN_AT", nullptr); }
    } takenAt(m_nTakenAt);
    // A request taken earlier stays listed until it is done, its attempts
    // counted in the list; one not taken earlier is still unread, and stays
    // so until its answers went out (the actions that go through unread mail
    // pass over the request being answered): the box itself keeps it, and
    // the note counts its attempt. A run killed meanwhile leaves it for the
    // next start to carry out again, up to a bound of attempts. The mail
    // client notes each answer under the request's name (flushed), so that
    // an answer already sent is not sent a second time.
    const int attempts = taken ? Pending().Begin(id) : 1;
    // Left after the note (destroyed in reverse): a run ended in between
    // finds the request still listed, or unread, and carries it out again
    // (its answers are not sent twice), never a note for a request that was
    // done. Marked read whatever the outcome, before it leaves the list.
    struct Done {
        CRequestEngine& engine;
        const CString& id;
        bool deferred;
        ~Done()
        {
            engine.m_bReadMarkDeferred = false;
            StopForTestIfAsked("answered");
            if (deferred) {
                ::SetEnvironmentVariableA("VXMAIL_UNREAD_HELD", nullptr);
                try {
                    engine.MarkHandled(id);
                } catch (...) {
                }
            }
            StopForTestIfAsked("read");
            engine.Pending().Remove(id);
            StopForTestIfAsked("done");
        }
    } done{*this, id, !taken};
    m_bReadMarkDeferred = !taken;
    // Until then the mail client passes over it in a walk over unread mail
    // (whoever walks: an action of this mail, or a web request in between
    // two of its lines).
    if (m_bReadMarkDeferred)
        ::SetEnvironmentVariableA("VXMAIL_UNREAD_HELD", id);
    AnsweringNote begun(m_strAppPath, id + " \"" + subject + "\" from " + address, attempts);
    StopForTestIfAsked("begun");
    AnsweringTag tag(id);
    CAnsweredRequest thread(ApplyForwardRules(g_Settings, address), envelope);

    if (myName.IsEmpty()) {
        ProcessMail(id, &envelope, 0);
        return;
    }
    if (upperSubject.Find("HELP") >= 0) {
        ProcessHelpRequest(id, &envelope, 0);
        return;
    }
    int finalPassNeeded = 0;
    try {
        finalPassNeeded = ProcessMail(id, &envelope, 1) == 0;
    } catch (...) {
        // The request failed before it was read: it still counts as handled,
        // or a later run would carry it out on settings of its own.
        MarkHandled(id);
        throw;
    }
    if (finalPassNeeded)
        ProcessMail(id, &envelope, 0);
    else
        MarkHandled(id);  // an empty request: nothing to do, but handled
}

int CRequestEngine::IsMailForMe(CString* upperSubject, CString* messageID, CString* senderAddress)
{
    CString name = g_Settings.GetMyNameUpper();
    if (upperSubject->Find(name) >= 0)
        return 1;
    if (!IsShortReplySender(g_Settings, *senderAddress))
        return 0;
    CZLMMapiMessage message;
    if (!m_pSession || m_pSession->ReadMail(*messageID, MAPI_PEEK, message, nullptr) != 0)
        return 0;
    int forMe = NameOccursIn(name, NoteText(message)) ? 1 : 0;
    DeleteTemporaryFiles(message.GetFiles());
    return forMe;
}

int CRequestEngine::ProcessMail(CString messageID, CZLMMapiMessage* envelope, int tentative)
{
    CString address = OriginatorAddress(*envelope);
    CString name = OriginatorName(*envelope);
    CString envelopeSubject = Subject(*envelope);
    int shortReply = IsShortReplySender(g_Settings, address) ? 1 : 0;
    // The whole-mail rows of the tentative pass (alerts, forwards of new mail)
    // watch mail, whoever sent it: they see every sender as it is. Who may
    // command the assistant is decided only where it acts on a request.
    if (!tentative) {
        // A mail without a usable sender is nobody's request.
        if (address.IsEmpty()) {
            CString line;
            line.Format(ENGINE_TEXT_NO_RETURN_ADDRESS, static_cast<const char*>(envelopeSubject));
            LogLine(line);
            MarkHandled(messageID);
            return 0;
        }
        if (!CheckSender(address, name, envelopeSubject, shortReply)) {
            // Refused once, refused for good: it is never carried out later,
            // whatever the settings are then.
            MarkHandled(messageID);
            return 0;
        }
        if (!AnswerRateAllows(m_pSession, messageID, *envelope, address)) {
            MarkHandled(messageID);
            return 0;
        }
    }
    // The sender's own address decides the automatic reply; answers follow the
    // forward rules.
    bool automatic = IsAutomaticMail(OriginatorAddress(*envelope), envelopeSubject);

    CZLMMapiMessage message;
    const ULONG readFlags = tentative || m_bReadMarkDeferred ? MAPI_PEEK : 0;
    if (!m_pSession || m_pSession->ReadMail(messageID, readFlags, message, nullptr) != 0) {
        if (!tentative) {
            // A request that cannot be read has failed: the log says so, and
            // the sender is not left without an answer (sent before the
            // request is marked read).
            CString line;
            line.Format(ENGINE_TEXT_NOT_READ, static_cast<const char*>(envelopeSubject),
                        static_cast<const char*>(address));
            LogLine(line);
            if (m_pSession && !automatic)
                SendNotUnderstood(m_pSession, address);
            MarkHandled(messageID);
        }
        return 0;
    }
    CString subject = Subject(message);
    CString body = NoteText(message);
    CZLMMapiFile& files = message.GetFiles();

    int handled = 0;
    try {
        handled = TryPluginActions(nullptr, &address, &name, &files, nullptr, &body, &body, &subject, tentative,
                                   shortReply, MODE_EMAIL);
    } catch (...) {
        // An action on the whole mail failed: the mail's temporary files still go.
        DeleteTemporaryFiles(files);
        throw;
    }

    if (tentative && handled) {
        // A "**" row took the mail: it counts as read.
        CZLMMapiMessage scratch;
        if (m_pSession->ReadMail(messageID, 0, scratch, nullptr) == 0)
            DeleteTemporaryFiles(scratch.GetFiles());
    }
    if (tentative || body.IsEmpty()) {
        DeleteTemporaryFiles(files);
        return body.IsEmpty() ? 1 : 0;
    }
    const bool wholeTaken = handled != 0;

    bool cut = false;
    bool first = true;
    // Only the writer's own lines are read: the lines of a mail quoted in a
    // reply or a forward are someone else's words, and a reply that quotes
    // an old request must not carry it out again. Of those, only the head is
    // read as requests, and nothing past it is copied: reading a line costs
    // far more than splitting the text, and a huge mail must not hold the
    // engine.
    const MailRequestLines requestLines =
        CutMailRequestLines(std::string_view(static_cast<const char*>(body), static_cast<size_t>(body.GetLength())));
    const MailOwnText& own = requestLines.own;
    ForgetRequestOutcomes();
    for (const CString& line : requestLines.lines) {
        if (!first && !LetWaitersInBetweenLines()) {
            // The engine stayed with another request past the wait: the rest
            // of this mail is not read, and it is not answered as not
            // understood. The user is told which mail; the log is appended
            // without the lock, which this thread no longer holds.
            CString note;
            note.Format(ENGINE_TEXT_LINES_NOT_READ,
                        static_cast<const char*>(envelopeSubject + " from " + address));
            runlog::Append(EngineLogTime() + note);
            cut = true;
            break;
        }
        first = false;
        CString l(line);
        handled += ProcessRequest(&l, &address, &name, &subject, &body, &files, 0, shortReply, MODE_EMAIL);
    }

    // Never a silent drop: a mail of which nothing was done is told why
    // (which line could not be read, which was not carried out and how to
    // ask for it now); one that was carried out in part is told of every
    // line that was not, and why. Thanks and greetings alone get no answer.
    std::vector<RequestLineOutcome> outcomes = RequestOutcomes();
    // The sign-off is at the mail's end, which a mail read in part never reaches.
    if (!requestLines.more)
        LeaveOutSignOff(own.lines, outcomes);
    // A mail a plug-in took as a whole was not meant line by line: of its
    // lines, only those a plug-in might have read and that were not carried
    // out on purpose are worth an answer.
    if (wholeTaken) {
        outcomes.erase(std::remove_if(outcomes.begin(), outcomes.end(),
                                      [](const RequestLineOutcome& o) {
                                          return !(o.kind == RequestLineOutcome::REFUSED && o.woke) &&
                                                 o.kind != RequestLineOutcome::NOT_BY_THIS_ROAD;
                                      }),
                       outcomes.end());
    }
    bool smallTalkOnly = !outcomes.empty();
    for (const RequestLineOutcome& o : outcomes)
        smallTalkOnly = smallTalkOnly && o.kind == RequestLineOutcome::SMALL_TALK;
    // A mail of which nothing was done is told that the quoted mail was not
    // read as requests, unless its own lines were only thanks (a reply that
    // thanks for an answer and quotes it).
    if (!handled && !smallTalkOnly && !own.firstLeftOut.empty()) {
        RequestLineOutcome quoted;
        quoted.kind = RequestLineOutcome::REFUSED;
        quoted.line = own.firstLeftOut.c_str();
        quoted.refusal = LineRefusal::REPORTED;
        quoted.evidence = own.leftOutIsOpener ? "the mail quoted below it" : ">";
        NoteRequestOutcome(quoted, address, MODE_EMAIL, 0);
        outcomes.push_back(quoted);
    }
    CString explained = ExplainRequestOutcomes(outcomes, MODE_EMAIL, ENGINE_TEXT_AUTO_REPLY, handled != 0);
    ForgetRequestOutcomes();
    bool answer = handled == 0 ? !smallTalkOnly : !explained.IsEmpty();
    // Only the head of a long body was read: the answer says the rest was not.
    if (requestLines.more && !cut) {
        if (explained.IsEmpty() && handled == 0 && !smallTalkOnly)
            explained = ENGINE_TEXT_AUTO_REPLY "\r\n";
        CString rest;
        rest.Format(ENGINE_TEXT_REST_NOT_READ, static_cast<unsigned>(kMailRequestLines), kMailRequestBytes / 1024);
        explained += (explained.IsEmpty() ? "" : "\r\n") + rest;
        answer = true;
        CString logged;
        logged.Format(ENGINE_TEXT_REST_NOT_READ_LOG, static_cast<const char*>(envelopeSubject + " from " + address));
        LogLine(logged);
    }
    if (!automatic && !cut && answer)
        SendNotUnderstood(m_pSession, address, explained);
    DeleteTemporaryFiles(files);
    return 1;
}

void CRequestEngine::ProcessHelpRequest(CString messageID, CZLMMapiMessage* envelope, int flag)
{
    if (!m_pSession)
        return;
    {
        CZLMMapiMessage message;
        if (m_pSession->ReadMail(messageID, m_bReadMarkDeferred ? MAPI_PEEK : 0, message, nullptr) == 0)
            DeleteTemporaryFiles(message.GetFiles());
    }
    if (flag)
        return;
    CString address = OriginatorAddress(*envelope);
    CString name = OriginatorName(*envelope);
    CString subject = Subject(*envelope);
    if (address.IsEmpty()) {
        CString line;
        line.Format(ENGINE_TEXT_NO_RETURN_ADDRESS, static_cast<const char*>(subject));
        LogLine(line);
        return;
    }
    int shortReply = 0;
    if (!CheckSender(address, name, subject, shortReply) || !AnswerRateAllows(m_pSession, messageID, *envelope, address))
        return;
    SendReply(&address, &name, flag, MODE_EMAIL, shortReply);
}

void SendReply(CString* to, CString* name, int flag, int mode, int shortReply)
{
    CRequestEngine* engine = CRequestEngine::Current();
    if (!engine || !engine->m_pPlugins || !to)
        return;
    CRequestLock lock(CRequestLock::DefaultWaitMs());
    if (!lock.Acquired())
        return;
    // Delivery problems of the listing stay out of the running log.
    CString scratchLog;
    CString myName = g_Settings.GetMyName();
    CString text = ENGINE_TEXT_HELP_HEAD;
    std::vector<CString> switchedOff;
    for (const PluginModule& module : engine->m_pPlugins->GetModules()) {
        auto names = reinterpret_cast<GetActionsNameProc>(
            reinterpret_cast<void*>(::GetProcAddress(static_cast<HMODULE>(module.m_hModule), "GetActionsName")));
        if (!names)
            continue;
        auto item = [names](int i) {
            const char* t = names(-1, i);
            return CString(t ? t : "");
        };
        CString status = item(PLUGIN_INFO_ACTIVE);
        if (status.IsEmpty() || (status[0] != 'Y' && status[0] != 'y')) {
            switchedOff.push_back(item(PLUGIN_INFO_DESCRIPTION) + " (" + item(PLUGIN_INFO_LONG_DESCRIPTION) + ")");
            continue;
        }
        CString pluginName = item(PLUGIN_INFO_DESCRIPTION);
        CString description = item(PLUGIN_INFO_LONG_DESCRIPTION);
        CString sample = item(PLUGIN_INFO_EXAMPLE);
        if (shortReply) {
            MAPIOutgoingMessage reply(engine->m_pSession, &scratchLog, to, &myName, mode);
            reply.Subject(&description);
            reply.Text(&sample);
        } else {
            CString block;
            block.Format(ENGINE_TEXT_HELP_BLOCK, static_cast<const char*>(pluginName),
                         static_cast<const char*>(description), static_cast<const char*>(sample));
            text += block;
        }
    }
    if (!shortReply) {
        text += HelpFactsText(myName, switchedOff);
        CString subject = ENGINE_TEXT_HELP_SUBJECT;
        MAPIOutgoingMessage reply(engine->m_pSession, &scratchLog, to, &myName, mode);
        reply.Subject(&subject);
        reply.Text(&text);
    }
    CString line;
    line.Format(ENGINE_TEXT_HELP_LOG, static_cast<const char*>(*to));
    g_strLog += EngineLogTime() + line;
}
