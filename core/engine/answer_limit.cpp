// The answer limit of the mail road (see answer_limit.h).
#include "answer_limit.h"

#include "engine_rules.h"
#include "request_engine.h"
#include "running_log.h"

#include "assistant_settings.h"
#include "mapi/zlm_mapi.h"
#include "reply/answer_memory.h"
#include "reply/reply.h"

#include <windows.h>

namespace {

CAnswerRate g_AnswerRate;

// A reply names earlier mail in its conversation, or says so in its subject.
bool IsReply(CZLMMapiMessage& envelope, const CString& subject)
{
    CString conversation;
    try {
        conversation = envelope.GetConversationID();
    } catch (...) {
    }
    conversation.TrimLeft();
    conversation.TrimRight();
    CString start = subject;
    start.TrimLeft();
    return conversation.Find(' ') > 0 || start.Left(3).CompareNoCase("re:") == 0;
}

// The loop's sign: a reply that only sends back what we answered its sender.
bool OnlyRepeatsAnAnswer(CZLMMapi* session, const CString& id, CZLMMapiMessage& envelope,
                         const CString& answerAddress, const CString& subject)
{
    if (!session || !IsReply(envelope, subject))
        return false;
    CZLMMapiMessage message;
    CString copy = id;
    if (session->ReadMail(copy, MAPI_PEEK | MAPI_SUPPRESS_ATTACH, message, nullptr) != 0)
        return false;
    CString body;
    try {
        body = message.GetNoteText();
    } catch (...) {
        return false;
    }
    return reply::OnlyRepeatsMailAnswer(answerAddress, body);
}

} // namespace

bool AnswerLimitAllows(CZLMMapi* session, const CString& id, CZLMMapiMessage& envelope,
                       const CString& answerAddress, long long seenMs)
{
    const CString sender = OriginatorAddress(envelope);
    CString subject;
    try {
        subject = envelope.GetSubject();
    } catch (...) {
    }
    const long long now = static_cast<long long>(::GetTickCount64());
    long long until = now;
    // A request seen during a pause needs no reading: it is held whatever it says.
    const bool paused = g_AnswerRate.Paused(sender, now, until);
    const bool echo = !paused && OnlyRepeatsAnAnswer(session, id, envelope, answerAddress, subject);
    // The probe sees a request up to one mail tick (kVRefreshRate x 10 ms)
    // after it came.
    const int rate = g_Settings.GetRefreshRate();
    g_AnswerRate.SetSeenSlackMs(static_cast<long long>(rate < 1 ? 1 : rate) * 10);
    const CAnswerRate::Verdict verdict = g_AnswerRate.Judge(sender, seenMs, now, echo, until);
    if (verdict == CAnswerRate::ANSWER)
        return true;
    const CTime when(CTime::GetCurrentTime().GetTime() + static_cast<time_t>((until - now + 999) / 1000));
    const CString whenText = when.Format("%c");
    CString line;
    line.Format(ENGINE_TEXT_ANSWERS_PAUSE, static_cast<const char*>(sender), static_cast<const char*>(whenText),
                static_cast<const char*>(subject));
    g_strLog += EngineLogTime() + line;
    if (verdict == CAnswerRate::HOLD_AND_TELL && session && !answerAddress.IsEmpty()) {
        // Told once, under the assistant's name and marked automatic like
        // every answer, so that a responder does not answer it in turn.
        CString to = answerAddress;
        CString myName = g_Settings.GetMyName();
        CString noticeSubject = ENGINE_TEXT_PAUSE_SUBJECT;
        CString text;
        text.Format(ENGINE_TEXT_PAUSE_NOTICE, static_cast<const char*>(whenText), static_cast<const char*>(subject));
        MAPIOutgoingMessage notice(session, &g_strLog, &to, &myName, 0);
        notice.Subject(&noticeSubject);
        notice.Text(&text);
    }
    return false;
}

bool AnswerLimitPausesAnyone()
{
    return g_AnswerRate.AnyPaused(static_cast<long long>(::GetTickCount64()));
}

bool AnswerLimitPauses(CZLMMapiMessage& envelope)
{
    long long until = 0;
    return g_AnswerRate.Paused(OriginatorAddress(envelope), static_cast<long long>(::GetTickCount64()), until);
}

bool CRequestEngine::SetAsideIfPaused(const CString& id, CZLMMapiMessage* envelope)
{
    if (!m_pSession || m_nSetAside >= SET_ASIDE_MAX || !AnswerLimitPausesAnyone())
        return false;
    CZLMMapiMessage read;
    if (!envelope) {
        CString copy = id;
        if (m_pSession->ReadMail(copy, MAPI_ENVELOPE_ONLY | MAPI_PEEK, read, nullptr) != 0)
            return false;
        envelope = &read;
    }
    if (!AnswerLimitPauses(*envelope))
        return false;
    ++m_nSetAside;
    const CString answerAddress = ApplyForwardRules(g_Settings, OriginatorAddress(*envelope));
    if (AnswerLimitAllows(m_pSession, id, *envelope, answerAddress, static_cast<long long>(::GetTickCount64())))
        return false;  // the pause ended meanwhile: the road answers it
    m_HandledIDs.AddHandled(id);
    MarkHandled(id);
    return true;
}

CAnsweredRequest::CAnsweredRequest(const CString& answerAddress, CZLMMapiMessage& envelope)
{
    CString conversation;
    try {
        conversation = envelope.GetConversationID();
    } catch (...) {
    }
    reply::SetAnsweredRequest(answerAddress, conversation);
}

CAnsweredRequest::~CAnsweredRequest() { reply::SetAnsweredRequest(CString(), CString()); }
