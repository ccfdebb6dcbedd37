// The sorted listing of a Maildir kept between calls, so that finding and
// reading a message does not list a large box again and again.
//
// The listing is kept incrementally: an ordered set in store order, a hash from
// identifier to its messages and one from file name to entry per folder. A
// folder listed again is merged by its difference (files that came, went or
// changed), so a call costs the listing of the folders that changed plus the
// few entries that moved, never a sort or a copy of the whole box.
//
// A folder is listed again only when its modification time changed, and only
// by a change this store did not make itself. A folder's time tells a change
// only as finely as the file system stamps it: two changes within one stamp
// leave it as it was. So a listing is trusted only when it was made a stamp's
// width after the folder's time (kFineSettleTicks where times carry fractions
// of a second, kSettleTicks where they come in whole seconds); a finely
// stamped folder that has just changed is waited for that long (two
// hundredths of a second) and listed once, a coarsely stamped one is listed
// on every call until it settles, as is a folder of a few files (the wait
// would cost more than the listings).
// A move made through this store (marking a message seen) updates the listing
// in place and takes the folders' new times as its own, listing nothing. What
// such a move could hide is another program's change within the same stamp;
// two looks catch that without listing the large cur/:
//  - new/ (where new mail lands, and few files stay) is looked at once, names
//    only, when it has been quiet for kSettleTicks after the store's moves;
//  - a message gone from where the listing had it (from new/, or found
//    missing when read) tells that another program moved it: its folders are
//    looked at again at the next call.
// On a coarsely stamped file system both folders are looked at once more when
// they settle, as a stamp there spans seconds.
#pragma once
#include <cstdint>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "maildir.h"

namespace vxmail {

// Store order: delivery time (the file's modification time), then identifier, then folder.
bool StoreOrder(const StoredMessage& a, const StoredMessage& b);
// The messages of one folder ("new" or "cur") of the store at root, unsorted.
bool ListFolder(const std::string& root, const char* folder, std::vector<StoredMessage>& out);

class MaildirIndex {
public:
    static constexpr int64_t kSettleTicks = 2 * 10000000LL;    // 2 s in 100-ns ticks
    // Two clock ticks of a kernel that stamps at 100 Hz, the coarsest of the
    // fine stamps: a request that lands waits no longer for its listing.
    static constexpr int64_t kFineSettleTicks = 200000LL;      // 20 ms
    // A folder of at most this many files is cheaper to list again than to wait for.
    static constexpr size_t kQuickListFiles = 100;

    explicit MaildirIndex(std::string root) : m_root(std::move(root)) {}
    MaildirIndex(const MaildirIndex&) = delete;
    MaildirIndex& operator=(const MaildirIndex&) = delete;

    // Lists again the folders that changed (or may have). False when a folder cannot be read.
    bool Refresh();
    // The first message of an identifier in store order, as of the last Refresh; null when none.
    const StoredMessage* Find(const std::string& id) const;
    // The message following `after` in store order (the first when null), skipping
    // trashed messages and, with unreadOnly, those flagged seen. Null at the end.
    const StoredMessage* Next(const StoredMessage* after, bool unreadOnly) const;
    // Which folders Refresh would keep as they are (bit 0 new/, bit 1 cur/).
    unsigned CurrentFolders();
    // A message this store moved (marked seen): `was` takes its new place `now`.
    // `current` is CurrentFolders() just before the move: the listings of those
    // folders take the move in without being listed again.
    void Moved(const StoredMessage& was, const StoredMessage& now, unsigned current);
    // A message's file was not where the listing had it: another program moved
    // it, so the folders are looked at again at the next Refresh.
    void Missing(const StoredMessage& m);
    // Folder listings made so far (new/ and cur/ count one each; a look at the names counts too).
    unsigned Listings() const { return m_listings; }

    // The clock the index reads (100-ns ticks since 1970); tests set their own.
    using Clock = int64_t (*)();
    static void SetClock(Clock clock);

private:
    // Store order, with the file name last so that every file has a place of its own.
    struct Before {
        bool operator()(const StoredMessage& a, const StoredMessage& b) const;
        bool operator()(const StoredMessage* a, const StoredMessage* b) const { return (*this)(*a, *b); }
    };
    using Entries = std::set<StoredMessage, Before>;
    using Entry = Entries::const_iterator;
    struct File {
        Entry entry;
        unsigned pass;   // the last listing that saw it
    };
    enum class State { Unlisted, Recent, Settled, Patched };
    struct Folder {
        const char* name;
        State state = State::Unlisted;
        int64_t stamp = 0;   // the folder's modification time the listing belongs to
        bool suspect = false;   // another program moved a message of it: look again
        std::unordered_map<std::string, File> files;   // by file name
    };

    bool NeedsListing(const Folder& f, int64_t modified, int64_t now) const;
    // Lists (or looks at) one folder that needs it. False when it cannot be read.
    bool Update(Folder& f, int64_t modified, int64_t now);
    // A folder listed again, taken in by its difference. False when it cannot be read.
    bool Relist(Folder& f, bool& gone);
    // The cheaper look at a folder that only this store's moves are known to have changed.
    bool Recheck(Folder& f, bool& gone);
    // Drops the folder's files the listing `pass` did not see and takes in those that arrived.
    // Returns whether files went that the listing had.
    bool Apply(Folder& f, unsigned pass, std::vector<StoredMessage>& arrived);
    void Insert(Folder& f, StoredMessage m);
    void Erase(Entry e);   // leaves the folder's file map to the caller
    Folder* FolderNamed(const std::string& name);

    std::string m_root;
    Folder m_folders[2] = {{"new", State::Unlisted, 0, false, {}}, {"cur", State::Unlisted, 0, false, {}}};
    Entries m_entries;
    std::set<const StoredMessage*, Before> m_visible;   // not trashed
    std::set<const StoredMessage*, Before> m_unread;    // not trashed, not seen
    // Usually one message per identifier; two while another program moves one.
    std::unordered_map<std::string, std::vector<const StoredMessage*>> m_byId;
    unsigned m_pass = 0;
    unsigned m_listings = 0;
};

} // namespace vxmail
