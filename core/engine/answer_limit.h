// The answer limit of the mail road: whether a mail request may be answered
// now (CAnswerRate on the request's signs), with the sender told once, and
// the log window told every time, when its answers pause; and the mail
// request being answered, whose sender's answers join its conversation.
#pragma once

#include "fx/fx.h"

class CZLMMapi;
class CZLMMapiMessage;

// Whether the request id, with this envelope, first seen at seenMs
// (GetTickCount64), may be answered. answerAddress is where its answers go.
// A request held is logged; the first of a pause brings the sender a notice.
bool AnswerLimitAllows(CZLMMapi* session, const CString& id, CZLMMapiMessage& envelope,
                       const CString& answerAddress, long long seenMs);

// Whether answers to the sender of this envelope pause now: its request is
// then held (AnswerLimitAllows, which logs it) without being read, so that a
// loop's mail costs the others nothing.
bool AnswerLimitPauses(CZLMMapiMessage& envelope);
// Whether any sender's answers pause now.
bool AnswerLimitPausesAnyone();

// For its lifetime, mail answers to answerAddress from this thread join the
// request's conversation (In-Reply-To and References).
class CAnsweredRequest {
public:
    CAnsweredRequest(const CString& answerAddress, CZLMMapiMessage& envelope);
    ~CAnsweredRequest();
    CAnsweredRequest(const CAnsweredRequest&) = delete;
    CAnsweredRequest& operator=(const CAnsweredRequest&) = delete;
};

// Held requests are logged each; the notice says why and until when.
#define ENGINE_TEXT_ANSWERS_PAUSE                                                                    \
    "Requests from %s come back within seconds of each answer, faster than a person writes, as "   \
    "from a program answering on its own: answers to them pause until %s, and this one was not "    \
    "answered. Subject was: %s\r\n"
#define ENGINE_TEXT_PAUSE_SUBJECT "Your requests wait [Auto reply]"
#define ENGINE_TEXT_PAUSE_NOTICE                                                                     \
    "Your requests came back within seconds of each answer, again and again, faster than a person " \
    "writes: as a program answering every answer would. So that this does not go on without end, "  \
    "answers to you pause until %s. Requests that come before then are not carried out; please "     \
    "write again after that time.\r\nSubject of the request not answered: %s\r\n"
