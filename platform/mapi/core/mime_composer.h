// Writing a message: RFC 5322 header with encoded words where needed, the note as
// text/plain (quoted-printable UTF-8 when not plain ASCII), attachments as base64
// parts of a multipart/mixed body. CRLF line ends throughout.
#pragma once
#include <string>
#include <vector>

#include "mail_address.h"
#include "mail_date.h"

namespace vxmail {

struct OutgoingAttachment {
    std::string fileName;   // UTF-8, no folder
    std::string data;
};

struct OutgoingMessage {
    Address from;
    std::vector<Address> to, cc;   // written into the header
    std::vector<Address> bcc;      // written only when writeBcc (a stored copy, never what is sent)
    bool writeBcc = false;
    // The key of the answer a stored copy is (AnswerJournal), written with
    // the blind copies as its first field, never what is sent: a copy that
    // outlived its journal line names it itself.
    std::string answerKey;
    std::string subject;           // UTF-8
    std::string text;              // UTF-8, any line ends
    std::vector<OutgoingAttachment> attachments;
    CivilTime date;                // local time of writing
    int dateOffset = 0;            // its offset from UTC in seconds
    std::string messageId;         // "unique@domain", without angle brackets
    // The conversation the message answers, oldest first, the message it
    // answers last ("<id>" each): written as References, the last as
    // In-Reply-To. Ids that are not safe in a header are left out.
    std::vector<std::string> references;
    bool receiptRequested = false;
    // Sent by a machine on its own (an assistant's answer): marked
    // "Auto-Submitted: auto-replied", so that responders leave it unanswered.
    bool automatic = false;
    // Written by the mail client itself (a notice of mail it could not
    // deliver): marked "Auto-Submitted: auto-generated" instead.
    bool generated = false;
    // Its bounces are to reach nobody (an automatic answer to someone other
    // than the owner, a notice): it goes out with the null envelope sender
    // (MAIL FROM:<>). A stored copy says so in a "Return-Path: <>" field,
    // which the outbox keeps off the wire.
    bool nullReturnPath = false;
};

// The field a stored answer names its key in.
constexpr char kAnswerKeyField[] = "X-VxMail-Answer";

std::string ComposeMessage(const OutgoingMessage& m);

// Media type for a file name's extension ("application/octet-stream" when unknown).
std::string MediaTypeFor(const std::string& fileName);

} // namespace vxmail
