// The delivery worker: a thread of the provider that takes what waits in a
// profile's outbox to its SMTP relay, so that no caller ever talks to a relay.
// Sending only queues (the outbox is the queue); the worker sends each message
// under deadlines (connect, every reply, the whole message), marks it sent by
// one move the moment the relay took it (a crash can send a message twice
// only in that instant, and loses none: a message being sent when its
// program ended goes back to the queue), and tries a relay that failed again
// later, with growing pauses, until the message goes - in this run or, since
// the outbox keeps it, the next one. A message that fails on its own waits
// its own pause while the others go, and its tries are bounded. Several
// processes may send from one outbox: each message is claimed by a move
// before it is sent, so none is sent twice. Each attempt, and what waits and
// why, goes to the store's log, and the user hears of it (TakeDeliveryNews).
#pragma once
#include <string>

#include "profiles.h"

namespace vxmail {

// The profile's outbox has a message just queued (its identifier), or may
// hold mail from an earlier run (a logon: no identifier): the worker starts
// on it when the profile names a relay. An outbox without a relay is the
// mail's last stop.
void StartDelivery(const Profile& profile, const std::string& queuedId = std::string());

// Waits, at most boundMs, while mail this process queued can still go now:
// until it is sent, or its relay failed and is in a pause. A relay that took
// nothing for stallMs is not waited for any longer. (Mail an earlier run left
// is never waited for.)
void SettleDelivery(unsigned boundMs, unsigned stallMs = 3000);

// Whether the last attempt on the profile's relay failed, or a message of
// its outbox failed and waits its own pause.
bool RelayFailing(const Profile& profile);

// What the user should hear about mail that waits or cannot be delivered
// (recipient and subject, where it went), one line each ending in CRLF, UTF-8;
// taken out as it is read.
std::string TakeDeliveryNews();

// As the process ends: the messages it had taken out of an outbox to send
// go back to the queue for the next program.
void ReturnOwnClaims();

// The name this host gives itself to a relay.
std::string HeloName();

} // namespace vxmail
