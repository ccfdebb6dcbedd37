/*
 * Reads a stored outgoing message back into a QueuedMail and judges failed SMTP attempts on it.
 * HeaderFields unfolds the header block and finds where it ends; ReadQueuedMail picks the sender,
 * recipients and flags from those fields, then WithoutFields cuts Bcc, Return-Path and the
 * answer-key field from the copy that goes on the wire. JudgeFailure updates a message's counts
 * after each failed try and says whether to give up, blame the relay or retry; RetryDelaySeconds
 * gives the wait.
 */
#include "outbox_queue.h"

#include "charset.h"
#include "mail_address.h"
#include "mime_composer.h"

namespace vxmail {

namespace {

// The header block's fields, unfolded: (lower-case name, value).
std::vector<std::pair<std::string, std::string>> HeaderFields(std::string_view message, size_t& headerEnd) {
    std::vector<std::pair<std::string, std::string>> fields;
    size_t pos = 0;
    // With no blank line, the whole message counts as header and headerEnd stays at its size.
    headerEnd = message.size();
    while (pos < message.size()) {
        size_t end = message.find('\n', pos);
        size_t next = end == std::string_view::npos ? message.size() : end + 1;
        std::string_view line = message.substr(pos, (end == std::string_view::npos ? message.size() : end) - pos);
        // LF and CRLF line ends are both accepted.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty()) {
            headerEnd = pos;
            break;
        }
        // A folded line with no field before it is read as a field line of its own.
        if ((line[0] == ' ' || line[0] == '\t') && !fields.empty()) {
            fields.back().second += ' ';
            fields.back().second += std::string(line);
        } else {
            size_t colon = line.find(':');
            // A line without a colon still gets a nameless field, so its folded lines join it
            // rather than the real field before it.
            if (colon != std::string_view::npos)
                fields.emplace_back(AsciiLower(line.substr(0, colon)), std::string(line.substr(colon + 1)));
            else
                fields.emplace_back(std::string(), std::string());
        }
        pos = next;
    }
    return fields;
}

// The message without the fields of the given (lower-case) names, and their
// folded lines.
std::string WithoutFields(std::string_view message, size_t headerEnd, std::initializer_list<std::string_view> names) {
    std::string out;
    out.reserve(message.size());
    size_t pos = 0;
    bool dropping = false;
    while (pos < headerEnd) {
        size_t end = message.find('\n', pos);
        // next is clamped to headerEnd, so the blank line and the body are never tested as header
        // lines.
        size_t next = end == std::string_view::npos || end + 1 > headerEnd ? headerEnd : end + 1;
        std::string_view line = message.substr(pos, next - pos);
        const bool continuation = !line.empty() && (line[0] == ' ' || line[0] == '\t');
        if (!continuation) {
            const size_t colon = line.find(':');
            const std::string name = colon == std::string_view::npos ? std::string() : AsciiLower(line.substr(0, colon));
            // dropping persists over continuation lines, so a removed field's folded lines go with
            // it.
            dropping = false;
            for (std::string_view n : names) dropping = dropping || name == n;
        }
        if (!dropping) out += std::string(line);
        pos = next;
    }
    // The blank line and the body are copied unchanged.
    out += std::string(message.substr(headerEnd));
    return out;
}

const std::string& AnswerKeyName() {
    // Built once and shared; the comparisons need the lower-case form of the field name.
    static const std::string name = AsciiLower(kAnswerKeyField);
    return name;
}

} // namespace

bool ReadQueuedMail(std::string_view stored, QueuedMail& out) {
    // The output is reset first; on a false return it may still hold what was read.
    out = QueuedMail();
    size_t headerEnd = 0;
    const auto fields = HeaderFields(stored, headerEnd);
    bool nullSender = false;
    for (const auto& f : fields) {
        // Only the first Subject and the first From with a plausible first address are kept.
        if (f.first == "subject" && out.subject.empty()) {
            out.subject = f.second;
        } else if (f.first == "from" && out.from.empty()) {
            std::vector<Address> list = ParseAddressList(f.second);
            if (!list.empty() && IsPlausibleAddress(list[0].address)) out.from = list[0].address;
        } else if (f.first == "auto-submitted") {
            const std::string value = AsciiLower(f.second);
            const size_t word = value.find_first_not_of(" \t");
            out.generated = word != std::string::npos && value.compare(word, 14, "auto-generated") == 0;
        } else if (f.first == "return-path") {
            const size_t start = f.second.find_first_not_of(" \t");
            // True only when the value is exactly "<>" with optional blanks around it; the last
            // Return-Path decides.
            nullSender = start != std::string::npos && f.second.compare(start, 2, "<>") == 0 &&
                         f.second.find_first_not_of(" \t", start + 2) == std::string::npos;
        } else if (f.first == AnswerKeyName() && out.answerKey.empty()) {
            const size_t start = f.second.find_first_not_of(" \t");
            // Blanks are trimmed from both ends: "  k1 \t" gives "k1".
            if (start != std::string::npos) out.answerKey = f.second.substr(start, f.second.find_last_not_of(" \t") + 1 - start);
        } else if (f.first == "to" || f.first == "cc" || f.first == "bcc") {
            for (const Address& a : ParseAddressList(f.second))
                if (IsPlausibleAddress(a.address)) out.recipients.push_back(a.address);
        }
    }
    // Without a usable sender or at least one plausible recipient there is nothing to send.
    if (out.from.empty() || out.recipients.empty()) return false;
    // A notice of the client's own never brings a bounce back (written so
    // before copies named their envelope sender).
    out.envelopeFrom = nullSender || out.generated ? std::string() : out.from;
    // Return-Path is the receiving end's to write, from the envelope.
    out.wire = WithoutFields(stored, headerEnd, {"bcc", "return-path", AnswerKeyName()});
    return true;
}

std::string WithoutAnswerKey(std::string_view stored) {
    size_t headerEnd = 0;
    HeaderFields(stored, headerEnd);
    return WithoutFields(stored, headerEnd, {AnswerKeyName()});
}

unsigned RetryDelaySeconds(unsigned failures) {
    // Doubles from 5 per failure after the first, capped at 300: 1 failure gives 5, 3 give 20, 7
    // would give 320 and yield 300.
    unsigned delay = 5;
    for (unsigned i = 1; i < failures && delay < 300; ++i) delay *= 2;
    return delay < 300 ? delay : 300;
}

bool RefusedForGood(const SmtpOutcome& outcome) {
    // A refusal of the greeting or of the sender is the relay's or the
    // profile's trouble, not this message's: it passes when they are mended.
    const bool aboutMessage = outcome.stage == "rcpt" || outcome.stage == "data" || outcome.stage == "message";
    // Only a 5xx reply about recipients or content is permanent; 4xx replies always allow another
    // try.
    return aboutMessage && outcome.code >= 500 && outcome.code < 600;
}

AfterFailure JudgeFailure(const SmtpOutcome& outcome, MessageTries& tries, long long ageSeconds) {
    // Both counts rise before the judgment, so the giving-up limits see this failure.
    ++tries.failures;
    if (outcome.unconfirmed) ++tries.unconfirmed;
    if (RefusedForGood(outcome) || tries.unconfirmed >= kMaxUnconfirmed || ageSeconds >= kGiveUpAfterSeconds)
        return AfterFailure::GiveUp;
    const bool aboutRelay = outcome.stage == "connect" || outcome.stage == "greeting" || outcome.stage == "ehlo" ||
                            outcome.stage == "mail" || (outcome.code == 0 && !outcome.unconfirmed);
    if (aboutRelay) {
        // Not this message's fault: its own count starts again once the relay takes mail.
        --tries.failures;
        return AfterFailure::RelayTrouble;
    }
    return AfterFailure::RetryLater;
}

} // namespace vxmail
