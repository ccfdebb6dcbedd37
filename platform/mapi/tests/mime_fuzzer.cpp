// Any bytes as a stored message: the reader must stay in bounds and terminate.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/encoded_words.h"
#include "core/html_text.h"
#include "core/mail_address.h"
#include "core/mail_date.h"
#include "core/message_ids.h"
#include "core/mime_parser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view in(reinterpret_cast<const char*>(data), size);
    vxmail::MimeMessage m = vxmail::ParseMime(in);
    // What a reply would name: only ids safe in a header, within the bound.
    const std::string conversation = vxmail::ConversationOf(m.messageId, m.references);
    if (conversation.size() > vxmail::kMaxConversationLength) __builtin_trap();
    for (const std::string& id : vxmail::MessageIds(in))
        if (!vxmail::IsMessageId(id)) __builtin_trap();
    vxmail::DecodeHeaderText(in);
    vxmail::HtmlToText(in);
    vxmail::ParseAddressList(in);
    vxmail::PlainAddress(in);
    int64_t t;
    vxmail::ParseMailDate(in, t);
    vxmail::SafeFileName(in);
    return 0;
}
