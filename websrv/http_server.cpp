#include "http_server.h"

#include "http_connection.h"

#include "fx/resources.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

// ---- records ----

void CHttpDirectory::SetAlias(const CString& alias)
{
    m_strAlias = websrv::NormaliseAlias(static_cast<const char*>(alias)).c_str();
}

CHttpServerSettings::CHttpServerSettings()
    : m_nPort(80), m_dwBindAddress(0), m_dwIdleTimeout(30000), m_dwHeadTimeout(10000), m_dwSendTimeout(30000),
      m_dwBusyTimeout(30000), m_nMaxConnections(256), m_nWorkers(8), m_dwWorkerIdleTimeout(30000), m_nAcceptors(2), m_strServerName("W3MFC/1.1"),
      m_pClientFactory(nullptr)
{
    // Default: the program's own folder. Callers that publish nothing replace
    // this list (the assistant's server does, see StartWebServer).
    CHttpDirectory root;
    root.SetAlias("/");
    char path[MAX_PATH] = {0};
    ::GetModuleFileNameA(nullptr, path, MAX_PATH - 1);
    char* slash = strrchr(path, '\\');
    if (slash)
        *slash = '\0';
    root.m_strDirectory = path;
    root.m_strDefaultFile = "default.htm";
    m_Directories.push_back(root);
}

websrv::HttpDate ToHttpDate(const SYSTEMTIME& st)
{
    websrv::HttpDate d;
    d.year = st.wYear;
    d.month = st.wMonth;
    d.dayOfWeek = st.wDayOfWeek;
    d.day = st.wDay;
    d.hour = st.wHour;
    d.minute = st.wMinute;
    d.second = st.wSecond;
    return d;
}

// ---- socket ----

BOOL CHttpSocket::Create()
{
    Close();
    m_hSocket = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    return m_hSocket != INVALID_SOCKET;
}

BOOL CHttpSocket::Bind(unsigned short port, unsigned long address)
{
    sockaddr_in sa = {};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(port);
    sa.sin_addr.s_addr = address;
    return ::bind(m_hSocket, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0;
}

BOOL CHttpSocket::Listen()
{
    return ::listen(m_hSocket, SOMAXCONN) == 0;
}

BOOL CHttpSocket::Send(const char* data, int length)
{
    if (length <= 0)
        return TRUE;
    if (m_pCapture) {
        m_pCapture->append(data, static_cast<std::size_t>(length));
        return TRUE;
    }
    // Without a capture buffer (no server): a blocking socket, all of it.
    while (length > 0) {
        int n = ::send(m_hSocket, data, length, 0);
        if (n <= 0)
            return FALSE;
        data += n;
        length -= n;
    }
    return TRUE;
}

void CHttpSocket::Close()
{
    if (m_hSocket != INVALID_SOCKET) {
        ::closesocket(m_hSocket);
        m_hSocket = INVALID_SOCKET;
    }
}

CHttpResponse& CHttpResponse::operator=(CHttpResponse&& other) noexcept
{
    if (this != &other) {
        Reset();
        data = std::move(other.data);
        file = other.file;
        fileLeft = other.fileLeft;
        notBefore = other.notBefore;
        other.file = INVALID_HANDLE_VALUE;
        other.data.clear();
        other.fileLeft = 0;
        other.notBefore = 0;
    }
    return *this;
}

void CHttpResponse::Reset()
{
    if (file != INVALID_HANDLE_VALUE)
        ::CloseHandle(file);
    file = INVALID_HANDLE_VALUE;
    fileLeft = 0;
    notBefore = 0;
    data.clear();
}

// ---- response header ----

void CHttpResponseHeader::AddStatus(int status)
{
    const char* line = websrv::StatusLine(status);
    if (line) {
        m_text += line;
    } else {
        char buf[40];
        std::snprintf(buf, sizeof buf, "HTTP/1.0 %d\r\n", status);
        m_text += buf;
    }
}

void CHttpResponseHeader::AddContentLength(long length)
{
    m_text += "Content-Length: " + std::to_string(length) + "\r\n";
}

void CHttpResponseHeader::AddContentType(const CString& type)
{
    m_text += "Content-Type: " + std::string(static_cast<const char*>(type)) + "\r\n";
}

void CHttpResponseHeader::AddAllow()
{
    m_text += "Allow: GET, HEAD\r\n";
}

void CHttpResponseHeader::AddDate(const SYSTEMTIME& utc)
{
    // Every answer of a second has the same date: each thread formats it
    // once per second. The text is kept in a fixed buffer: a per-thread
    // object with a destructor is not safe in the Windows modules.
    struct Formatted {
        WORD year, month, day, hour, minute, second;
        bool set;
        size_t length;
        char line[64];
    };
    static thread_local Formatted last;
    if (!last.set || last.second != utc.wSecond || last.minute != utc.wMinute || last.hour != utc.wHour ||
        last.day != utc.wDay || last.month != utc.wMonth || last.year != utc.wYear) {
        const std::string line = "Date: " + websrv::FormatHttpDate(ToHttpDate(utc)) + "\r\n";
        if (line.size() > sizeof last.line) {
            // Not an HTTP date's length; never cut a header line.
            m_text += line;
            return;
        }
        memcpy(last.line, line.data(), line.size());
        last.length = line.size();
        last.year = utc.wYear;
        last.month = utc.wMonth;
        last.day = utc.wDay;
        last.hour = utc.wHour;
        last.minute = utc.wMinute;
        last.second = utc.wSecond;
        last.set = true;
    }
    m_text.append(last.line, last.length);
}

void CHttpResponseHeader::AddLastModified(const SYSTEMTIME& utc)
{
    m_text += "Last-Modified: " + websrv::FormatHttpDate(ToHttpDate(utc)) + "\r\n";
}

void CHttpResponseHeader::AddExpires(const SYSTEMTIME& utc)
{
    m_text += "Expires: " + websrv::FormatHttpDate(ToHttpDate(utc)) + "\r\n";
}

void CHttpResponseHeader::AddWWWAuthenticateBasic(const CString& realm)
{
    // Quoted, as RFC 7617 asks; quotes and line breaks of the realm dropped.
    std::string r;
    for (const char* p = realm; *p; ++p)
        if (*p != '"' && *p != '\r' && *p != '\n' && *p != '\\')
            r += *p;
    m_text += "WWW-Authenticate: Basic realm=\"" + r + "\"\r\n";
}

void CHttpResponseHeader::AddLocation(const CString& location)
{
    std::string l;
    for (const char* p = location; *p; ++p)
        if (*p != '\r' && *p != '\n')
            l += *p;
    m_text += "Location: " + l + "\r\n";
}

void CHttpResponseHeader::AddServer(const CString& server)
{
    m_text += "Server: " + std::string(static_cast<const char*>(server)) + "\r\n";
}

BOOL CHttpResponseHeader::Send(CHttpSocket& socket)
{
    m_text += "\r\n";
    return socket.Send(m_text.data(), static_cast<int>(m_text.size()));
}

// ---- content types ----

CHttpMimeManager::CHttpMimeManager()
{
    ::InitializeCriticalSection(&m_lock);
}

CHttpMimeManager::~CHttpMimeManager()
{
    ::DeleteCriticalSection(&m_lock);
}

void CHttpMimeManager::Clear()
{
    ::EnterCriticalSection(&m_lock);
    m_cache.clear();
    ::LeaveCriticalSection(&m_lock);
}

CString CHttpMimeManager::GetContentType(const CString& extension)
{
    ::EnterCriticalSection(&m_lock);
    CString result;
    bool found = false;
    for (const auto& entry : m_cache)
        if (entry.first.CompareNoCase(extension) == 0) {
            result = entry.second;
            found = true;
            break;
        }
    if (!found && !extension.IsEmpty()) {
        HKEY key;
        if (::RegOpenKeyExA(HKEY_CLASSES_ROOT, extension, 0, KEY_READ, &key) == ERROR_SUCCESS) {
            char value[260] = {0};
            DWORD size = sizeof value - 1, type = 0;
            if (::RegQueryValueExA(key, "Content Type", nullptr, &type, reinterpret_cast<BYTE*>(value), &size) ==
                    ERROR_SUCCESS &&
                type == REG_SZ && value[0]) {
                result = value;
                found = true;
            }
            ::RegCloseKey(key);
        }
        // A registry without the common types (a fresh system) still serves
        // the site's own pictures and pages with their proper types.
        if (!found) {
            if (const char* builtin = websrv::BuiltinContentType(static_cast<const char*>(extension))) {
                result = builtin;
                found = true;
            }
        }
        if (found)
            m_cache.emplace_back(extension, result);
    }
    ::LeaveCriticalSection(&m_lock);
    return found ? result : CString("text/plain");
}

// ---- file cache ----

std::shared_ptr<const std::string> CHttpFileCache::FindRecent(const CString& path, ULONGLONG now, FILETIME& written)
{
    std::lock_guard<std::mutex> guard(m_lock);
    auto it = m_entries.find(static_cast<const char*>(path));
    if (it == m_entries.end() || now - it->second.checked >= kRecheckMs)
        return nullptr;
    written = it->second.written;
    return it->second.bytes;
}

std::shared_ptr<const std::string> CHttpFileCache::Find(const CString& path, const WIN32_FILE_ATTRIBUTE_DATA& current,
                                                        ULONGLONG now)
{
    std::lock_guard<std::mutex> guard(m_lock);
    auto it = m_entries.find(static_cast<const char*>(path));
    if (it == m_entries.end())
        return nullptr;
    Entry& e = it->second;
    const ULONGLONG size = (static_cast<ULONGLONG>(current.nFileSizeHigh) << 32) | current.nFileSizeLow;
    if (size != e.bytes->size() || ::CompareFileTime(&current.ftLastWriteTime, &e.written) != 0) {
        m_total -= e.bytes->size();
        m_entries.erase(it);  // changed on disk: read afresh
        return nullptr;
    }
    e.checked = now;
    return e.bytes;
}

void CHttpFileCache::Store(const CString& path, const FILETIME& written, std::shared_ptr<const std::string> bytes)
{
    if (!bytes || bytes->size() > static_cast<std::size_t>(kMostPerFile))
        return;
    // A file written lately may be written again within the same tick of
    // the file system's clock, its time unchanged: it is read afresh until
    // its time tells it apart.
    FILETIME now;
    ::GetSystemTimeAsFileTime(&now);
    const auto ticks = [](const FILETIME& t) { return (static_cast<ULONGLONG>(t.dwHighDateTime) << 32) | t.dwLowDateTime; };
    const ULONGLONG kSettled = 2ull * 10000000ull;  // two seconds, in 100 ns
    if (ticks(written) + kSettled > ticks(now))
        return;
    std::lock_guard<std::mutex> guard(m_lock);
    auto it = m_entries.find(static_cast<const char*>(path));
    if (it != m_entries.end()) {
        m_total -= it->second.bytes->size();
        m_entries.erase(it);
    }
    // Full: begins again, so that the files asked for now fill it.
    if (m_total + bytes->size() > kMostInAll) {
        m_entries.clear();
        m_total = 0;
    }
    m_total += bytes->size();
    m_entries.emplace(static_cast<const char*>(path), Entry{written, std::move(bytes), ::GetTickCount64()});
}

// ---- server ----

CHttpListenerState::CHttpListenerState() = default;

CHttpListenerState::~CHttpListenerState()
{
    if (startedEvent)
        ::CloseHandle(startedEvent);
    if (acceptEvent)
        ::CloseHandle(acceptEvent);
    if (listener != INVALID_SOCKET)
        ::closesocket(listener);
    if (wakeSocket != INVALID_SOCKET)
        ::closesocket(wakeSocket);
    if (token)
        ::CloseHandle(token);
    for (HANDLE t : workerThreads)
        ::CloseHandle(t);
}

void CHttpListenerState::Wake()
{
    if (wakeSocket != INVALID_SOCKET)
        ::sendto(wakeSocket, "w", 1, 0, reinterpret_cast<const sockaddr*>(&wakeAddress), sizeof wakeAddress);
}

bool CHttpListenerState::StartWorker(bool force)
{
    {
        std::lock_guard<std::mutex> guard(lock);
        const int most = std::max(1, std::min(settings.m_nWorkers, 32));
        if (stop || workers >= most || (!force && queue.size() <= static_cast<std::size_t>(idleWorkers)))
            return false;
        ++workers;  // counted at once: a second dispatcher does not start one more for the same request
    }
    auto* ref = new std::shared_ptr<CHttpListenerState>(shared_from_this());
    HANDLE t = ::CreateThread(nullptr, 0, &CHttpServer::WorkerThread, ref, 0, nullptr);
    std::lock_guard<std::mutex> guard(lock);
    if (!t) {
        delete ref;
        --workers;
        return false;
    }
    // Threads of workers that ended are closed here, so the list stays as
    // short as the pool; a stop has taken the list already and does not wait
    // for this one, which sees the stop and ends.
    workerThreads.erase(std::remove_if(workerThreads.begin(), workerThreads.end(),
                                       [](HANDLE h) {
                                           if (::WaitForSingleObject(h, 0) != WAIT_OBJECT_0)
                                               return false;
                                           ::CloseHandle(h);
                                           return true;
                                       }),
                        workerThreads.end());
    if (stop)
        ::CloseHandle(t);
    else
        workerThreads.push_back(t);
    return true;
}

IMPLEMENT_DYNAMIC(CHttpServer, CObject)

CHttpServer::CHttpServer() : m_hThread(nullptr) {}

CHttpServer::~CHttpServer()
{
    Stop();
}

BOOL CHttpServer::Start(const CHttpServerSettings& settings)
{
    if (m_hThread)
        Stop();
    m_state = std::make_shared<CHttpListenerState>();
    m_state->settings = settings;
    m_state->startedEvent = ::CreateEventA(nullptr, FALSE, FALSE, nullptr);
    // The thread holds its own reference to the state.
    auto* ref = new std::shared_ptr<CHttpListenerState>(m_state);
    m_hThread = ::CreateThread(nullptr, 0, &CHttpServer::ListenThread, ref, CREATE_SUSPENDED, nullptr);
    if (!m_hThread)
        delete ref;
    if (!m_hThread)
        return FALSE;
    ::ResumeThread(m_hThread);
    ::WaitForSingleObject(m_state->startedEvent, INFINITE);
    if (!m_state->result) {
        ::WaitForSingleObject(m_hThread, 5000);
        ::CloseHandle(m_hThread);
        m_hThread = nullptr;
    }
    return m_state->result;
}

namespace {

// A thread's start: takes over the reference to the state it was given.
DWORD RunWithState(LPVOID param, void (*run)(const std::shared_ptr<CHttpListenerState>&))
{
    auto* ref = static_cast<std::shared_ptr<CHttpListenerState>*>(param);
    std::shared_ptr<CHttpListenerState> state = *ref;
    delete ref;
    run(state);
    return 1;
}

}  // namespace

DWORD WINAPI CHttpServer::ListenThread(LPVOID param)
{
    return RunWithState(param, &CHttpServer::Listen);
}

DWORD WINAPI CHttpServer::WorkerThread(LPVOID param)
{
    return RunWithState(param, &CHttpServer::Work);
}

DWORD WINAPI CHttpServer::AcceptThread(LPVOID param)
{
    return RunWithState(param, &CHttpServer::Accept);
}

BOOL CHttpServer::Stop()
{
    if (!m_hThread)
        return TRUE;
    m_state->stop = 1;
    {
        std::lock_guard<std::mutex> guard(m_state->lock);
        m_state->ready.notify_all();
        m_state->acceptorWake.notify_all();
    }
    m_state->Wake();
    const DWORD bound = m_state->settings.m_dwIdleTimeout + 5000;
    const ULONGLONG start = ::GetTickCount64();
    // The window's messages are served meanwhile (the server may be stopped
    // from a window procedure), except the program's end: that is kept for
    // the program's own loop, and the rest of the wait goes without pumping.
    bool quit = false;
    WPARAM quitCode = 0;
    for (;;) {
        ULONGLONG elapsed = ::GetTickCount64() - start;
        if (elapsed >= bound)
            break;
        const DWORD left = static_cast<DWORD>(bound - elapsed);
        if (quit) {
            ::WaitForSingleObject(m_hThread, left);
            break;
        }
        DWORD r = ::MsgWaitForMultipleObjects(1, &m_hThread, FALSE, left, QS_ALLINPUT);
        if (r == WAIT_OBJECT_0)
            break;
        if (r == WAIT_OBJECT_0 + 1) {
            MSG msg;
            while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
                if (msg.message == WM_QUIT) {
                    quit = true;
                    quitCode = msg.wParam;
                    break;
                }
                ::TranslateMessage(&msg);
                ::DispatchMessageA(&msg);
            }
            continue;
        }
        break;
    }
    if (quit)
        ::PostQuitMessage(static_cast<int>(quitCode));
    ::CloseHandle(m_hThread);
    m_hThread = nullptr;
    return TRUE;
}

BOOL CHttpServer::Wait()
{
    if (!m_hThread)
        return FALSE;
    ::WaitForSingleObject(m_hThread, INFINITE);
    return TRUE;
}

void CHttpServer::Listen(const std::shared_ptr<CHttpListenerState>& state)
{
    // Everything the threads touch is in the shared state, which each keeps
    // alive for itself: a stop that stopped waiting may free the server.
    CHttpSocket listener;
    auto fail = [&] {
        state->result = 0;
        ::SetEvent(state->startedEvent);
    };
    if (!listener.Create()) {
        fail();
        return;
    }
    if (!listener.Bind(state->settings.m_nPort, state->settings.m_dwBindAddress) || !listener.Listen()) {
        fail();
        return;
    }
    // Accepted sockets inherit the listener's TCP_NODELAY (answers are
    // written whole; their last piece is not held back). The listener
    // blocks: each acceptor waits in accept (but for a crowd, see
    // acceptEvent). A connection is made
    // non-blocking before anything could wait on its peer, so no thread ever
    // waits on one client.
    BOOL on = TRUE;
    ::setsockopt(listener.m_hSocket, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&on), sizeof on);
    // A send buffer that takes any answer the acceptors give at once (a file
    // the cache holds, with its header): they send it on the socket as
    // accepted, without first making it non-blocking (two round trips to
    // Wine's server). Half of what the system grants is counted on.
    int sendBuffer = 4 * CHttpFileCache::kMostPerFile;
    ::setsockopt(listener.m_hSocket, SOL_SOCKET, SO_SNDBUF, reinterpret_cast<const char*>(&sendBuffer),
                 sizeof sendBuffer);
    int granted = 0, grantedLength = sizeof granted;
    if (::getsockopt(listener.m_hSocket, SOL_SOCKET, SO_SNDBUF, reinterpret_cast<char*>(&granted), &grantedLength) ==
            0 &&
        granted > 0)
        state->sureSendBytes = static_cast<std::size_t>(granted) / 2;
    sockaddr_in bound = {};
    int len = sizeof bound;
    if (::getsockname(listener.m_hSocket, reinterpret_cast<sockaddr*>(&bound), &len) == 0)
        state->boundPort = ntohs(bound.sin_port);
    // The names a request's Host may give: the loopback names, the address
    // listened on, and the names the settings add.
    state->served.port = state->boundPort;
    if (state->settings.m_dwBindAddress != 0) {
        in_addr a;
        a.s_addr = state->settings.m_dwBindAddress;
        state->served.Add(::inet_ntoa(a));
    }
    for (const CString& name : state->settings.m_HostNames)
        state->served.Add(static_cast<const char*>(name));

    // The tending thread's wake-up: a datagram socket on the loopback address.
    state->wakeSocket = ::socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    if (state->wakeSocket != INVALID_SOCKET) {
        sockaddr_in wa = {};
        wa.sin_family = AF_INET;
        wa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        int wl = sizeof wa;
        u_long nb = 1;
        if (::bind(state->wakeSocket, reinterpret_cast<sockaddr*>(&wa), sizeof wa) != 0 ||
            ::getsockname(state->wakeSocket, reinterpret_cast<sockaddr*>(&wa), &wl) != 0 ||
            ::ioctlsocket(state->wakeSocket, FIONBIO, &nb) != 0) {
            ::closesocket(state->wakeSocket);
            state->wakeSocket = INVALID_SOCKET;
        } else {
            state->wakeAddress = wa;
        }
    }

    if (!state->settings.m_strUserName.IsEmpty()) {
        HANDLE token = nullptr;
        BOOL impersonated = FALSE;
        if (::LogonUserA(state->settings.m_strUserName, nullptr, state->settings.m_strPassword, 3, 0, &token))
            impersonated = ::ImpersonateLoggedOnUser(token);
        state->settings.m_strPassword.Empty();
        if (!impersonated) {
            if (token)
                ::CloseHandle(token);
            fail();
            return;
        }
        state->token = token;
    }

    // One worker waits from the start; more start as requests queue up.
    if (!state->StartWorker(true)) {
        fail();
        return;
    }
    // The acceptors.
    std::vector<HANDLE> threads;
    auto startThreads = [&](int count, LPTHREAD_START_ROUTINE routine) {
        int started = 0;
        for (int i = 0; i < count; ++i) {
            auto* ref = new std::shared_ptr<CHttpListenerState>(state);
            HANDLE t = ::CreateThread(nullptr, 0, routine, ref, 0, nullptr);
            if (t) {
                threads.push_back(t);
                ++started;
            } else {
                delete ref;
            }
        }
        return started;
    };
    state->acceptEvent = ::CreateEventA(nullptr, FALSE, FALSE, nullptr);
    state->listener = listener.m_hSocket;
    listener.m_hSocket = INVALID_SOCKET;  // the state's now
    const int acceptors = startThreads(std::max(1, std::min(state->settings.m_nAcceptors, 16)), &CHttpServer::AcceptThread);
    if (acceptors == 0) {
        state->stop = 1;
        std::lock_guard<std::mutex> guard(state->lock);
        state->ready.notify_all();
        fail();
        return;
    }
    state->result = 1;
    ::SetEvent(state->startedEvent);

    TendConnections(state);
    {
        std::lock_guard<std::mutex> guard(state->lock);
        state->ready.notify_all();
        state->acceptorWake.notify_all();
    }
    if (state->acceptEvent)
        ::SetEvent(state->acceptEvent);
    // The acceptors wait in accept: each is woken by a connection of its
    // own, which it closes. A connect to our own listener completes at once
    // (it only waits in the queue), so none of them blocks here.
    std::vector<SOCKET> wakers;
    sockaddr_in self = {};
    self.sin_family = AF_INET;
    self.sin_port = htons(state->boundPort);
    self.sin_addr.s_addr = state->settings.m_dwBindAddress ? state->settings.m_dwBindAddress : htonl(INADDR_LOOPBACK);
    for (int i = 0; i < acceptors; ++i) {
        SOCKET w = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        if (w == INVALID_SOCKET)
            break;
        u_long nb = 1;
        ::ioctlsocket(w, FIONBIO, &nb);
        ::connect(w, reinterpret_cast<sockaddr*>(&self), sizeof self);
        wakers.push_back(w);
    }
    // The acceptors end at once. One still waiting in accept after a while
    // (a wake-up connection was refused) is woken by closing the listener,
    // which none of them then uses again: each looks at the stop first.
    bool listenerClosed = false;
    if (::WaitForMultipleObjects(static_cast<DWORD>(acceptors), threads.data(), TRUE, 5000) == WAIT_TIMEOUT) {
        ::closesocket(state->listener);
        listenerClosed = true;
    }
    // The workers end after the request in hand; one that does not end in
    // the request time-out is left to end by itself (it holds the state,
    // and with it the listener, until then).
    {
        std::lock_guard<std::mutex> guard(state->lock);
        threads.insert(threads.end(), state->workerThreads.begin(), state->workerThreads.end());
        state->workerThreads.clear();
    }
    const DWORD waited = ::WaitForMultipleObjects(static_cast<DWORD>(threads.size()), threads.data(), TRUE,
                                                  state->settings.m_dwIdleTimeout);
    for (SOCKET w : wakers)
        ::closesocket(w);
    for (HANDLE t : threads)
        ::CloseHandle(t);
    if (listenerClosed || (waited != WAIT_TIMEOUT && waited != WAIT_FAILED)) {
        if (!listenerClosed)
            ::closesocket(state->listener);
        state->listener = INVALID_SOCKET;
    }
    if (state->token)
        ::RevertToSelf();
}
