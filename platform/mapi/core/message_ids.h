// Message identifiers ("<left@right>") and the conversation they make: the
// reader hands a message's conversation to the caller, and a mail sent with
// that conversation names the message in In-Reply-To and References, so that
// mail programs show the reply under it. The ids come from outside: only
// ids that are safe to write back into a header are ever kept.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace vxmail {

// The longest id kept, brackets included (real ids are well under 100).
constexpr size_t kMaxMessageIdLength = 250;
// The longest conversation kept: it is written as the References field.
constexpr size_t kMaxConversationLength = 900;

// "<left@right>" of printable ASCII, without blanks and inner brackets, at
// most kMaxMessageIdLength long.
bool IsMessageId(std::string_view id);

// The usable ids of a field, in order. Whatever is not one (comments, blanks,
// an id with a line break or a space in it) is passed over.
std::vector<std::string> MessageIds(std::string_view field);

// The ids joined by blanks, at most kMaxConversationLength long: when too
// long, ids after the first are left out, oldest first (the first message and
// the latest ones are what a reader threads by).
std::string JoinConversation(std::vector<std::string> ids);

// The conversation a reply to a message joins: its References, then its own
// Message-ID. Empty when the message has no usable Message-ID (a reply could
// not name it).
std::string ConversationOf(std::string_view messageIdField, std::string_view referencesField);

} // namespace vxmail
