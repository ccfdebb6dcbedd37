// The outbox as the queue of outgoing mail: what one queued message needs for
// its trip to the relay, and when a relay that failed is tried again.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "smtp_client.h"

namespace vxmail {

struct QueuedMail {
    std::string from;                      // MAIL FROM: the From field's address
    std::vector<std::string> recipients;   // RCPT TO: To, Cc and Bcc
    std::string wire;                      // the stored message without its Bcc field
};

// Reads a message as the outbox stores it (with its Bcc field). False when it
// has no usable sender or no recipient: such a message cannot go out.
bool ReadQueuedMail(std::string_view stored, QueuedMail& out);

// Seconds before a relay is tried again after failures in a row (1, 2, ...):
// from a few seconds, doubling, to at most five minutes.
unsigned RetryDelaySeconds(unsigned failures);

// Whether the relay refused the message for good (a 5xx reply to its
// recipients or its content): it is not tried again. Silence, a lost
// connection, 4xx replies and refusals of the greeting or sender pass.
bool RefusedForGood(const SmtpOutcome& outcome);

} // namespace vxmail
