// The main program's small HTTP/1.0 server. A few acceptor threads take new
// connections, each blocking in accept on the one listener (under Wine a
// select() costs several times a request's own round trips, and a wait on the
// listener's event that ends in a failed accept nearly as much; only while a
// crowd of connections keeps coming do they wait on that event, which then
// hands them out faster), read the request that came with the connection
// and answer at once what needs no worker (a file the cache holds). Every
// connection that must wait (a request not whole yet, an answer the peer
// does not take at once) goes to the tending thread, which
// reads and sends without ever waiting on one client, with deadlines for each
// connection's head, body and the progress of its answer. Complete requests
// that need more are worked on by a bounded pool of worker threads, each with
// its own client object, started as requests need them and ended after a
// while without work (under Wine each thread holds about a megabyte of
// stack); a worker sends the answer at once when the peer
// takes it, and hands the rest to the tending thread otherwise. When the
// connections held reach their bound, the oldest idle one makes room for the
// new one.
#pragma once

#include "fx/fx.h"
#include "http_parse.h"
#include "site_rules.h"

#include <winsock2.h>
#include <windows.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

class CHttpServer;
class CHttpClient;

// One virtual directory.
class CHttpDirectory {
public:
    CHttpDirectory() : m_nFlags(0) {}
    void SetAlias(const CString& alias);  // stored normalised
    CString m_strAlias;
    CString m_strDirectory;
    CString m_strDefaultFile;
    int m_nFlags;  // nonzero: folders get a listing
    CString m_strUserName;
    CString m_strPassword;
    CString m_strRealm;
};

using HttpClientFactory = CHttpClient* (*)();

class CHttpServerSettings {
public:
    CHttpServerSettings();
    unsigned short m_nPort;
    std::vector<CHttpDirectory> m_Directories;
    unsigned long m_dwBindAddress;  // network order; 0 any
    DWORD m_dwIdleTimeout;          // whole-request deadline, milliseconds
    DWORD m_dwHeadTimeout;          // deadline for the head, milliseconds (at most the above)
    DWORD m_dwSendTimeout;          // an answer the peer takes nothing of for this long is dropped
    DWORD m_dwBusyTimeout;          // a request that finds no free worker for this long gets the busy page
    int m_nMaxConnections;          // connections held at once; beyond it the oldest idle one goes
    int m_nWorkers;                 // threads that work on requests, at most
    DWORD m_dwWorkerIdleTimeout;    // a worker beyond the first ends after this long without a request
    // Threads that take new connections, at most. The first always waits in
    // accept; the others join it while connections queue up and step back
    // when the queue is empty, since under Wine a connection is served
    // sooner by the thread that took the last one than by one that slept.
    int m_nAcceptors;
    // Names besides 127.0.0.1 and localhost under which clients reach the
    // server (the Host of a request must name one of them and the port).
    std::vector<CString> m_HostNames;
    CString m_strServerName;
    HttpClientFactory m_pClientFactory;
    CString m_strUserName;
    CString m_strPassword;
};

// Socket wrapper. A client object writes its answer through it; while a
// capture buffer is set (always, under the server) Send only appends to it,
// and the server sends the bytes without blocking.
class CHttpSocket {
public:
    CHttpSocket() : m_hSocket(INVALID_SOCKET), m_pCapture(nullptr) {}
    ~CHttpSocket() { Close(); }
    BOOL Create();
    BOOL Bind(unsigned short port, unsigned long address);
    BOOL Listen();
    // All of it or FALSE.
    BOOL Send(const char* data, int length);
    void Close();
    void Attach(SOCKET s) { Close(); m_hSocket = s; }
    void Capture(std::string* buffer) { m_pCapture = buffer; }
    bool IsCapturing() const { return m_pCapture != nullptr; }
    SOCKET m_hSocket;

private:
    std::string* m_pCapture;
};

// An answer as a client object built it: bytes, then possibly the rest of a
// file, sent by the server.
struct CHttpResponse {
    std::string data;
    HANDLE file = INVALID_HANDLE_VALUE;  // owned: the body goes on with this file
    ULONGLONG fileLeft = 0;
    ULONGLONG notBefore = 0;  // GetTickCount64 time before which nothing is sent (a login's delay)
    CHttpResponse() = default;
    CHttpResponse(CHttpResponse&& other) noexcept { *this = std::move(other); }
    CHttpResponse& operator=(CHttpResponse&& other) noexcept;
    CHttpResponse(const CHttpResponse&) = delete;
    CHttpResponse& operator=(const CHttpResponse&) = delete;
    ~CHttpResponse() { Reset(); }
    void Reset();
};

class CHttpResponseHeader {
public:
    void AddStatus(int status);
    void AddContentLength(long length);
    void AddContentType(const CString& type);
    void AddAllow();
    void AddDate(const SYSTEMTIME& utc);
    void AddLastModified(const SYSTEMTIME& utc);
    void AddExpires(const SYSTEMTIME& utc);
    void AddWWWAuthenticateBasic(const CString& realm);
    void AddLocation(const CString& location);
    void AddServer(const CString& server);
    BOOL Send(CHttpSocket& socket);
    const std::string& Text() const { return m_text; }

private:
    std::string m_text;
};

class CHttpMimeManager {
public:
    CHttpMimeManager();
    ~CHttpMimeManager();
    CString GetContentType(const CString& extension);
    void Clear();

private:
    std::vector<std::pair<CString, CString>> m_cache;
    CRITICAL_SECTION m_lock;
};

websrv::HttpDate ToHttpDate(const SYSTEMTIME& st);

// Small files the server has sent, kept while the file's size and time of
// last write stay as they were: a file in hand costs one look at its
// attributes instead of an open, reads and a close, and that look is taken
// at most once per kRecheckMs for each file (under Wine it costs three of
// the sixty-odd system calls of a whole request), so an edited page shows
// within that time.
class CHttpFileCache {
public:
    static const long kMostPerFile = 64 * 1024;
    static const std::size_t kMostInAll = 8 * 1024 * 1024;
    static const ULONGLONG kRecheckMs = 1000;
    // The file's bytes and time when they are held and were found as on
    // disk less than kRecheckMs ago (at the given GetTickCount64 time).
    std::shared_ptr<const std::string> FindRecent(const CString& path, ULONGLONG now, FILETIME& written);
    // The file's bytes when they are held and the file still has this size
    // and time (looked at, at the given time).
    std::shared_ptr<const std::string> Find(const CString& path, const WIN32_FILE_ATTRIBUTE_DATA& current,
                                            ULONGLONG now);
    void Store(const CString& path, const FILETIME& written, std::shared_ptr<const std::string> bytes);

private:
    struct Entry {
        FILETIME written;
        std::shared_ptr<const std::string> bytes;
        ULONGLONG checked;  // GetTickCount64 time the file was last found as held
    };
    std::mutex m_lock;
    std::unordered_map<std::string, Entry> m_entries;
    std::size_t m_total = 0;
};

struct CHttpConnection;

// What the server's threads and the server object share; it outlives the
// server when a stop had to give up waiting for a thread.
struct CHttpListenerState : std::enable_shared_from_this<CHttpListenerState> {
    CHttpServerSettings settings;
    std::atomic<int> stop{0};
    int result = 0;
    HANDLE startedEvent = nullptr;
    HANDLE token = nullptr;  // the account's logon, impersonated by every thread
    CHttpMimeManager mime;
    CHttpFileCache files;
    std::atomic<unsigned short> boundPort{0};
    websrv::ServedNames served;  // set before the first request
    SOCKET listener = INVALID_SOCKET;  // blocking: the acceptors wait in accept
    // An answer of at most this many bytes goes whole into the send buffer of
    // a connection that has sent nothing yet (the listener's, which each
    // connection inherits), so a blocking send of it never waits for the peer.
    std::size_t sureSendBytes = 0;
    std::atomic<int> connections{0};   // connection objects alive, wherever they are
    // Requests waiting for a worker; connections handed to the tending thread.
    std::mutex lock;
    std::condition_variable ready;
    std::deque<std::unique_ptr<CHttpConnection>> queue;
    std::vector<std::unique_ptr<CHttpConnection>> handed;
    // Wakes the tending thread from its wait (a datagram to itself).
    SOCKET wakeSocket = INVALID_SOCKET;
    sockaddr_in wakeAddress = {};
    void Wake();
    // Gives a connection to the tending thread.
    void HandOver(std::unique_ptr<CHttpConnection> c);
    // The worker pool (under the lock): workers started and not ended, those
    // waiting for a request, and their threads (ended ones are closed as new
    // ones start; the rest at the stop).
    int workers = 0;
    int idleWorkers = 0;
    std::vector<HANDLE> workerThreads;
    // Starts a worker when the queue holds more requests than idle workers
    // can take and the pool has room (always, with force: the first one).
    // Call without holding the lock: a thread's start asks Wine's server.
    bool StartWorker(bool force = false);
    // Acceptors beyond the first wait here while no connection queues up:
    // those started, those waiting, and the wake-ups given them (under the
    // lock).
    std::atomic<int> acceptorsStarted{0};
    int parkedAcceptors = 0;
    int acceptorWakeUps = 0;
    std::condition_variable acceptorWake;
    // While a crowd of connections keeps coming, the listener is
    // non-blocking and signals this event (auto-reset) when one waits: the
    // acceptors then take them in turn faster than Wine hands them to
    // threads blocked in accept. One client at a time is served faster by a
    // blocking accept, so the first acceptor turns the listener back as soon
    // as no connection waits. Only the first acceptor turns it.
    HANDLE acceptEvent = nullptr;
    bool acceptByEvent = false;  // the first acceptor's own
    // Waits until an acceptor is wanted again; false at the stop.
    bool ParkAcceptor();
    // Sends one waiting acceptor back to accept, if one waits.
    void WakeAcceptor();
    // Workers in the site's request lock or waiting for it.
    std::atomic<int> lockHolders{0};
    CHttpListenerState();
    ~CHttpListenerState();
};

class CHttpServer : public CObject {
    DECLARE_DYNAMIC(CHttpServer)
public:
    CHttpServer();
    ~CHttpServer() override;
    BOOL Start(const CHttpServerSettings& settings);
    // Stops the listener. The wait is bounded (the request deadline plus a
    // margin) and pumps the calling thread's messages, so a request that
    // needs the GUI thread can still finish; a listener that does not end in
    // time is left to end by itself. Returns TRUE.
    BOOL Stop();
    BOOL Wait();
    BOOL IsRunning() const { return m_hThread != nullptr; }
    const CHttpServerSettings& GetSettings() const { return m_state->settings; }
    CHttpMimeManager& GetMime() { return m_state->mime; }
    const std::atomic<int>& StopFlag() const { return m_state->stop; }
    // The port the listener is bound to (useful when 0 asked for a free one).
    unsigned short GetBoundPort() const { return m_state ? m_state->boundPort.load() : 0; }

    static DWORD WINAPI ListenThread(LPVOID param);
    static DWORD WINAPI WorkerThread(LPVOID param);
    static DWORD WINAPI AcceptThread(LPVOID param);
    static void Listen(const std::shared_ptr<CHttpListenerState>& state);
    // The tending thread's loop: reads and sends what waits, until the stop flag.
    static void TendConnections(const std::shared_ptr<CHttpListenerState>& state);
    // An acceptor's loop.
    static void Accept(const std::shared_ptr<CHttpListenerState>& state);
    static void Work(const std::shared_ptr<CHttpListenerState>& state);

private:
    std::shared_ptr<CHttpListenerState> m_state;
    HANDLE m_hThread;
};

// Serves accepted connections for a CHttpServer.
class CHttpClient : public CObject {
    DECLARE_DYNCREATE(CHttpClient)
public:
    CHttpClient();
    ~CHttpClient() override;

    virtual void HandleClient(SOCKET socket, const sockaddr_in& address);
    virtual void ReturnErrorMessage(int status);
    virtual void ReturnRedirectMessage(const CString& location);
    virtual void ReturnFileDeletedOkMessage();
    virtual void ReturnUnauthorizedMessage(const CString& realm);
    virtual void TransmitFile(const CString& localPath);
    virtual void TransmitDirectory(const CString& localPath);
    virtual BOOL MapPath(CString& localPath, BOOL& isFolder);
    virtual BOOL AcceptRequest();
    virtual const CHttpDirectory* FindDirectory(const CString& alias);
    virtual void PostLog(int status, long bytes);
    // Called on an acceptor's or the tending thread with a whole request:
    // answers it at once when that needs nothing that may wait (a file the cache holds)
    // and returns TRUE; FALSE leaves the request, as read, to a worker. The
    // answer is logged by FinishQuickly, after it went out.
    virtual BOOL HandleQuickly();
    // After the answer HandleQuickly built went out: logs it under the
    // peer's address (learnt only then: asking costs Wine a round trip that
    // the client need not wait for) and lets the request go.
    void FinishQuickly(const sockaddr_in& address);

    void SetServer(std::shared_ptr<CHttpListenerState> state) { m_state = std::move(state); }
    // The request the listener has read (complete, or too large): the next
    // HandleClient parses it.
    void SetReadRequest(websrv::RequestReader&& reader)
    {
        m_reader = std::move(reader);
        m_bRead = true;
    }
    // The request back, when HandleQuickly left it to a worker.
    websrv::RequestReader TakeReadRequest()
    {
        m_bRead = false;
        return std::move(m_reader);
    }
    // The answer the last HandleClient built.
    CHttpResponse TakeResponse() { return std::move(m_response); }
    // The busy page ("503 Service Unavailable") as a whole answer.
    static std::string BusyAnswer(const CHttpServerSettings& settings);

protected:
    // Parses the request the listener read; FALSE when it is not to be served
    // (answered: 400 for what cannot be parsed or a Host this server does
    // not answer to, 403 for a form posted from another site).
    BOOL ReadAndParse(bool& answered);
    // For HandleQuickly: parses the request the listener read without
    // answering or giving it up; TRUE for a GET or HEAD that this server is
    // to serve.
    BOOL ParseQuietly();
    // Answers from the cache when it holds the file as it is on disk.
    BOOL TransmitCachedFile(const CString& localPath);
    void FinishConnection();
    // Logs an answer, or keeps it for FinishQuickly.
    void LogAnswer(int status, long bytes);
    BOOL SendPage(int status, int resourceId, const CString* realm, const CString* location);
    // A local path for the URL: alias walk up the URL's folders.
    BOOL ResolvePath(CString& localPath, BOOL& isFolder, const CHttpDirectory** dir, CString* fileName,
                     bool retryTilde);
    const CHttpServerSettings& Settings() const { return m_state->settings; }
    const std::atomic<int>* StopFlagPtr() const { return &m_state->stop; }
    bool IsHead() const { return m_request.verb == websrv::HTTP_VERB_HEAD; }
    void TransmitData(const char* data, long length);
    // The answer for a file of this size and time (none when null): a 304,
    // or the header and, for a GET, the body, from body when given, else
    // from the file (owned: closed here or by the server).
    void SendFileAnswer(const CString& localPath, const FILETIME* written, long length, const std::string* body,
                        HANDLE file);
    // Files may come from the cache unless this request runs under a
    // logon of its own.
    bool MayUseFileCache() const { return m_hImpersonation == nullptr; }
    // Takes the connection's address; the answer goes into m_response.
    void AttachConnection(SOCKET socket, const sockaddr_in& address);
    // The peer's IPv4 address, host byte order.
    std::uint32_t PeerAddress() const { return ntohl(m_clientAddress.sin_addr.s_addr); }

    std::shared_ptr<CHttpListenerState> m_state;
    CHttpSocket m_socket;
    websrv::HttpRequest m_request;
    sockaddr_in m_clientAddress;
    websrv::RequestReader m_reader;
    bool m_bRead = false;  // m_reader holds what the listener read
    CHttpResponse m_response;
    HANDLE m_hImpersonation;
    // HandleQuickly's answer waits for FinishQuickly to be logged.
    bool m_bLogLater = false;
    bool m_bLogPending = false;
    int m_nLogStatus = 0;
    long m_nLogBytes = 0;
};

// The server log "Vindalex_WWW_Server.log" in the current folder.
class CWebServerLog {
public:
    CWebServerLog();
    ~CWebServerLog();
    // printf-style; for text that came from outside use "%s".
    void Log(const char* format, ...);
    void EnableConsole();
    void LogLastError();
    // A request's line: kept with the others that follow it and written with
    // them in one go, once the oldest has waited kFlushMs (the server's
    // tending thread calls FlushDue at least every quarter second) or
    // kFlushBytes wait; any other line, the server's stop, the program's end
    // and a reopen write them first. One write per line cost a request a
    // seek and a write.
    void LogRequest(const char* line);
    // Writes the kept lines when the oldest has waited kFlushMs.
    void FlushDue();
    void Flush();
    // Reopens (and rotates) the log in the given folder; for tests.
    void OpenIn(const CString& folder);
    static const DWORD kFlushMs = 200;
    static const std::size_t kFlushBytes = 16 * 1024;

private:
    void Open(const CString& folder);
    // Under the lock.
    void WriteKept();
    void Write(const char* text, std::size_t length);
    HANDLE m_hFile;
    HANDLE m_hMutex;
    CRITICAL_SECTION m_lock;
    BOOL m_bConsole;
    std::string m_kept;           // request lines not written yet
    ULONGLONG m_keptSince = 0;    // GetTickCount64 time of the oldest of them
};

extern CWebServerLog g_WebServerLog;
