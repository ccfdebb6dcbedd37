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
bool AnswerLimitAllows(CZLMMapi* session, const CString& id, CZLMMapiMessage& envelope,
                       const CString& answerAddress, long long seenMs);

// For its lifetime, mail answers to answerAddress from this thread join the
// request's conversation (In-Reply-To and References).
class CAnsweredRequest {
public:
    CAnsweredRequest(const CString& answerAddress, CZLMMapiMessage& envelope);
    ~CAnsweredRequest();
    CAnsweredRequest(const CAnsweredRequest&) = delete;
    CAnsweredRequest& operator=(const CAnsweredRequest&) = delete;
};

#define ENGINE_TEXT_ANSWERS_PAUSE                                                                    \
    "Requests from %s only send back the answers they got, as from a program: answers to them "     \
    "pause until %s (at most %d an hour), and this one was not answered. Subject was: %s\r\n"
#define ENGINE_TEXT_PAUSE_SUBJECT "Your requests wait [Auto reply]"
#define ENGINE_TEXT_PAUSE_NOTICE                                                                     \
    "Your mail keeps sending back the answers it got, as a program would, so answers to you pause "  \
    "until %s. Requests that come before then are not carried out; please write again after that "  \
    "time.\r\nSubject of the request not answered: %s\r\n"
