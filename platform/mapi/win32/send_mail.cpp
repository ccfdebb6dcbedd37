// Outgoing mail: sending (SMTP relay or outbox), saving into the store, sending documents.
#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "../core/answer_journal.h"
#include "../core/maildir.h"
#include "../core/mail_address.h"
#include "../core/mail_os.h"
#include "../core/message_ids.h"
#include "../core/mime_composer.h"
#include "../core/mime_parser.h"
#include "ansi_text.h"
#include "attachment_names.h"
#include "delivery.h"
#include "mail_operations.h"

namespace vxmail {

namespace {

constexpr ULONG kMaxRecipients = 1000;
constexpr ULONG kMaxFiles = 256;
// A caller without a session of its own (a program's "send" command) is told
// how the relay took its mail, when the relay answers within this time.
constexpr unsigned kImplicitSendWaitMs = 20000;

std::string BaseName(const std::string& path) {
    size_t sep = path.find_last_of("\\/:");
    return sep == std::string::npos ? path : path.substr(sep + 1);
}

ULONG AddAttachment(const char* pathName, const char* fileName, size_t& total, std::vector<OutgoingAttachment>& out) {
    if (!pathName || !*pathName) return MAPI_E_ATTACHMENT_NOT_FOUND;
    DWORD attributes = GetFileAttributesA(pathName);
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) return MAPI_E_ATTACHMENT_NOT_FOUND;
    OutgoingAttachment a;
    if (!os::ReadFile(pathName, a.data, kMaxOutgoingBytes + 1)) return MAPI_E_ATTACHMENT_OPEN_FAILURE;
    total += a.data.size();
    if (total > kMaxOutgoingBytes) return MAPI_E_INSUFFICIENT_MEMORY;
    std::string name = fileName && *fileName ? BaseName(fileName) : BaseName(pathName);
    a.fileName = SafeFileName(SentName(name));
    if (a.fileName.empty()) a.fileName = "attachment";
    out.push_back(std::move(a));
    return SUCCESS_SUCCESS;
}

// The caller's message (ANSI) as our outgoing message (UTF-8), with the plain
// addresses of every recipient.
ULONG Build(const Session& s, const MapiMessage* msg, bool requireRecipients, OutgoingMessage& out,
            std::vector<std::string>& envelope) {
    if (!msg) return MAPI_E_FAILURE;
    if (msg->nRecipCount > kMaxRecipients) return MAPI_E_TOO_MANY_RECIPIENTS;
    if (msg->nFileCount > kMaxFiles) return MAPI_E_TOO_MANY_FILES;
    if ((msg->nRecipCount && !msg->lpRecips) || (msg->nFileCount && !msg->lpFiles)) return MAPI_E_FAILURE;

    // The sender's address is the profile's; the caller's originator gives the name
    // (the assistant's name, which callers also put into the address field).
    std::string origName, origAddress;
    if (const MapiRecipDesc* o = msg->lpOriginator) {
        origName = AnsiToUtf8(o->lpszName);
        origAddress = AnsiToUtf8(o->lpszAddress);
    }
    std::string from = PlainAddress(s.profile.from);
    if (from.empty()) from = PlainAddress(origAddress);
    if (from.empty()) from = "postmaster@" + HeloName();
    out.from.address = from;
    out.from.name = origName;
    if (out.from.name.empty() && PlainAddress(origAddress).empty()) out.from.name = origAddress;
    if (!PlainAddress(out.from.name).empty()) out.from.name.clear();   // an address is no display name

    for (ULONG i = 0; i < msg->nRecipCount; ++i) {
        const MapiRecipDesc& r = msg->lpRecips[i];
        std::string name = AnsiToUtf8(r.lpszName);
        std::string address = AnsiToUtf8(r.lpszAddress);
        std::string plain = PlainAddress(address.empty() ? name : address);
        if (plain.empty()) plain = PlainAddress(name);
        if (plain.empty()) return MAPI_E_UNKNOWN_RECIPIENT;
        // Letters beyond ASCII cannot go over plain SMTP, and "?" is what a
        // letter the code page lacked became on its way to the caller: such
        // an address is no longer the one that was written, and could be
        // someone else's mailbox. Nothing is sent to it.
        const bool ascii = std::all_of(plain.begin(), plain.end(), [](char c) { return (unsigned char)c < 0x80; });
        if (!ascii || plain.find('?') != std::string::npos) return MAPI_E_UNKNOWN_RECIPIENT;
        Address a{PlainAddress(name).empty() ? name : std::string(), plain};
        switch (r.ulRecipClass) {
        case MAPI_TO: out.to.push_back(a); break;
        case MAPI_CC: out.cc.push_back(a); break;
        case MAPI_BCC: out.bcc.push_back(a); break;
        default: return MAPI_E_BAD_RECIPTYPE;
        }
        envelope.push_back(plain);
    }
    if (requireRecipients && envelope.empty()) return MAPI_E_INVALID_RECIPS;

    out.subject = AnsiToUtf8(msg->lpszSubject);
    out.text = AnsiToUtf8(msg->lpszNoteText);
    out.receiptRequested = (msg->flFlags & MAPI_RECEIPT_REQUESTED) != 0;
    // A message sent in the conversation of one read here answers it.
    if (msg->lpszConversationID)
        out.references = MessageIds(std::string_view(msg->lpszConversationID,
                                                     strnlen(msg->lpszConversationID, 64 * 1024)));
    // The type that the reader gives automatic mail marks it when sent too.
    out.automatic = msg->lpszMessageType && _stricmp(msg->lpszMessageType, kAutomaticMessageType) == 0;
    size_t total = 0;
    for (ULONG i = 0; i < msg->nFileCount; ++i) {
        ULONG rc = AddAttachment(msg->lpFiles[i].lpszPathName, msg->lpFiles[i].lpszFileName, total, out.attachments);
        if (rc != SUCCESS_SUCCESS) return rc;
    }
    int64_t now = os::NowSeconds();
    out.date = os::LocalTime(now, &out.dateOffset);
    size_t at = from.rfind('@');
    out.messageId = Maildir("").NewUniqueName() + from.substr(at);
    return SUCCESS_SUCCESS;
}

// The request the caller is answering, when it names one in the environment
// variable VXMAIL_ANSWERING ("<request>/<round>": the round tells one
// carrying-out of the request from the next); empty otherwise.
std::string AnsweringTag() {
    char tag[256];
    DWORD n = GetEnvironmentVariableA("VXMAIL_ANSWERING", tag, sizeof tag);
    return n == 0 || n >= sizeof tag ? std::string() : UsableTag(std::string(tag, n));
}

// The key of an answer under the request it answers: the same answer sent
// again under the same tag counts on, so that a request carried out again
// after a kill matches its answers one by one.
std::string AnswerKey(const std::string& tag, const OutgoingMessage& m) {
    static std::mutex lock;
    static std::map<std::string, unsigned> sent;
    static std::string round;
    std::lock_guard<std::mutex> g(lock);
    // A new round counts from the start.
    if (tag != round || sent.size() > 10000) {
        sent.clear();
        round = tag;
    }
    const size_t slash = tag.rfind('/');
    const std::string base = (slash == std::string::npos ? tag : tag.substr(0, slash)) + " " + AnswerHash(m);
    return base + "#" + std::to_string(sent[base]++);
}

// Whether the request of this identifier in the store came from the owner
// (the profile's sender address). The answers of one request ask in a row:
// the last request looked at is kept.
bool RequestFromOwner(const Session& s, const std::string& id, const std::string& owner) {
    static std::mutex lock;
    static std::string lastKey;
    static bool lastAnswer = false;
    const std::string key = s.profile.maildir + "\n" + owner + "\n" + id;
    {
        std::lock_guard<std::mutex> g(lock);
        if (key == lastKey) return lastAnswer;
    }
    StoredMessage request;
    std::string head;
    bool fromOwner = false;
    // The header is at the start: a short read finds the From field.
    if (s.store && s.store->Locate(id, request) && s.store->ReadFile(request, head, 256 * 1024)) {
        MimeReadOptions options;
        options.body = options.attachments = false;
        const MimeMessage read = ParseMime(head, options);
        fromOwner = read.hasOriginator && SameMailbox(read.originator.address, owner);
    }
    std::lock_guard<std::mutex> g(lock);
    lastKey = key;
    lastAnswer = fromOwner;
    return fromOwner;
}

// Whether a message's bounces are to reach nobody (RFC 3834): a notice of
// the client's own, and mail a machine sent on its own (an assistant's
// refusal, explanation or notice) to anyone but the owner, unless it answers
// the owner's own request. The owner's answers, and mail a person wrote,
// keep the owner's address, so that their bounces reach the owner.
bool BouncesReachNobody(const Session& s, const OutgoingMessage& m, const std::string& tag) {
    if (m.generated) return true;
    if (!m.automatic) return false;
    const std::string owner = PlainAddress(s.profile.from);
    if (owner.empty()) return true;
    bool ownerAlone = !m.to.empty() || !m.cc.empty() || !m.bcc.empty();
    for (const auto* list : {&m.to, &m.cc, &m.bcc})
        for (const Address& a : *list) ownerAlone = ownerAlone && SameMailbox(a.address, owner);
    if (ownerAlone) return false;
    if (tag.empty()) return true;
    return !RequestFromOwner(s, tag.substr(0, tag.rfind('/')), owner);
}

// Into the outbox, which is the queue: the delivery worker takes it to the
// relay, and this call returns at once, whatever the relay does. An answer to
// a named request is noted as it is queued and not queued a second time.
ULONG Deliver(const Session& s, OutgoingMessage& m, const std::vector<std::string>& envelope) {
    Maildir outbox(s.profile.outbox);
    const std::string tag = AnsweringTag();
    const std::string key = tag.empty() ? std::string() : AnswerKey(tag, m);
    AnswerJournal journal(os::Join(s.profile.outbox, kAnswerJournal));
    if (!key.empty() && journal.Has(key)) return SUCCESS_SUCCESS;   // queued by an earlier attempt
    m.writeBcc = true;
    m.nullReturnPath = BouncesReachNobody(s, m, tag);
    // The stored answer names its key and is flushed before its line is
    // noted: the line itself need not be (one flush an answer).
    m.answerKey = key;
    std::string stored = ComposeMessage(m);
    std::string id;
    auto note = [&](const std::string& unique) {
        if (!key.empty() && !journal.Note(key, unique, false)) return false;
        StopForTestIfAsked("noted");
        return true;
    };
    // The outbox's folders are made when a delivery finds them missing, not
    // looked for before each one.
    if (!outbox.Deliver(stored, false, "", id, note)) {
        if (outbox.Exists()) return MAPI_E_DISK_FULL;
        if (!outbox.Create()) return MAPI_E_FAILURE;
        if (!outbox.Deliver(stored, false, "", id, note)) return MAPI_E_DISK_FULL;
    }
    StopForTestIfAsked("queued");
    if (s.profile.smtpHost.empty() || envelope.empty()) return SUCCESS_SUCCESS;
    StartDelivery(s.profile, id);
    if (!s.implicit) return SUCCESS_SUCCESS;
    // A one-call session belongs to a program that waits for its "send" to
    // be done: it learns whether the relay took the mail, and mail the relay
    // did not take is not sent behind its back later.
    SettleDelivery(kImplicitSendWaitMs);
    StoredMessage queued;
    if (RelayFailing(s.profile) && outbox.Locate(id, queued) && outbox.Remove(queued)) return MAPI_E_FAILURE;
    return SUCCESS_SUCCESS;
}

std::vector<std::string> Split(const char* text, char delimiter) {
    std::vector<std::string> out;
    if (!text) return out;
    std::string current;
    for (const char* p = text; *p; ++p) {
        if (*p == delimiter) {
            out.push_back(current);
            current.clear();
        } else {
            current += *p;
        }
    }
    out.push_back(current);
    return out;
}

} // namespace

void StopForTestIfAsked(const char* step) {
    char asked[64];
    const DWORD n = GetEnvironmentVariableA("VINDALEX_TEST_STOP", asked, sizeof asked);
    if (n == 0 || n >= sizeof asked) return;
    int nth = 1;
    if (char* hash = strchr(asked, '#')) {
        *hash = '\0';
        nth = atoi(hash + 1);
    }
    if (strcmp(asked, step) != 0) return;
    static std::atomic<int> reached{0};   // one step is asked for per run
    if (++reached < nth) return;
    TerminateProcess(GetCurrentProcess(), 86);
}

ULONG SendMessage(const Session& s, const MapiMessage* msg, FLAGS flags) {
    MapiMessage addressed{};
    MapiRecipDesc self{};
    std::string selfAddress = PlainAddress(s.profile.from);
    if (msg && (flags & MAPI_DIALOG) && msg->nRecipCount == 0 && !selfAddress.empty()) {
        addressed = *msg;
        self.ulRecipClass = MAPI_TO;
        self.lpszAddress = const_cast<char*>(selfAddress.c_str());
        addressed.nRecipCount = 1;
        addressed.lpRecips = &self;
        msg = &addressed;
    }
    OutgoingMessage m;
    std::vector<std::string> envelope;
    ULONG rc = Build(s, msg, true, m, envelope);
    if (rc != SUCCESS_SUCCESS) return rc;
    return Deliver(s, m, envelope);
}

ULONG SaveMessage(const Session& s, const MapiMessage* msg, char* messageId) {
    if (!messageId) return MAPI_E_FAILURE;
    OutgoingMessage m;
    std::vector<std::string> envelope;
    ULONG rc = Build(s, msg, false, m, envelope);
    if (rc != SUCCESS_SUCCESS) return rc;
    CivilTime given;
    if (msg->lpszDateReceived && ParseMapiDate(msg->lpszDateReceived, given)) {
        int64_t utc = os::FromLocalTime(given);
        m.date = os::LocalTime(utc, &m.dateOffset);
    }
    m.writeBcc = true;
    std::string bytes = ComposeMessage(m);
    Maildir store(s.profile.maildir);
    if (*messageId) {
        if (strlen(messageId) > 511) return MAPI_E_INVALID_MESSAGE;
        StoredMessage existing;
        if (!store.Locate(messageId, existing)) return MAPI_E_INVALID_MESSAGE;
        return store.Replace(existing, bytes) ? SUCCESS_SUCCESS : MAPI_E_FAILURE;
    }
    std::string id;
    bool unread = (msg->flFlags & MAPI_UNREAD) != 0;
    if (!store.Deliver(bytes, true, unread ? "" : "S", id)) return MAPI_E_DISK_FULL;
    std::memcpy(messageId, id.c_str(), id.size() + 1);
    return SUCCESS_SUCCESS;
}

ULONG SendDocuments(const Session& s, const char* delimiters, const char* paths, const char* names) {
    char delimiter = delimiters && *delimiters ? *delimiters : ';';
    std::vector<std::string> pathList = Split(paths, delimiter);
    std::vector<std::string> nameList = Split(names, delimiter);
    MapiMessage msg{};
    std::vector<MapiFileDesc> files;
    for (size_t i = 0; i < pathList.size(); ++i) {
        if (pathList[i].empty()) continue;
        MapiFileDesc f{};
        f.nPosition = ULONG(-1);
        f.lpszPathName = const_cast<char*>(pathList[i].c_str());
        if (i < nameList.size() && !nameList[i].empty()) f.lpszFileName = const_cast<char*>(nameList[i].c_str());
        files.push_back(f);
    }
    if (files.empty()) return MAPI_E_ATTACHMENT_NOT_FOUND;
    msg.nFileCount = ULONG(files.size());
    msg.lpFiles = files.data();
    // With no one to address it to, the note waits in the outbox for the user.
    OutgoingMessage m;
    std::vector<std::string> envelope;
    ULONG rc = Build(s, &msg, false, m, envelope);
    if (rc != SUCCESS_SUCCESS) return rc;
    return Deliver(s, m, envelope);
}

} // namespace vxmail
