// The store's OS services on POSIX systems (the host build).
#include "mail_os.h"

#include <dirent.h>
#include <signal.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace vxmail::os {

const char kPathSeparator = '/';

// An empty dir yields the bare name, and no second '/' is added after a trailing one.
std::string Join(const std::string& dir, const std::string& name) {
    if (dir.empty()) return name;
    return dir.back() == '/' ? dir + name : dir + "/" + name;
}

bool ListFiles(const std::string& dir, std::vector<FileEntry>& out) {
    DIR* d = opendir(dir.c_str());
    if (!d) return false;
    while (dirent* e = readdir(d)) {
        std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        struct stat st;
        // stat follows symbolic links, so a link to a regular file is listed under the link's
        // name.
        if (stat(Join(dir, name).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;   // vanished or not a file
        FileEntry f;
        f.name = std::move(name);
        // Ticks are seconds times 10^7 plus nanoseconds / 100: 1.5 s gives 15000000.
        f.modified = int64_t(st.st_mtim.tv_sec) * 10000000 + st.st_mtim.tv_nsec / 100;
        out.push_back(std::move(f));
    }
    closedir(d);
    return true;
}

bool ForEachFile(const std::string& dir, const std::function<void(const char*, int64_t)>& visit) {
    DIR* d = opendir(dir.c_str());
    if (!d) return false;
    // Join with an empty name leaves dir with a trailing '/'. Each entry then only resizes the
    // path back to base and appends its name.
    std::string path = Join(dir, "");
    const size_t base = path.size();
    while (dirent* e = readdir(d)) {
        if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
        path.resize(base);
        path += e->d_name;
        struct stat st;
        if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;   // vanished or not a file
        visit(e->d_name, int64_t(st.st_mtim.tv_sec) * 10000000 + st.st_mtim.tv_nsec / 100);
    }
    closedir(d);
    return true;
}

bool ListNames(const std::string& dir, std::vector<std::string>& out) {
    DIR* d = opendir(dir.c_str());
    if (!d) return false;
    while (dirent* e = readdir(d)) {
        // d_type comes from readdir without a stat. Entries of unknown type (DT_UNKNOWN) stay in
        // the list.
        if (e->d_type == DT_DIR) continue;
        std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        out.push_back(std::move(name));
    }
    closedir(d);
    return true;
}

bool IsDirectory(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool ModifiedTime(const std::string& path, int64_t& ticks, int64_t* size) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0) return false;
    ticks = int64_t(st.st_mtim.tv_sec) * 10000000 + st.st_mtim.tv_nsec / 100;
    if (size) *size = int64_t(st.st_size);
    return true;
}

// Mode 0700. A folder that already exists counts as success; an existing non-folder fails.
bool MakeDirectory(const std::string& path) { return mkdir(path.c_str(), 0700) == 0 || IsDirectory(path); }

bool ReadFile(const std::string& path, std::string& out, size_t limit) {
    int fd = open(path.c_str(), O_RDONLY);
    if (fd < 0) return false;
    out.clear();
    char buf[65536];
    bool ok = true;
    // Reads in chunks of at most 64 KiB until limit is reached or the file ends. A longer file is
    // cut at limit and the call still returns true.
    while (out.size() < limit) {
        size_t want = limit - out.size() < sizeof buf ? limit - out.size() : sizeof buf;
        ssize_t n = read(fd, buf, want);
        if (n < 0) {
            // An interrupted read is retried, not reported.
            if (errno == EINTR) continue;
            ok = false;
            break;
        }
        if (n == 0) break;
        out.append(buf, size_t(n));
    }
    close(fd);
    return ok;
}

bool CreateNewFile(const std::string& path, const std::string& bytes, bool flush) {
    // O_EXCL makes the create fail when the path exists; the file is readable by its owner only.
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    if (fd < 0) return false;
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            close(fd);
            // On a write error the partial file is removed, so nothing half-written remains under
            // that name.
            unlink(path.c_str());
            return false;
        }
        done += size_t(n);
    }
    // A failed flush or close also removes the file, so a true result means the bytes were written
    // whole and, when asked, flushed.
    bool ok = !flush || fsync(fd) == 0;
    ok = close(fd) == 0 && ok;
    if (!ok) unlink(path.c_str());
    return ok;
}

bool AppendToFile(const std::string& path, const std::string& bytes, bool flush) {
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    if (fd < 0) return false;
    size_t done = 0;
    bool ok = true;
    while (ok && done < bytes.size()) {
        ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        // A write that returns 0 ends the loop as a failure instead of repeating forever.
        ok = n > 0;
        if (ok) done += size_t(n);
    }
    // On failure, the bytes already appended stay in the file.
    if (flush) ok = fsync(fd) == 0 && ok;
    return close(fd) == 0 && ok;
}

bool FlushFile(const std::string& path) {
    // Opens for writing without O_CREAT, so a missing file fails instead of being created.
    int fd = open(path.c_str(), O_WRONLY);
    if (fd < 0) return false;
    bool ok = fsync(fd) == 0;
    return close(fd) == 0 && ok;
}

bool RenameFile(const std::string& from, const std::string& to, bool replace) {
    // rename replaces an existing target in one step.
    if (replace) return rename(from.c_str(), to.c_str()) == 0;
    // link + unlink never replaces an existing target.
    if (link(from.c_str(), to.c_str()) != 0) return false;
    // The result of unlink is not checked: once link succeeded, the call returns true.
    unlink(from.c_str());
    return true;
}

bool RemoveFile(const std::string& path) { return unlink(path.c_str()) == 0; }

int64_t NowSeconds() { return int64_t(time(nullptr)); }

int64_t NowTicks() {
    struct timespec ts {};
    clock_gettime(CLOCK_REALTIME, &ts);
    return int64_t(ts.tv_sec) * 10000000 + ts.tv_nsec / 100;
}

int64_t MonotonicCount() {
    struct timespec ts {};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return int64_t(ts.tv_sec) * 10000000 + ts.tv_nsec / 100;
}

void Pause(unsigned milliseconds) {
    struct timespec ts {};
    ts.tv_sec = milliseconds / 1000;
    ts.tv_nsec = long(milliseconds % 1000) * 1000000;
    // nanosleep stores the time left in ts, so a sleep interrupted by a signal resumes for the
    // rest only.
    while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {}
}

CivilTime LocalTime(int64_t utc, int* offset) {
    time_t t = time_t(utc);
    struct tm tm {};
    localtime_r(&t, &tm);
    // tm_gmtoff is seconds east of UTC.
    if (offset) *offset = int(tm.tm_gmtoff);
    return CivilTime{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

int64_t FromLocalTime(const CivilTime& c) {
    struct tm tm {};
    tm.tm_year = c.year - 1900;
    tm.tm_mon = c.month - 1;
    tm.tm_mday = c.day;
    tm.tm_hour = c.hour;
    tm.tm_min = c.minute;
    tm.tm_sec = c.second;
    // -1 lets mktime decide whether daylight saving applies at that time.
    tm.tm_isdst = -1;
    return int64_t(mktime(&tm));
}

std::string HostName() {
    char buf[256] = {};
    // The buffer starts zeroed and one byte is held back, so the name stays terminated even when
    // cut short.
    if (gethostname(buf, sizeof buf - 1) != 0) return "localhost";
    return buf;
}

unsigned ProcessId() { return unsigned(getpid()); }

bool ProcessRunning(unsigned pid) {
    // 0 and values above the largest positive pid_t are refused: kill with 0 or a negative pid
    // signals a process group, not one process.
    if (pid == 0 || pid > 0x7FFFFFFFu) return false;
    // Signal 0 only checks existence. EPERM means the process exists but belongs to another user.
    return kill(pid_t(pid), 0) == 0 || errno == EPERM;
}

} // namespace vxmail::os
