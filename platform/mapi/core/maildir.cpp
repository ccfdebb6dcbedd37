/*
 * Keeps messages in a Maildir, under new, cur and tmp. A delivery is written to tmp under a unique
 * name and then moved into new or cur by a rename that never replaces an existing file. MarkSeen
 * moves a message into cur with the S flag added. Lookups and walks go through the MaildirIndex,
 * always under m_lock. Every change clears m_walkLooked, so the next FindNext refreshes the index
 * first. ReadFile keeps one small file in memory, keyed by path, time and size.
 * RemoveAbandonedFiles clears tmp files left behind by processes on this host that no longer run.
 */
#include "maildir.h"

#include <algorithm>
#include <atomic>
#include <cstdio>

#include "mail_os.h"
#include "maildir_index.h"

namespace vxmail {

namespace {

// Shared by every Maildir in the process. It gives the Q part of a name, so two deliveries in the
// same second from one process get different names.
std::atomic<unsigned> g_deliveries{0};

uint64_t Fnv1a(const std::string& s) {
    uint64_t h = 1469598103934665603ull;
    for (unsigned char c : s) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

// The unique part is everything before the ':' that starts the "2,flags" info.
std::string Unique(const std::string& fileName) {
    size_t colon = fileName.find(':');
    return colon == std::string::npos ? fileName : fileName.substr(0, colon);
}

} // namespace

Maildir::Maildir(std::string root) : m_root(std::move(root)), m_index(std::make_unique<MaildirIndex>(m_root)) {}

Maildir::~Maildir() = default;

unsigned Maildir::Listings() const {
    std::lock_guard<std::mutex> g(m_lock);
    // Counts the folder listings made by List, plus those made by the index.
    return m_plainListings + m_index->Listings();
}

unsigned Maildir::Checks() const {
    std::lock_guard<std::mutex> g(m_lock);
    return m_index->Checks();
}

// A short unique part is returned as it is. A longer one is cut to kMaxIdLength - 17 characters
// and followed by '~' and 16 hex digits (17 characters), so the id is exactly kMaxIdLength long,
// and long names that share a prefix still differ by their hash.
std::string Maildir::IdOf(const std::string& fileName) {
    std::string u = Unique(fileName);
    if (u.size() <= kMaxIdLength) return u;
    char hash[20];
    std::snprintf(hash, sizeof hash, "~%016llx", (unsigned long long)Fnv1a(u));
    return u.substr(0, kMaxIdLength - 17) + hash;
}

std::string Maildir::FlagsOf(const std::string& fileName) {
    size_t colon = fileName.find(':');
    // Flags are read only after a "2," info. They come back sorted and deduplicated: "SFS" gives
    // "FS".
    if (colon == std::string::npos || fileName.compare(colon + 1, 2, "2,") != 0) return {};
    std::string flags = fileName.substr(colon + 3);
    std::sort(flags.begin(), flags.end());
    flags.erase(std::unique(flags.begin(), flags.end()), flags.end());
    return flags;
}

bool Maildir::Exists() const {
    return os::IsDirectory(os::Join(m_root, "new")) && os::IsDirectory(os::Join(m_root, "cur")) &&
           os::IsDirectory(os::Join(m_root, "tmp"));
}

bool Maildir::Create() const {
    // Create the chain of parents too, bounded by the path's length.
    std::string path = m_root;
    std::vector<std::string> missing;
    // Walks up from the root until it reaches an existing folder, recording each missing level, at
    // most 64 of them.
    while (!path.empty() && !os::IsDirectory(path) && missing.size() < 64) {
        missing.push_back(path);
        size_t sep = path.find_last_of("/\\");
        // Stops at a top level: no separator, "/x" (separator at 0) or "C:\x" (separator at 2).
        if (sep == std::string::npos || sep == 0 || (sep == 2 && path[1] == ':')) break;
        path = path.substr(0, sep);
    }
    // Creates from the outermost missing folder inward. These results are ignored; the calls below
    // decide the outcome.
    for (auto it = missing.rbegin(); it != missing.rend(); ++it) os::MakeDirectory(*it);
    return os::MakeDirectory(m_root) && os::MakeDirectory(os::Join(m_root, "new")) &&
           os::MakeDirectory(os::Join(m_root, "cur")) && os::MakeDirectory(os::Join(m_root, "tmp"));
}

bool Maildir::List(std::vector<StoredMessage>& out) const {
    out.clear();
    {
        std::lock_guard<std::mutex> g(m_lock);
        // Two folder listings are counted per call, under the lock, while the listing itself runs
        // outside it.
        m_plainListings += 2;
    }
    // Both folders must be readable. On failure, out may already hold part of a listing.
    if (!ListFolder(m_root, "new", out) || !ListFolder(m_root, "cur", out)) return false;
    std::sort(out.begin(), out.end(), StoreOrder);
    return true;
}

bool Maildir::Locate(const std::string& id, StoredMessage& out) const {
    if (id.empty()) return false;
    std::lock_guard<std::mutex> g(m_lock);
    int64_t modified = 0;
    // Where the kept listing last saw it, if it is still there.
    MaildirIndex::Slot s = m_index->Find(id);
    if (s != MaildirIndex::kNone) {
        StoredMessage m = m_index->Message(s);
        if (os::ModifiedTime(PathOf(m), modified)) {
            out = std::move(m);
            return true;
        }
        m_index->Missing(m);
    }
    // The listing is about to change, so the next FindNext must refresh instead of continuing its
    // walk.
    m_walkLooked = 0;
    if (!m_index->Refresh()) return false;
    s = m_index->Find(id);
    if (s == MaildirIndex::kNone) return false;
    out = m_index->Message(s);
    return true;
}

FindResult Maildir::FindNext(const std::string& seed, bool unreadOnly, std::string& id, int64_t listedBefore) const {
    std::lock_guard<std::mutex> g(m_lock);
    const int64_t now = MaildirIndex::Now();
    // The index is reused only when continuing the same walk: the seed must be the last id
    // returned, seen within kWalkTicks, and the clock must not have gone back.
    if (seed.empty() || seed != m_walkAt || m_walkLooked == 0 || now < m_walkLooked ||
        now - m_walkLooked > kWalkTicks) {
        m_walkLooked = 0;
        if (!m_index->Refresh()) return FindResult::Failure;
        m_walkLooked = now;
    }
    MaildirIndex::Slot s = MaildirIndex::kNone;
    if (!seed.empty()) {
        s = m_index->Find(seed);
        if (s == MaildirIndex::kNone) return FindResult::BadSeed;
    }
    // The same message seen twice (mid-move by another process) is reported once.
    do s = m_index->Next(s, unreadOnly, unreadOnly ? listedBefore : kAnyTime);
    while (s != MaildirIndex::kNone && !seed.empty() && m_index->IdOf(s) == seed);
    if (s == MaildirIndex::kNone) return FindResult::NoMore;
    id = m_index->IdOf(s);
    m_walkAt = id;
    return FindResult::Found;
}

size_t Maildir::KeptBytes() const {
    std::lock_guard<std::mutex> g(m_lock);
    return m_index->KeptBytes();
}

std::string Maildir::PathOf(const StoredMessage& m) const {
    return os::Join(os::Join(m_root, m.folder), m.fileName);
}

bool Maildir::ReadFile(const StoredMessage& m, std::string& out, size_t limit) const {
    constexpr int64_t kKeptBytes = 256 * 1024;
    const std::string path = PathOf(m);
    int64_t modified = 0, size = 0;
    if (!os::ModifiedTime(path, modified, &size)) return false;
    {
        std::lock_guard<std::mutex> g(m_lock);
        // A hit needs the same path, time and size, and a size within limit. out receives a copy
        // of the kept bytes.
        if (m_kept.path == path && m_kept.modified == modified && m_kept.size == size && size <= int64_t(limit)) {
            out = m_kept.bytes;
            return true;
        }
    }
    if (!os::ReadFile(path, out, limit)) return false;
    // Kept only when the whole file was read and it is at most 256 KiB.
    if (size <= kKeptBytes && int64_t(out.size()) == size) {
        std::lock_guard<std::mutex> g(m_lock);
        m_kept = KeptFile{path, modified, size, out};
    }
    return true;
}

bool Maildir::MarkSeen(const StoredMessage& m) const {
    // Already seen and in cur: nothing to move.
    if (m.Seen() && m.folder == "cur") return true;
    // Adds S and keeps the flags sorted and unique: "F" gives "FS", and "S" stays "S".
    std::string flags = m.flags + "S";
    std::sort(flags.begin(), flags.end());
    flags.erase(std::unique(flags.begin(), flags.end()), flags.end());
    StoredMessage seen = m;
    seen.folder = "cur";
    seen.fileName = Unique(m.fileName) + ":2," + flags;
    seen.flags = flags;
    std::lock_guard<std::mutex> g(m_lock);
    unsigned current = m_index->CurrentFolders();
    // A no-replace move: it fails when a file of the new name already exists.
    if (!os::RenameFile(PathOf(m), PathOf(seen), false)) return false;
    m_index->Moved(m, seen, current);
    m_walkLooked = 0;
    return true;
}

std::string Maildir::NameHost() {
    std::string host;
    // Characters other than letters, digits, '-' and '.' become '_', so "my host" gives "my_host"
    // and no ':' can reach a file name. An empty host name gives "localhost".
    for (char c : os::HostName()) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.';
        host += ok ? c : '_';
    }
    return host.empty() ? std::string("localhost") : host;
}

std::string Maildir::NewUniqueName() const {
    // time.Pn Qn .host - the classic Maildir scheme; the host part is cut so that
    // the name stays a full identifier.
    std::string host = NameHost();
    char buf[64];
    // For example "123.P45Q6.". The counter grows on every call, including failed attempts.
    std::snprintf(buf, sizeof buf, "%lld.P%uQ%u.", (long long)os::NowSeconds(), os::ProcessId(), g_deliveries++);
    std::string name = buf;
    // The host is cut so that the whole name fits in kMaxIdLength and IdOf returns it unchanged.
    if (name.size() + host.size() > kMaxIdLength) host = host.substr(0, kMaxIdLength - name.size());
    return name + host;
}

bool Maildir::Deliver(const std::string& bytes, bool intoCur, const std::string& flags, std::string& id,
                      const std::function<bool(const std::string&)>& beforeMove) const {
    // Each attempt draws a fresh name, up to 50 times.
    for (int attempt = 0; attempt < 50; ++attempt) {
        std::string unique = NewUniqueName();
        std::string tmp = os::Join(os::Join(m_root, "tmp"), unique);
        if (!os::CreateNewFile(tmp, bytes)) {
            // When tmp itself is missing, further attempts cannot succeed.
            if (!os::IsDirectory(os::Join(m_root, "tmp"))) return false;
            continue;   // name taken: try the next counter value
        }
        // beforeMove sees the unique name while the file is still in tmp. A false answer discards
        // the file and the delivery.
        if (beforeMove && !beforeMove(unique)) {
            os::RemoveFile(tmp);
            return false;
        }
        std::string name = intoCur ? unique + ":2," + flags : unique;
        std::string target = os::Join(os::Join(m_root, intoCur ? "cur" : "new"), name);
        // If the rename fails, for instance because the target exists, the tmp copy is removed and
        // a new name is tried.
        if (os::RenameFile(tmp, target, false)) {
            std::lock_guard<std::mutex> g(m_lock);
            m_walkLooked = 0;
            // The id comes from the full name; IdOf drops the ":2,flags" part.
            id = IdOf(name);
            return true;
        }
        os::RemoveFile(tmp);
    }
    return false;
}

bool Maildir::Replace(const StoredMessage& m, const std::string& bytes) const {
    for (int attempt = 0; attempt < 50; ++attempt) {
        std::string tmp = os::Join(os::Join(m_root, "tmp"), NewUniqueName());
        // Only a failed create is retried. A failed rename below ends the call at once.
        if (!os::CreateNewFile(tmp, bytes)) continue;
        // The new bytes replace the old file in a single rename, so readers see either the old or
        // the new content.
        if (os::RenameFile(tmp, PathOf(m), true)) {
            std::lock_guard<std::mutex> g(m_lock);
            m_walkLooked = 0;
            return true;
        }
        os::RemoveFile(tmp);
        return false;
    }
    return false;
}

bool Maildir::Remove(const StoredMessage& m) const {
    if (!os::RemoveFile(PathOf(m))) return false;
    std::lock_guard<std::mutex> g(m_lock);
    m_walkLooked = 0;
    return true;
}

namespace {

// The writer's process id of a name NewUniqueName gave on this host; 0 when
// the name is not one of ours.
unsigned WriterOf(const std::string& name, const std::string& host) {
    size_t i = 0;
    while (i < name.size() && name[i] >= '0' && name[i] <= '9') ++i;
    if (i == 0 || name.compare(i, 2, ".P") != 0) return 0;
    i += 2;
    unsigned long long pid = 0;
    size_t digits = 0;
    while (i < name.size() && name[i] >= '0' && name[i] <= '9' && digits < 10) pid = pid * 10 + unsigned(name[i++] - '0'), ++digits;
    if (digits == 0 || i >= name.size() || name[i] != 'Q' || pid > 0xFFFFFFFFull) return 0;
    ++i;
    size_t q = i;
    while (i < name.size() && name[i] >= '0' && name[i] <= '9') ++i;
    // The host, or as much of it as the name had room for.
    if (i == q || i + 1 >= name.size() || name[i] != '.' || host.compare(0, name.size() - i - 1, name, i + 1) != 0)
        return 0;
    return unsigned(pid);
}

} // namespace

size_t Maildir::RemoveAbandonedFiles(const std::function<bool(const std::string&)>& deliverInstead) const {
    std::vector<std::string> names;
    const std::string dir = os::Join(m_root, "tmp");
    // ListNames avoids a stat for each entry, which matters when tmp is large.
    if (!os::ListNames(dir, names)) return 0;
    const std::string host = NameHost();
    const unsigned self = os::ProcessId();
    size_t removed = 0;
    for (const std::string& name : names) {
        const unsigned pid = WriterOf(name, host);
        // Names that are not ours, files of this process and files of running writers are left
        // alone.
        if (pid == 0 || pid == self || os::ProcessRunning(pid)) continue;
        const std::string path = os::Join(dir, name);
        if (deliverInstead && deliverInstead(name)) {
            // A file to deliver is moved into new without replacing anything there. It counts as
            // removed from tmp.
            if (os::RenameFile(path, os::Join(os::Join(m_root, "new"), name), false)) ++removed;
            continue;
        }
        if (os::RemoveFile(path)) ++removed;
    }
    return removed;
}

} // namespace vxmail
