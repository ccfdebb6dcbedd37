// The requests taken from the mail box and not yet carried out: marked read
// as soon as they are seen, so that an action working through unread mail
// (a forward, a summary, a listing) never takes them for the user's mail,
// and kept on disk until the engine starts on them, so that a run that ends
// in between loses none of them.
//
// Only what the box could not give back is flushed to the disk: a request
// listed before it is marked read. A start on a request, its removal once
// done, and the listing of a request that stays unread until it is answered
// are written for the next start to find after the program ended, but not
// flushed: what a power loss takes of them, the box and the mail client's
// answer journal give back (the request is still unread, or it is carried
// out again and its answers already noted are not sent twice).
#pragma once

#include "fx/fx.h"

#include <vector>

class CPendingRequests {
public:
    enum {
        MAX_PENDING = 1000,   // more wait unread in the box for a later round
        MAX_ID_LENGTH = 511,  // a message identifier of Simple MAPI's long form
        MAX_ATTEMPTS = 3,     // starts on one request before it is given up
    };

    // Where the list is kept (empty: in memory only); the list kept there by
    // an earlier run is read, and a half-written copy of it removed.
    void Open(const CString& path);
    bool IsOpen() const { return m_bOpen; }

    bool Contains(const CString& id) const;
    // Notes the identifier on disk, flushed; false when it could not be noted
    // (full, or the disk refused), and then the request must be left in the box.
    bool Add(const CString& id);
    // The same for several at once, in one write: all of them, or (false) none.
    bool AddAll(const std::vector<CString>& ids);
    // Room left for Add.
    int Room() const { return MAX_PENDING - GetCount(); }
    void Remove(const CString& id);
    bool IsEmpty() const { return m_ids.empty(); }
    CString Front() const { return m_ids.empty() ? CString() : m_ids.front(); }
    int GetCount() const { return static_cast<int>(m_ids.size()); }
    // The engine starts on a request: its attempts so far go up by one (it
    // is added when missing) and are noted on disk, unflushed: a request it
    // adds must still be unread in the box. Returns the new count.
    int Begin(const CString& id);
    // Lists a request a run had begun on and left unread in the box, with
    // its attempts so far (written, not flushed: the box still keeps it);
    // false when it could not be listed.
    bool Resume(const CString& id, int attempts) { return Contains(id) || Append(id, attempts, false); }
    // How often the engine started on it (0: not yet, or not listed).
    int Attempts(const CString& id) const;
    // Started too often: it stays listed as given up (flushed), for the
    // engine to mark read without carrying it out.
    void GiveUp(const CString& id);
    bool GivenUp(const CString& id) const { return Attempts(id) >= MAX_ATTEMPTS; }

private:
    bool Save(bool flush) const;
    // Lists a new identifier with its attempts and notes the list on disk.
    bool Append(const CString& id, int attempts, bool flush);
    int IndexOf(const CString& id) const;

    CString m_path;
    bool m_bOpen = false;
    std::vector<CString> m_ids;
    std::vector<int> m_attempts;   // beside m_ids
};
