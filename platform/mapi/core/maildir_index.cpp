#include "maildir_index.h"

#include <algorithm>
#include <cstring>

#include "mail_os.h"

namespace vxmail {

bool StoreOrder(const StoredMessage& a, const StoredMessage& b) {
    if (a.modified != b.modified) return a.modified < b.modified;
    if (a.id != b.id) return a.id < b.id;
    return a.folder < b.folder;
}

namespace {

StoredMessage MessageOf(const char* folder, std::string fileName, int64_t modified) {
    StoredMessage m;
    m.id = Maildir::IdOf(fileName);
    m.folder = folder;
    m.flags = folder[0] == 'c' ? Maildir::FlagsOf(fileName) : std::string();
    m.fileName = std::move(fileName);
    m.modified = modified;
    return m;
}

bool Hidden(const std::string& name) { return name.empty() || name[0] == '.'; }   // not a message

// The identifier of a file name; `scratch` holds it when it had to be made.
std::string_view IdOfName(std::string_view name, std::string& scratch) {
    const std::string_view unique = name.substr(0, name.find(':'));
    if (unique.size() <= Maildir::kMaxIdLength) return unique;
    scratch = Maildir::IdOf(std::string(name));
    return scratch;
}

} // namespace

bool ListFolder(const std::string& root, const char* folder, std::vector<StoredMessage>& out) {
    std::vector<os::FileEntry> files;
    if (!os::ListFiles(os::Join(root, folder), files)) return false;
    for (os::FileEntry& f : files)
        if (!Hidden(f.name)) out.push_back(MessageOf(folder, std::move(f.name), f.modified));
    return true;
}

namespace {

MaildirIndex::Clock g_clock = nullptr;

} // namespace

int64_t MaildirIndex::Now() { return g_clock ? g_clock() : os::NowTicks(); }

namespace {

// A time with a fraction of a second comes from a file system that stamps finely.
bool Fine(int64_t stamp) { return stamp % 10000000 != 0; }

int64_t SettleOf(int64_t stamp) { return Fine(stamp) ? MaildirIndex::kFineSettleTicks : MaildirIndex::kSettleTicks; }

// How long after a stamp a change can still share it: where stamps come in
// whole seconds, the rest of that second (a stamp of two seconds is left to
// SettleOf).
int64_t TickOf(int64_t stamp) { return Fine(stamp) ? MaildirIndex::kFineSettleTicks : 10000000; }

bool NotAMessage(std::string_view name) { return name.empty() || name[0] == '.' || name.size() > 0xFFFF; }

} // namespace

void MaildirIndex::SetClock(Clock clock) { g_clock = clock; }

bool MaildirIndex::NeedsListing(const Folder& f, int64_t modified, int64_t now) const {
    if (f.suspect) return true;
    switch (f.state) {
    case State::Unlisted:
    case State::Recent: return true;
    case State::Settled: return modified != f.stamp;
    case State::Patched:
        if (modified != f.stamp) return true;
        if (now - modified <= kSettleTicks) return false;
        // Quiet since the store's own moves: new/ has its names compared
        // (CompareDue); cur/ is looked at once, only where a stamp spans seconds.
        return &f != &m_folders[0] && !Fine(modified);
    }
    return true;
}

bool MaildirIndex::CompareDue(const Folder& f, int64_t modified, int64_t now) const {
    if (&f != &m_folders[0] || f.state != State::Patched || modified != f.stamp) return false;
    // Quiet since the store's moves: once, whatever came before.
    if (now - modified > kSettleTicks) return true;
    // A look made before the stamp has passed could miss a change still to
    // come within it: the comparison waits for the first call after. Moves
    // in a row (a walk marking each message seen) share one comparison per
    // kCompareGapTicks, so a walk over a full new/ costs a pass over its
    // names per stretch of time, not per message.
    return f.compare && now - modified > TickOf(modified) &&
           (now - m_comparedAt >= kCompareGapTicks || now < m_comparedAt);
}

bool MaildirIndex::Compare(Folder& f, int64_t modified, int64_t now) {
    const unsigned index = unsigned(&f - m_folders);
    const int64_t listingAt = os::MonotonicCount();
    std::vector<std::string> names;
    if (!os::ListNames(os::Join(m_root, f.name), names)) return false;
    m_comparedAt = now;
    // As listed when every name is known and as many: names only, and no
    // pass over the rest of the box.
    size_t known = 0;
    bool same = true;
    for (const std::string& name : names) {
        if (NotAMessage(name)) continue;
        if (FindFile(index, name) == kNone) {
            same = false;
            break;
        }
        ++known;
    }
    if (same && known == f.files) {
        ++m_checks;
        f.compare = false;
        if (now - modified > SettleOf(modified)) f.state = State::Settled;
        return true;
    }
    m_listingAt = listingAt;
    ++m_listings;
    bool gone = false;
    TakeNames(index, names, gone);
    Looked(f, modified, now, gone);
    return true;
}

bool MaildirIndex::Refresh() {
    struct Forget {
        MaildirIndex& index;
        ~Forget() { index.ForgetGone(); }
    } forget{*this};
    for (Folder& f : m_folders) {
        const int64_t now = Now();
        // The time is read before the listing: a change made while listing
        // moves it on, and the next call lists again.
        int64_t modified = 0;
        if (!os::ModifiedTime(os::Join(m_root, f.name), modified)) return false;
        const bool ok = NeedsListing(f, modified, now) ? Update(f, modified, now)
                        : CompareDue(f, modified, now) ? Compare(f, modified, now)
                                                         : true;
        if (!ok) {
            f.state = State::Unlisted;
            return false;
        }
    }
    return true;
}

bool MaildirIndex::Update(Folder& f, int64_t modified, int64_t now) {
    // Unchanged since the listing (the store's own moves, or a message found
    // gone): only a change within the same stamp is left to find.
    const bool recheck = (f.state == State::Patched || f.state == State::Settled) && modified == f.stamp;
    const bool large = f.state == State::Unlisted || f.files > kQuickListFiles;
    if (!recheck && large && Fine(modified) && now >= modified && now - modified <= kFineSettleTicks) {
        // Changed a moment ago: a listing made once the stamp has passed holds
        // every change the stamp stands for, so it is made once, not again.
        // A folder of a few files (new/, where mail lands) is listed at once
        // instead, and again on each call until it settles: cheaper than the
        // wait, which every request that lands would pay.
        os::Pause(unsigned((modified + kFineSettleTicks - now) / 10000) + 1);
        if (!os::ModifiedTime(os::Join(m_root, f.name), modified)) return false;
    }
    const int64_t listedAt = Now();
    m_listingAt = os::MonotonicCount();
    ++m_listings;
    bool gone = false;
    const unsigned index = unsigned(&f - m_folders);
    if (!(recheck ? Recheck(index, gone) : Relist(index, gone))) return false;
    Looked(f, modified, listedAt, gone);
    return true;
}

void MaildirIndex::Looked(Folder& f, int64_t modified, int64_t listedAt, bool gone) {
    f.suspect = false;
    // A look made before the stamp passed leaves the folder Recent: it is
    // looked at again until it settles, so no comparison is owed.
    f.compare = false;
    f.stamp = modified;
    f.state = listedAt - modified > SettleOf(modified) ? State::Settled : State::Recent;
    // A message that left new/ without this store moved it was taken by
    // another program, most likely into cur/: cur/ is looked at too, even
    // when the move hid in the stamp of one of the store's own.
    if (gone && &f == &m_folders[0]) m_folders[1].suspect = true;
}

bool MaildirIndex::Relist(unsigned folder, bool& gone) {
    // One file at a time: a large folder is never held whole beside the listing.
    const bool ok = os::ForEachFile(os::Join(m_root, m_folders[folder].name),
                                    [&](const char* name, int64_t modified) { Listed(folder, name, modified, true); });
    if (!ok) {
        // What this listing marked stays; the folder is listed whole again.
        for (Record& r : m_records) r.bits &= uint8_t(~kMarked);
        Settle();
        return false;
    }
    gone = DropUnmarked(folder);
    Settle();
    return true;
}

bool MaildirIndex::Recheck(unsigned folder, bool& gone) {
    // Names only: in a large folder, looking at each file costs ten times the
    // names. A file that came or went is found; what it would miss is a message
    // written again under its own name within that same stamp, a thing Maildir
    // writers do not do (messages are written once, then only renamed).
    const std::string dir = os::Join(m_root, m_folders[folder].name);
    std::vector<std::string> names;
    if (!os::ListNames(dir, names)) return false;
    TakeNames(folder, names, gone);
    return true;
}

void MaildirIndex::TakeNames(unsigned folder, const std::vector<std::string>& names, bool& gone) {
    for (const std::string& name : names) Listed(folder, name, 0, false);
    gone = DropUnmarked(folder);
    Settle();
}

void MaildirIndex::Listed(unsigned folder, std::string_view name, int64_t modified, bool knownTime) {
    if (NotAMessage(name)) return;
    const Slot known = FindFile(folder, name);
    if (known != kNone && (!knownTime || m_records[known].modified == modified)) {
        m_records[known].bits |= kMarked;
        return;
    }
    if (!knownTime) {
        const std::string path = os::Join(os::Join(m_root, m_folders[folder].name), std::string(name));
        // Gone meanwhile, or a folder: the next listing sees.
        if (!os::ModifiedTime(path, modified) || os::IsDirectory(path)) return;
    }
    std::string scratch;
    const int64_t listed = known != kNone ? m_records[known].listed : FirstListed(IdOfName(name, scratch));
    if (known != kNone) Drop(known);   // written again under the same name
    Add(folder, name, modified, listed);
    m_records[m_added.back()].bits |= kMarked;
}

bool MaildirIndex::DropUnmarked(unsigned folder) {
    bool gone = false;
    for (Slot s = 0; s < m_records.size(); ++s) {
        Record& r = m_records[s];
        if (!(r.bits & kLive) || r.folder != folder) continue;
        if (r.bits & kMarked) {
            r.bits &= uint8_t(~kMarked);
            continue;
        }
        gone = true;
        std::string scratch;
        NoteGone(std::string(IdView(r, scratch)), r.listed);
        Drop(s);
    }
    return gone;
}

std::string_view MaildirIndex::IdView(const Record& r, std::string& scratch) const {
    return IdOfName(NameOf(r), scratch);
}

std::string MaildirIndex::IdOf(Slot s) const {
    std::string scratch;
    return std::string(IdView(m_records[s], scratch));
}

StoredMessage MaildirIndex::Message(Slot s) const {
    const Record& r = m_records[s];
    return MessageOf(m_folders[r.folder].name, std::string(NameOf(r)), r.modified);
}

bool MaildirIndex::Before(Slot a, Slot b) const {
    const Record& x = m_records[a];
    const Record& y = m_records[b];
    if (x.modified != y.modified) return x.modified < y.modified;
    std::string sx, sy;
    const std::string_view ix = IdView(x, sx), iy = IdView(y, sy);
    if (ix != iy) return ix < iy;
    if (x.folder != y.folder) return std::strcmp(m_folders[x.folder].name, m_folders[y.folder].name) < 0;
    return NameOf(x) < NameOf(y);
}

namespace {

size_t HashOf(std::string_view id) {
    uint64_t h = 1469598103934665603ull;
    for (unsigned char c : id) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return size_t(h ^ (h >> 29));
}

} // namespace

size_t MaildirIndex::HomeOf(Slot s) const {
    std::string scratch;
    return HashOf(IdView(m_records[s], scratch)) & (m_table.size() - 1);
}

void MaildirIndex::TableInsert(Slot s) {
    // At most half full, so that a probe ends soon.
    if ((m_order.size() + m_added.size() + 1) * 2 > m_table.size()) {
        // Grow before taking s in (it is counted in m_added already when added).
        std::vector<Slot> old;
        old.swap(m_table);
        m_table.assign(old.empty() ? 64 : old.size() * 2, 0);
        while ((m_order.size() + m_added.size() + 1) * 2 > m_table.size()) m_table.resize(m_table.size() * 2, 0);
        for (Slot e : old)
            if (e) {
                size_t i = HomeOf(e - 1);
                while (m_table[i]) i = (i + 1) & (m_table.size() - 1);
                m_table[i] = e;
            }
    }
    size_t i = HomeOf(s);
    while (m_table[i]) i = (i + 1) & (m_table.size() - 1);
    m_table[i] = s + 1;
}

void MaildirIndex::TableErase(Slot s) {
    if (m_table.empty()) return;
    const size_t mask = m_table.size() - 1;
    size_t i = HomeOf(s);
    while (m_table[i] && m_table[i] != s + 1) i = (i + 1) & mask;
    if (!m_table[i]) return;
    // Backward shift: the entries after it that probed past it move up.
    for (size_t j = (i + 1) & mask; m_table[j]; j = (j + 1) & mask) {
        const size_t home = HomeOf(m_table[j] - 1);
        const bool between = i <= j ? (home > i && home <= j) : (home > i || home <= j);
        if (!between) {
            m_table[i] = m_table[j];
            i = j;
        }
    }
    m_table[i] = 0;
}

MaildirIndex::Slot MaildirIndex::FindFile(unsigned folder, std::string_view name) const {
    if (m_table.empty()) return kNone;
    std::string scratch;
    const std::string_view id = IdOfName(name, scratch);
    const size_t mask = m_table.size() - 1;
    for (size_t i = HashOf(id) & mask; m_table[i]; i = (i + 1) & mask) {
        const Record& r = m_records[m_table[i] - 1];
        if (r.folder == folder && NameOf(r) == name) return m_table[i] - 1;
    }
    return kNone;
}

void MaildirIndex::NoteGone(std::string id, int64_t listed) {
    auto known = m_gone.find(id);
    if (known != m_gone.end()) {
        known->second = Gone{std::min(known->second.listed, listed), m_listings};
        return;
    }
    if (m_gone.size() >= kGoneKept) {
        // Full of this listing's own (a large part of the box went at once):
        // the rest of it are not kept.
        if (m_goneFullAt == m_listings) return;
        // Room is made by forgetting those that went longest ago: a listing's
        // worth at a time, so a pass over the kept ones is made at most once
        // per listing kept (kGoneListings of them), never once per message.
        unsigned oldest = m_listings;
        for (const auto& g : m_gone)
            if (m_listings - g.second.at > m_listings - oldest) oldest = g.second.at;
        if (oldest == m_listings) {
            m_goneFullAt = m_listings;
            return;
        }
        for (auto it = m_gone.begin(); it != m_gone.end();)
            it = it->second.at == oldest ? m_gone.erase(it) : std::next(it);
    }
    m_gone.emplace(std::move(id), Gone{listed, m_listings});
}

void MaildirIndex::ForgetGone() {
    // Only a listing brings one nearer its end.
    if (m_gone.empty() || m_goneSweptAt == m_listings) return;
    m_goneSweptAt = m_listings;
    for (auto it = m_gone.begin(); it != m_gone.end();)
        it = m_listings - it->second.at >= kGoneListings ? m_gone.erase(it) : std::next(it);
    // Its buckets stay as large as it ever was: let them go with the last of it.
    if (m_gone.empty() && m_gone.bucket_count() > 1024) std::unordered_map<std::string, Gone>().swap(m_gone);
}

int64_t MaildirIndex::FirstListed(std::string_view id) {
    int64_t first = m_listingAt;
    if (!m_table.empty()) {
        const size_t mask = m_table.size() - 1;
        std::string scratch;
        for (size_t i = HashOf(id) & mask; m_table[i]; i = (i + 1) & mask) {
            const Record& r = m_records[m_table[i] - 1];
            if (IdView(r, scratch) == id) first = std::min(first, r.listed);
        }
    }
    if (!m_gone.empty()) {
        auto it = m_gone.find(std::string(id));
        if (it != m_gone.end()) {
            first = std::min(first, it->second.listed);
            m_gone.erase(it);   // back: its record carries the time from here
        }
    }
    return first;
}

void MaildirIndex::Add(unsigned folder, std::string_view name, int64_t modified, int64_t listed) {
    Slot s;
    if (!m_free.empty()) {
        s = m_free.back();
        m_free.pop_back();
    } else {
        s = Slot(m_records.size());
        m_records.push_back(Record{});
    }
    Record& r = m_records[s];
    r.modified = modified;
    r.listed = listed;
    r.name = uint32_t(m_names.size());
    r.length = uint16_t(name.size());
    r.folder = uint8_t(folder);
    r.bits = kLive;
    m_names.append(name.data(), name.size());
    if (folder == 1) {
        const std::string flags = Maildir::FlagsOf(std::string(name));
        if (flags.find('S') != std::string::npos) r.bits |= kSeen;
        if (flags.find('T') != std::string::npos) r.bits |= kTrashed;
    }
    ++m_folders[folder].files;
    m_added.push_back(s);
    TableInsert(s);
}

void MaildirIndex::Drop(Slot s) {
    Record& r = m_records[s];
    TableErase(s);
    r.bits = 0;
    m_deadNames += r.length;
    --m_folders[r.folder].files;
    m_dropped.push_back(s);
}

void MaildirIndex::Settle() {
    if (!m_dropped.empty()) {
        auto dead = [this](Slot s) { return !(m_records[s].bits & kLive); };
        m_order.erase(std::remove_if(m_order.begin(), m_order.end(), dead), m_order.end());
        m_unread.erase(std::remove_if(m_unread.begin(), m_unread.end(), dead), m_unread.end());
        // Added and dropped again within the same call.
        m_added.erase(std::remove_if(m_added.begin(), m_added.end(), dead), m_added.end());
        m_free.insert(m_free.end(), m_dropped.begin(), m_dropped.end());
        m_dropped.clear();
    }
    if (!m_added.empty()) {
        auto before = [this](Slot a, Slot b) { return Before(a, b); };
        std::sort(m_added.begin(), m_added.end(), before);
        const bool many = m_added.size() > m_order.size() / 4;
        m_order.insert(m_order.end(), m_added.begin(), m_added.end());
        std::inplace_merge(m_order.begin(), m_order.end() - m_added.size(), m_order.end(), before);
        const size_t unreadBefore = m_unread.size();
        for (Slot s : m_added)
            if (!(m_records[s].bits & (kSeen | kTrashed))) m_unread.push_back(s);
        std::inplace_merge(m_unread.begin(), m_unread.begin() + unreadBefore, m_unread.end(), before);
        m_added.clear();
        if (many) {
            // A first listing, or a large change: no room beyond what is kept.
            m_records.shrink_to_fit();
            m_order.shrink_to_fit();
            m_names.shrink_to_fit();
        }
    }
    if (m_deadNames > 64 * 1024 && m_deadNames * 2 > m_names.size()) {
        // The names of messages that went take half the block: it is made again.
        std::string names;
        names.reserve(m_names.size() - m_deadNames);
        for (Record& r : m_records) {
            if (!(r.bits & kLive)) continue;
            const uint32_t at = uint32_t(names.size());
            names.append(m_names, r.name, r.length);
            r.name = at;
        }
        m_names.swap(names);
        m_deadNames = 0;
    }
    if (m_added.capacity() > 4096) std::vector<Slot>().swap(m_added);
}

MaildirIndex::Slot MaildirIndex::Find(const std::string& id) const {
    if (m_table.empty()) return kNone;
    const size_t mask = m_table.size() - 1;
    Slot first = kNone;
    std::string scratch;
    for (size_t i = HashOf(id) & mask; m_table[i]; i = (i + 1) & mask) {
        const Slot s = m_table[i] - 1;
        if (IdView(m_records[s], scratch) != id) continue;
        if (first == kNone || Before(s, first)) first = s;
    }
    return first;
}

MaildirIndex::Slot MaildirIndex::Next(Slot after, bool unreadOnly, int64_t listedBefore) const {
    const std::vector<Slot>& walk = unreadOnly ? m_unread : m_order;
    auto it = after == kNone ? walk.begin()
                             : std::upper_bound(walk.begin(), walk.end(), after,
                                                [this](Slot a, Slot b) { return Before(a, b); });
    for (; it != walk.end(); ++it)
        if (!(m_records[*it].bits & kTrashed) && m_records[*it].listed < listedBefore) return *it;
    return kNone;
}

size_t MaildirIndex::KeptBytes() const {
    size_t gone = m_gone.bucket_count() * sizeof(void*);
    for (const auto& g : m_gone) gone += sizeof(g) + 2 * sizeof(void*) + g.first.capacity() + 1;
    return m_records.capacity() * sizeof(Record) + m_names.capacity() + gone +
           (m_order.capacity() + m_unread.capacity() + m_table.capacity() + m_free.capacity()) * sizeof(Slot);
}

unsigned MaildirIndex::CurrentFolders() {
    const int64_t now = Now();
    unsigned current = 0;
    for (unsigned i = 0; i < 2; ++i) {
        int64_t modified = 0;
        if (os::ModifiedTime(os::Join(m_root, m_folders[i].name), modified) &&
            !NeedsListing(m_folders[i], modified, now))
            current |= 1u << i;
    }
    return current;
}

MaildirIndex::Folder* MaildirIndex::FolderNamed(const std::string& name) {
    for (Folder& f : m_folders)
        if (name == f.name) return &f;
    return nullptr;
}

void MaildirIndex::Moved(const StoredMessage& was, const StoredMessage& now, unsigned current) {
    const int from = was.folder == "new" ? 0 : was.folder == "cur" ? 1 : -1;
    const int to = now.folder == "new" ? 0 : now.folder == "cur" ? 1 : -1;
    if (from < 0 || to < 0) return;
    const Slot known = FindFile(unsigned(from), was.fileName);
    if (known == kNone) return;   // not in the listing: the next listing finds it
    // A rename keeps the file's time, so its place in store order stays.
    const int64_t modified = m_records[known].modified;
    const int64_t listed = m_records[known].listed;
    Drop(known);
    Add(unsigned(to), now.fileName, modified, listed);
    Settle();
    for (unsigned i = 0; i < 2; ++i) {
        Folder& f = m_folders[i];
        if (!(current & (1u << i)) || (int(i) != from && int(i) != to)) continue;
        // The folder was as listed just before the move: its listing holds the
        // move itself, and takes the time the move gave the folder.
        int64_t modified = 0;
        if (!os::ModifiedTime(os::Join(m_root, f.name), modified)) {
            f.state = State::Unlisted;
            continue;
        }
        f.stamp = modified;
        f.state = State::Patched;
        // Another program's delivery may share the stamp: within the same
        // tick, or between the rename and the read of the time just made.
        if (i == 0) f.compare = true;
    }
}

} // namespace vxmail

namespace vxmail {

void MaildirIndex::Missing(const StoredMessage& m) {
    // Renamed by another program within its folder, or moved on into cur/.
    if (Folder* f = FolderNamed(m.folder)) f->suspect = true;
    m_folders[1].suspect = true;
}

} // namespace vxmail
