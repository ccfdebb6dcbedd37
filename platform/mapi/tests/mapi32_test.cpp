// Simple MAPI through the system's MAPI32.DLL (which forwards to VxMail.dll, the
// registered mail client), on a Maildir of this test's own.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "mapi32_client.h"
#include "testsupport/testsupport.h"

namespace {

// Tests the Simple MAPI calls loaded by Mapi32 against a throw-away Maildir. Each test's fixture
// hands a profile naming a fresh temporary store, outbox, sender and password to WriteProfile,
// logs on, and afterwards logs off and deletes the profile. Tests drop message files straight into
// the store's new or cur folder with Deliver, list them by chaining FindNext calls through Walk,
// read them with ReadMail, and check where files end up with InFolder. Outgoing mail is checked by
// reading the files left in an outbox's new folder. Attachment temp files are deleted before
// FreeBuffer, while their paths in the returned buffer can still be read.
std::string Join(const std::string& a, const std::string& b) { return a + "\\" + b; }

// Fixture state is per test: gtest builds a new instance, and so a new TempDir and store, for
// every TEST_F.
class Mapi32Test : public ::testing::Test {
protected:
    // Every step asserts, so a test body never runs without a loaded library, a written profile
    // and a live session.
    void SetUp() override {
        ASSERT_TRUE(mapi.Load()) << "MAPI32.DLL or an entry point is missing";
        store = Join(dir.path(), "Maildir");
        // Process id plus test name keep profiles of parallel runs and of different tests apart.
        profile.name = "vxtest-" + std::to_string(GetCurrentProcessId()) + "-" +
                       ::testing::UnitTest::GetInstance()->current_test_info()->name();
        profile.password = "secret";
        profile.maildir = store;
        profile.from = "assistant@example.com";
        profile.outbox = Join(dir.path(), "Outbox");
        ASSERT_TRUE(WriteProfile(profile));
        // Logon returns 0 on success; the helper stores the handle in session for TearDown.
        ASSERT_EQ(Logon(profile.name, "secret"), 0u);
        ASSERT_NE(session, 0u);
    }
    void TearDown() override {
        // Tests that log off themselves set session to 0 so the handle is not logged off twice.
        if (session) mapi.Logoff(session, 0, 0, 0);
        DeleteProfile(profile.name);
    }
    ULONG Logon(const std::string& name, const char* password) {
        // Cleared first so a failed logon cannot leave a stale handle behind.
        session = 0;
        return mapi.Logon(0, const_cast<char*>(name.c_str()), const_cast<char*>(password), 0, 0, &session);
    }
    // Delivers a message file as a delivery agent would, with a given file time.
    void Deliver(const std::string& folder, const std::string& name, const std::string& content, int minutesAgo = 0) {
        // Messages are written straight into the store folder, outside the MAPI calls, so the
        // library must find them on its own scan.
        std::string path = Join(Join(store, folder), name);
        ASSERT_TRUE(testsupport::WriteFile(path, content));
        // Zero keeps the time of writing; otherwise the last-write time is pushed back so FIFO
        // order can be set independently of file names.
        if (minutesAgo) {
            HANDLE h = CreateFileA(path.c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0, nullptr);
            ASSERT_NE(h, INVALID_HANDLE_VALUE);
            FILETIME ft;
            GetSystemTimeAsFileTime(&ft);
            ULARGE_INTEGER t{{ft.dwLowDateTime, ft.dwHighDateTime}};
            // FILETIME counts 100 ns units, 10,000,000 per second, so one minute is 600,000,000
            // units and 30 minutes is 18,000,000,000.
            t.QuadPart -= ULONGLONG(minutesAgo) * 60 * 10000000;
            ft.dwLowDateTime = t.LowPart;
            ft.dwHighDateTime = t.HighPart;
            SetFileTime(h, nullptr, nullptr, &ft);
            CloseHandle(h);
        }
    }
    // Lists message ids by feeding each id back as the seed of the next FindNext, starting from an
    // empty seed.
    std::vector<std::string> Walk(ULONG flags) {
        std::vector<std::string> ids;
        char seed[512] = "";
        // The 1000-call cap ends the loop even if FindNext never reports the end.
        for (int i = 0; i < 1000; ++i) {
            char id[512] = "";
            // MAPI_LONG_MSGID is always added so ids up to the 512-byte buffers can come back.
            ULONG rc = mapi.FindNext(session, 0, nullptr, seed, flags | MAPI_LONG_MSGID, 0, id);
            if (rc != 0) {
                // The only accepted way out is MAPI_E_NO_MESSAGES; any other code fails the test
                // but still returns the ids gathered so far.
                EXPECT_EQ(rc, ULONG(MAPI_E_NO_MESSAGES));
                break;
            }
            ids.push_back(id);
            strcpy(seed, id);
        }
        return ids;
    }
    // True when the file exists in store/folder under exactly that name, including any Maildir
    // info suffix.
    bool InFolder(const std::string& folder, const std::string& fileName) {
        return GetFileAttributesA(Join(Join(store, folder), fileName).c_str()) != INVALID_FILE_ATTRIBUTES;
    }

    // The loaded entry points, used by the fixture and every test.
    Mapi32 mapi;
    testsupport::TempDir dir;
    // Maildir root inside the temp directory; its new and cur folders are where Deliver writes.
    std::string store;
    TestProfile profile;
    // Zero means no open session; TearDown relies on that.
    LHANDLE session = 0;
};

// CRLF-terminated message with a two-line body; the fixed Date feeds the local-time check in the
// read test.
const char kSimple[] =
    "From: Anna Smith <anna@example.net>\r\nTo: assistant@example.com\r\nSubject: Hello\r\n"
    "Date: Tue, 08 May 2001 14:07:00 +0000\r\n\r\nFirst line\r\nSecond line\r\n";

} // namespace

TEST_F(Mapi32Test, LogonChecksProfileAndPassword) {
    // Set non-zero so the check below proves a failed Logon clears the handle.
    LHANDLE h = 1234;
    EXPECT_EQ(mapi.Logon(0, const_cast<char*>("no-such-profile"), nullptr, 0, 0, &h), ULONG(MAPI_E_LOGIN_FAILURE));
    EXPECT_EQ(h, 0u);
    EXPECT_EQ(mapi.Logon(0, const_cast<char*>(profile.name.c_str()), const_cast<char*>("wrong"), 0, 0, &h),
              ULONG(MAPI_E_LOGIN_FAILURE));
    // A null password is refused for a profile that has one, like a wrong one.
    EXPECT_EQ(mapi.Logon(0, const_cast<char*>(profile.name.c_str()), nullptr, 0, 0, &h), ULONG(MAPI_E_LOGIN_FAILURE));
    // The store was created by the first logon.
    EXPECT_TRUE(testsupport::FileExists(Join(store, "new")));
    // The default profile of the session set-up answers an empty name.
    LHANDLE d = 0;
    // An empty profile name falls back to the default profile that the machine's session set-up
    // registered.
    EXPECT_EQ(mapi.Logon(0, const_cast<char*>(""), nullptr, 0, 0, &d), 0u);
    EXPECT_NE(d, 0u);
    EXPECT_EQ(mapi.Logoff(d, 0, 0, 0), 0u);
}

TEST_F(Mapi32Test, BadSessionsAreRefused) {
    char id[512];
    lpMapiMessage msg = nullptr;
    // An offset from the live handle gives a value the library never issued.
    const LHANDLE bad = session + 7777;
    EXPECT_EQ(mapi.FindNext(bad, 0, nullptr, nullptr, 0, 0, id), ULONG(MAPI_E_INVALID_SESSION));
    EXPECT_EQ(mapi.ReadMail(bad, 0, const_cast<char*>("x"), 0, 0, &msg), ULONG(MAPI_E_INVALID_SESSION));
    EXPECT_EQ(msg, nullptr);
    EXPECT_EQ(mapi.DeleteMail(bad, 0, const_cast<char*>("x"), 0, 0), ULONG(MAPI_E_INVALID_SESSION));
    EXPECT_EQ(mapi.Logoff(bad, 0, 0, 0), ULONG(MAPI_E_INVALID_SESSION));
    LHANDLE old = session;
    // After Logoff the same handle must be refused, and so must the zero handle.
    EXPECT_EQ(mapi.Logoff(old, 0, 0, 0), 0u);
    session = 0;
    EXPECT_EQ(mapi.FindNext(old, 0, nullptr, nullptr, 0, 0, id), ULONG(MAPI_E_INVALID_SESSION));
    EXPECT_EQ(mapi.FindNext(0, 0, nullptr, nullptr, 0, 0, id), ULONG(MAPI_E_INVALID_SESSION));
}

TEST_F(Mapi32Test, EmptyStoreHasNoMessages) {
    char id[512] = "";
    // With an empty store the walk ends at once with MAPI_E_NO_MESSAGES.
    EXPECT_EQ(mapi.FindNext(session, 0, const_cast<char*>(""), const_cast<char*>(""), MAPI_LONG_MSGID, 0, id),
              ULONG(MAPI_E_NO_MESSAGES));
    // A seed that names no message is a different error, MAPI_E_INVALID_MESSAGE, not the end of
    // the list.
    EXPECT_EQ(mapi.FindNext(session, 0, nullptr, const_cast<char*>("not-there"), 0, 0, id),
              ULONG(MAPI_E_INVALID_MESSAGE));
    lpMapiMessage msg = nullptr;
    EXPECT_EQ(mapi.ReadMail(session, 0, const_cast<char*>("not-there"), 0, 0, &msg), ULONG(MAPI_E_INVALID_MESSAGE));
}

TEST_F(Mapi32Test, ReadMailFillsTheMessageAndPeekLeavesItUnread) {
    Deliver("new", "1700000000.M1P1.test", kSimple);
    // The message id is the file name as delivered.
    std::vector<std::string> ids = Walk(MAPI_UNREAD_ONLY);
    ASSERT_EQ(ids.size(), 1u);
    EXPECT_EQ(ids[0], "1700000000.M1P1.test");

    lpMapiMessage m = nullptr;
    // MAPI_PEEK reads without marking, so the file must stay in new afterwards.
    ASSERT_EQ(mapi.ReadMail(session, 0, const_cast<char*>(ids[0].c_str()), MAPI_PEEK, 0, &m), 0u);
    ASSERT_NE(m, nullptr);
    EXPECT_STREQ(m->lpszSubject, "Hello");
    // The body keeps its CRLF line ends, including the last one.
    EXPECT_STREQ(m->lpszNoteText, "First line\r\nSecond line\r\n");
    ASSERT_NE(m->lpOriginator, nullptr);
    EXPECT_STREQ(m->lpOriginator->lpszName, "Anna Smith");
    EXPECT_STREQ(m->lpOriginator->lpszAddress, "anna@example.net");
    EXPECT_EQ(m->lpOriginator->ulRecipClass, ULONG(MAPI_ORIG));
    ASSERT_EQ(m->nRecipCount, 1u);
    EXPECT_STREQ(m->lpRecips[0].lpszAddress, "assistant@example.com");
    EXPECT_EQ(m->lpRecips[0].ulRecipClass, ULONG(MAPI_TO));
    // 14:07 UTC can fall on the 7th or the 8th in local time, so the pattern fixes the date format
    // and the minute and leaves the hour and day open.
    EXPECT_TRUE(std::regex_match(m->lpszDateReceived, std::regex("2001/05/0[78] [0-9]{2}:07")));
    // Mail still in new counts as unread.
    EXPECT_TRUE(m->flFlags & MAPI_UNREAD);
    EXPECT_EQ(mapi.FreeBuffer(m), 0u);
    EXPECT_TRUE(InFolder("new", "1700000000.M1P1.test"));

    // Envelope only: no text; then a real read marks it seen and moves it.
    ASSERT_EQ(mapi.ReadMail(session, 0, const_cast<char*>(ids[0].c_str()), MAPI_ENVELOPE_ONLY | MAPI_PEEK, 0, &m), 0u);
    // MAPI_ENVELOPE_ONLY leaves the note text null but still fills the headers.
    EXPECT_EQ(m->lpszNoteText, nullptr);
    EXPECT_STREQ(m->lpszSubject, "Hello");
    mapi.FreeBuffer(m);
    // A read without MAPI_PEEK marks the message seen.
    ASSERT_EQ(mapi.ReadMail(session, 0, const_cast<char*>(ids[0].c_str()), 0, 0, &m), 0u);
    mapi.FreeBuffer(m);
    EXPECT_FALSE(InFolder("new", "1700000000.M1P1.test"));
    // The seen mail moves to cur and gets the Maildir info suffix with the S flag.
    EXPECT_TRUE(InFolder("cur", "1700000000.M1P1.test:2,S"));
    EXPECT_TRUE(Walk(MAPI_UNREAD_ONLY).empty());
    // The id without the suffix is still listed when unread-only is not asked for.
    EXPECT_EQ(Walk(0).size(), 1u);
}

TEST_F(Mapi32Test, TextArrivesInTheAnsiCodePage) {
    // The expected bytes below are code page 1252 bytes, so other code pages skip the test.
    if (GetACP() != 1252) GTEST_SKIP() << "expectations are for code page 1252";
    // UTF-8 with an encoded-word subject, and KOI8-R (through the system's code pages:
    // Cyrillic has no 1252 form, so it must come out as '?', not as Latin mojibake).
    Deliver("new", "1700000004.M1P1.test",
            "Subject: =?utf-8?q?caf=C3=A9_=E2=82=AC?=\r\nContent-Type: text/plain; charset=utf-8\r\n"
            "Content-Transfer-Encoding: 8bit\r\n\r\nd\xC3\xA9j\xC3\xA0 vu\n");
    // A charset with no 1252 forms checks that characters missing from the code page are replaced
    // rather than reinterpreted.
    Deliver("new", "1700000005.M1P1.test",
            "Subject: koi8\r\nContent-Type: text/plain; charset=koi8-r\r\n\r\n\xF0\xD2\xC9\xD7\xC5\xD4\r\n");
    lpMapiMessage m = nullptr;
    ASSERT_EQ(mapi.ReadMail(session, 0, const_cast<char*>("1700000004.M1P1.test"), MAPI_PEEK, 0, &m), 0u);
    // Both the encoded-word subject and the 8-bit UTF-8 body come out as 1252 bytes.
    EXPECT_STREQ(m->lpszSubject, "caf\xE9 \x80");
    EXPECT_STREQ(m->lpszNoteText, "d\xE9j\xE0 vu\r\n");
    mapi.FreeBuffer(m);
    ASSERT_EQ(mapi.ReadMail(session, 0, const_cast<char*>("1700000005.M1P1.test"), MAPI_PEEK, 0, &m), 0u);
    // Each of the six body bytes of the second message becomes one '?', and the line end stays
    // CRLF.
    EXPECT_STREQ(m->lpszNoteText, "??????\r\n");
    mapi.FreeBuffer(m);
}

// Letters outside ASCII that Windows' best-fit conversion would turn into
// ASCII ones never make a stranger's address read as the owner's: the
// difference stays visible ("?" for what the code page lacks).
TEST_F(Mapi32Test, LookAlikeSendersNeverReadAsTheOwner) {
    // Every From address below must read differently from this owner address.
    const char* const owner = "admin@example.com";
    struct Case { const char* what; const char* from; } cases[] = {
        {"fullwidth letters", "\xEF\xBD\x81\xEF\xBD\x84min@example.com"},
        {"fullwidth letter in the domain", "admin@\xEF\xBD\x85xample.com"},
        {"fullwidth at sign", "admin\xEF\xBC\xA0" "example.com"},
        {"macron", "\xC4\x81" "dmin@example.com"},
        {"macron in the domain", "admin@ex\xC4\x81mple.com"},
        {"tilde", "adm\xC4\xA9n@example.com"},
        {"stroke", "a\xC4\x91min@examp\xC5\x82" "e.com"},
        {"caron", "admin@example.\xC4\x8Dom"},
        {"caron in the local part", "admin@\xC4\x9Bxample.com"},
        {"dotless i", "adm\xC4\xB1n@example.com"},
        {"acute (in the code page)", "adm\xC3\xADn@example.com"},
        {"display name of the owner", "admin@example.com <stranger@evil.example>"},
        {"capital fullwidth", "\xEF\xBC\xA1" "DMIN@EXAMPLE.COM"},
    };
    int n = 0;
    for (const Case& c : cases) {
        // Gives each case its own id, counting up from ...10.
        const std::string id = "17000001" + std::to_string(10 + n++) + ".M1P1.test";
        Deliver("new", id, std::string("From: ") + c.from + "\r\nTo: admin@example.com\r\nSubject: Vindi, mail\r\n"
                                                            "Content-Type: text/plain; charset=utf-8\r\n\r\nsend\r\n");
        lpMapiMessage m = nullptr;
        // Envelope only is enough, since only the originator is checked.
        ASSERT_EQ(mapi.ReadMail(session, 0, const_cast<char*>(id.c_str()), MAPI_PEEK | MAPI_ENVELOPE_ONLY, 0, &m), 0u)
            << c.what;
        ASSERT_NE(m->lpOriginator, nullptr) << c.what;
        const std::string address = m->lpOriginator->lpszAddress ? m->lpOriginator->lpszAddress : "";
        // Compared without regard to case, so the capital fullwidth case cannot pass just by
        // changing case.
        EXPECT_NE(_stricmp(address.c_str(), owner), 0) << c.what << ": read as " << address;
        // Plain ASCII address characters; a look-alike must leave at least one character outside
        // this set.
        const char* const kPlain = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.@-_";
        // The display-name case has a plain ASCII real address, and an empty address is already
        // not the owner, so both skip the visibility check.
        if (!address.empty() && address != "stranger@evil.example")
            EXPECT_NE(address.find_first_not_of(kPlain), std::string::npos)
                << c.what << ": the look-alike letter vanished from " << address;
        mapi.FreeBuffer(m);
    }
}

// An attachment's name, in whatever character set and however hostile,
// never costs the reader the mail: each file comes out under a name the file
// system takes, with its content.
TEST_F(Mapi32Test, AttachmentNamesInAnyCharsetLeaveTheMailReadable) {
    // Each disposition is a hostile or unusual file name; the mail must still be read and the file
    // written.
    struct Case { const char* what; const char* disposition; } cases[] = {
        {"fullwidth less-than", "attachment; filename*=utf-8''a%EF%BC%9Cb.txt"},
        {"fullwidth quote", "attachment; filename*=utf-8''a%EF%BC%82b.txt"},
        {"fullwidth bar", "attachment; filename=\"=?utf-8?B?Ye+9nGIudHh0?=\""},
        {"fullwidth colon and slash", "attachment; filename*=utf-8''%EF%BC%9A%EF%BC%8Fetc.txt"},
        {"ascii angle brackets, quote, bar", "attachment; filename=\"a<b>c\\\"d|e.txt\""},
        {"latin-1 raw", "attachment; filename=\"caf\xE9.txt\""},
        {"latin-1 in RFC 2231", "attachment; filename*=iso-8859-1''r%E9sum%E9.txt"},
        {"koi8-r encoded word", "attachment; filename=\"=?koi8-r?B?8NLJ18XU?=.txt\""},
        {"shift_jis encoded word", "attachment; filename=\"=?shift_jis?B?k/qWe4zq?=.txt\""},
        {"device name", "attachment; filename=\"CON.txt\""},
        {"traversal", "attachment; filename=\"..\\\\..\\\\boot.ini\""},
        {"only dots", "attachment; filename=\"...\""},
        {"unknown charset", "attachment; filename*=x-unknown''%FF%FE.txt"},
    };
    int n = 0;
    for (const Case& c : cases) {
        // Ids count up from 1700000210, one for each case.
        const std::string id = "17000002" + std::to_string(10 + n++) + ".M1P1.test";
        const std::string content = std::string("content of ") + c.what;
        Deliver("new", id,
                std::string("From: a@example.org\r\nSubject: Files\r\nMIME-Version: 1.0\r\n"
                            "Content-Type: multipart/mixed; boundary=\"XX\"\r\n\r\n--XX\r\nContent-Type: text/plain\r\n"
                            "\r\nSee file.\r\n--XX\r\nContent-Type: application/octet-stream\r\nContent-Disposition: ") +
                    c.disposition + "\r\n\r\n" + content + "\r\n--XX--\r\n");
        lpMapiMessage m = nullptr;
        // Without MAPI_PEEK the read would move the mail to cur; peeking keeps the store
        // unchanged.
        ASSERT_EQ(mapi.ReadMail(session, 0, const_cast<char*>(id.c_str()), MAPI_PEEK, 0, &m), 0u) << c.what;
        ASSERT_EQ(m->nFileCount, 1u) << c.what;
        const std::string name = m->lpFiles[0].lpszFileName ? m->lpFiles[0].lpszFileName : "";
        EXPECT_FALSE(name.empty()) << c.what;
        // The characters Windows file names cannot hold must not appear in the name handed out.
        EXPECT_EQ(name.find_first_of("<>:\"/\\|?*"), std::string::npos) << c.what << ": " << name;
        EXPECT_EQ(testsupport::ReadFile(m->lpFiles[0].lpszPathName), content) << c.what << ": " << name;
        // No trailing CRLF: in MIME the line break before a boundary belongs to the delimiter.
        EXPECT_STREQ(m->lpszNoteText, "See file.") << c.what;
        // The temp file is deleted before FreeBuffer, because the path string lives in the
        // returned buffer.
        DeleteFileA(m->lpFiles[0].lpszPathName);
        mapi.FreeBuffer(m);
    }
}

// Names whose letters the code page lacks reach the caller under distinct
// names, and a file attached again under such a name goes out under the name
// it came with, letters and all.
TEST_F(Mapi32Test, AttachmentNamesOutsideTheCodePageKeepTheirLettersAndStayDistinct) {
    // Percent-encoded UTF-8 in the RFC 2231 filename* form; the first four have characters outside
    // the code page.
    const char* names[] = {
        "%E6%96%87%E4%BB%B6.txt",           // CJK
        "a%EF%BC%9Cb.txt",                  // fullwidth less-than
        "a%EF%BC%9Eb.txt",                  // fullwidth greater-than
        "a%EF%BD%9Cb.txt",                  // fullwidth bar
        "plain.txt",
    };
    std::string mime = "From: a@example.org\r\nSubject: Files\r\nMIME-Version: 1.0\r\n"
                       "Content-Type: multipart/mixed; boundary=\"XX\"\r\n\r\n--XX\r\nContent-Type: text/plain\r\n\r\nSee.\r\n";
    // Five text attachments whose bodies are "file 0" to "file 4".
    for (int i = 0; i < 5; ++i)
        mime += std::string("--XX\r\nContent-Type: text/plain\r\nContent-Disposition: attachment; filename*=utf-8''") +
                names[i] + "\r\n\r\nfile " + std::to_string(i) + "\r\n";
    mime += "--XX--\r\n";
    Deliver("new", "1700000300.M1P1.test", mime);
    lpMapiMessage m = nullptr;
    ASSERT_EQ(mapi.ReadMail(session, 0, const_cast<char*>("1700000300.M1P1.test"), MAPI_PEEK, 0, &m), 0u);
    ASSERT_EQ(m->nFileCount, 5u);
    std::set<std::string> handedOut;
    for (ULONG i = 0; i < m->nFileCount; ++i) handedOut.insert(m->lpFiles[i].lpszFileName);
    // Characters missing from the code page must not fold different names into one.
    EXPECT_EQ(handedOut.size(), 5u) << "distinct names stay distinct";
    EXPECT_EQ(handedOut.count("plain.txt"), 1u);

    // Forwarded: the files as the reader left them, under the names it gave.
    MapiRecipDesc to{0, MAPI_TO, const_cast<char*>("John"), const_cast<char*>("john@example.org"), 0, nullptr};
    MapiMessage msg{};
    msg.lpszSubject = const_cast<char*>("Forward");
    msg.nRecipCount = 1;
    msg.lpRecips = &to;
    msg.nFileCount = m->nFileCount;
    // The file array from the read goes straight back out, so SendMail must find the temp files
    // before they are deleted below.
    msg.lpFiles = m->lpFiles;
    ASSERT_EQ(mapi.SendMail(session, 0, &msg, 0, 0), 0u);
    for (ULONG i = 0; i < m->nFileCount; ++i) DeleteFileA(m->lpFiles[i].lpszPathName);
    mapi.FreeBuffer(m);
    WIN32_FIND_DATAA fd;
    // Only one mail is sent here, so the last non-directory file read is that mail.
    HANDLE h = FindFirstFileA(Join(Join(profile.outbox, "new"), "*").c_str(), &fd);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    std::string sent;
    do {
        if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            sent = testsupport::ReadFile(Join(Join(profile.outbox, "new"), fd.cFileName));
    } while (FindNextFileA(h, &fd));
    FindClose(h);
    // Each name goes out whole: percent-encoded UTF-8 in RFC 2231's form.
    for (int i = 0; i < 5; ++i) {
        // The ASCII name goes out as a plain quoted filename; the others must be re-encoded whole,
        // as they came in.
        const std::string expected = i == 4 ? std::string("filename=\"plain.txt\"")
                                            : std::string("filename*=utf-8''") + names[i];
        EXPECT_NE(sent.find(expected), std::string::npos)
            << expected << " in\n" << sent.substr(0, 3000);
    }
}

TEST_F(Mapi32Test, FreeBufferRefusesWhatItDidNotHandOut) {
    Deliver("new", "1700000001.M1P1.test", kSimple);
    lpMapiMessage m = nullptr;
    ASSERT_EQ(mapi.ReadMail(session, 0, const_cast<char*>("1700000001.M1P1.test"), MAPI_PEEK, 0, &m), 0u);
    EXPECT_EQ(mapi.FreeBuffer(m), 0u);
    // The same pointer a second time gets a non-zero code.
    EXPECT_NE(mapi.FreeBuffer(m), 0u);   // a second free is refused, not a crash
    int local = 0;
    // A pointer that never came from the library is refused too.
    EXPECT_NE(mapi.FreeBuffer(&local), 0u);
    // Null is accepted as a no-op with success; the threaded test relies on this when a read
    // fails.
    EXPECT_EQ(mapi.FreeBuffer(nullptr), 0u);
}

TEST_F(Mapi32Test, AttachmentsGoToTemporaryFilesUnlessSuppressed) {
    std::string mail =
        "From: a@example.org\r\nSubject: Files\r\nMIME-Version: 1.0\r\n"
        "Content-Type: multipart/mixed; boundary=\"XX\"\r\n\r\n--XX\r\nContent-Type: text/plain\r\n\r\nSee files.\r\n"
        "--XX\r\nContent-Type: application/octet-stream\r\nContent-Disposition: attachment; filename=\"a.bin\"\r\n"
        "Content-Transfer-Encoding: base64\r\n\r\nAAEC\r\n"
        "--XX\r\nContent-Type: text/plain; name=\"b.txt\"\r\n\r\nsecond\r\n--XX--\r\n";
    Deliver("new", "1700000002.M1P1.test", mail);
    lpMapiMessage m = nullptr;
    ASSERT_EQ(mapi.ReadMail(session, 0, const_cast<char*>("1700000002.M1P1.test"), MAPI_PEEK, 0, &m), 0u);
    ASSERT_EQ(m->nFileCount, 2u);
    // One name comes from Content-Disposition's filename, the other from Content-Type's name
    // parameter.
    EXPECT_STREQ(m->lpFiles[0].lpszFileName, "a.bin");
    EXPECT_STREQ(m->lpFiles[1].lpszFileName, "b.txt");
    // ULONG(-1), the MAPI value for an attachment with no position in the note text.
    EXPECT_EQ(m->lpFiles[0].nPosition, ULONG(-1));
    EXPECT_STRNE(m->lpFiles[0].lpszPathName, m->lpFiles[1].lpszPathName);
    // The base64 body "AAEC" decodes to these three bytes.
    EXPECT_EQ(testsupport::ReadFile(m->lpFiles[0].lpszPathName), std::string("\x00\x01\x02", 3));
    EXPECT_EQ(testsupport::ReadFile(m->lpFiles[1].lpszPathName), "second");
    for (ULONG i = 0; i < m->nFileCount; ++i) DeleteFileA(m->lpFiles[i].lpszPathName);
    mapi.FreeBuffer(m);
    // With MAPI_SUPPRESS_ATTACH no files are written or listed, but the text part is still the
    // note.
    ASSERT_EQ(mapi.ReadMail(session, 0, const_cast<char*>("1700000002.M1P1.test"), MAPI_PEEK | MAPI_SUPPRESS_ATTACH, 0, &m), 0u);
    EXPECT_EQ(m->nFileCount, 0u);
    EXPECT_STREQ(m->lpszNoteText, "See files.");
    mapi.FreeBuffer(m);
}

TEST_F(Mapi32Test, AttachmentsBeyondTheBoundAreLogged) {
    // 1,000 attachments are all handed over; of 1,003 the last three are
    // named in the store's log, never dropped without a word.
    auto mail = [](int n) {
        // One text part plus n attachments named f0.txt to f(n-1).txt.
        std::string m = "From: a@example.org\r\nSubject: Many\r\nContent-Type: multipart/mixed; boundary=XX\r\n\r\n"
                        "--XX\r\nContent-Type: text/plain\r\n\r\nnote\r\n";
        for (int i = 0; i < n; ++i)
            m += "--XX\r\nContent-Type: text/plain; name=\"f" + std::to_string(i) + ".txt\"\r\n\r\nx\r\n";
        return m + "--XX--\r\n";
    };
    Deliver("new", "1700000010.M1P1.test", mail(1000));
    Deliver("new", "1700000011.M1P1.test", mail(1003));
    const std::string log = Join(store, "VxMail.log");
    for (const char* id : {"1700000010.M1P1.test", "1700000011.M1P1.test"}) {
        lpMapiMessage m = nullptr;
        ASSERT_EQ(mapi.ReadMail(session, 0, const_cast<char*>(id), MAPI_PEEK, 0, &m), 0u);
        // Both messages yield exactly 1000 files: the bound keeps the first 1000 parts.
        EXPECT_EQ(m->nFileCount, 1000u) << id;
        EXPECT_STREQ(m->lpFiles[999].lpszFileName, "f999.txt");
        for (ULONG i = 0; i < m->nFileCount; ++i) DeleteFileA(m->lpFiles[i].lpszPathName);
        mapi.FreeBuffer(m);
        // The log is checked right after the first message, before the 1003-part one is read, so
        // its absence shows the bound alone writes nothing.
        if (std::string(id) == "1700000010.M1P1.test") EXPECT_FALSE(testsupport::FileExists(log));
    }
    std::string text = testsupport::ReadFile(log);
    // The line gives the id and the three parts beyond the bound, ending with CRLF.
    EXPECT_NE(text.find("Message 1700000011.M1P1.test: 3 part(s) not kept (at most 1000 attachments are read).\r\n"),
              std::string::npos) << text;
    // The message that fits is never named in the log.
    EXPECT_EQ(text.find("1700000010"), std::string::npos);
}

TEST_F(Mapi32Test, AutomaticMailHasItsOwnTypeBothWays) {
    // Read: header fields of responders give the message its type.
    Deliver("new", "1700000020.M1P1.test", std::string(kSimple));
    // Auto-Submitted or Precedence: bulk makes a received mail automatic; plain mail has no
    // message type at all.
    Deliver("new", "1700000021.M1P1.test", "Auto-Submitted: auto-replied\r\n" + std::string(kSimple));
    Deliver("new", "1700000022.M1P1.test", "Precedence: bulk\r\n" + std::string(kSimple));
    struct Case { const char* id; const char* type; } cases[] = {
        {"1700000020.M1P1.test", nullptr},
        {"1700000021.M1P1.test", "IPM.Note.Automatic"},
        {"1700000022.M1P1.test", "IPM.Note.Automatic"},
    };
    for (const Case& c : cases) {
        lpMapiMessage m = nullptr;
        ASSERT_EQ(mapi.ReadMail(session, 0, const_cast<char*>(c.id), MAPI_PEEK | MAPI_ENVELOPE_ONLY, 0, &m), 0u);
        if (c.type) EXPECT_STREQ(m->lpszMessageType, c.type) << c.id;
        else EXPECT_EQ(m->lpszMessageType, nullptr) << c.id;
        mapi.FreeBuffer(m);
    }
    // Sent: the type marks the mail as an automatic answer.
    MapiRecipDesc to{0, MAPI_TO, const_cast<char*>("John"), const_cast<char*>("john@example.org"), 0, nullptr};
    // One automatic and one personal message, told apart later by subject.
    for (const char* type : {"IPM.Note.Automatic", static_cast<const char*>(nullptr)}) {
        MapiMessage msg{};
        msg.lpszSubject = const_cast<char*>(type ? "Automatic" : "Personal");
        msg.lpszMessageType = const_cast<char*>(type);
        msg.nRecipCount = 1;
        msg.lpRecips = &to;
        ASSERT_EQ(mapi.SendMail(session, 0, &msg, 0, 0), 0u);
    }
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA(Join(Join(profile.outbox, "new"), "*").c_str(), &fd);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    int seen = 0;
    do {
        if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
        std::string sent = testsupport::ReadFile(Join(Join(profile.outbox, "new"), fd.cFileName));
        const bool automatic = sent.find("Subject: Automatic\r\n") != std::string::npos;
        // The Auto-Submitted header must appear exactly when the subject says Automatic; the
        // leading CRLF requires it as a whole header line.
        EXPECT_EQ(sent.find("\r\nAuto-Submitted: auto-replied\r\n") != std::string::npos, automatic) << sent;
        ++seen;
    } while (FindNextFileA(h, &fd));
    FindClose(h);
    // Both sends must have been queued as separate files.
    EXPECT_EQ(seen, 2);
}

TEST_F(Mapi32Test, UnwritableTemporaryFolderIsReportedAndNothingIsMarked) {
    Deliver("new", "1700000003.M1P1.test",
            "Subject: A\r\nContent-Type: multipart/mixed; boundary=B\r\n\r\n--B\r\n\r\ntext\r\n--B\r\n"
            "Content-Disposition: attachment; filename=x.txt\r\n\r\ndata\r\n--B--\r\n");
    char tmp[MAX_PATH], temp[MAX_PATH];
    // The current values are saved so they can be restored right after the read.
    GetEnvironmentVariableA("TMP", tmp, sizeof tmp);
    GetEnvironmentVariableA("TEMP", temp, sizeof temp);
    std::string missing = Join(dir.path(), "no-such-folder");
    // Both variables point at a folder that does not exist, so the Windows temp folder lookup
    // cannot give a writable place.
    SetEnvironmentVariableA("TMP", missing.c_str());
    SetEnvironmentVariableA("TEMP", missing.c_str());
    lpMapiMessage m = nullptr;
    ULONG rc = mapi.ReadMail(session, 0, const_cast<char*>("1700000003.M1P1.test"), 0, 0, &m);
    // Restored before any check so later tests see the real temp folders.
    SetEnvironmentVariableA("TMP", tmp);
    SetEnvironmentVariableA("TEMP", temp);
    EXPECT_EQ(rc, ULONG(MAPI_E_ATTACHMENT_WRITE_FAILURE));
    // A failed read hands out no buffer.
    EXPECT_EQ(m, nullptr);
    // The mail is still in new, so the failure did not mark it seen.
    EXPECT_TRUE(InFolder("new", "1700000003.M1P1.test"));   // a failed read does not mark the mail read
}

TEST_F(Mapi32Test, FifoOrderIsDeliveryTimeAndSurvivesMarkingRead) {
    // File times of 1, 30, 20 and 10 minutes ago give an order unlike the names' order.
    Deliver("new", "3.c", "Subject: newest\r\n\r\nx\r\n", 1);
    Deliver("new", "1.a", "Subject: oldest\r\n\r\nx\r\n", 30);
    Deliver("cur", "2.b:2,S", "Subject: middle, read\r\n\r\nx\r\n", 20);
    Deliver("new", "4.d", "Subject: second\r\n\r\nx\r\n", 10);
    // FIFO follows delivery time, oldest first, and lists the seen mail in cur as 2.b, without its
    // info suffix.
    EXPECT_EQ(Walk(MAPI_GUARANTEE_FIFO), (std::vector<std::string>{"1.a", "2.b", "4.d", "3.c"}));
    // The probe's sweep: find, read (which marks it), find the next after it.
    std::vector<std::string> seen;
    char seed[512] = "";
    for (int i = 0; i < 10; ++i) {
        char id[512];
        // Unread only: the already-seen 2.b is skipped.
        if (mapi.FindNext(session, 0, nullptr, seed, MAPI_UNREAD_ONLY | MAPI_GUARANTEE_FIFO | MAPI_LONG_MSGID, 0, id))
            break;
        lpMapiMessage m = nullptr;
        // Each read moves the mail to cur, but its id stays the same, so it still works as the
        // seed for the next search.
        ASSERT_EQ(mapi.ReadMail(session, 0, id, 0, 0, &m), 0u);
        mapi.FreeBuffer(m);
        seen.push_back(id);
        strcpy(seed, id);
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"1.a", "4.d", "3.c"}));
}

TEST_F(Mapi32Test, SaveReplaceAndDelete) {
    // The SMTP: prefix is accepted on input and removed when the saved mail is read back.
    MapiRecipDesc to{0, MAPI_TO, const_cast<char*>("John"), const_cast<char*>("SMTP:john@example.org"), 0, nullptr};
    MapiMessage msg{};
    msg.lpszSubject = const_cast<char*>("Draft");
    msg.lpszNoteText = const_cast<char*>("draft text");
    msg.nRecipCount = 1;
    msg.lpRecips = &to;
    char id[512] = "";
    // An empty id asks SaveMail for a new message and returns its id in the buffer.
    ASSERT_EQ(mapi.SaveMail(session, 0, &msg, 0, 0, id), 0u);
    ASSERT_GT(strlen(id), 0u);
    // The id must fit well within the buffer; 64 is the test's upper bound.
    EXPECT_LT(strlen(id), 64u);
    lpMapiMessage m = nullptr;
    ASSERT_EQ(mapi.ReadMail(session, 0, id, MAPI_PEEK, 0, &m), 0u);
    EXPECT_STREQ(m->lpszSubject, "Draft");
    // A saved draft is not flagged unread.
    EXPECT_FALSE(m->flFlags & MAPI_UNREAD);
    ASSERT_EQ(m->nRecipCount, 1u);
    EXPECT_STREQ(m->lpRecips[0].lpszAddress, "john@example.org");
    mapi.FreeBuffer(m);

    std::string first = id;
    msg.lpszSubject = const_cast<char*>("Draft 2");
    // Passing back the same id replaces the message instead of adding one.
    ASSERT_EQ(mapi.SaveMail(session, 0, &msg, 0, 0, id), 0u);
    EXPECT_EQ(first, id);
    ASSERT_EQ(mapi.ReadMail(session, 0, id, MAPI_PEEK, 0, &m), 0u);
    EXPECT_STREQ(m->lpszSubject, "Draft 2");
    mapi.FreeBuffer(m);
    // Still one message after the replace.
    EXPECT_EQ(Walk(0).size(), 1u);

    EXPECT_EQ(mapi.DeleteMail(session, 0, id, 0, 0), 0u);
    // The second delete finds nothing and returns MAPI_E_INVALID_MESSAGE.
    EXPECT_EQ(mapi.DeleteMail(session, 0, id, 0, 0), ULONG(MAPI_E_INVALID_MESSAGE));
    EXPECT_TRUE(Walk(0).empty());
    char missing[512] = "no-such-message";
    // An id that names no message is refused rather than creating one.
    EXPECT_EQ(mapi.SaveMail(session, 0, &msg, 0, 0, missing), ULONG(MAPI_E_INVALID_MESSAGE));
}

TEST_F(Mapi32Test, SendWithoutRelayKeepsTheMailInTheOutbox) {
    // An address with no @ cannot be delivered and is refused as an unknown recipient.
    MapiRecipDesc to{0, MAPI_TO, const_cast<char*>("Vindalex"), const_cast<char*>("Vindalex"), 0, nullptr};
    MapiMessage msg{};
    msg.lpszSubject = const_cast<char*>("Reply");
    msg.nRecipCount = 1;
    msg.lpRecips = &to;
    EXPECT_EQ(mapi.SendMail(session, 0, &msg, 0, 0), ULONG(MAPI_E_UNKNOWN_RECIPIENT));
    msg.nRecipCount = 0;
    // With no recipients and no dialog flag there is no one to send to.
    EXPECT_EQ(mapi.SendMail(session, 0, &msg, 0, 0), ULONG(MAPI_E_INVALID_RECIPS));
    to.lpszName = const_cast<char*>("John");
    to.lpszAddress = const_cast<char*>("SMTP:john@example.org");
    msg.nRecipCount = 1;
    // The assistant's name in both fields of the originator: it becomes the display name.
    MapiRecipDesc from{0, MAPI_ORIG, const_cast<char*>("Vindalex Assistant"), const_cast<char*>("Vindalex Assistant"), 0, nullptr};
    msg.lpOriginator = &from;
    // A path that does not exist makes the whole send fail with MAPI_E_ATTACHMENT_NOT_FOUND.
    MapiFileDesc file{0, 0, ULONG(-1), const_cast<char*>("C:\\no\\such\\file.txt"), nullptr, nullptr};
    msg.nFileCount = 1;
    msg.lpFiles = &file;
    EXPECT_EQ(mapi.SendMail(session, 0, &msg, 0, 0), ULONG(MAPI_E_ATTACHMENT_NOT_FOUND));
    msg.nFileCount = 0;
    ASSERT_EQ(mapi.SendMail(session, 0, &msg, 0, 0), 0u);
    std::vector<std::string> outbox;
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA(Join(Join(profile.outbox, "new"), "*").c_str(), &fd);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    do {
        if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) outbox.push_back(fd.cFileName);
    } while (FindNextFileA(h, &fd));
    FindClose(h);
    // Only the final successful send left a file, so the three refused sends queued nothing.
    ASSERT_EQ(outbox.size(), 1u);
    std::string sent = testsupport::ReadFile(Join(Join(profile.outbox, "new"), outbox[0]));
    EXPECT_NE(sent.find("From: Vindalex Assistant"), std::string::npos) << sent;
    // The originator's name must not be quoted as a display name built from the single word
    // Vindalex.
    EXPECT_EQ(sent.find("From: \"Vindalex\""), std::string::npos);
    // The SMTP: prefix is removed from the To header.
    EXPECT_NE(sent.find("To: John <john@example.org>\r\n"), std::string::npos) << sent;
}

// An address that lost letters on its way to the caller ("?"), or that has
// letters plain SMTP cannot carry, is nobody's to send to: nothing is queued.
TEST_F(Mapi32Test, AddressesNotAsWrittenGetNothing) {
    // Only the last address is plain ASCII; the others hold a '?' or characters plain SMTP cannot
    // carry, with or without the SMTP: prefix.
    const char* addresses[] = {"v?ndi@localhost", "v\xEDndi@localhost", "SMTP:vindi@loc\xE1lhost", "vindi@localhost"};
    for (const char* address : addresses) {
        MapiRecipDesc to{0, MAPI_TO, const_cast<char*>(address), const_cast<char*>(address), 0, nullptr};
        MapiMessage msg{};
        msg.lpszSubject = const_cast<char*>("Request refused.");
        msg.nRecipCount = 1;
        msg.lpRecips = &to;
        // Only the plain address may be accepted; every other one must fail with
        // MAPI_E_UNKNOWN_RECIPIENT.
        const bool plain = std::strcmp(address, "vindi@localhost") == 0;
        EXPECT_EQ(mapi.SendMail(session, 0, &msg, 0, 0), plain ? 0u : ULONG(MAPI_E_UNKNOWN_RECIPIENT)) << address;
    }
    WIN32_FIND_DATAA fd;
    int queued = 0;
    HANDLE h = FindFirstFileA(Join(Join(profile.outbox, "new"), "*").c_str(), &fd);
    // A missing new folder counts as nothing queued rather than failing here.
    if (h != INVALID_HANDLE_VALUE) {
        do {
            if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) ++queued;
        } while (FindNextFileA(h, &fd));
        FindClose(h);
    }
    // Exactly one file: the plain address's mail.
    EXPECT_EQ(queued, 1);
}

// A mail program asks the user for the recipients when called with its dialog;
// without a window, a message given none goes to the profile's own address.
TEST_F(Mapi32Test, DialogSendWithoutRecipientsGoesToTheProfilesOwnAddress) {
    MapiMessage msg{};
    msg.lpszSubject = const_cast<char*>("Test");
    EXPECT_EQ(mapi.SendMail(session, 0, &msg, 0, 0), ULONG(MAPI_E_INVALID_RECIPS)) << "no dialog, no one to send to";
    // With MAPI_DIALOG and no window, the profile's from address set in SetUp becomes the
    // recipient.
    ASSERT_EQ(mapi.SendMail(session, 0, &msg, MAPI_DIALOG | MAPI_LOGON_UI, 0), 0u);
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA(Join(Join(profile.outbox, "new"), "*").c_str(), &fd);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    std::vector<std::string> outbox;
    do {
        if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) outbox.push_back(fd.cFileName);
    } while (FindNextFileA(h, &fd));
    FindClose(h);
    ASSERT_EQ(outbox.size(), 1u);
    std::string sent = testsupport::ReadFile(Join(Join(profile.outbox, "new"), outbox[0]));
    EXPECT_NE(sent.find("To: <assistant@example.com>\r\n"), std::string::npos) << sent;
}

TEST_F(Mapi32Test, SendDocumentsLeavesANoteInTheDefaultOutbox) {
    // The default profile's outbox, as the session set-up registered it.
    char outbox[MAX_PATH] = "";
    DWORD size = sizeof outbox;
    HKEY key;
    // The default profile's key must exist; its Outbox value gives the folder this test checks.
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Vindalex\\VxMail\\Profiles\\Vindalex", 0, KEY_READ, &key), 0);
    RegQueryValueExA(key, "Outbox", nullptr, nullptr, reinterpret_cast<BYTE*>(outbox), &size);
    RegCloseKey(key);
    std::string doc = Join(dir.path(), "doc.txt");
    ASSERT_TRUE(testsupport::WriteFile(doc, "document body"));
    std::string paths = doc + ";" + Join(dir.path(), "missing.txt");
    // One missing path in the semicolon-separated list makes the whole call fail.
    EXPECT_EQ(mapi.SendDocuments(0, const_cast<char*>(";"), const_cast<char*>(paths.c_str()), nullptr, 0),
              ULONG(MAPI_E_ATTACHMENT_NOT_FOUND));
    // The process id in the file name picks out this run's mail from others in the shared default
    // outbox.
    std::string name = "Report " + std::to_string(GetCurrentProcessId()) + ".txt";
    ASSERT_EQ(mapi.SendDocuments(0, const_cast<char*>(";"), const_cast<char*>(doc.c_str()), const_cast<char*>(name.c_str()), 0), 0u);
    bool found = false;
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA(Join(Join(outbox, "new"), "*").c_str(), &fd);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    do {
        std::string path = Join(Join(outbox, "new"), fd.cFileName);
        std::string content = testsupport::ReadFile(path);
        // Only the matching mail is deleted, so other mail in the default outbox stays.
        if (content.find("filename=\"" + name + "\"") != std::string::npos) {
            found = true;
            DeleteFileA(path.c_str());
        }
    } while (FindNextFileA(h, &fd));
    FindClose(h);
    EXPECT_TRUE(found);
}

TEST_F(Mapi32Test, ResolveNameAcceptsAddressesOnly) {
    lpMapiRecipDesc r = nullptr;
    // "Name <address>" splits into a display name and an address with the SMTP: prefix.
    ASSERT_EQ(mapi.ResolveName(session, 0, const_cast<char*>("John Doe <john@example.org>"), 0, 0, &r), 0u);
    EXPECT_STREQ(r->lpszName, "John Doe");
    EXPECT_STREQ(r->lpszAddress, "SMTP:john@example.org");
    EXPECT_EQ(mapi.FreeBuffer(r), 0u);
    ASSERT_EQ(mapi.ResolveName(session, 0, const_cast<char*>("SMTP:jane@example.org"), 0, 0, &r), 0u);
    // A bare address becomes its own display name, without the prefix.
    EXPECT_STREQ(r->lpszName, "jane@example.org");
    mapi.FreeBuffer(r);
    // Text that is not an address is refused, and the output pointer stays null.
    EXPECT_EQ(mapi.ResolveName(session, 0, const_cast<char*>("Nobody Known"), 0, 0, &r), ULONG(MAPI_E_UNKNOWN_RECIPIENT));
    EXPECT_EQ(r, nullptr);
    ULONG n = 5;
    lpMapiRecipDesc list = nullptr;
    // Address is not supported; the count is reset to 0 from its starting value of 5.
    EXPECT_EQ(mapi.Address(session, 0, nullptr, 1, nullptr, 0, nullptr, 0, 0, &n, &list), ULONG(MAPI_E_NOT_SUPPORTED));
    EXPECT_EQ(n, 0u);
}

TEST_F(Mapi32Test, TwelveSessionsOnTwoThreads) {
    // Twenty messages, ids 1700000110 to 1700000129, all unread.
    for (int i = 0; i < 20; ++i)
        Deliver("new", "17000001" + std::to_string(10 + i) + ".M1P1.test", kSimple);
    // Worker threads count failures in atomics instead of using gtest assertions; the totals are
    // checked after both join.
    std::atomic<int> failures{0}, reads{0};
    auto worker = [&](int thread) {
        std::vector<LHANDLE> sessions;
        // Six sessions per thread, twelve in all, on the same profile.
        for (int s = 0; s < 6; ++s) {
            LHANDLE h = 0;
            if (mapi.Logon(0, const_cast<char*>(profile.name.c_str()), const_cast<char*>("secret"), 0, 0, &h)) ++failures;
            sessions.push_back(h);
        }
        for (int round = 0; round < 3; ++round) {
            for (LHANDLE h : sessions) {
                char seed[512] = "";
                for (int k = 0; k < 100; ++k) {
                    char id[512];
                    // No unread filter, so both threads find all 20 messages every round even
                    // after thread 1 has marked them read.
                    ULONG rc = mapi.FindNext(h, 0, nullptr, seed, MAPI_LONG_MSGID | MAPI_GUARANTEE_FIFO, 0, id);
                    if (rc == MAPI_E_NO_MESSAGES) break;
                    if (rc) { ++failures; break; }
                    lpMapiMessage m = nullptr;
                    // Thread 1 marks messages read while thread 0 peeks at them.
                    rc = mapi.ReadMail(h, 0, id, thread ? 0 : MAPI_PEEK, 0, &m);
                    // A failed read leaves m null, which FreeBuffer below accepts.
                    if (rc || !m || strcmp(m->lpszSubject, "Hello") != 0) ++failures;
                    else ++reads;
                    mapi.FreeBuffer(m);
                    strcpy(seed, id);
                }
            }
        }
        for (LHANDLE h : sessions)
            if (mapi.Logoff(h, 0, 0, 0)) ++failures;
    };
    std::thread a(worker, 0), b(worker, 1);
    a.join();
    b.join();
    EXPECT_EQ(failures.load(), 0);
    // 2 threads × 6 sessions × 3 rounds × 20 messages = 720 successful reads.
    EXPECT_EQ(reads.load(), 2 * 6 * 3 * 20);
    // Thread 1's reads marked every message seen.
    EXPECT_TRUE(Walk(MAPI_UNREAD_ONLY).empty());
}

TEST_F(Mapi32Test, SessionCountIsBounded) {
    std::vector<LHANDLE> handles;
    ULONG rc = 0;
    // Logs on until refused or 100 tries; the bound must be reached first, counting the fixture's
    // own session.
    for (int i = 0; i < 100 && rc == 0; ++i) {
        LHANDLE h = 0;
        rc = mapi.Logon(0, const_cast<char*>(profile.name.c_str()), const_cast<char*>("secret"), 0, 0, &h);
        if (rc == 0) handles.push_back(h);
    }
    EXPECT_EQ(rc, ULONG(MAPI_E_TOO_MANY_SESSIONS));
    // Logging off frees the slots, so a new logon must succeed again.
    for (LHANDLE h : handles) mapi.Logoff(h, 0, 0, 0);
    LHANDLE h = 0;
    EXPECT_EQ(mapi.Logon(0, const_cast<char*>(profile.name.c_str()), const_cast<char*>("secret"), 0, 0, &h), 0u);
    mapi.Logoff(h, 0, 0, 0);
}

TEST_F(Mapi32Test, MessageTooLargeToReadWholeIsNeverHandedOverCut) {
    // One attachment of about 33 MB encoded: beyond the 32 MB a read takes.
    // Its head is read; in place of text and attachments comes a note why.
    auto mail = [](size_t encodedBytes) {
        std::string m = "From: Big Sender <big@example.org>\r\nTo: assistant@example.com\r\nSubject: Holiday film\r\n"
                        "MIME-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=\"XX\"\r\n\r\n"
                        "--XX\r\nContent-Type: text/plain\r\n\r\nThe film.\r\n"
                        "--XX\r\nContent-Type: video/mp4\r\nContent-Disposition: attachment; filename=\"film.mp4\"\r\n"
                        "Content-Transfer-Encoding: base64\r\n\r\n";
        // 78 bytes per line: 76 base64 characters plus CRLF.
        const std::string line = std::string(76, 'A') + "\r\n";
        m.reserve(m.size() + encodedBytes + 64);
        // Whole lines are added until at least encodedBytes are written, so the body may run up to
        // one line past it.
        for (size_t n = 0; n < encodedBytes; n += line.size()) m += line;
        return m + "--XX--\r\n";
    };
    // 33 << 20 is 34,603,008 encoded bytes, over the 32 MB (33,554,432) read limit.
    const std::string big = mail((33u << 20));
    Deliver("new", "1700000030.M1P1.test", big);
    Deliver("new", "1700000031.M1P1.test", mail(1u << 20));
    const std::string note =
        "This message is larger than 32 MB, too large to be read whole: its text and attachments could not be read, "
        "so none of them is given here. It stays unchanged in the mail box.\r\n";
    // With or without MAPI_SUPPRESS_ATTACH, the note replaces the text and no files are given.
    for (ULONG flags : {ULONG(MAPI_PEEK), ULONG(MAPI_PEEK | MAPI_SUPPRESS_ATTACH)}) {
        lpMapiMessage m = nullptr;
        ASSERT_EQ(mapi.ReadMail(session, 0, const_cast<char*>("1700000030.M1P1.test"), flags, 0, &m), 0u);
        EXPECT_STREQ(m->lpszSubject, "Holiday film");
        EXPECT_STREQ(m->lpOriginator->lpszAddress, "big@example.org");
        EXPECT_STREQ(m->lpszNoteText, note.c_str());
        EXPECT_EQ(m->nFileCount, 0u);
        mapi.FreeBuffer(m);
    }
    lpMapiMessage m = nullptr;
    // An envelope-only read still works on the oversized message.
    ASSERT_EQ(mapi.ReadMail(session, 0, const_cast<char*>("1700000030.M1P1.test"), MAPI_PEEK | MAPI_ENVELOPE_ONLY, 0, &m), 0u);
    EXPECT_STREQ(m->lpszSubject, "Holiday film");
    mapi.FreeBuffer(m);
    // A smaller one is handed over whole.
    ASSERT_EQ(mapi.ReadMail(session, 0, const_cast<char*>("1700000031.M1P1.test"), MAPI_PEEK, 0, &m), 0u);
    ASSERT_EQ(m->nFileCount, 1u);
    EXPECT_STREQ(m->lpszNoteText, "The film.");
    WIN32_FILE_ATTRIBUTE_DATA info{};
    ASSERT_TRUE(GetFileAttributesExA(m->lpFiles[0].lpszPathName, GetFileExInfoStandard, &info));
    // 1 << 20 bytes take ceil(1,048,576 / 78) = 13,444 lines, and each 76-character line decodes
    // to 57 bytes: 13,444 × 57 = 766,308.
    EXPECT_EQ(info.nFileSizeLow, (((1u << 20) + 77) / 78) * 57);
    DeleteFileA(m->lpFiles[0].lpszPathName);
    mapi.FreeBuffer(m);
    // The store's log names the message; the message itself is as it came.
    const std::string log = testsupport::ReadFile(Join(store, "VxMail.log"));
    EXPECT_NE(log.find("Message 1700000030.M1P1.test: larger than 32 MB"), std::string::npos) << log;
    // The oversized mail is still in new at its original size, so the peeks changed nothing.
    EXPECT_EQ(testsupport::ReadFile(Join(Join(store, "new"), "1700000030.M1P1.test")).size(), big.size());
}
