// The outbox as the queue of outgoing mail: what one queued message needs for
// its trip to the relay, and when a relay that failed is tried again.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "smtp_client.h"

namespace vxmail {

struct QueuedMail {
    std::string from;                      // the From field's address
    // MAIL FROM: the From field's address, or empty (the null sender "<>")
    // for a notice of the client's own or a copy whose "Return-Path: <>"
    // says that its bounces are to reach nobody.
    std::string envelopeFrom;
    std::vector<std::string> recipients;   // RCPT TO: To, Cc and Bcc
    std::string wire;                      // the stored message without its Bcc and Return-Path fields
    std::string subject;                   // the Subject field, unfolded, as it stands
    bool generated = false;                // "Auto-Submitted: auto-generated": a notice of its own
    std::string answerKey;                 // the answer it is, when it names one (never on the wire)
};

// Reads a message as the outbox stores it (with its Bcc field). False when it
// has no usable sender or no recipient: such a message cannot go out.
bool ReadQueuedMail(std::string_view stored, QueuedMail& out);

// A stored message without the answer key it names, as the user may keep it.
std::string WithoutAnswerKey(std::string_view stored);

// Seconds before a relay is tried again after failures in a row (1, 2, ...):
// from a few seconds, doubling, to at most five minutes.
unsigned RetryDelaySeconds(unsigned failures);

// Whether the relay refused the message for good (a 5xx reply to its
// recipients or its content): it is not tried again. Silence, a lost
// connection, 4xx replies and refusals of the greeting or sender pass.
bool RefusedForGood(const SmtpOutcome& outcome);

// What a failed attempt means for its message. The relay's own trouble (no
// connection, a refused greeting or sender, a connection lost before the
// message was whole) holds the whole outbox until the relay mends; trouble
// with one message (a recipient's 4xx, a dropped answer to the message) holds
// that message alone, which waits its own pause while the others go.
enum class AfterFailure { RelayTrouble, RetryLater, GiveUp };

struct MessageTries {
    unsigned failures = 0;      // failed attempts of this message in a row
    unsigned unconfirmed = 0;   // attempts whose answer to the whole message never came
};

// A message is given up (undeliverable) when the relay refused it for good,
// after kMaxUnconfirmed attempts without the relay's answer to it (at most
// one repeat of a message the relay may have had), or once it waited
// kGiveUpAfterSeconds since it was queued.
constexpr unsigned kMaxUnconfirmed = 2;
constexpr long long kGiveUpAfterSeconds = 24 * 3600;
// After so many failed attempts of a message the user is told it still waits.
constexpr unsigned kReportAfterFailures = 3;

// Counts the failure into tries and says what follows; ageSeconds is the
// time since the message was queued.
AfterFailure JudgeFailure(const SmtpOutcome& outcome, MessageTries& tries, long long ageSeconds);

} // namespace vxmail
