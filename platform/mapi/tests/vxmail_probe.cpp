// Command-line driver of Simple MAPI for the interoperability test: each run does
// one thing through MAPI32.DLL and prints what it saw, one "key=value" per line
// (bytes outside printable ASCII, "\" and line ends written as \xHH).
//
//   vxmail_probe profile NAME MAILDIR OUTBOX FROM SMTP PASSWORD   ("-" for empty)
//   vxmail_probe list NAME FLAGS
//   vxmail_probe read NAME ID FLAGS
//   vxmail_probe sweep NAME FINDFLAGS READFLAGS    find, read, find the next after it...
//   vxmail_probe send NAME MAILFILE                its lines: to=, cc=, bcc=, subject=, text=, attach=, from=,
//                                                  conversation=
//   vxmail_probe save NAME MAILFILE [ID]
//   vxmail_probe delete NAME ID
//   vxmail_probe flush NAME OUTBOX SECONDS         log on (the outbox's mail goes on its way) and wait,
//                                                  at most SECONDS, until OUTBOX\new is empty
//   vxmail_probe sendall NAME OUTBOX SECONDS MAILFILE...
//                                                  send each message, then wait as flush does
//   vxmail_probe news NAME SIZE LINES SECONDS MAILFILE...
//                                                  send each message, then take the client's delivery
//                                                  news into a buffer of SIZE bytes until LINES lines
//                                                  came or SECONDS passed: "news=" per line
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "mapi32_client.h"

namespace {

Mapi32 g_mapi;

std::string Escape(const char* s) {
    std::string out;
    if (!s) return "(null)";
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(s); *p; ++p) {
        if (*p < 32 || *p >= 127 || *p == '\\') {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02X", *p);
            out += buf;
        } else {
            out += char(*p);
        }
    }
    return out;
}

std::string Hex(const std::string& bytes) {
    static const char kHex[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) {
        out += kHex[c >> 4];
        out += kHex[c & 15];
    }
    return out;
}

std::string ReadAll(const char* path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string Unescape(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\\' && i + 3 < s.size() && s[i + 1] == 'x') {
            out += char(std::strtol(s.substr(i + 2, 2).c_str(), nullptr, 16));
            i += 3;
        } else {
            out += s[i];
        }
    }
    return out;
}

LHANDLE Logon(const char* name) {
    LHANDLE h = 0;
    ULONG rc = g_mapi.Logon(0, const_cast<char*>(name), nullptr, 0, 0, &h);
    if (rc) {
        std::printf("logon=%lu\n", rc);
        std::exit(3);
    }
    return h;
}

void PrintMessage(const MapiMessage* m) {
    std::printf("subject=%s\n", Escape(m->lpszSubject).c_str());
    std::printf("note=%s\n", Escape(m->lpszNoteText).c_str());
    std::printf("date=%s\n", Escape(m->lpszDateReceived).c_str());
    std::printf("flags=%lu\n", m->flFlags);
    std::printf("conversation=%s\n", Escape(m->lpszConversationID).c_str());
    if (m->lpOriginator)
        std::printf("from=%s|%s\n", Escape(m->lpOriginator->lpszName).c_str(), Escape(m->lpOriginator->lpszAddress).c_str());
    for (ULONG i = 0; i < m->nRecipCount; ++i)
        std::printf("recip=%lu|%s|%s\n", m->lpRecips[i].ulRecipClass, Escape(m->lpRecips[i].lpszName).c_str(),
                    Escape(m->lpRecips[i].lpszAddress).c_str());
    for (ULONG i = 0; i < m->nFileCount; ++i) {
        std::string data = ReadAll(m->lpFiles[i].lpszPathName);
        std::printf("file=%s|%s\n", Escape(m->lpFiles[i].lpszFileName).c_str(), Hex(data).c_str());
        DeleteFileA(m->lpFiles[i].lpszPathName);
    }
}

// A message from a message file (ANSI text, one "key=value" per line, values escaped).
struct MessageFile {
    std::vector<std::string> to, cc, bcc, attach;
    std::string subject, text, from, conversation;
    std::vector<MapiRecipDesc> recips;
    std::vector<MapiFileDesc> files;
    MapiRecipDesc originator{};
    MapiMessage msg{};
};

void LoadMessageFile(const char* path, MessageFile& s) {
    std::ifstream in(path, std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        std::string key = line.substr(0, eq), value = Unescape(line.substr(eq + 1));
        if (key == "to") s.to.push_back(value);
        else if (key == "cc") s.cc.push_back(value);
        else if (key == "bcc") s.bcc.push_back(value);
        else if (key == "attach") s.attach.push_back(value);
        else if (key == "subject") s.subject = value;
        else if (key == "text") s.text = value;
        else if (key == "from") s.from = value;
        else if (key == "conversation") s.conversation = value;
    }
    auto add = [&](std::vector<std::string>& list, ULONG cls) {
        for (std::string& a : list)
            s.recips.push_back({0, cls, const_cast<char*>(a.c_str()), const_cast<char*>(a.c_str()), 0, nullptr});
    };
    add(s.to, MAPI_TO);
    add(s.cc, MAPI_CC);
    add(s.bcc, MAPI_BCC);
    for (std::string& a : s.attach) s.files.push_back({0, 0, ULONG(-1), const_cast<char*>(a.c_str()), nullptr, nullptr});
    s.msg.lpszSubject = const_cast<char*>(s.subject.c_str());
    s.msg.lpszNoteText = const_cast<char*>(s.text.c_str());
    if (!s.conversation.empty()) s.msg.lpszConversationID = const_cast<char*>(s.conversation.c_str());
    if (!s.from.empty()) {
        s.originator = {0, MAPI_ORIG, const_cast<char*>(s.from.c_str()), const_cast<char*>(s.from.c_str()), 0, nullptr};
        s.msg.lpOriginator = &s.originator;
    }
    s.msg.nRecipCount = ULONG(s.recips.size());
    s.msg.lpRecips = s.recips.empty() ? nullptr : s.recips.data();
    s.msg.nFileCount = ULONG(s.files.size());
    s.msg.lpFiles = s.files.empty() ? nullptr : s.files.data();
}

// Waits, at most the seconds given, until nothing is queued in the outbox or
// taken out of the queue while it is being sent: how many messages are left.
int CountWaiting(const std::string& outbox) {
    const std::string patterns[] = {outbox + "\\new\\*", outbox + "\\.Sending\\*"};
    int left = 0;
    for (const std::string& pattern : patterns) {
        WIN32_FIND_DATAA found;
        HANDLE f = FindFirstFileA(pattern.c_str(), &found);
        if (f == INVALID_HANDLE_VALUE) continue;
        do {
            if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) ++left;
        } while (FindNextFileA(f, &found));
        FindClose(f);
    }
    return left;
}

// The two folders are read one after the other, so a message that the
// sender claims and gives back in between is in neither: the outbox counts
// as empty only when three looks in a row find it so.
int WaitForEmptyOutbox(const std::string& outbox, unsigned long seconds) {
    const DWORD end = GetTickCount() + DWORD(seconds) * 1000;
    int left = 0, emptyLooks = 0;
    do {
        left = CountWaiting(outbox);
        emptyLooks = left ? 0 : emptyLooks + 1;
        if (emptyLooks < 3) Sleep(left ? 200 : 50);
    } while (emptyLooks < 3 && LONG(GetTickCount() - end) < 0);
    return left;
}

std::string Arg(const char* a) { return std::strcmp(a, "-") == 0 ? std::string() : std::string(a); }

} // namespace

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    if (argc < 3) return 2;
    std::string cmd = argv[1];
    if (cmd == "profile" && argc == 8) {
        TestProfile p{argv[2], Arg(argv[7]), Arg(argv[3]), Arg(argv[5]), Arg(argv[6]), Arg(argv[4])};
        return WriteProfile(p) ? 0 : 1;
    }
    if (!g_mapi.Load()) {
        std::printf("load=failed\n");
        return 4;
    }
    LHANDLE h = Logon(argv[2]);
    ULONG rc = MAPI_E_FAILURE;
    if (cmd == "list" && argc == 4) {
        char seed[512] = "";
        for (int i = 0; i < 10000; ++i) {
            char id[512];
            rc = g_mapi.FindNext(h, 0, nullptr, seed, ULONG(std::strtoul(argv[3], nullptr, 0)), 0, id);
            if (rc) break;
            std::printf("id=%s\n", Escape(id).c_str());
            std::strcpy(seed, id);
        }
    } else if (cmd == "read" && argc == 5) {
        lpMapiMessage m = nullptr;
        rc = g_mapi.ReadMail(h, 0, argv[3], ULONG(std::strtoul(argv[4], nullptr, 0)), 0, &m);
        if (rc == 0) {
            PrintMessage(m);
            g_mapi.FreeBuffer(m);
        }
    } else if (cmd == "sweep" && argc == 5) {
        char seed[512] = "";
        for (int i = 0; i < 10000; ++i) {
            char id[512];
            rc = g_mapi.FindNext(h, 0, nullptr, seed, ULONG(std::strtoul(argv[3], nullptr, 0)) | MAPI_LONG_MSGID, 0, id);
            if (rc) break;
            lpMapiMessage m = nullptr;
            ULONG r = g_mapi.ReadMail(h, 0, id, ULONG(std::strtoul(argv[4], nullptr, 0)), 0, &m);
            std::printf("id=%s|%lu|%s\n", Escape(id).c_str(), r, m ? Escape(m->lpszSubject).c_str() : "");
            if (m) {
                for (ULONG k = 0; k < m->nFileCount; ++k) DeleteFileA(m->lpFiles[k].lpszPathName);
                g_mapi.FreeBuffer(m);
            }
            std::strcpy(seed, id);
        }
    } else if ((cmd == "send" || cmd == "save") && argc >= 4) {
        MessageFile s;
        LoadMessageFile(argv[3], s);
        if (cmd == "send") {
            rc = g_mapi.SendMail(h, 0, &s.msg, 0, 0);
        } else {
            char id[512] = "";
            if (argc >= 5) std::strncpy(id, argv[4], sizeof id - 1);
            rc = g_mapi.SaveMail(h, 0, &s.msg, 0, 0, id);
            if (rc == 0) std::printf("id=%s\n", Escape(id).c_str());
        }
    } else if (cmd == "delete" && argc == 4) {
        rc = g_mapi.DeleteMail(h, 0, argv[3], 0, 0);
    } else if (cmd == "news" && argc >= 7) {
        rc = 0;
        for (int i = 6; i < argc && rc == 0; ++i) {
            MessageFile s;
            LoadMessageFile(argv[i], s);
            rc = g_mapi.SendMail(h, 0, &s.msg, 0, 0);
        }
        using NewsProc = ULONG(WINAPI*)(LPSTR, ULONG);
        HMODULE client = GetModuleHandleA("VxMail.dll");
        auto news = client ? reinterpret_cast<NewsProc>(reinterpret_cast<void*>(GetProcAddress(client, "VxMailDeliveryNews")))
                           : nullptr;
        if (!news) std::printf("news-export=missing\n");
        const ULONG size = ULONG(std::strtoul(argv[3], nullptr, 10));
        const int wanted = std::atoi(argv[4]);
        const DWORD end = GetTickCount() + DWORD(std::strtoul(argv[5], nullptr, 10)) * 1000;
        std::vector<char> buffer(size + 1);
        int lines = 0;
        while (news && lines < wanted && LONG(GetTickCount() - end) < 0) {
            const ULONG n = news(buffer.data(), size);
            if (n >= size) std::printf("news-overflow=%lu\n", n);
            std::string text(buffer.data(), n < size ? n : 0);
            for (size_t start = 0, eol; (eol = text.find("\r\n", start)) != std::string::npos; start = eol + 2) {
                std::printf("news=%s\n", Escape(text.substr(start, eol - start).c_str()).c_str());
                ++lines;
            }
            if (n == 0) Sleep(100);
        }
    } else if ((cmd == "flush" && argc == 5) || (cmd == "sendall" && argc >= 5)) {
        rc = 0;
        for (int i = 5; cmd == "sendall" && i < argc && rc == 0; ++i) {
            MessageFile s;
            LoadMessageFile(argv[i], s);
            rc = g_mapi.SendMail(h, 0, &s.msg, 0, 0);
        }
        if (rc == 0) std::printf("left=%d\n", WaitForEmptyOutbox(argv[3], std::strtoul(argv[4], nullptr, 10)));
    }
    std::printf("rc=%lu\n", rc);
    g_mapi.Logoff(h, 0, 0, 0);
    return 0;
}
