// The delivery worker: a thread of the provider that takes what waits in a
// profile's outbox to its SMTP relay, so that no caller ever talks to a relay.
// Sending only queues (the outbox is the queue); the worker sends each message
// under deadlines (connect, every reply, the whole message), removes it from
// the outbox the moment the relay took it, and tries a relay that failed again
// later, with growing pauses, until the message goes - in this run or, since
// the outbox keeps it, the next one. Only one process at a time sends from an
// outbox. What waits, and why, goes to the log beside the store.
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

// Whether the last attempt on the profile's relay failed (its mail waits).
bool RelayFailing(const Profile& profile);

// The name this host gives itself to a relay.
std::string HeloName();

} // namespace vxmail
