#include "answer_journal.h"

#include <cctype>
#include <cstdio>
#include <map>
#include <mutex>
#include <string_view>

#include "mail_os.h"

namespace vxmail {

namespace {

void Mix(uint64_t& h, const std::string& s) {
    for (unsigned char c : s) {
        h ^= c;
        h *= 1099511628211ull;
    }
    // The length ends each field, so that fields cannot run into each other.
    for (size_t n = s.size(), i = 0; i < sizeof n; ++i, n >>= 8) {
        h ^= (n & 0xFF);
        h *= 1099511628211ull;
    }
}

// Where a line of the journal has word as its field: the offset past the
// line's end, or npos. A last line without its end was cut short by a crash
// while it was added: it notes nothing.
size_t LineWithWord(const std::string& text, const std::string& word, size_t field) {
    const std::string_view all(text);
    size_t start = 0;
    while (start < all.size()) {
        const size_t end = all.find('\n', start);
        if (end == std::string_view::npos) break;
        const std::string_view line = all.substr(start, end - start);
        // field 0: the key (before the last blank); field 1: the file name (after it)
        const size_t blank = line.rfind(' ');
        if (blank != std::string_view::npos && (field == 0 ? line.substr(0, blank) : line.substr(blank + 1)) == word)
            return end + 1;
        start = end + 1;
    }
    return std::string::npos;
}

bool LineHasWord(const std::string& text, const std::string& word, size_t field) {
    return LineWithWord(text, word, field) != std::string::npos;
}

// Stored answers written this long before the journal last changed may have
// lost their line with it (a line follows its answer's write within a call).
constexpr int64_t kRestoreSlackTicks = 10 * 60 * 10000000ll;

// The journals as this process last read or wrote them, with their size and
// time then. Every answer looks in the journal: one that has not changed
// since is not opened and read again, a look at its size and time does. A
// journal is only ever added to, or rewritten shorter past its bound, and
// either changes its size (its time may not change within a few ms).
struct SeenJournal {
    int64_t size = -1;
    int64_t modified = 0;
    std::string text;
};
std::mutex g_seenLock;

std::map<std::string, SeenJournal>& SeenJournals() {
    static std::map<std::string, SeenJournal> seen;
    return seen;
}

void Forget(const std::string& path) {
    std::lock_guard<std::mutex> g(g_seenLock);
    SeenJournals().erase(path);
}

// What the journal holds now, when it is what this process last saw of it.
bool SeenUnchanged(const std::string& path, std::string& text) {
    int64_t modified = 0, size = 0;
    if (!os::ModifiedTime(path, modified, &size)) return false;
    std::lock_guard<std::mutex> g(g_seenLock);
    auto it = SeenJournals().find(path);
    if (it == SeenJournals().end() || it->second.size != size || it->second.modified != modified) return false;
    text = it->second.text;
    return true;
}

// Notes what was read (or written) with the time the journal had before:
// any change since shows in its size or its time at the next look.
void Remember(const std::string& path, int64_t modifiedBefore, const std::string& text) {
    std::lock_guard<std::mutex> g(g_seenLock);
    if (SeenJournals().size() > 16) SeenJournals().clear();
    SeenJournals()[path] = SeenJournal{int64_t(text.size()), modifiedBefore, text};
}

// What of each journal this process made sure is on the disk: a flush
// covers what was written before it, whoever wrote it.
std::map<std::string, std::string>& DurableJournals() {
    static std::map<std::string, std::string> durable;
    return durable;
}

void RememberDurable(const std::string& path, const std::string& text) {
    std::lock_guard<std::mutex> g(g_seenLock);
    if (DurableJournals().size() > 16) DurableJournals().clear();
    DurableJournals()[path] = text;
}

bool KnownDurable(const std::string& path, const std::string& text, size_t upTo) {
    std::lock_guard<std::mutex> g(g_seenLock);
    auto it = DurableJournals().find(path);
    return it != DurableJournals().end() && it->second.size() >= upTo && text.size() >= upTo &&
           it->second.compare(0, upTo, text, 0, upTo) == 0;
}

} // namespace

std::string AnswerJournal::Read() const {
    std::string text;
    if (SeenUnchanged(m_path, text)) return text;
    int64_t modified = 0, size = 0;
    const bool exists = os::ModifiedTime(m_path, modified, &size);
    if (!exists || !os::ReadFile(m_path, text, kMaxBytes * 2)) {
        Forget(m_path);
        return std::string();
    }
    Remember(m_path, modified, text);
    return text;
}

bool AnswerJournal::Has(const std::string& key) const {
    if (key.empty()) return false;
    m_read = Read();
    m_haveRead = true;
    return LineHasWord(m_read, key, 0);
}

bool AnswerJournal::Noted(const std::string& fileName) const {
    return !fileName.empty() && LineHasWord(Read(), fileName, 1);
}

bool AnswerJournal::Note(const std::string& key, const std::string& fileName, bool flush) const {
    const bool known = m_haveRead;
    std::string text = known ? std::move(m_read) : Read();
    m_read.clear();
    m_haveRead = false;
    const std::string line = key + " " + fileName + "\n";
    const auto wholeLines = [](const std::string& t) { return t.rfind('\n') == std::string::npos ? 0 : t.rfind('\n') + 1; };
    // Added at the end: one small write.
    if (wholeLines(text) == text.size() && text.size() + line.size() <= kMaxBytes) {
        if (!os::AppendToFile(m_path, line, flush)) {
            Forget(m_path);
            return false;
        }
        // The journal is what was read and this line, unless another writer
        // added to it meanwhile (then its size says so, and it is read again).
        int64_t modified = 0, size = 0;
        if (os::ModifiedTime(m_path, modified, &size) && size_t(size) == text.size() + line.size())
            Remember(m_path, modified, text + line);
        else
            Forget(m_path);
        return true;
    }
    Forget(m_path);
    // Rewritten from the journal as it is now, not as Has read it.
    if (known) text = Read();
    // A line a crash cut short names nothing: it goes, rather than be ended
    // and read as a key with a name it never had. Past the bound the older
    // half goes too. Written aside and moved over the journal, never half of one.
    text.resize(wholeLines(text));
    text += line;
    if (text.size() > kMaxBytes) {
        size_t cut = text.find('\n', text.size() - kMaxBytes / 2);
        text = cut == std::string::npos ? std::string() : text.substr(cut + 1);
    }
    const std::string tmp = m_path + ".tmp";
    os::RemoveFile(tmp);
    if (!os::CreateNewFile(tmp, text)) return false;
    if (os::RenameFile(tmp, m_path, true)) return true;
    os::RemoveFile(tmp);
    return false;
}

bool AnswerJournal::MakeDurable(const std::string& key, const std::string& fileName) const {
    if (key.empty()) return true;
    const std::string text = Read();
    const size_t end = LineWithWord(text, key, 0);
    if (end == std::string::npos) {
        // Gone from the journal (cut past its bound, or lost): noted again, flushed.
        if (!Note(key, fileName, true)) return false;
        RememberDurable(m_path, Read());
        return true;
    }
    // A flush since the line was written covers it.
    if (KnownDurable(m_path, text, end)) return true;
    if (!os::FlushFile(m_path)) return false;
    RememberDurable(m_path, text);
    return true;
}

size_t AnswerJournal::RestoreFrom(const std::vector<std::string>& folders) const {
    int64_t changed = 0;
    const bool exists = os::ModifiedTime(m_path, changed);
    std::vector<std::pair<std::string, std::string>> files;   // (folder, name)
    for (const std::string& folder : folders)
        os::ForEachFile(folder, [&](const char* name, int64_t modified) {
            if (!exists || modified >= changed - kRestoreSlackTicks) files.emplace_back(folder, name);
        });
    size_t noted = 0;
    for (const auto& f : files) {
        std::string head;
        // The key is the first line: a short read finds it.
        if (!os::ReadFile(os::Join(f.first, f.second), head, 1024)) continue;
        const std::string key = StoredAnswerKey(head);
        if (key.empty() || Has(key)) continue;
        if (Note(key, f.second, true)) ++noted;
    }
    return noted;
}

std::string StoredAnswerKey(std::string_view stored) {
    const std::string_view name = kAnswerKeyField;
    size_t end = stored.find('\n');
    if (end == std::string_view::npos) return std::string();
    std::string_view line = stored.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.size() <= name.size() + 1 || line[name.size()] != ':') return std::string();
    for (size_t i = 0; i < name.size(); ++i)
        if (std::tolower((unsigned char)line[i]) != std::tolower((unsigned char)name[i])) return std::string();
    line.remove_prefix(name.size() + 1);
    const size_t first = line.find_first_not_of(" \t");
    if (first == std::string_view::npos) return std::string();
    return std::string(line.substr(first, line.find_last_not_of(" \t") + 1 - first));
}

std::string AnswerHash(const OutgoingMessage& m) {
    uint64_t h = 1469598103934665603ull;
    for (const std::vector<Address>* list : {&m.to, &m.cc, &m.bcc}) {
        Mix(h, std::to_string(list->size()));
        for (const Address& a : *list) Mix(h, a.address);
    }
    Mix(h, m.subject);
    Mix(h, m.text);
    for (const OutgoingAttachment& a : m.attachments) {
        Mix(h, a.fileName);
        Mix(h, a.data);
    }
    char hex[20];
    std::snprintf(hex, sizeof hex, "%016llx", (unsigned long long)h);
    return hex;
}

std::string UsableTag(const std::string& tag) {
    if (tag.empty() || tag.size() > 200) return std::string();
    for (unsigned char c : tag)
        if (c <= ' ' || c == 0x7F) return std::string();
    return tag;
}

} // namespace vxmail
