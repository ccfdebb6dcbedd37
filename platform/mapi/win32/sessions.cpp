#include "sessions.h"

#include <map>
#include <set>
#include <mutex>

#include <windows.h>
#include <mapi.h>

#include "../core/answer_journal.h"
#include "../core/mail_os.h"
#include "../core/maildir.h"
#include "delivery.h"
#include "mail_operations.h"

namespace vxmail {

namespace {
constexpr unsigned kLastLogoffWaitMs = 30000;
std::mutex g_lock;
std::map<unsigned long, SessionPtr>& Table() {
    static std::map<unsigned long, SessionPtr> table;
    return table;
}
unsigned long g_next = 0;

// The store of a Maildir, one per folder for as long as a session holds it:
// every session of the process (the program's own and each plug-in's) finds
// mail through the same listing, and a message one of them marks seen is a
// move the others know of, not another program's change that lists the box
// again.
std::shared_ptr<Maildir> StoreOf(const std::string& root) {
    static std::mutex lock;
    static std::map<std::string, std::weak_ptr<Maildir>> stores;
    std::lock_guard<std::mutex> g(lock);
    for (auto it = stores.begin(); it != stores.end();) {
        if (it->second.expired())
            it = stores.erase(it);
        else
            ++it;
    }
    std::shared_ptr<Maildir> store = stores[root].lock();
    if (!store) {
        store = std::make_shared<Maildir>(root);
        stores[root] = store;
    }
    return store;
}

// Whether this process has yet to clear what killed runs left in a folder's
// tmp/: once per folder is enough, since the runs that left it ended before
// this one began (each plug-in logs on for itself, often once a request).
bool FirstLookAt(const std::string& folder) {
    static std::mutex lock;
    static std::set<std::string> looked;
    std::lock_guard<std::mutex> g(lock);
    if (looked.size() > 1000) looked.clear();
    return looked.insert(folder).second;
}

unsigned long Logon(const char* name, const char* password, SessionPtr& out, bool implicit = false) {
    auto s = std::make_shared<Session>();
    s->implicit = implicit;
    if (!LoadProfile(name ? name : "", s->profile)) return MAPI_E_LOGIN_FAILURE;
    if (!s->profile.password.empty() && s->profile.password != (password ? password : "")) return MAPI_E_LOGIN_FAILURE;
    s->store = StoreOf(s->profile.maildir);
    if (!s->store->Exists() && !s->store->Create()) return MAPI_E_LOGIN_FAILURE;
    out = std::move(s);
    return SUCCESS_SUCCESS;
}
} // namespace

unsigned long OpenSession(const char* profile, const char* password, unsigned long* handle) {
    if (!handle) return MAPI_E_FAILURE;
    *handle = 0;
    SessionPtr s;
    unsigned long rc = Logon(profile, password, s);
    if (rc != SUCCESS_SUCCESS) return rc;
    // What a run that was killed left half-written: a message never stored,
    // an answer never sent (MAPISendMail had not returned), attachment copies.
    if (FirstLookAt("store " + s->profile.maildir)) s->store->RemoveAbandonedFiles();
    Maildir outbox(s->profile.outbox);
    if (!s->profile.outbox.empty() && FirstLookAt("outbox " + s->profile.outbox) && outbox.Exists()) {
        // An answer noted before the kill had been written whole: it goes out.
        AnswerJournal journal(os::Join(s->profile.outbox, kAnswerJournal));
        outbox.RemoveAbandonedFiles([&](const std::string& name) { return journal.Noted(name); });
        // An answer that waits names itself, should a power loss have taken its line.
        journal.RestoreFrom({os::Join(s->profile.outbox, "new"), os::Join(s->profile.outbox, kSendingFolder),
                             os::Join(s->profile.outbox, kRelayedFolder)});
    }
    // Mail that waits in the outbox goes on its way.
    StartDelivery(s->profile);
    static std::once_flag attachments;
    std::call_once(attachments, RemoveAbandonedAttachmentFiles);
    std::lock_guard<std::mutex> g(g_lock);
    if (Table().size() >= kMaxSessions) return MAPI_E_TOO_MANY_SESSIONS;
    if (g_next == 0) g_next = 0x1000 + (GetTickCount() & 0xFFF) * 16;   // handles differ between runs
    unsigned long h;
    do {
        h = ++g_next;
    } while (h == 0 || Table().count(h));
    Table()[h] = std::move(s);
    *handle = h;
    return SUCCESS_SUCCESS;
}

unsigned long CloseSession(unsigned long handle) {
    bool last = false;
    {
        std::lock_guard<std::mutex> g(g_lock);
        if (!Table().erase(handle)) return MAPI_E_INVALID_SESSION;
        last = Table().empty();
    }
    // The process's last session: what it queued gets a while to go out, in
    // case the process ends now - as long as the relay takes it (a relay that
    // fails, or sends nothing for a few seconds, is not waited for; the
    // outbox keeps the mail for the next run).
    if (last) SettleDelivery(kLastLogoffWaitMs);
    return SUCCESS_SUCCESS;
}

unsigned long SessionFor(unsigned long handle, bool allowImplicit, SessionPtr& out) {
    if (handle == 0) {
        if (!allowImplicit) return MAPI_E_INVALID_SESSION;
        return Logon("", nullptr, out, true);
    }
    std::lock_guard<std::mutex> g(g_lock);
    auto it = Table().find(handle);
    if (it == Table().end()) return MAPI_E_INVALID_SESSION;
    out = it->second;
    return SUCCESS_SUCCESS;
}

} // namespace vxmail
