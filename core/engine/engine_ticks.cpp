// The engine's two ticks: the mail tick (watchdog, active hours, the probe
// that hands the next unread mail to the mail road) and the fast tick (one
// queued sentence or one plug-in's idle turn).
#include "request_engine.h"
#include "delivery_news.h"

#include "assistant_settings.h"
#include "plugin_table.h"
#include "running_log.h"

#include "files/fileutil.h"
#include "mapi/zlm_mapi.h"
#include "queue/sentencequeue.h"

#include <iterator>

int g_bHoldLog = 0;

namespace {
CRequestEngine* g_pCurrentEngine = nullptr;
}

CRequestEngine* CRequestEngine::Current() { return g_pCurrentEngine; }

void CRequestEngine::SetCurrent(CRequestEngine* engine) { g_pCurrentEngine = engine; }

CRequestEngine::CRequestEngine()
{
    // Built on the thread that will run the ticks.
    CRequestLock::SetTickThread();
}

CRequestEngine::~CRequestEngine()
{
    if (g_pCurrentEngine == this)
        g_pCurrentEngine = nullptr;
}

bool CRequestEngine::LoggedOn() const { return m_pSession && m_pSession->GetSessionHandle() != 0; }

void CRequestEngine::Send(unsigned command)
{
    if (m_SendCommand)
        m_SendCommand(command);
}

void CRequestEngine::OnMailTick()
{
    try {
        if (!m_SendCommand)
            return;
        if (CheckWatchdog())
            return;
        int inWindow = 1;
        if (CheckActiveHours(&inWindow))
            return;
        if (CheckForNewMail(inWindow) == 1 && m_CheckWebForUpdate)
            m_CheckWebForUpdate();
    } catch (...) {
    }
}

void CRequestEngine::OnFastTick()
{
    try {
        if (!m_SendCommand)
            return;
        if (CheckWatchdog())
            return;
        if (ProcessSentenceQueue() == 1)
            return;
        IdleTurn();
    } catch (...) {
    }
}

int CRequestEngine::CheckWatchdog()
{
    bool stuck = false;
    int skip = m_Gate.Check(CTime::GetCurrentTime().GetTime(), g_Settings.GetRefreshRate(), stuck);
    if (stuck) {
        runlog::Append(ENGINE_TEXT_WATCHDOG);
        g_bHoldLog = 0;
    }
    if (skip)
        return 1;
    if (!LoggedOn()) {
        m_HandledIDs.ClearHandled();
        m_NotRequests.clear();
    }
    return 0;
}

int CRequestEngine::CheckActiveHours(int* inWindow)
{
    CTime now = CTime::GetCurrentTime();
    CTime from = g_Settings.GetTimeStart();
    CTime to = g_Settings.GetTimeEnd();
    bool sameTime = from.GetHour() == to.GetHour() && from.GetMinute() == to.GetMinute() &&
                    from.GetSecond() == to.GetSecond();
    const bool held = CheckHold(sameTime, sameTime || BetweenTimes(now, from, to));
    if (!m_bTimeWindowActed && g_Settings.GetAutoLogin() && !held) {
        if (sameTime) {
            if (!LoggedOn())
                Send(ID_ACTIVATE);
        } else {
            *inWindow = BetweenTimes(now, from, to);
            bool on = LoggedOn();
            if (!on && *inWindow) {
                m_bTimeWindowActed = 1;
                Send(ID_ACTIVATE);
            } else if (on && !*inWindow) {
                m_bTimeWindowActed = 1;
                Send(ID_DEACTIVATE);
                return 1;
            }
        }
    }
    if (m_bTimeWindowActed) {
        *inWindow = BetweenTimes(now, from, to);
        bool on = LoggedOn();
        if (!on && *inWindow) {
            m_bTimeWindowActed = 0;
            return 0;
        }
        if (on && !*inWindow) {
            m_bTimeWindowActed = 0;
            return 1;
        }
    }
    return 0;
}

void CRequestEngine::HoldDeactivation()
{
    m_bDeactivationHeld = 1;
    m_bHeldWindowClosed = 0;
}

bool CRequestEngine::CheckHold(bool sameTime, bool inWindow)
{
    if (!m_bDeactivationHeld)
        return false;
    // Logged on again: the user activated (nothing automatic runs meanwhile).
    if (LoggedOn()) {
        m_bDeactivationHeld = 0;
        return false;
    }
    // With active hours the hold lasts until the window next opens; without
    // them, until the user activates.
    if (!sameTime) {
        if (!inWindow)
            m_bHeldWindowClosed = 1;
        else if (m_bHeldWindowClosed)
            m_bDeactivationHeld = 0;
    }
    return m_bDeactivationHeld != 0;
}

int CRequestEngine::CheckForNewMail(int enabled)
{
    int result = 1;
    TakeDeliveryNews();  // mail that waits or cannot go, seen where the user looks
    if (!LoggedOn() || !enabled || !g_Settings.GetCheckMAPI())
        return result;
    // The web server's thread may be running a request: look again next tick.
    CRequestLock lock(CRequestLock::WAIT_GUI_MS);
    if (!lock.Acquired())
        return result;
    // Mail that came before the grammar is in stays unread until it is: a
    // request taken now could not be parsed, and would be answered as not
    // understood.
    if (!ParserReady())
        return result;
    CBusyStep busy(m_Gate);
    m_nSetAside = 0;
    // Requests taken earlier go first, one per tick, oldest first; those of
    // a sender whose answers pause are set aside on the way, in this tick.
    while (!Pending().IsEmpty()) {
        const CString id = Pending().Front();
        if (Pending().GivenUp(id) || !SetAsideIfPaused(id, nullptr)) {
            Dispatch(id);
            // Gone from the box, or its road could not start: not tried again.
            Pending().Remove(id);
            return 0;
        }
        Pending().Remove(id);
    }
    // One walk over the unread mail, on from where the last tick's walk
    // ended. Mail already handled is passed over; a request goes to the road
    // as soon as it is found, whatever unread mail is ahead of it. Other new
    // mail gets the road only once the walk reached the last unread mail
    // without finding a request: the oldest of it, one per tick.
    CString candidate;
    CString type;
    const ULONG flags = MAPI_UNREAD_ONLY + static_cast<ULONG>(g_Settings.GetCheckFIFO()) * 256;
    int looks = 0;
    bool fromFirst = false;
    // Every unread mail this walk passed was known or looked at.
    bool lookedAtAll = true;
    for (int step = 0; step < PROBE_STEPS_MAX; ++step) {
        if (m_strMessageID.IsEmpty()) {
            // A new sweep begins at the first unread mail.
            m_nUnreadCount = m_nUnreadRunning;
            m_nUnreadRunning = 0;
            m_HandledIDs.TrimHandled();
            if (m_NotRequests.size() > NOT_REQUESTS_MAX)
                m_NotRequests.clear();
            m_SweepSeen.clear();
            m_bSweepWhole = true;
            fromFirst = true;
        }
        CString seed = m_strMessageID;
        CString id;
        const ULONG found = m_pSession->FindNext(id, type, flags, seed, nullptr);
        if (found != 0) {
            // Only a walk that reached the last unread mail saw all of it; one
            // that lost its place (its seed gone from the box) starts again.
            EndSweep(found == NO_MORE_MESSAGES);
            // A walk that began further on looks at the mail before it too.
            if (!candidate.IsEmpty() || fromFirst)
                break;
            continue;
        }
        m_strMessageID = id;
        ++m_nUnreadRunning;
        if (m_nUnreadRunning > m_nUnreadCount)
            m_nUnreadCount = m_nUnreadRunning;
        if (m_bSweepWhole)
            m_SweepSeen.insert(static_cast<const char*>(id));
        if (m_HandledIDs.IsHandled(id))
            continue;
        if (m_NotRequests.count(static_cast<const char*>(id)) == 0 && looks < PROBE_LOOKS_MAX) {
            ++looks;
            auto envelope = std::make_shared<CZLMMapiMessage>();
            if (m_pSession->ReadMail(id, MAPI_ENVELOPE_ONLY | MAPI_PEEK, *envelope, nullptr) == 0) {
                if (IsRequestMail(id, *envelope)) {
                    if (SetAsideIfPaused(id, envelope.get()))
                        continue;
                    m_strProbedID = id;
                    m_pProbedEnvelope = envelope;
                    if (fromFirst && lookedAtAll)
                        m_strWalkedTo = id;
                    try {
                        Dispatch(id);
                    } catch (...) {
                        m_strWalkedTo.Empty();
                        throw;
                    }
                    m_strWalkedTo.Empty();
                    return 0;
                }
                m_NotRequests.insert(static_cast<const char*>(id));
            } else {
                lookedAtAll = false;
            }
        } else if (m_NotRequests.count(static_cast<const char*>(id)) == 0) {
            lookedAtAll = false;
        }
        if (candidate.IsEmpty())
            candidate = id;
    }
    if (candidate.IsEmpty())
        return result;
    Dispatch(candidate);
    return 0;
}

void CRequestEngine::Dispatch(const CString& id)
{
    // The road reads m_strMessageID; the walk goes on from where it was.
    const CString walk = m_strMessageID;
    m_strMessageID = id;
    m_HandledIDs.AddHandled(id);
    try {
        Send(ID_PROCESS);
    } catch (...) {
        m_strMessageID = walk;
        throw;
    }
    m_strMessageID = walk;
}

void CRequestEngine::EndSweep(bool reachedEnd)
{
    // Mail the whole sweep did not see is no longer unread: it leaves the
    // lists, which so keep only what may still come round again.
    if (m_bSweepWhole && reachedEnd) {
        m_HandledIDs.KeepOnly(m_SweepSeen);
        for (auto it = m_NotRequests.begin(); it != m_NotRequests.end();)
            it = m_SweepSeen.count(*it) ? std::next(it) : m_NotRequests.erase(it);
    }
    m_SweepSeen.clear();
    m_bSweepWhole = false;
    m_strMessageID.Empty();
}

int CRequestEngine::ProcessSentenceQueue()
{
    CBusyStep busy(m_Gate);
    // Queued lines wait for the grammar, as mail does.
    if (queueSentence.IsEmpty() || !ParserReady())
        return 0;
    QueuedSentence next = queueSentence.GetNextSentence();
    CString text = next.GetText();
    if (!text.IsEmpty()) {
        CString address = next.GetFromAddress();
        CString name = next.GetFromName();
        CString subject = next.GetSubject();
        CString message = text;
        ProcessRequest(&text, &address, &name, &subject, &message, next.GetAttachments(), 0,
                       next.GetSize() >= 0 ? 1 : 0, next.GetSourceMethod());
    }
    return 1;
}

void CRequestEngine::IdleTurn()
{
    CBusyStep busy(m_Gate);
    if (!m_pPlugins)
        return;
    int n = m_pPlugins->GetNumberOfIdlers();
    if (m_nIdleIndex >= n)
        m_nIdleIndex = 0;
    if (n > 0) {
        DoKVXIlderProc idler = m_pPlugins->GetIdler(m_nIdleIndex);
        ++m_nIdleIndex;
        CRequestLock lock(CRequestLock::WAIT_GUI_MS);
        if (lock.Acquired())
            idler();
    }
}

void CRequestEngine::QueueMessageBody(const CString& body, const CString& fromAddress, const CString& fromName,
                                      const CString& to, int sourceMethod, int size, const CString& subject,
                                      CZLMMapiFile* attachments)
{
    queueSentence.AddMessageBody(body, fromAddress, fromName, to, sourceMethod, size, subject, attachments);
}
