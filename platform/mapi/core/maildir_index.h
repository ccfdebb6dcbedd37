// The sorted listing of a Maildir kept between calls, so that finding and
// reading a message does not list a large box again and again.
//
// The listing is kept compactly, as a large box is kept for as long as the
// program runs: per message a fixed record (time, folder, flags, where its
// file name lies in one shared block of names), its place in the store order
// (an index in a sorted array) and in a hash of identifiers; the identifier
// and the flags are read off the file name when asked for. That is the file
// name and about 40 bytes a message, nothing else.
//
// Each message also keeps when the store first listed it (a monotonic count),
// so that a walk can leave out mail that came after a given moment. A message
// keeps that moment when it moves (new/ -> cur/, a flag change) by this store
// or by another program: a file that comes under an identifier the listing
// holds, or held until a recent listing found it gone, is that message. A
// listing that races another program's rename can see the message in neither
// folder (the old name gone when the file is looked at, the new one where the
// listing has passed); it is found at the next, with its first moment. A
// folder listed again is read one file at a time and merged by its difference
// (files that came, went or changed), so a call costs the listing of the
// folders that changed and a pass over the order arrays, never a copy of the
// whole box.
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
// such a move could hide is another program's change that shares its stamp:
// one within the same tick of the file system's clock, or one made between
// the rename and the read of the folder's new time. Two looks catch that
// without listing the large cur/:
//  - new/ (where new mail lands, and few files stay) has its names compared
//    with the listing once, at the first call after the move's stamp has
//    passed (kFineSettleTicks, or a second where stamps are whole seconds):
//    a request that lands just after the store's move is found at the next
//    call, not when the box has been quiet. The comparison lists nothing
//    unless a name came or went; it is made at most once per move (moves in
//    a row share one per kCompareGapTicks), and no more once made after the
//    stamp settled;
//  - a message gone from where the listing had it (from new/, or found
//    missing when read) tells that another program moved it: its folders are
//    looked at again at the next call.
// On a coarsely stamped file system new/ is compared once more, and cur/
// looked at, when they settle, as a stamp there may span two seconds.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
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
    // At most one comparison of new/'s names owed to the store's own moves in
    // this long: less than a mail tick, so that the next tick makes it.
    static constexpr int64_t kCompareGapTicks = 2000000LL;   // 200 ms
    // A message found gone keeps its first listing for this many folder
    // listings after: a listing that raced another program's rename misses
    // it once (the folder changed meanwhile, so the next call lists it again),
    // and it is back at the next; a few more for renames in a row.
    static constexpr unsigned kGoneListings = 8;
    // At most this many messages found gone are kept; the latest to go stay.
    static constexpr size_t kGoneKept = 4096;

    // A message of the listing; valid until the next Refresh, Moved or Missing.
    using Slot = uint32_t;
    static constexpr Slot kNone = ~Slot(0);

    explicit MaildirIndex(std::string root) : m_root(std::move(root)) {}
    MaildirIndex(const MaildirIndex&) = delete;
    MaildirIndex& operator=(const MaildirIndex&) = delete;

    // Lists again the folders that changed (or may have). False when a folder cannot be read.
    bool Refresh();
    // The first message of an identifier in store order, as of the last Refresh; kNone when none.
    Slot Find(const std::string& id) const;
    // The message following `after` in store order (the first when kNone), skipping
    // trashed messages and, with unreadOnly, those flagged seen. Messages first
    // listed at or after listedBefore are skipped too. kNone at the end.
    Slot Next(Slot after, bool unreadOnly, int64_t listedBefore = INT64_MAX) const;
    StoredMessage Message(Slot s) const;
    std::string IdOf(Slot s) const;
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
    // Comparisons of new/'s names with the listing that found it as listed
    // (one that found a change counts as a listing instead).
    unsigned Checks() const { return m_checks; }
    // Messages listed, and the bytes the listing keeps for them (and for
    // those recently found gone).
    size_t Count() const { return m_order.size(); }
    size_t KeptBytes() const;

    // The clock the index reads (100-ns ticks since 1970); tests set their own.
    using Clock = int64_t (*)();
    static void SetClock(Clock clock);
    static int64_t Now();

private:
    enum : uint8_t { kLive = 1, kSeen = 2, kTrashed = 4, kMarked = 8 };
    struct Record {
        int64_t modified;   // the file's time: its place in store order
        int64_t listed;     // os::MonotonicCount() when the store first listed it
        uint32_t name;      // where its file name starts in m_names
        uint16_t length;    // and its length
        uint8_t folder;     // index of m_folders
        uint8_t bits;
    };
    enum class State { Unlisted, Recent, Settled, Patched };
    struct Folder {
        const char* name;
        State state = State::Unlisted;
        int64_t stamp = 0;   // the folder's modification time the listing belongs to
        bool suspect = false;   // another program moved a message of it: look again
        // The store's own move gave the stamp: another program's change may
        // share it, so new/'s names are compared once the stamp has passed.
        bool compare = false;
        size_t files = 0;
    };

    bool NeedsListing(const Folder& f, int64_t modified, int64_t now) const;
    // Whether new/, as the store's own moves left it, is due for a comparison of its names.
    bool CompareDue(const Folder& f, int64_t modified, int64_t now) const;
    // Compares new/'s names with the listing; takes them in when any came or
    // went. False when it cannot be read.
    bool Compare(Folder& f, int64_t modified, int64_t now);
    // Lists (or looks at) one folder that needs it. False when it cannot be read.
    bool Update(Folder& f, int64_t modified, int64_t now);
    // A folder listed again, taken in by its difference. False when it cannot be read.
    bool Relist(unsigned folder, bool& gone);
    // The cheaper look at a folder that only this store's moves are known to have changed.
    bool Recheck(unsigned folder, bool& gone);
    // Takes in the names a look at a folder found.
    void TakeNames(unsigned folder, const std::vector<std::string>& names, bool& gone);
    // After a listing or a look made at listedAt, the folder's stamp and state.
    void Looked(Folder& f, int64_t modified, int64_t listedAt, bool gone);
    // A file seen by a listing: marked when known as it is, else taken in.
    void Listed(unsigned folder, std::string_view name, int64_t modified, bool knownTime);
    // When the message of an identifier was first listed: a live record of it,
    // or one a recent listing found gone (then forgotten: it is back); else now.
    int64_t FirstListed(std::string_view id);
    // Notes a message found gone, within the bound of m_gone.
    void NoteGone(std::string id, int64_t listed);
    // Forgets the messages gone longer than kGoneListings listings ago.
    void ForgetGone();
    // Drops the folder's files the listing did not mark; true when any went.
    bool DropUnmarked(unsigned folder);

    std::string_view NameOf(const Record& r) const { return std::string_view(m_names).substr(r.name, r.length); }
    // The identifier of a record; `scratch` holds it when it had to be made.
    std::string_view IdView(const Record& r, std::string& scratch) const;
    bool Before(Slot a, Slot b) const;
    Slot FindFile(unsigned folder, std::string_view name) const;
    void Add(unsigned folder, std::string_view name, int64_t modified, int64_t listed);
    void Drop(Slot s);
    // Takes in the records added and dropped since the last call: the order
    // arrays, the free records, the block of names.
    void Settle();
    void TableInsert(Slot s);
    void TableErase(Slot s);
    size_t HomeOf(Slot s) const;
    Folder* FolderNamed(const std::string& name);

    std::string m_root;
    Folder m_folders[2] = {{"new"}, {"cur"}};
    std::vector<Record> m_records;
    std::vector<Slot> m_free;      // records to use again
    std::vector<Slot> m_dropped;   // dropped since Settle: still in the order arrays
    std::vector<Slot> m_added;     // added since Settle: not yet in them
    std::string m_names;
    size_t m_deadNames = 0;        // bytes of m_names no record uses
    std::vector<Slot> m_order;     // every message, in store order
    std::vector<Slot> m_unread;    // not trashed, not seen, in store order
    std::vector<Slot> m_table;     // open hash by identifier: slot + 1, 0 = empty
    int64_t m_listingAt = 0;       // os::MonotonicCount() as the current listing began
    // Identifiers listings found gone, with their first listing: one moved by
    // another program comes back in the other folder at the same refresh, or
    // at a later one where a listing raced the move and saw it in neither
    // folder. Each is kept until a listing finds it again, or for
    // kGoneListings listings after; at most kGoneKept, the latest to go.
    struct Gone {
        int64_t listed;
        unsigned at;   // m_listings when it went
    };
    std::unordered_map<std::string, Gone> m_gone;
    unsigned m_goneFullAt = ~0u;   // m_listings at which m_gone was full of that listing's own
    unsigned m_goneSweptAt = 0;    // m_listings when m_gone was last rid of what it no longer needs
    unsigned m_listings = 0;
    unsigned m_checks = 0;
    int64_t m_comparedAt = 0;      // Now() at the last comparison of new/'s names
};

} // namespace vxmail
