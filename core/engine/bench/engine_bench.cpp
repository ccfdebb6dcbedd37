// Not the delivered program: the request engine in-process under Wine, with a
// fixture grammar and a test plug-in, timing the store's calls (not a test;
// core/engine/bench/forward_bench.sh times the same through Vindalex.exe).
//   1. A Maildir of 1,000 request mails: mail ticks run back to back until each
//      is answered - requests processed per second.
//   2. Then one more mail lands beside the 1,000 read ones: the ticks it takes
//      and the time from its landing to its answer in the outbox (target: the
//      next mail tick, 600 ms, plus 50 ms of work). The same again with 10,000
//      read messages in the box.
//   3. A forward of ten new mails (target under 0.5 s with 10,000): the walk
//      over unread mail, each found message peeked at, then read and marked
//      seen, and forwarded into the outbox; with the folder listings it made
//      (another program changed new/ only, so at most one). Its peer, a
//      Python mailbox/email responder: core/engine/bench/forward_bench.sh.
// Build: VX_BENCH_WIN32=1 scripts/bench.sh
// Run in a Wine session (scripts/wine-session.sh start <dir>):
//   VX_WINE_ENV=<dir>/env scripts/wine-run.sh build/win32/bench/core_engine_bench.exe
#include "request_engine.h"

#include "assistant_settings.h"
#include "plugin_table.h"

#include "mapi/zlm_mapi.h"
#include "reply/reply.h"
#include "parser/tests/fixture_grammar.h"
#include "testsupport/testsupport.h"

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

std::string ExeFolder()
{
    char path[MAX_PATH] = {};
    ::GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string p(path);
    return p.substr(0, p.find_last_of("\\/") + 1);
}

int CountFiles(const std::string& folder)
{
    WIN32_FIND_DATAA found;
    HANDLE h = ::FindFirstFileA((folder + "\\*").c_str(), &found);
    if (h == INVALID_HANDLE_VALUE)
        return 0;
    int n = 0;
    do {
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            ++n;
    } while (::FindNextFileA(h, &found));
    ::FindClose(h);
    return n;
}

void Deliver(const std::string& maildir, int i)
{
    char name[64];
    std::snprintf(name, sizeof(name), "\\new\\%d.M%dP1.bench", 1700000000 + i, i);
    char mail[512];
    std::snprintf(mail, sizeof(mail),
                  "From: Sender %d <sender%d@example.org>\r\nTo: vindi@localhost\r\nSubject: Vindi request %d\r\n"
                  "Date: Thu, 10 Dec 2026 12:00:00 +0000\r\nMessage-ID: <%d@bench.example>\r\n"
                  "Content-Type: text/plain; charset=us-ascii\r\n\r\nsend me new mail\r\n",
                  i, i, i, i);
    testsupport::WriteFile(maildir + name, mail);
}

// Read mail already in the box: cur/, seen, delivered a while ago.
void DeliverRead(const std::string& maildir, int from, int count)
{
    for (int i = from; i < from + count; ++i) {
        char name[64];
        std::snprintf(name, sizeof(name), "\\cur\\%d.M%dP2.bench:2,S", 1600000000 + i, i);
        testsupport::WriteFile(maildir + name, "From: old@example.org\r\nSubject: old mail\r\n\r\nread long ago\r\n");
    }
}

// Sets a folder's modification time an hour back: a box last changed a while
// ago (a folder changed in the last seconds is listed on every call).
void Age(const std::string& folder)
{
    HANDLE h = ::CreateFileA(folder.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                             nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    FILETIME ft;
    ::GetSystemTimeAsFileTime(&ft);
    ULARGE_INTEGER t;
    t.LowPart = ft.dwLowDateTime;
    t.HighPart = ft.dwHighDateTime;
    t.QuadPart -= 3600ull * 10000000;
    ft.dwLowDateTime = t.LowPart;
    ft.dwHighDateTime = t.HighPart;
    ::SetFileTime(h, nullptr, nullptr, &ft);
    ::CloseHandle(h);
}

void SetProfile(const char* profile, const std::string& maildir, const std::string& outbox)
{
    std::string key = std::string("Software\\Vindalex\\VxMail\\Profiles\\") + profile;
    HKEY h = nullptr;
    ::RegCreateKeyExA(HKEY_CURRENT_USER, key.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &h, nullptr);
    auto set = [h](const char* name, const std::string& value) {
        ::RegSetValueExA(h, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                         static_cast<DWORD>(value.size() + 1));
    };
    set("Password", "");
    set("Maildir", maildir);
    set("Outbox", outbox);
    set("From", "vindi@localhost");
    set("SmtpServer", "");
    ::RegCloseKey(h);
}

// Another program flags one of the answered request mails (the flag "F"
// added to its name in cur/), a different one each time.
void Flag(const std::string& maildir)
{
    static int flagged = 0;
    const int i = flagged++ % 1000;
    char name[64];
    std::snprintf(name, sizeof(name), "\\cur\\%d.M%dP1.bench:2,", 1700000000 + i, i);
    ::MoveFileA((maildir + name + "S").c_str(), (maildir + name + "FS").c_str());
}

// The folder listings the session's store made so far (VxMail's own count).
unsigned Listings(CZLMMapi& session)
{
    using Count = ULONG(WINAPI*)(ULONG);
    static Count count = [] {
        HMODULE dll = ::GetModuleHandleA("VxMail.dll");
        return dll ? reinterpret_cast<Count>(reinterpret_cast<void*>(::GetProcAddress(dll, "VxMailFolderListings")))
                   : nullptr;
    }();
    return count ? count(session.GetSessionHandle()) : 0;
}

} // namespace

int main()
{
    const int kMails = 1000;
    const int kForwarded = 10;
    testsupport::TempDir dir;
    std::string maildir = dir.file("Maildir"), outbox = dir.file("Outbox");
    for (const std::string& f : {maildir, outbox})
        for (const char* sub : {"", "\\new", "\\cur", "\\tmp"})
            ::CreateDirectoryA((f + sub).c_str(), nullptr);
    for (int i = 0; i < kMails; ++i)
        Deliver(maildir, i);
    SetProfile("EngineBench", maildir, outbox);
    _putenv("VX_ENGINE_PROFILE=EngineBench");

    std::string plugin = ExeFolder() + "..\\tests\\engine_plugins\\EngineTestA.kVX";
    if (!::CopyFileA(plugin.c_str(), dir.file("EngineTestA.kVX").c_str(), FALSE)) {
        std::printf("no test plug-in at %s\n", plugin.c_str());
        return 1;
    }
    auto dictionary = fixture::LoadDictionaryText(fixture::FixtureText("fixture.dict"));
    fixture::Options options;
    ::SetCurrentDirectoryA(dir.path().c_str());
    CPluginTable table;

    g_Settings.SetMyName("Vindi");
    g_Settings.SetCheckMAPI(1);
    g_Settings.SetRefreshRate(60);
    CZLMMapi session;
    if (session.Logon("EngineBench", 0, "", nullptr) != 0) {
        std::printf("logon failed\n");
        return 1;
    }
    CRequestEngine engine;
    engine.m_pPlugins = &table;
    engine.m_pDictionary = dictionary.get();
    engine.m_pParseOptions = options.p;
    engine.m_pSession = &session;
    engine.m_SendCommand = [&engine](unsigned id) {
        if (id == ID_PROCESS)
            engine.OnProcess();
    };
    CRequestEngine::SetCurrent(&engine);

    // Each tick runs at once: the clock steps past every deadline it could hit.
    using Clock = std::chrono::steady_clock;
    const int kBoxRounds = 5;
    auto t0 = Clock::now();
    int ticks = 0;
    while (CountFiles(outbox + "\\new") < kMails && ticks < 10 * kMails) {
        engine.OnMailTick();
        ++ticks;
    }
    double seconds = std::chrono::duration<double>(Clock::now() - t0).count();
    int answered = CountFiles(outbox + "\\new");
    std::printf("answered %d of %d request mails in %d ticks, %.2f s: %.1f requests per second\n", answered, kMails,
                ticks, seconds, answered / seconds);
    // Let the sweep end, as it has between two mail ticks of a quiet mailbox.
    for (int i = 0; i < 3; ++i)
        engine.OnMailTick();

    int next = kMails;
    for (int box : {kMails, 10000}) {
        // Fill the box up to its size with read mail, as a box delivered a while ago.
        DeliverRead(maildir, next, box - kMails);
        next += box - kMails;
        Age(maildir + "\\cur");
        Age(maildir + "\\new");
        for (int i = 0; i < 3; ++i)
            engine.OnMailTick();

        // Rounds, as the machine may be busy with other work: the median
        // and the worst are printed.
        std::vector<double> answerMs, forwardMs[2];
        std::vector<unsigned> listings[2];
        int worstTicks = 0, forwarded = 0;
        for (int round = 0; round < kBoxRounds; ++round) {
            int before = CountFiles(outbox + "\\new");
            auto landed = Clock::now();
            Deliver(maildir, next++);
            int latencyTicks = 0;
            while (CountFiles(outbox + "\\new") == before && latencyTicks < 100) {
                engine.OnMailTick();
                ++latencyTicks;
            }
            answerMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - landed).count());
            worstTicks = std::max(worstTicks, latencyTicks);
            for (int i = 0; i < 3; ++i)
                engine.OnMailTick();

            // A forward of ten new mails, landed a moment ago: what the
            // forwarding plug-in asks of the box (the walk over unread mail,
            // each found message peeked at, then read and marked seen) and a
            // forward of each into the outbox. Once as it is, once right
            // after another program changed a flag of a read mail in cur/.
            for (int flagged = 0; flagged < 2; ++flagged) {
                for (int k = 0; k < kForwarded; ++k)
                    Deliver(maildir, next++);
                if (flagged)
                    Flag(maildir);
                const unsigned listingsBefore = Listings(session);
                auto t0 = Clock::now();
                CString seed;
                forwarded = 0;
                for (int turn = 0; turn < box + 10 * kBoxRounds; ++turn) {
                    CString id, type;
                    if (session.FindNext(id, type, 0x20, seed, nullptr) != 0 || id.IsEmpty() || id == seed)
                        break;
                    seed = id;
                    CZLMMapiMessage peeked, message;
                    if (session.ReadMail(id, 0x80, peeked, nullptr) != 0 ||
                        session.ReadMail(id, 0, message, nullptr) != 0)
                        continue;
                    ++forwarded;
                    CString log, to = "owner@example.org", from = "Vindi";
                    CString subject = "Fwd: " + message.GetSubject(), text = message.GetNoteText();
                    MAPIOutgoingMessage forward(&session, &log, &to, &from, 0);
                    forward.Subject(&subject);
                    forward.Text(&text);
                }
                listings[flagged].push_back(Listings(session) - listingsBefore);
                forwardMs[flagged].push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
                // The engine takes those mails as requests too; done before the next forward.
                for (int i = 0; i < 3 * kForwarded; ++i)
                    engine.OnMailTick();
            }
        }
        std::sort(answerMs.begin(), answerMs.end());
        std::printf("one new mail beside %d read ones: answered after at most %d mail tick(s), %.1f ms of work "
                    "(median of %d, worst %.1f; target: 1 tick, at most 50 ms)\n",
                    box, worstTicks, answerMs[answerMs.size() / 2], kBoxRounds, answerMs.back());
        for (int flagged = 0; flagged < 2; ++flagged) {
            std::vector<double>& ms = forwardMs[flagged];
            std::vector<unsigned>& n = listings[flagged];
            std::sort(ms.begin(), ms.end());
            std::sort(n.begin(), n.end());
            std::printf("forward of %d new mails among %d%s: %d found, read and forwarded in %.1f ms (median of %d, "
                        "worst %.1f; target under 500 ms); folder listings per forward: %u to %u (another program "
                        "changed %s)\n",
                        kForwarded, box, flagged ? ", a flag in cur/ changed just before" : "", forwarded,
                        ms[ms.size() / 2], kBoxRounds, ms.back(), n.front(), n.back(),
                        flagged ? "new/ and cur/" : "new/ only");
        }
    }
    CRequestEngine::SetCurrent(nullptr);
    session.Logoff(0, nullptr);
    return 0;
}
