/*
 * Checks message identifiers, picks the usable ones out of a header field and joins them into a
 * conversation of bounded length. MessageIds scans a field for bracketed candidates, keeps those
 * IsMessageId accepts and drops repeats. ConversationOf puts the message's own id after its
 * references, moving it there if it already appears among them. JoinConversation then trims the
 * list to kMaxConversationLength, keeping the first id and the newest ones.
 */
#include "message_ids.h"

#include <algorithm>

namespace vxmail {

bool IsMessageId(std::string_view id) {
    // Five is the shortest that can pass: "<a@b>". The brackets must be the first and last bytes.
    if (id.size() < 5 || id.size() > kMaxMessageIdLength || id.front() != '<' || id.back() != '>') return false;
    const std::string_view inner = id.substr(1, id.size() - 2);
    for (char c : inner) {
        const unsigned char u = (unsigned char)c;
        if (u <= 0x20 || u >= 0x7F || c == '<' || c == '>') return false;
    }
    // The last "@" splits the id and needs at least one byte on each side, so "<a@>" and "<@b>"
    // are refused.
    const size_t at = inner.rfind('@');
    return at != std::string_view::npos && at > 0 && at + 1 < inner.size();
}

std::vector<std::string> MessageIds(std::string_view field) {
    std::vector<std::string> ids;
    size_t pos = 0;
    while ((pos = field.find('<', pos)) != std::string_view::npos) {
        // An inner "<" starts the next try: "<a <b@c>" still gives "<b@c>"
        // (and a field of thousands of "<" is read once).
        const size_t end = field.find_first_of("<>", pos + 1);
        if (end == std::string_view::npos) break;
        if (field[end] == '<') {
            pos = end;
            continue;
        }
        const std::string_view id = field.substr(pos, end - pos + 1);
        // Repeats are found by a linear search, so only the first occurrence of an id is kept, at
        // its first place.
        if (IsMessageId(id) && std::find(ids.begin(), ids.end(), id) == ids.end()) ids.emplace_back(id);
        pos = end + 1;
    }
    return ids;
}

std::string JoinConversation(std::vector<std::string> ids) {
    if (ids.empty()) return std::string();
    // The first id, then as many of the latest as fit, newest last.
    size_t length = ids.front().size(), from = ids.size();
    while (from > 1 && length + 1 + ids[from - 1].size() <= kMaxConversationLength) length += 1 + ids[--from].size();
    std::string out = ids.front();
    for (size_t i = from; i < ids.size(); ++i) out += " " + ids[i];
    return out;
}

std::string ConversationOf(std::string_view messageIdField, std::string_view referencesField) {
    const std::vector<std::string> own = MessageIds(messageIdField);
    if (own.empty()) return std::string();
    std::vector<std::string> ids = MessageIds(referencesField);
    // The own id may already be in References; it is removed there so that it appears once, as the
    // last id.
    ids.erase(std::remove(ids.begin(), ids.end(), own.front()), ids.end());
    ids.push_back(own.front());
    return JoinConversation(std::move(ids));
}

} // namespace vxmail
