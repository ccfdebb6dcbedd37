// What the assistant lately answered each address by mail, and the mail
// request it is answering now. The first tells a mail that only sends an
// answer back (a responder that quotes what it got) from a new request; the
// second lets mail answers to a request's sender join its conversation
// (In-Reply-To and References), so that mail programs thread them under it.
#pragma once

#include "fx/fx.h"

#include <utility>
#include <vector>

namespace reply {

class AnswerMemory {
public:
    enum { kAddresses = 500, kPerAddress = 4, kTextBound = 4096 };
    // An answer that went to address by mail (its first kTextBound bytes).
    void Note(const CString& address, const CString& text);
    // True when text holds a line of its own and every one of its lines -
    // quote marks, blanks and "... wrote:" lines aside - is a whole line of
    // one of the answers address got: the mail says nothing that was not ours.
    bool OnlyRepeats(const CString& address, const CString& text) const;

private:
    std::vector<std::pair<CString, std::vector<CString>>> m_answers;  // most recent last
};

// The process's memory of mail answers (safe from any thread).
void NoteMailAnswer(const CString& address, const CString& text);
bool OnlyRepeatsMailAnswer(const CString& address, const CString& text);

// The mail request the calling thread answers: its sender's address (where
// answers go) and its conversation as the mail client gave it. Cleared with
// an empty address.
void SetAnsweredRequest(const CString& address, const CString& conversation);
// The conversation an answer to `to` joins: the request's, when the calling
// thread answers one and `to` is its sender; else empty.
CString AnsweredConversation(const CString& to);

} // namespace reply
