// The Maildir store: identifiers, order, the walk with a seed, flags and moves.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <random>
#include <thread>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#endif

#include "core/answer_journal.h"
#include "core/maildir.h"
#include "core/maildir_index.h"
#include "core/mime_composer.h"
#include "core/mail_os.h"
#include "testsupport/testsupport.h"

using namespace vxmail;

namespace {

// Every identifier FindNext hands out, from the start, each time seeded with the last.
std::vector<std::string> Walk(const Maildir& store, bool unreadOnly) {
    std::vector<std::string> ids;
    std::string seed;
    for (int i = 0; i < 1000; ++i) {
        std::string id;
        FindResult r = store.FindNext(seed, unreadOnly, id);
        if (r != FindResult::Found) {
            EXPECT_EQ(r, FindResult::NoMore);
            break;
        }
        ids.push_back(id);
        seed = id;
    }
    return ids;
}

class MaildirTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(store.Create()); }
    std::string Path(const std::string& folder, const std::string& name) {
        return os::Join(os::Join(dir.path(), folder), name);
    }
    // Writes a message file directly, as a delivery agent would.
    void Put(const std::string& folder, const std::string& name) {
        ASSERT_TRUE(os::CreateNewFile(Path(folder, name), "Subject: " + name + "\r\n\r\nbody\r\n"));
    }
    std::vector<std::string> Walk(bool unreadOnly) { return ::Walk(store, unreadOnly); }
    testsupport::TempDir dir;
    Maildir store{dir.path()};
};

} // namespace

TEST_F(MaildirTest, IdentifiersIgnoreFlagsAndStayShort) {
    EXPECT_EQ(Maildir::IdOf("1700000000.M1P1.host:2,S"), "1700000000.M1P1.host");
    EXPECT_EQ(Maildir::IdOf("1700000000.M1P1.host"), "1700000000.M1P1.host");
    EXPECT_EQ(Maildir::FlagsOf("x:2,SRF"), "FRS");
    EXPECT_EQ(Maildir::FlagsOf("x:1,whatever"), "");
    std::string longName(200, 'n');
    std::string id = Maildir::IdOf(longName + ":2,S");
    EXPECT_LE(id.size(), Maildir::kMaxIdLength);
    EXPECT_EQ(id, Maildir::IdOf(longName));
    EXPECT_NE(id, Maildir::IdOf(std::string(199, 'n') + "m"));
    EXPECT_LE(store.NewUniqueName().size(), Maildir::kMaxIdLength);
}

TEST_F(MaildirTest, WalkContinuesFromASeedThatWasJustMarkedRead) {
    // Delivery order by name here (equal times are ordered by identifier).
    Put("new", "100.a.host");
    Put("cur", "101.b.host:2,S");
    Put("new", "102.c.host");
    Put("cur", "103.d.host:2,");
    Put("new", ".hidden");
    std::vector<StoredMessage> all;
    ASSERT_TRUE(store.List(all));
    ASSERT_EQ(all.size(), 4u);

    std::vector<std::string> unread = Walk(true);
    std::vector<std::string> everything = Walk(false);
    EXPECT_EQ(everything.size(), 4u);
    EXPECT_EQ(unread.size(), 3u);
    EXPECT_EQ(std::count(unread.begin(), unread.end(), "101.b.host"), 0);

    // Read the first unread one, then ask for the next with it as the seed.
    std::string first;
    ASSERT_EQ(store.FindNext("", true, first), FindResult::Found);
    StoredMessage m;
    ASSERT_TRUE(store.Locate(first, m));
    EXPECT_EQ(m.folder, "new");
    ASSERT_TRUE(store.MarkSeen(m));
    ASSERT_TRUE(store.Locate(first, m));
    EXPECT_EQ(m.folder, "cur");
    EXPECT_EQ(m.fileName, first + ":2,S");
    EXPECT_TRUE(m.Seen());
    std::string next;
    ASSERT_EQ(store.FindNext(first, true, next), FindResult::Found);
    EXPECT_NE(next, first);
    EXPECT_EQ(Walk(true).size(), 2u);

    std::string none;
    EXPECT_EQ(store.FindNext("no-such-id", false, none), FindResult::BadSeed);
}

TEST_F(MaildirTest, OrderIsDeliveryTimeThenName) {
    // Later file time first in the name order: the time must win.
    Put("new", "200.z.host");
    Put("new", "100.a.host");
    std::vector<StoredMessage> all;
    ASSERT_TRUE(store.List(all));
    ASSERT_EQ(all.size(), 2u);
    if (all[0].modified != all[1].modified) {
        EXPECT_EQ(all[0].id, "200.z.host");   // written first
    } else {
        EXPECT_EQ(all[0].id, "100.a.host");
    }
}

TEST_F(MaildirTest, FlagsAreKeptAndTrashIsSkipped) {
    Put("cur", "300.r.host:2,RF");
    Put("cur", "301.t.host:2,T");
    StoredMessage m;
    ASSERT_TRUE(store.Locate("300.r.host", m));
    ASSERT_TRUE(store.MarkSeen(m));
    std::vector<os::FileEntry> files;
    ASSERT_TRUE(os::ListFiles(os::Join(dir.path(), "cur"), files));
    bool found = false;
    for (auto& f : files) found |= f.name == "300.r.host:2,FRS";
    EXPECT_TRUE(found);
    std::vector<std::string> ids = Walk(false);
    EXPECT_EQ(std::count(ids.begin(), ids.end(), "301.t.host"), 0);
}

TEST_F(MaildirTest, DeliverReplaceRemove) {
    std::string id;
    ASSERT_TRUE(store.Deliver("Subject: one\r\n\r\n1\r\n", false, "", id));
    StoredMessage m;
    ASSERT_TRUE(store.Locate(id, m));
    EXPECT_EQ(m.folder, "new");
    std::string id2;
    ASSERT_TRUE(store.Deliver("Subject: two\r\n\r\n2\r\n", true, "S", id2));
    EXPECT_NE(id, id2);
    StoredMessage m2;
    ASSERT_TRUE(store.Locate(id2, m2));
    EXPECT_EQ(m2.folder, "cur");
    EXPECT_TRUE(m2.Seen());
    ASSERT_TRUE(store.Replace(m2, "Subject: three\r\n\r\n3\r\n"));
    std::string content;
    ASSERT_TRUE(os::ReadFile(store.PathOf(m2), content, 1000));
    EXPECT_EQ(content, "Subject: three\r\n\r\n3\r\n");
    ASSERT_TRUE(store.Remove(m));
    EXPECT_FALSE(store.Locate(id, m));
    std::vector<os::FileEntry> tmp;
    ASSERT_TRUE(os::ListFiles(os::Join(dir.path(), "tmp"), tmp));
    EXPECT_TRUE(tmp.empty());
}

TEST(MaildirCreate, MakesMissingParents) {
    testsupport::TempDir dir;
    Maildir store(os::Join(os::Join(dir.path(), "a"), "b"));
    EXPECT_FALSE(store.Exists());
    EXPECT_TRUE(store.Create());
    EXPECT_TRUE(store.Exists());
}

namespace {

// Sets the modification time of a file or folder (100-ns ticks since 1970).
void SetTime(const std::string& path, int64_t ticks) {
#ifdef _WIN32
    HANDLE h = CreateFileA(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    ULARGE_INTEGER t;
    t.QuadPart = uint64_t(ticks) + 116444736000000000ull;   // 1601 -> 1970
    FILETIME ft;
    ft.dwLowDateTime = t.LowPart;
    ft.dwHighDateTime = t.HighPart;
    EXPECT_TRUE(SetFileTime(h, nullptr, nullptr, &ft));
    CloseHandle(h);
#else
    struct timespec times[2];
    times[0].tv_sec = times[1].tv_sec = time_t(ticks / 10000000);
    times[0].tv_nsec = times[1].tv_nsec = long(ticks % 10000000) * 100;
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
#endif
}

int64_t TimeOf(const std::string& path) {
    int64_t ticks = 0;
    EXPECT_TRUE(os::ModifiedTime(path, ticks));
    return ticks;
}

// Sets a folder's modification time an hour back, as in a box last changed a
// while ago (a folder changed in the last seconds is listed on every call).
// The time is taken finely: aging a folder again must still change its time.
void Age(const std::string& folder) {
    using namespace std::chrono;
    const int64_t now = duration_cast<nanoseconds>(system_clock::now().time_since_epoch()).count() / 100;
    SetTime(folder, now - 3600 * 10000000LL);
}

int64_t NowTicks() {
    using namespace std::chrono;
    return duration_cast<nanoseconds>(system_clock::now().time_since_epoch()).count() / 100;
}

// Stops the index's clock at a time of the test's choosing while it lives, so
// that what counts as a moment ago does not hang on how busy the machine is.
class FrozenClock {
public:
    explicit FrozenClock(int64_t ticks) {
        s_now = ticks;
        MaildirIndex::SetClock([] { return s_now; });
    }
    ~FrozenClock() { MaildirIndex::SetClock(nullptr); }
    FrozenClock(const FrozenClock&) = delete;
    FrozenClock& operator=(const FrozenClock&) = delete;

private:
    static inline int64_t s_now = 0;
};

constexpr int64_t kSecond = 10000000;

// A time in whole seconds, as a file system that stamps coarsely gives.
int64_t Coarse(int64_t ticks) { return ticks / kSecond * kSecond; }

// One request as the engine makes it: the first unread message, read without
// and then with marking it seen, then a look for the next unread one.
void Request(const Maildir& session) {
    std::string id, next;
    ASSERT_EQ(session.FindNext("", true, id), FindResult::Found);
    for (int read = 0; read < 2; ++read) {
        StoredMessage m;
        ASSERT_TRUE(session.Locate(id, m));
        std::string raw;
        ASSERT_TRUE(os::ReadFile(session.PathOf(m), raw, 1000));
        EXPECT_NE(raw.find("Subject: "), std::string::npos);
        if (read == 1) {
            ASSERT_TRUE(session.MarkSeen(m));
        }
    }
    FindResult r = session.FindNext(id, true, next);
    EXPECT_TRUE(r == FindResult::NoMore || (r == FindResult::Found && next != id));
    StoredMessage after;
    ASSERT_TRUE(session.Locate(id, after));
    EXPECT_EQ(after.folder, "cur");
    EXPECT_TRUE(after.Seen());
}

} // namespace

// A box of three messages (two read, one new) last changed a while ago.
struct AgedBox {
    AgedBox() {
        EXPECT_TRUE(Maildir(dir.path()).Create());
        Put("cur", "100.a.host:2,S");
        Put("cur", "101.b.host:2,RS");
        Put("new", "104.e.host");
        Age("new");
        Age("cur");
    }
    std::string Folder(const std::string& folder) const { return os::Join(dir.path(), folder); }
    std::string Path(const std::string& folder, const std::string& name) const {
        return os::Join(Folder(folder), name);
    }
    void Put(const std::string& folder, const std::string& name) {
        EXPECT_TRUE(os::CreateNewFile(Path(folder, name), "Subject: " + name + "\r\n\r\nbody\r\n", false));
    }
    // Only a folder that changed: aging the other one would change its time too.
    void Age(const char* folder) { ::Age(os::Join(dir.path(), folder)); }
    testsupport::TempDir dir;
    std::unique_ptr<FrozenClock> clock;
};

// More files in new/ than are listed again rather than waited for.
void FillNew(AgedBox& b) {
    for (size_t i = 0; i <= MaildirIndex::kQuickListFiles; ++i) b.Put("new", "90." + std::to_string(i) + ".host");
    b.Age("new");
}

// A session keeps its listing: a request lists only the folders that changed
// since the session's last call, whatever the size of the box.
TEST(MaildirListing, FolderListingsPerRequest) {
    struct Case {
        const char* what;
        std::function<void(AgedBox&)> change;   // between the session's first call and the request
        std::function<void(const Maildir&)> request;
        unsigned listings;
        std::function<void(AgedBox&)> before = [](AgedBox&) {};   // before the session's first call
    };
    const Case cases[] = {
        {"a request, nothing changed meanwhile", [](AgedBox&) {}, Request, 0},
        {"requests after new mail arrived",
         [](AgedBox& b) {
             b.Put("new", "105.f.host");
             b.Age("new");
         },
         [](const Maildir& s) {
             Request(s);   // the older one first, then the new one
             Request(s);
         },
         1},
        {"a request after another program read a message and new mail arrived",
         [](AgedBox& b) {
             ASSERT_TRUE(os::RenameFile(b.Path("new", "104.e.host"), b.Path("cur", "104.e.host:2,S"), false));
             b.Put("new", "105.f.host");
             b.Age("new");
             b.Age("cur");
         },
         Request, 2},
        {"reads by identifier and a whole walk", [](AgedBox&) {},
         [](const Maildir& s) {
             StoredMessage m;
             for (const char* id : {"101.b.host", "104.e.host", "100.a.host"}) EXPECT_TRUE(s.Locate(id, m));
             EXPECT_FALSE(s.Locate("no-such-id", m));
             std::string id, seed;
             int found = 0;
             while (s.FindNext(seed, false, id) == FindResult::Found && found < 10) {
                 seed = id;
                 ++found;
             }
             EXPECT_EQ(found, 3);
         },
         0},
        {"a request just after new mail arrived in a large new/: new/ is listed once",
         [](AgedBox& b) { b.Put("new", "105.f.host"); }, Request, 1, FillNew},
        {"a finely stamped large folder changed a moment ago is listed once, not on every call",
         [](AgedBox& b) { b.Put("new", "105.f.host"); },
         [](const Maildir& s) {
             std::string id;
             for (int i = 0; i < 3; ++i) EXPECT_EQ(s.FindNext("", true, id), FindResult::Found);
         },
         1, FillNew},
        {"a finely stamped folder of a few files changed a moment ago is listed at once, and on each call until it settles",
         [](AgedBox& b) {
             b.Put("new", "105.f.host");
             b.clock = std::make_unique<FrozenClock>(TimeOf(b.Folder("new")) + MaildirIndex::kFineSettleTicks / 2);
         },
         [](const Maildir& s) {
             std::string id;
             for (int i = 0; i < 3; ++i) EXPECT_EQ(s.FindNext("104.e.host", true, id), FindResult::Found);
             EXPECT_EQ(id, "105.f.host");
         },
         3},
        {"a coarsely stamped folder changed within its last second is listed on every call",
         [](AgedBox& b) {
             b.Put("new", "105.f.host");
             const int64_t stamp = Coarse(NowTicks());
             SetTime(b.Folder("new"), stamp);
             b.clock = std::make_unique<FrozenClock>(stamp + kSecond);
         },
         [](const Maildir& s) {
             std::string id;
             for (int i = 0; i < 3; ++i) EXPECT_EQ(s.FindNext("", true, id), FindResult::Found);
         },
         3},
        {"mail delivered by another program into coarsely stamped cur/ and new/ within the stamp of the session's listing",
         [](AgedBox& b) {
             // The folders' times stay as they were, as a coarse stamp leaves them.
             const int64_t newTime = TimeOf(b.Folder("new")), curTime = TimeOf(b.Folder("cur"));
             b.Put("cur", "105.f.host:2,");
             b.Put("new", "106.g.host");
             SetTime(b.Folder("new"), newTime);
             SetTime(b.Folder("cur"), curTime);
         },
         [](const Maildir& s) {
             std::vector<std::string> unread = Walk(s, true);
             std::sort(unread.begin(), unread.end());
             EXPECT_EQ(unread, (std::vector<std::string>{"103.d.host", "104.e.host", "105.f.host", "106.g.host"}));
         },
         2,   // both folders changed within their last second: listed at the walk's first find, which its
              // later finds (each seeded with the one before) go on from
         [](AgedBox& b) {
             b.Put("new", "103.d.host");
             b.Put("cur", "102.c.host:2,S");
             const int64_t stamp = Coarse(NowTicks());
             SetTime(b.Folder("new"), stamp);
             SetTime(b.Folder("cur"), stamp);
             b.clock = std::make_unique<FrozenClock>(stamp + kSecond);
         }},
        {"a message removed by another program is not found",
         [](AgedBox& b) {
             ASSERT_TRUE(os::RemoveFile(b.Path("cur", "101.b.host:2,RS")));
             b.Age("cur");
         },
         [](const Maildir& s) {
             StoredMessage m;
             EXPECT_FALSE(s.Locate("101.b.host", m));
             EXPECT_EQ(Walk(s, false), (std::vector<std::string>{"100.a.host", "104.e.host"}));
             std::string id;
             EXPECT_EQ(s.FindNext("101.b.host", false, id), FindResult::BadSeed);
         },
         1},
        {"a read by identifier after another program changed the message's flags",
         [](AgedBox& b) {
             ASSERT_TRUE(os::RenameFile(b.Path("cur", "101.b.host:2,RS"), b.Path("cur", "101.b.host:2,FRS"), false));
             b.Age("cur");
         },
         [](const Maildir& s) {
             StoredMessage m;
             ASSERT_TRUE(s.Locate("101.b.host", m));
             EXPECT_EQ(m.fileName, "101.b.host:2,FRS");
             EXPECT_EQ(m.flags, "FRS");
             std::string raw;
             EXPECT_TRUE(os::ReadFile(s.PathOf(m), raw, 1000));
         },
         1},
        {"a message caught by another program's move in both folders is walked once and found where it comes first",
         [](AgedBox& b) {
             b.Put("cur", "104.e.host:2,S");
             SetTime(b.Path("cur", "104.e.host:2,S"), TimeOf(b.Path("new", "104.e.host")) + 10000000);
             b.Age("cur");
         },
         [](const Maildir& s) {
             EXPECT_EQ(Walk(s, false), (std::vector<std::string>{"100.a.host", "101.b.host", "104.e.host"}));
             StoredMessage m;
             ASSERT_TRUE(s.Locate("104.e.host", m));
             EXPECT_EQ(m.folder, "new");
         },
         1},
        {"a message another program wrote again under its name takes its new place in the order",
         [](AgedBox& b) {
             const std::string rewritten = b.Path("tmp", "100.a.host");
             ASSERT_TRUE(os::CreateNewFile(rewritten, "Subject: again\r\n\r\nbody\r\n"));
             SetTime(rewritten, TimeOf(b.Path("new", "104.e.host")) + 10000000);
             ASSERT_TRUE(os::RenameFile(rewritten, b.Path("cur", "100.a.host:2,S"), true));
             b.Age("cur");
         },
         [](const Maildir& s) {
             EXPECT_EQ(Walk(s, false), (std::vector<std::string>{"101.b.host", "104.e.host", "100.a.host"}));
         },
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AgedBox box;
        c.before(box);
        Maildir session(box.dir.path());
        std::string first;
        ASSERT_EQ(session.FindNext("", false, first), FindResult::Found);
        EXPECT_EQ(session.Listings(), 2u);   // each folder once
        c.change(box);
        c.request(session);
        EXPECT_EQ(session.Listings() - 2, c.listings);
        box.clock.reset();
    }
}

// The store's own moves list nothing. Another program's change hidden in the
// stamp of such a move is still found at the first call after the stamp has
// passed: by one comparison of new/'s names with the listing, and by a look
// at the folders a message is found gone from. Nothing more is looked at
// once the box is quiet.
TEST(MaildirListing, AChangeWithinTheStampOfTheSessionsMoveIsFound) {
    struct Case {
        const char* what;
        std::function<void(AgedBox&)> change;   // by another program, right after the session's move
        std::function<void(const Maildir&)> check;
        unsigned listings;                      // after the session's first two
        unsigned checks;                        // comparisons of new/ that found it as listed
    };
    const auto walked = [](const Maildir& s, std::vector<std::string> expected) {
        std::vector<std::string> ids = Walk(s, false);
        std::sort(ids.begin(), ids.end());
        EXPECT_EQ(ids, expected);
    };
    const Case cases[] = {
        {"a delivery into new/", [](AgedBox& b) { b.Put("new", "106.g.host"); },
         [&](const Maildir& s) { walked(s, {"100.a.host", "101.b.host", "103.d.host", "104.e.host", "106.g.host"}); },
         1, 0},
        {"a message moved from new/ into cur/",
         [](AgedBox& b) {
             ASSERT_TRUE(os::RenameFile(b.Path("new", "103.d.host"), b.Path("cur", "103.d.host:2,"), false));
         },
         [&](const Maildir& s) {
             walked(s, {"100.a.host", "101.b.host", "103.d.host", "104.e.host"});
             StoredMessage m;
             ASSERT_TRUE(s.Locate("103.d.host", m));
             EXPECT_EQ(m.folder, "cur");
         },
         2, 0},   // new/, where it went from, and so cur/
        {"flags changed in cur/, then the message read",
         [](AgedBox& b) {
             ASSERT_TRUE(os::RenameFile(b.Path("cur", "101.b.host:2,RS"), b.Path("cur", "101.b.host:2,FRS"), false));
         },
         [](const Maildir& s) {
             StoredMessage m;
             ASSERT_TRUE(s.Locate("101.b.host", m));
             EXPECT_EQ(m.flags, "FRS");
             std::string raw;
             EXPECT_TRUE(os::ReadFile(s.PathOf(m), raw, 1000));
         },
         1, 1},   // cur/, where it was found gone; new/ compared and found as listed
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AgedBox box;
        box.Put("new", "103.d.host");
        box.Age("new");
        Maildir session(box.dir.path());
        StoredMessage m;
        ASSERT_TRUE(session.Locate("104.e.host", m));   // lists both folders
        ASSERT_EQ(session.Listings(), 2u);
        ASSERT_TRUE(session.MarkSeen(m));
        const int64_t newTime = TimeOf(box.Folder("new")), curTime = TimeOf(box.Folder("cur"));
        const int64_t stamp = std::max(newTime, curTime);
        c.change(box);
        // The change falls within the stamp of the session's move.
        SetTime(box.Folder("new"), newTime);
        SetTime(box.Folder("cur"), curTime);
        {
            // Before the stamp has passed (the rest of the request that made
            // the move): a look could not tell, and nothing is looked at.
            FrozenClock soon(stamp + MaildirIndex::kFineSettleTicks / 2);
            std::string id;
            EXPECT_EQ(session.FindNext("", false, id), FindResult::Found);
            EXPECT_EQ(session.Listings(), 2u);
            EXPECT_EQ(session.Checks(), 0u);
        }
        {
            // The next mail tick: the change is found.
            FrozenClock next(stamp + kSecond * 6 / 10);
            c.check(session);
            EXPECT_EQ(session.Listings() - 2, c.listings);
            EXPECT_EQ(session.Checks(), c.checks);
        }
        // Quiet since: nothing more is looked at.
        FrozenClock later(stamp + 3 * kSecond);
        std::string id;
        EXPECT_EQ(session.FindNext("", false, id), FindResult::Found);
        EXPECT_EQ(session.Listings() - 2, c.listings);
        EXPECT_EQ(session.Checks(), c.checks);
    }
}

// A request as the program answers it: found at a mail tick, read, marked
// seen, and the walk goes on at once (all within the move's stamp); the box
// is looked at again at each tick after. Another program's delivery within
// that stamp is found at the very next tick after the stamp has passed, not
// once the box has been quiet; the store's own move costs at most one
// comparison of new/'s names, and no listing.
TEST(MaildirListing, ADeliveryWithinTheStampOfTheSessionsMoveIsFoundAtTheNextListing) {
    constexpr int64_t kTick = kSecond * 6 / 10;   // the program's mail tick
    struct Case {
        const char* what;
        bool deliver;                     // another program's request lands within the move's stamp
        std::vector<int64_t> ticks;       // the looks after the move: time since its stamp
        std::vector<std::string> found;   // the first unread message at each ("" none)
        unsigned listings;                // after the session's first two
        unsigned checks;
    };
    const Case cases[] = {
        {"a delivery", true, {kTick, 2 * kTick, 5 * kTick}, {"106.g.host", "106.g.host", "106.g.host"}, 1, 0},
        {"a delivery, and a look before the stamp has passed", true, {MaildirIndex::kFineSettleTicks / 2, kTick},
         {"", "106.g.host"}, 1, 0},
        {"a delivery, the box first looked at when quiet", true, {5 * kTick}, {"106.g.host"}, 1, 0},
        {"only the store's own move", false, {kTick, 2 * kTick, 5 * kTick}, {"", "", ""}, 0, 1},
        {"only the store's own move, the box first looked at when quiet", false, {5 * kTick}, {""}, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(c.ticks.size(), c.found.size());
        AgedBox box;
        Maildir session(box.dir.path());
        std::string id, next;
        ASSERT_EQ(session.FindNext("", true, id), FindResult::Found);
        ASSERT_EQ(id, "104.e.host");
        ASSERT_EQ(session.Listings(), 2u);
        StoredMessage m;
        ASSERT_TRUE(session.Locate(id, m));
        ASSERT_TRUE(session.MarkSeen(m));
        const int64_t stamp = TimeOf(box.Folder("new"));
        {
            FrozenClock same(stamp + MaildirIndex::kFineSettleTicks / 4);
            EXPECT_EQ(session.FindNext(id, true, next), FindResult::NoMore);
        }
        if (c.deliver) {
            box.Put("new", "106.g.host");
            SetTime(box.Folder("new"), stamp);   // within the move's stamp
        }
        for (size_t i = 0; i < c.ticks.size(); ++i) {
            SCOPED_TRACE(i);
            FrozenClock at(stamp + c.ticks[i]);
            id.clear();
            const FindResult r = session.FindNext("", true, id);
            EXPECT_EQ(r, c.found[i].empty() ? FindResult::NoMore : FindResult::Found);
            EXPECT_EQ(id, c.found[i]);
        }
        EXPECT_EQ(session.Listings() - 2, c.listings);
        EXPECT_EQ(session.Checks(), c.checks);
    }
}

// A forward of the new mail, as the forwarding plug-in asks it of the box: the
// walk over unread mail, each message peeked at, then read and marked seen.
// It lists a folder only where another program changed it, once; the
// store's own moves never make it list.
TEST(MaildirListing, ForwardListsOnlyTheFoldersAnotherProgramChanged) {
    struct Case {
        const char* what;
        std::function<void(AgedBox&)> before;   // after the session's first listing
        std::function<void(AgedBox&)> during;   // after the first message is forwarded
        unsigned listings;
        std::vector<std::string> forwarded;
    };
    const auto nothing = [](AgedBox&) {};
    const Case cases[] = {
        {"only the store's own moves", nothing, nothing, 0, {"103.d.host", "104.e.host", "105.f.host"}},
        {"another program's delivery just before",
         [](AgedBox& b) {
             b.Put("new", "106.g.host");
             b.Put("new", "107.h.host");
         },
         nothing, 1, {"103.d.host", "104.e.host", "105.f.host", "106.g.host", "107.h.host"}},
        {"another program's flag change just before",
         [](AgedBox& b) {
             ASSERT_TRUE(os::RenameFile(b.Path("cur", "101.b.host:2,RS"), b.Path("cur", "101.b.host:2,R"), false));
         },
         nothing, 1, {"101.b.host", "103.d.host", "104.e.host", "105.f.host"}},
        {"another program's delivery amid the forward", nothing, [](AgedBox& b) { b.Put("new", "106.g.host"); }, 1,
         {"103.d.host", "104.e.host", "105.f.host", "106.g.host"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AgedBox box;
        box.Put("new", "103.d.host");
        box.Put("new", "105.f.host");
        box.Age("new");
        Maildir session(box.dir.path());
        std::string first;
        ASSERT_EQ(session.FindNext("", true, first), FindResult::Found);
        ASSERT_EQ(session.Listings(), 2u);
        c.before(box);
        // A second on: what another program did is no longer a moment ago,
        // and the store's moves of the forward stay recent throughout.
        FrozenClock clock(NowTicks() + kSecond);
        std::vector<std::string> forwarded;
        std::string seed, id;
        while (forwarded.size() < 20 && session.FindNext(seed, true, id) == FindResult::Found) {
            StoredMessage peeked, read;
            ASSERT_TRUE(session.Locate(id, peeked));
            std::string raw;
            ASSERT_TRUE(os::ReadFile(session.PathOf(peeked), raw, 1000));
            ASSERT_TRUE(session.Locate(id, read));
            ASSERT_TRUE(session.MarkSeen(read));
            forwarded.push_back(id);
            if (forwarded.size() == 1) c.during(box);
            seed = id;
        }
        std::sort(forwarded.begin(), forwarded.end());
        EXPECT_EQ(forwarded, c.forwarded);
        EXPECT_EQ(session.Listings() - 2, c.listings);
        // The moves in a row share one comparison of new/'s names.
        EXPECT_LE(session.Checks(), 1u);
    }
}

// An unread walk told a moment passes over unread mail the store first
// listed at or after it, and only that: a message listed before keeps its
// first listing when another program moves it or changes its flags, one that
// came after keeps its later one through the same moves.
TEST(MaildirListing, UnreadWalkPassesOverMailListedAfterAMoment) {
    struct Case {
        const char* what;
        std::function<void(AgedBox&)> change;   // after the moment
        std::vector<std::string> walked;         // the unread walk told the moment
    };
    const Case cases[] = {
        {"nothing came", [](AgedBox&) {}, {"103.d.host", "104.e.host"}},
        {"another program delivered", [](AgedBox& b) { b.Put("new", "106.g.host"); }, {"103.d.host", "104.e.host"}},
        {"another program moved one into cur/, unread",
         [](AgedBox& b) {
             ASSERT_TRUE(os::RenameFile(b.Path("new", "104.e.host"), b.Path("cur", "104.e.host:2,"), false));
         },
         {"103.d.host", "104.e.host"}},
        {"another program flagged one in cur/",
         [](AgedBox& b) {
             ASSERT_TRUE(os::RenameFile(b.Path("cur", "103.d.host:2,"), b.Path("cur", "103.d.host:2,F"), false));
         },
         {"103.d.host", "104.e.host"}},
        {"another program delivered one and moved it into cur/, unread",
         [](AgedBox& b) { b.Put("cur", "106.g.host:2,"); }, {"103.d.host", "104.e.host"}},
        {"another program marked one read, and delivered", [](AgedBox& b) {
             ASSERT_TRUE(os::RenameFile(b.Path("new", "104.e.host"), b.Path("cur", "104.e.host:2,S"), false));
             b.Put("new", "105.f.host");
         }, {"103.d.host"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AgedBox box;
        box.Put("cur", "103.d.host:2,");
        box.Age("cur");
        Maildir session(box.dir.path());
        std::vector<std::string> before = ::Walk(session, true);
        std::sort(before.begin(), before.end());
        ASSERT_EQ(before, (std::vector<std::string>{"103.d.host", "104.e.host"}));
        const int64_t moment = os::MonotonicCount();
        c.change(box);
        // Distinct old folder times: every change is seen at once.
        int64_t stamp = TimeOf(box.Folder("cur")) - 7200 * kSecond;
        for (const char* folder : {"new", "cur"}) SetTime(box.Folder(folder), ++stamp);
        std::vector<std::string> walked;
        std::string seed, id;
        while (walked.size() < 10 && session.FindNext(seed, true, id, moment) == FindResult::Found)
            walked.push_back(seed = id);
        std::sort(walked.begin(), walked.end());
        EXPECT_EQ(walked, c.walked);
        // Told no moment, the walk has everything unread.
        std::vector<std::string> all;
        std::vector<StoredMessage> fresh;
        ASSERT_TRUE(Maildir(box.dir.path()).List(fresh));
        for (const StoredMessage& m : fresh)
            if (!m.Seen()) all.push_back(m.id);
        EXPECT_EQ(::Walk(session, true), all);
        // Nor does a walk over all mail pass over anything.
        EXPECT_EQ(::Walk(session, false).size(), fresh.size());
    }
}

// A listing that races another program's rename (new/ -> cur/, or a flag
// change in cur/) can see the message in neither folder: the name it read is
// gone when the file is looked at, the new one lies where the listing has
// passed. Here the other program holds the file in tmp/ while the session
// lists, which is what such a listing sees. Found again at a later listing,
// made after a request was taken, the message keeps its first listing: a walk
// bounded by the request still has it (a forward of the new mail sends it).
TEST(MaildirListing, AMessageOneListingMissedKeepsItsFirstListing) {
    struct Case {
        const char* what;
        const char* from;   // where the session listed it
        std::string file;   // and its name there
        const char* to;     // where the other program puts it at last
        std::string back;
        unsigned misses;    // listings made while it was aside
    };
    const Case cases[] = {
        {"moved from new/ into cur/, unread", "new", "104.e.host", "cur", "104.e.host:2,", 1},
        {"moved from new/ into cur/, flagged", "new", "104.e.host", "cur", "104.e.host:2,F", 1},
        {"flags changed in cur/", "cur", "103.d.host:2,", "cur", "103.d.host:2,F", 1},
        {"put back into new/", "new", "104.e.host", "new", "104.e.host", 1},
        {"missed by two listings, a delivery between", "new", "104.e.host", "cur", "104.e.host:2,", 2},
        {"flags changed in cur/, missed by four listings", "cur", "103.d.host:2,", "cur", "103.d.host:2,R", 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AgedBox box;
        box.Put("cur", "103.d.host:2,");
        box.Age("cur");
        Maildir session(box.dir.path());
        const auto walked = [&](int64_t moment) {
            std::vector<std::string> ids;
            std::string seed, id;
            while (ids.size() < 10 && session.FindNext(seed, true, id, moment) == FindResult::Found)
                ids.push_back(seed = id);
            std::sort(ids.begin(), ids.end());
            return ids;
        };
        ASSERT_EQ(walked(Maildir::kAnyTime), (std::vector<std::string>{"103.d.host", "104.e.host"}));
        const int64_t moment = os::MonotonicCount();   // the request is taken
        // Distinct old folder times: each change is listed at the next call.
        int64_t stamp = TimeOf(box.Folder("cur")) - 7200 * kSecond;
        const unsigned before = session.Listings();
        ASSERT_TRUE(os::RenameFile(box.Path(c.from, c.file), box.Path("tmp", c.file), false));
        SetTime(box.Folder(c.from), ++stamp);
        for (unsigned miss = 0; miss < c.misses; ++miss) {
            if (miss > 0) {   // mail that lands meanwhile makes new/ listed again
                box.Put("new", "20" + std::to_string(miss) + ".g.host");
                SetTime(box.Folder("new"), ++stamp);
            }
            std::vector<std::string> aside = walked(Maildir::kAnyTime);
            EXPECT_EQ(std::count(aside.begin(), aside.end(), Maildir::IdOf(c.file)), 0);
        }
        EXPECT_GE(session.Listings() - before, c.misses);
        ASSERT_TRUE(os::RenameFile(box.Path("tmp", c.file), box.Path(c.to, c.back), false));
        SetTime(box.Folder(c.to), ++stamp);
        // The mail that landed after the request is passed over; the message
        // the request saw is not.
        EXPECT_EQ(walked(moment), (std::vector<std::string>{"103.d.host", "104.e.host"}));
        StoredMessage m;
        ASSERT_TRUE(session.Locate(Maildir::IdOf(c.back), m));
        EXPECT_EQ(m.fileName, c.back);
    }
}

// The same with a real race: another program changes a message's flags in
// cur/ over and over while the session lists the folder again and again.
// Whatever listing missed it, once the other program stops the message is
// walked by a walk bounded by a request taken before it all began.
TEST(MaildirListing, FlagChangesRacingListingsKeepAMessagesFirstListing) {
    AgedBox box;
    for (int i = 0; i < 90; ++i) box.Put("cur", "50." + std::to_string(i) + ".host:2,S");
    box.Put("cur", "103.d.host:2,");
    box.Age("cur");
    Maildir session(box.dir.path());
    std::string id, seed;
    std::vector<std::string> unread;
    while (unread.size() < 10 && session.FindNext(seed, true, id) == FindResult::Found) unread.push_back(seed = id);
    std::sort(unread.begin(), unread.end());
    ASSERT_EQ(unread, (std::vector<std::string>{"103.d.host", "104.e.host"}));
    const int64_t moment = os::MonotonicCount();
    std::atomic<bool> stop{false};
    std::atomic<int> renames{0};
    std::thread other([&] {
        const char* names[] = {"103.d.host:2,", "103.d.host:2,F"};
        for (int i = 0; !stop && i < 200000; ++i) {
            if (!os::RenameFile(box.Path("cur", names[i % 2]), box.Path("cur", names[(i + 1) % 2]), false)) break;
            ++renames;
        }
    });
    // The looks race the renames: they begin once the other program has.
    const auto started = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (renames == 0 && std::chrono::steady_clock::now() < started)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_GT(renames.load(), 0) << "the other program's first rename, waited for 10 s";
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
    int looks = 0;
    while (looks < 100 && std::chrono::steady_clock::now() < until) {
        session.FindNext("", true, id, moment);
        ++looks;
    }
    stop = true;
    other.join();
    box.Age("cur");
    unread.clear();
    seed.clear();
    while (unread.size() < 10 && session.FindNext(seed, true, id, moment) == FindResult::Found) unread.push_back(seed = id);
    std::sort(unread.begin(), unread.end());
    EXPECT_EQ(unread, (std::vector<std::string>{"103.d.host", "104.e.host"})) << looks << " looks, " << renames << " renames";
}

// What the listing keeps of messages that went, should they come back, is
// let go a few listings later, however many went at once.
TEST(MaildirListing, MessagesThatWentAreForgottenAfterAFewListings) {
    for (int went : {2000, int(MaildirIndex::kGoneKept) + 1000}) {
        SCOPED_TRACE(went);
        AgedBox box;
        for (int i = 0; i < went; ++i) box.Put("cur", "50." + std::to_string(i) + ".host:2,S");
        int64_t stamp = TimeOf(box.Folder("cur")) - 7200 * kSecond;
        SetTime(box.Folder("cur"), ++stamp);
        Maildir session(box.dir.path());
        std::string id;
        ASSERT_EQ(session.FindNext("", true, id), FindResult::Found);
        const size_t full = session.KeptBytes();
        for (int i = 0; i < went; ++i) ASSERT_TRUE(os::RemoveFile(box.Path("cur", "50." + std::to_string(i) + ".host:2,S")));
        SetTime(box.Folder("cur"), ++stamp);
        ASSERT_EQ(session.FindNext("", true, id), FindResult::Found);
        const size_t emptied = session.KeptBytes();
        EXPECT_GT(emptied, full);   // what went is kept a while, should it come back
        for (unsigned i = 0; i < MaildirIndex::kGoneListings; ++i) {
            box.Put("new", "30" + std::to_string(i) + ".n.host");
            SetTime(box.Folder("new"), ++stamp);
            ASSERT_EQ(session.FindNext("", true, id), FindResult::Found);
        }
        // The names and arrays of the listing keep their room; what was kept
        // of the messages that went is let go.
        EXPECT_LT(session.KeptBytes(), full + (emptied - full) / 2);
    }
}

// Whatever other programs and the session do to the box, the session's kept
// listing walks and finds exactly what a fresh listing of the folders holds.
TEST(MaildirListing, KeptListingAgreesWithAFreshOne) {
    AgedBox box;
    Maildir session(box.dir.path());
    std::mt19937 random(20);
    auto pick = [&](unsigned n) { return unsigned(random() % n); };
    const int64_t base = TimeOf(box.Folder("cur")) - 3600 * 10000000LL;
    int64_t stamp = base;   // distinct old folder times: each change is seen and settled
    const char* flagSets[] = {"", "S", "T", "RS", "FT", "F"};
    auto files = [&](const char* folder) {
        std::vector<os::FileEntry> out;
        EXPECT_TRUE(os::ListFiles(box.Folder(folder), out));
        return out;
    };
    for (int step = 0; step < 120; ++step) {
        SCOPED_TRACE(step);
        const unsigned action = pick(5);
        std::vector<os::FileEntry> inNew = files("new"), inCur = files("cur");
        std::vector<std::string> changed;
        if (action <= 1) {   // another program delivers, with a time that may tie with others
            const bool intoCur = action == 1;
            // Now and then a name too long to be its own identifier.
            const std::string unique = std::to_string(200 + step) + (pick(4) ? ".x.host" : "." + std::string(90, 'L'));
            const std::string name = intoCur ? unique + ":2," + flagSets[pick(6)] : unique;
            const char* folder = intoCur ? "cur" : "new";
            box.Put(folder, name);
            SetTime(box.Path(folder, name), base + int64_t(pick(40)) * 10000000);
            changed.push_back(folder);
        } else if (action == 2 && !(inNew.empty() && inCur.empty())) {   // another program removes one
            const char* folder = inCur.empty() || (!inNew.empty() && pick(2)) ? "new" : "cur";
            std::vector<os::FileEntry>& in = folder[0] == 'n' ? inNew : inCur;
            ASSERT_TRUE(os::RemoveFile(box.Path(folder, in[pick(unsigned(in.size()))].name)));
            changed.push_back(folder);
        } else if (action == 3 && !(inNew.empty() && inCur.empty())) {   // another program changes flags
            const bool fromNew = inCur.empty() || (!inNew.empty() && pick(2));
            const std::string name = (fromNew ? inNew : inCur)[pick(unsigned((fromNew ? inNew : inCur).size()))].name;
            const std::string to = Maildir::IdOf(name) + ":2," + flagSets[pick(6)];
            if (to == name) continue;
            ASSERT_TRUE(os::RenameFile(box.Path(fromNew ? "new" : "cur", name), box.Path("cur", to), false));
            changed = {"cur"};
            if (fromNew) changed.push_back("new");
        } else if (action == 4) {   // the session reads one and marks it seen
            std::vector<std::string> unread = Walk(session, true);
            if (unread.empty()) continue;
            StoredMessage m;
            ASSERT_TRUE(session.Locate(unread[pick(unsigned(unread.size()))], m));
            ASSERT_TRUE(session.MarkSeen(m));
        }
        for (const std::string& folder : changed) SetTime(box.Folder(folder), ++stamp);

        std::vector<StoredMessage> fresh;
        ASSERT_TRUE(Maildir(box.dir.path()).List(fresh));
        std::vector<std::string> visible, unread;
        for (const StoredMessage& m : fresh) {
            if (m.Trashed()) continue;
            visible.push_back(m.id);
            if (!m.Seen()) unread.push_back(m.id);
        }
        ASSERT_EQ(Walk(session, false), visible);
        ASSERT_EQ(Walk(session, true), unread);
        for (const StoredMessage& m : fresh) {
            StoredMessage found;
            ASSERT_TRUE(session.Locate(m.id, found));
            EXPECT_EQ(found.fileName, m.fileName);
            EXPECT_EQ(found.folder, m.folder);
        }
    }
}

// A large box kept for long: most of it goes, some comes back under the
// same identifiers in the other folder, and the kept listing (its names made
// again, its hash of identifiers thinned out) still agrees with a fresh one.
TEST(MaildirListing, KeptListingAgreesAfterMostOfALargeBoxWent) {
    AgedBox box;
    Maildir session(box.dir.path());
    const std::string tail(70, 'q');
    auto name = [&](int i) { return std::to_string(1000 + i) + ".M" + std::to_string(i) + (i % 3 ? ".host" : tail); };
    for (int i = 0; i < 3000; ++i) box.Put(i % 2 ? "new" : "cur", i % 2 ? name(i) : name(i) + ":2,S");
    int64_t stamp = TimeOf(box.Folder("cur")) - 3600 * 10000000LL;
    for (const char* folder : {"new", "cur"}) SetTime(box.Folder(folder), ++stamp);
    auto agrees = [&] {
        std::vector<StoredMessage> fresh;
        ASSERT_TRUE(Maildir(box.dir.path()).List(fresh));
        std::vector<std::string> visible, unread, walked, walkedUnread;
        for (const StoredMessage& m : fresh) {
            visible.push_back(m.id);
            if (!m.Seen()) unread.push_back(m.id);
        }
        for (bool unreadOnly : {false, true}) {
            std::vector<std::string>& out = unreadOnly ? walkedUnread : walked;
            std::string seed, id;
            while (out.size() <= fresh.size() && session.FindNext(seed, unreadOnly, id) == FindResult::Found)
                out.push_back(seed = id);
        }
        EXPECT_EQ(walked, visible);
        EXPECT_EQ(walkedUnread, unread);
        for (const StoredMessage& m : fresh) {
            StoredMessage found;
            ASSERT_TRUE(session.Locate(m.id, found)) << m.id;
            EXPECT_EQ(found.fileName, m.fileName);
        }
    };
    agrees();
    // Another program removes five of six, and moves every seventh of the
    // rest the other way (new/ -> cur/ unread, cur/ -> new/).
    for (int i = 0; i < 3000; ++i) {
        const bool inNew = i % 2 != 0;
        const std::string file = inNew ? name(i) : name(i) + ":2,S";
        const char* folder = inNew ? "new" : "cur";
        if (i % 6) {
            ASSERT_TRUE(os::RemoveFile(box.Path(folder, file)));
        } else if (i % 7 == 0) {
            ASSERT_TRUE(os::RenameFile(box.Path(folder, file), inNew ? box.Path("cur", name(i) + ":2,")
                                                                     : box.Path("new", name(i)), false));
        }
    }
    for (const char* folder : {"new", "cur"}) SetTime(box.Folder(folder), ++stamp);
    agrees();
    for (int i = 3000; i < 3400; ++i) box.Put("new", name(i));
    SetTime(box.Folder("new"), ++stamp);
    agrees();
}

TEST_F(MaildirTest, AbandonedFilesOfWritersThatEndedAreRemoved) {
    const std::string host = Maildir::NameHost();
    const std::string dead = "2147483000";   // no process has this id
    const std::string self = std::to_string(os::ProcessId());
    struct Case {
        std::string name;
        bool removed;
    } cases[] = {
        {"1700000000.P" + dead + "Q3." + host, true},
        {"1700000000.P" + dead + "Q12." + host.substr(0, 1), true},   // the host cut to fit the name
        {"1700000000.P" + self + "Q4." + host, false},                // still being written by us
        {"1700000000.M123P" + dead + "Q1." + host, false},            // another program's scheme
        {"1700000000.P" + dead + "Q5.other-host.example", false},     // another machine's writer
        {"1700000000.P" + dead + "Q." + host, false},
        {"P" + dead + "Q1." + host, false},
        {"notes.txt", false},
    };
    for (const Case& c : cases) ASSERT_TRUE(os::CreateNewFile(Path("tmp", c.name), "partial")) << c.name;
    size_t expected = 0;
    for (const Case& c : cases) expected += c.removed;
    EXPECT_EQ(store.RemoveAbandonedFiles(), expected);
    for (const Case& c : cases) {
        int64_t t = 0;
        EXPECT_EQ(!os::ModifiedTime(Path("tmp", c.name), t), c.removed) << c.name;
    }
}

TEST_F(MaildirTest, AnswersNotedBeforeDeliveryGoOutOnceAcrossAKill) {
    AnswerJournal journal(os::Join(dir.path(), "Answers.txt"));
    OutgoingMessage answer;
    answer.to = {{"", "user@example.org"}};
    answer.subject = "Done";
    answer.text = "Sent as asked.";
    const std::string hash = AnswerHash(answer);
    // The date and message id are no part of what an answer says; the rest is.
    OutgoingMessage later = answer;
    later.messageId = "other@x";
    later.date.minute = 59;
    EXPECT_EQ(AnswerHash(later), hash);
    for (auto change : std::vector<std::function<void(OutgoingMessage&)>>{
             [](OutgoingMessage& m) { m.subject += "!"; },
             [](OutgoingMessage& m) { m.to[0].address = "other@example.org"; },
             [](OutgoingMessage& m) { m.attachments.push_back({"a.txt", "x"}); },
             [](OutgoingMessage& m) { m.cc = m.to; m.to.clear(); }}) {
        OutgoingMessage other = answer;
        change(other);
        EXPECT_NE(AnswerHash(other), hash);
    }

    // Noted under its key before the move into new/; a refused note stops the delivery.
    const std::string key = "1700.M1P1.x " + hash + "#0";
    std::string id, noted;
    ASSERT_TRUE(store.Deliver("Subject: Done\r\n\r\nx\r\n", false, "", id, [&](const std::string& unique) {
        noted = unique;
        return journal.Note(key, unique);
    }));
    EXPECT_TRUE(journal.Has(key));
    EXPECT_FALSE(journal.Has("1700.M1P1.x " + hash + "#1"));
    EXPECT_FALSE(journal.Has("1700.M1P1.x " + hash));
    EXPECT_TRUE(journal.Noted(noted));
    EXPECT_FALSE(store.Deliver("x", false, "", id, [](const std::string&) { return false; }));
    std::vector<os::FileEntry> files;
    ASSERT_TRUE(os::ListFiles(os::Join(dir.path(), "tmp"), files));
    EXPECT_TRUE(files.empty());
    ASSERT_TRUE(os::ListFiles(os::Join(dir.path(), "new"), files));
    EXPECT_EQ(files.size(), 1u);

    // A killed writer's finished, noted answer is delivered at the next
    // logon; an unnoted one is dropped.
    const std::string dead = "2147483000", host = Maildir::NameHost();
    const std::string finished = "1700000000.P" + dead + "Q1." + host, partial = "1700000000.P" + dead + "Q2." + host;
    ASSERT_TRUE(os::CreateNewFile(Path("tmp", finished), "Subject: noted\r\n\r\nx\r\n"));
    ASSERT_TRUE(os::CreateNewFile(Path("tmp", partial), "Subject: cut"));
    ASSERT_TRUE(journal.Note("1700.M2P1.y " + hash + "#0", finished));
    EXPECT_EQ(store.RemoveAbandonedFiles([&](const std::string& name) { return journal.Noted(name); }), 2u);
    int64_t t = 0;
    EXPECT_TRUE(os::ModifiedTime(Path("new", finished), t));
    EXPECT_FALSE(os::ModifiedTime(Path("tmp", finished), t));
    EXPECT_FALSE(os::ModifiedTime(Path("tmp", partial), t));
    EXPECT_FALSE(os::ModifiedTime(Path("new", partial), t));
}

// The journal is read again whenever another writer changed it since this
// process last read or wrote it: a line added, the journal rewritten shorter
// (as past its bound), the journal gone. No answer it notes is missed, none
// it no longer notes is taken as sent.
TEST_F(MaildirTest, AnswerJournalSeesEveryChangeOfAnotherWriter) {
    const std::string path = os::Join(dir.path(), "Answers.txt");
    AnswerJournal journal(path);
    ASSERT_TRUE(journal.Note("r1 aaaa#0", "1700.P1Q1.h"));
    EXPECT_TRUE(journal.Has("r1 aaaa#0"));
    EXPECT_FALSE(journal.Has("r2 bbbb#0"));
    // Another process adds a line.
    ASSERT_TRUE(os::AppendToFile(path, "r2 bbbb#0 1700.P2Q1.h\n"));
    EXPECT_TRUE(journal.Has("r2 bbbb#0"));
    EXPECT_TRUE(AnswerJournal(path).Noted("1700.P2Q1.h"));
    // Rewritten shorter, as a writer past the bound does.
    std::string text;
    const std::string other = "r9 zzzz#0 1700.P1Q1.h\n";
    ASSERT_TRUE(os::CreateNewFile(path + ".new", other));
    ASSERT_TRUE(os::RenameFile(path + ".new", path, true));
    EXPECT_FALSE(journal.Has("r1 aaaa#0"));
    EXPECT_TRUE(journal.Has("r9 zzzz#0"));
    // This process's next line goes after the other writer's.
    ASSERT_TRUE(journal.Note("r3 cccc#0", "1700.P3Q1.h"));
    ASSERT_TRUE(os::ReadFile(path, text, AnswerJournal::kMaxBytes));
    EXPECT_EQ(text, other + "r3 cccc#0 1700.P3Q1.h\n");
    // Gone: nothing is noted any more.
    ASSERT_TRUE(os::RemoveFile(path));
    EXPECT_FALSE(journal.Has("r3 cccc#0"));
    EXPECT_FALSE(journal.Noted("1700.P3Q1.h"));
}

// The journal grows by a line per answer. A line a crash cut short (no end)
// names no answer, and the next line is not run into it; past its bound the
// older half goes, and what was noted last stays.
TEST_F(MaildirTest, AnswerJournalReadsOnlyWholeLinesAndKeepsItsNewest) {
    const std::string path = os::Join(dir.path(), "Answers.txt");
    AnswerJournal journal(path);
    ASSERT_TRUE(os::CreateNewFile(path, "r1 aaaa#0 1700.P1Q1.h\nr2 bbbb#0 1700.P1Q2.h", false));
    EXPECT_TRUE(journal.Has("r1 aaaa#0"));
    EXPECT_TRUE(journal.Noted("1700.P1Q1.h"));
    EXPECT_FALSE(journal.Has("r2 bbbb#0"));
    EXPECT_FALSE(journal.Noted("1700.P1Q2.h"));
    ASSERT_TRUE(journal.Note("r3 cccc#0", "1700.P1Q3.h"));
    EXPECT_TRUE(journal.Has("r3 cccc#0"));
    EXPECT_TRUE(journal.Noted("1700.P1Q3.h"));
    EXPECT_FALSE(journal.Has("r2 bbbb#0"));
    EXPECT_FALSE(journal.Noted("1700.P1Q2.h"));
    EXPECT_TRUE(journal.Has("r1 aaaa#0"));

    // Enough lines to pass the bound once.
    const std::string pad(4000, 'x');
    const size_t n = AnswerJournal::kMaxBytes / pad.size() + 2;
    for (size_t i = 0; i < n; ++i) ASSERT_TRUE(journal.Note("r" + std::to_string(i) + pad, "f" + std::to_string(i)));
    ASSERT_TRUE(journal.Note("last" + pad, "flast"));
    ASSERT_TRUE(journal.Note("after" + pad, "fafter"));
    std::string text;
    ASSERT_TRUE(os::ReadFile(path, text, AnswerJournal::kMaxBytes * 2));
    EXPECT_LE(text.size(), AnswerJournal::kMaxBytes);
    EXPECT_FALSE(journal.Has("r1 aaaa#0"));
    EXPECT_TRUE(journal.Has("r" + std::to_string(n - 1) + pad));
    EXPECT_TRUE(journal.Noted("flast"));
    EXPECT_TRUE(journal.Noted("fafter"));
    int64_t t = 0;
    EXPECT_FALSE(os::ModifiedTime(path + ".tmp", t));
}

// An answer is flushed once: its stored copy names its key, and its line is
// written without a flush. Should a power loss take the line (the journal as
// it was before), the copies that still wait in the outbox - queued, or being
// sent - bring it back at the next logon; copies written long before the
// journal last changed are not read, nor is anything that names no key.
TEST_F(MaildirTest, AnswersWaitingInTheOutboxRestoreTheLinesAPowerLossTook) {
    const std::string journalPath = os::Join(dir.path(), "Answers.txt");
    const std::string sending = os::Join(dir.path(), ".Sending");
    ASSERT_TRUE(os::MakeDirectory(sending));
    AnswerJournal journal(journalPath);
    ASSERT_TRUE(journal.Note("1700.M0P1.x 00aa#0", "1700.P1Q0.h"));
    std::string before;
    ASSERT_TRUE(os::ReadFile(journalPath, before, AnswerJournal::kMaxBytes));

    OutgoingMessage answer;
    answer.from = {"", "vindi@example.org"};
    answer.to = {{"", "user@example.org"}};
    answer.subject = "Done";
    answer.text = "Sent as asked.";
    answer.writeBcc = true;
    const auto stored = [&](const std::string& key) {
        OutgoingMessage m = answer;
        m.answerKey = key;
        return ComposeMessage(m);
    };
    std::string queued;
    const std::string queuedKey = "1700.M1P1.x 11bb#0";
    ASSERT_TRUE(store.Deliver(stored(queuedKey), false, "", queued, [&](const std::string& unique) {
        return journal.Note(queuedKey, unique, false);
    }));
    EXPECT_TRUE(journal.Has(queuedKey));
    struct Copy {
        const char* what;
        std::string folder, name, key;
        bool old;     // written long before the journal last changed
        bool known;   // the journal has its key after the restore
    };
    const int64_t now = os::NowTicks();
    const std::vector<Copy> copies = {
        {"queued by this delivery", "new", "", queuedKey, false, true},
        {"claimed by a sender", ".Sending", "1700000000.0123abcd-7.1700.P9Q1.h", "1700.M2P1.x 22cc#1", false, true},
        {"noted before the loss", "new", "1700.P9Q2.h", "1700.M0P1.x 00aa#0", false, true},
        {"written long before", "new", "1600.P9Q3.h", "1600.M3P1.x 33dd#0", true, false},
        {"naming no answer", "new", "1700.P9Q4.h", "", false, false},
    };
    for (const Copy& c : copies) {
        if (c.name.empty()) continue;
        const std::string path = Path(c.folder, c.name);
        ASSERT_TRUE(os::CreateNewFile(path, c.key.empty() ? ComposeMessage(answer) : stored(c.key))) << c.what;
        if (c.old) SetTime(path, now - 3600ll * 10000000);
    }
    // The power loss: the journal as it was on the disk.
    ASSERT_TRUE(os::RemoveFile(journalPath));
    ASSERT_TRUE(os::CreateNewFile(journalPath, before));
    EXPECT_FALSE(journal.Has(queuedKey));

    EXPECT_EQ(journal.RestoreFrom({os::Join(dir.path(), "new"), sending}), 2u);
    for (const Copy& c : copies) {
        if (c.key.empty()) continue;
        EXPECT_EQ(journal.Has(c.key), c.known) << c.what;
    }
    // Nothing twice: a second look notes nothing more.
    EXPECT_EQ(journal.RestoreFrom({os::Join(dir.path(), "new"), sending}), 0u);

    // With no journal at all, every waiting copy is read, however old.
    ASSERT_TRUE(os::RemoveFile(journalPath));
    EXPECT_EQ(journal.RestoreFrom({os::Join(dir.path(), "new"), sending}), 4u);
    EXPECT_TRUE(journal.Has(copies[3].key));

    // As a copy leaves the outbox its line is made sure: one the journal
    // no longer holds is noted again; one it holds stays as it is.
    ASSERT_TRUE(os::RemoveFile(journalPath));
    ASSERT_TRUE(journal.MakeDurable("1700.M4P1.x 44ee#0", "1700.P9Q5.h"));
    ASSERT_TRUE(journal.MakeDurable("1700.M4P1.x 44ee#0", "1700.P9Q5.h"));
    std::string text;
    ASSERT_TRUE(os::ReadFile(journalPath, text, AnswerJournal::kMaxBytes));
    EXPECT_EQ(text, "1700.M4P1.x 44ee#0 1700.P9Q5.h\n");
}

// The key a stored copy names is its first line, and only that.
TEST(AnswerKey, AStoredCopyNamesItsKeyInItsFirstLineOnly) {
    // (stored head, the key it names)
    const std::pair<const char*, const char*> cases[] = {
        {"X-VxMail-Answer: 1700.M1P1.x 11bb#0\r\nDate: x\r\n", "1700.M1P1.x 11bb#0"},
        {"x-vxmail-answer:\t1700.M1P1.x 11bb#2  \nFrom: a@b\n", "1700.M1P1.x 11bb#2"},
        {"Date: x\r\nX-VxMail-Answer: 1700.M1P1.x 11bb#0\r\n", ""},
        {"X-VxMail-Answer: 1700.M1P1.x 11bb#0", ""},   // cut short: no line end
        {"X-VxMail-Answers: 1700.M1P1.x 11bb#0\r\n", ""},
        {"X-VxMail-Answer:   \r\n", ""},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(StoredAnswerKey(c.first), c.second) << c.first;
}

// A message read twice in a row comes from the kept copy only while its file
// is as it was: another program's new content (of another size, or written
// later) is read afresh, and the bound of a read still holds.
TEST_F(MaildirTest, AMessageReadAgainIsItsFileAsItIsNow) {
    struct Case {
        const char* what;
        std::string again;   // the file's new content ("" : left as it is)
        int64_t later;       // ticks added to the file's time
        size_t limit;        // of the second read
        std::string expected;
    };
    const std::string first = "Subject: one\r\n\r\nfirst\r\n";
    const Case cases[] = {
        {"unchanged", "", 0, 1000, first},
        {"unchanged, read within a smaller bound", "", 0, 10, first.substr(0, 10)},
        {"written again, longer, at the same time", first + "more\r\n", 0, 1000, first + "more\r\n"},
        {"written again, as long, later", "Subject: one\r\n\r\nfirsT\r\n", 10000000, 1000,
         "Subject: one\r\n\r\nfirsT\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string id;
        ASSERT_TRUE(store.Deliver(first, false, "", id));
        StoredMessage m;
        ASSERT_TRUE(store.Locate(id, m));
        std::string bytes;
        ASSERT_TRUE(store.ReadFile(m, bytes, 1000));
        ASSERT_EQ(bytes, first);
        const std::string path = store.PathOf(m);
        const int64_t was = TimeOf(path);
        if (!c.again.empty()) {
            ASSERT_TRUE(os::RemoveFile(path));
            ASSERT_TRUE(os::CreateNewFile(path, c.again, false));
        }
        SetTime(path, was + c.later);
        ASSERT_TRUE(store.ReadFile(m, bytes, c.limit));
        EXPECT_EQ(bytes, c.expected);
    }
}

TEST(AnswerTags, OnlyPlainPrintableTagsCount) {
    EXPECT_EQ(UsableTag("1700.M1P1.host/5a.1"), "1700.M1P1.host/5a.1");
    for (const std::string& bad : {std::string(), std::string("a b"), std::string("a\nb"), std::string(201, 'x')})
        EXPECT_EQ(UsableTag(bad), "") << bad;
}
