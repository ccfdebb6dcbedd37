// The server's threads at work: acceptors take new connections, the tending
// thread reads and sends what must wait, workers build the answers that need
// more than a file in hand.
#include "http_connection.h"

#include <algorithm>
#include <chrono>

using namespace websrv_connections;

CHttpConnection::CHttpConnection(CHttpListenerState& state, SOCKET s) : socket(s), m_count(state.connections)
{
    ++m_count;
    started = lastProgress = ::GetTickCount64();
}

CHttpConnection::~CHttpConnection()
{
    if (socket != INVALID_SOCKET)
        ::closesocket(socket);
    --m_count;
}

void CHttpListenerState::HandOver(std::unique_ptr<CHttpConnection> c)
{
    // One wake-up for a batch: while the list is not empty, the tending
    // thread has been woken and takes the whole list.
    bool first;
    {
        std::lock_guard<std::mutex> guard(lock);
        first = handed.empty();
        handed.push_back(std::move(c));
    }
    if (first)
        Wake();
}

bool CHttpListenerState::ParkAcceptor()
{
    std::unique_lock<std::mutex> guard(lock);
    ++parkedAcceptors;
    acceptorWake.wait(guard, [&] { return stop.load() || acceptorWakeUps > 0; });
    --parkedAcceptors;
    if (acceptorWakeUps > 0)
        --acceptorWakeUps;
    return !stop;
}

void CHttpListenerState::WakeAcceptor()
{
    std::lock_guard<std::mutex> guard(lock);
    if (parkedAcceptors > acceptorWakeUps) {
        ++acceptorWakeUps;
        acceptorWake.notify_one();
    }
}

namespace websrv_connections {

bool PeerOf(SOCKET s, sockaddr_in& peer)
{
    int len = sizeof peer;
    if (::getpeername(s, reinterpret_cast<sockaddr*>(&peer), &len) == 0 && peer.sin_family == AF_INET)
        return true;
    peer = sockaddr_in();
    peer.sin_family = AF_INET;
    return false;
}

SendResult SendPending(CHttpConnection& c)
{
    CHttpResponse& r = c.response;
    for (;;) {
        if (c.sent < r.data.size()) {
            const std::size_t left = r.data.size() - c.sent;
            const int chunk = left > 0x40000000u ? 0x40000000 : static_cast<int>(left);
            int n = ::send(c.socket, r.data.data() + c.sent, chunk, 0);
            if (n > 0) {
                c.sent += static_cast<std::size_t>(n);
                c.lastProgress = ::GetTickCount64();
                continue;
            }
            if (n == SOCKET_ERROR && ::WSAGetLastError() == WSAEWOULDBLOCK)
                return SEND_BLOCKED;
            return SEND_FAILED;
        }
        if (r.fileLeft > 0 && r.file != INVALID_HANDLE_VALUE) {
            const DWORD piece = static_cast<DWORD>(std::min<ULONGLONG>(r.fileLeft, 64 * 1024));
            r.data.resize(piece);
            DWORD read = 0;
            if (!::ReadFile(r.file, &r.data[0], piece, &read, nullptr) || read == 0) {
                r.data.clear();
                return SEND_FAILED;  // the file shrank: the answer is cut short
            }
            r.data.resize(read);
            r.fileLeft -= read;
            c.sent = 0;
            continue;
        }
        return SEND_DONE;
    }
}

bool MakeNonBlocking(CHttpConnection& c)
{
    if (!c.blocking)
        return true;
    u_long on = 1;
    if (::ioctlsocket(c.socket, FIONBIO, &on) != 0)
        return false;
    c.blocking = false;
    return true;
}

CRequestIntake::CRequestIntake(const std::shared_ptr<CHttpListenerState>& state, int bound, bool holdsRoom)
    : m_state(state), m_bound(bound), m_holdsRoom(holdsRoom),
      m_readDone(::CreateEventA(nullptr, TRUE, FALSE, nullptr))
{
    HttpClientFactory factory = state->settings.m_pClientFactory;
    m_quick.reset(factory ? factory() : new CHttpClient);
    m_quick->SetServer(state);
}

CRequestIntake::~CRequestIntake()
{
    if (m_readDone)
        ::CloseHandle(m_readDone);
}

SendResult CRequestIntake::SendFirst(CHttpConnection& c)
{
    const CHttpResponse& r = c.response;
    if (c.blocking && r.file == INVALID_HANDLE_VALUE && r.notBefore == 0 && r.data.size() <= m_state->sureSendBytes) {
        // Nothing has been sent on this connection yet: the buffer takes it
        // all at once, whatever the peer does.
        const int n = r.data.empty() ? 0 : ::send(c.socket, r.data.data(), static_cast<int>(r.data.size()), 0);
        if (n >= 0 && static_cast<std::size_t>(n) == r.data.size()) {
            c.sent = r.data.size();
            c.lastProgress = ::GetTickCount64();
            return SEND_DONE;
        }
        // Short only on a socket that is non-blocking already (accepted
        // while the listener was on its event): the rest goes as any other.
        if (n < 0 && ::WSAGetLastError() != WSAEWOULDBLOCK)
            return SEND_FAILED;
        c.blocking = false;
        c.sent = n > 0 ? static_cast<std::size_t>(n) : 0;
        return SendPending(c);
    }
    if (!MakeNonBlocking(c))
        return SEND_FAILED;
    return SendPending(c);
}

bool CRequestIntake::Dispatch(std::unique_ptr<CHttpConnection>& c)
{
    m_quick->SetReadRequest(std::move(c->reader));
    BOOL answered = FALSE;
    try {
        answered = m_quick->HandleQuickly();
    } catch (...) {
        answered = FALSE;
    }
    if (!answered) {
        c->reader = m_quick->TakeReadRequest();
        // Requests that wait for a worker hold their connections: past the
        // bound a flood of them would hold sockets without end.
        if (!m_holdsRoom && m_state->connections > m_bound)
            return false;
        // A worker's request may depend on who asks (a session, the owner,
        // the login limit): one whose peer has gone is dropped. A worker
        // never waits on its peer: the socket must not block.
        if (MakeNonBlocking(*c) && PeerOf(c->socket, c->peer)) {
            c->queued = ::GetTickCount64();
            {
                std::lock_guard<std::mutex> guard(m_state->lock);
                m_state->queue.push_back(std::move(c));
                m_state->ready.notify_one();
            }
            m_state->StartWorker();
        } else {
            c.reset();
        }
        return true;
    }
    c->response = m_quick->TakeResponse();
    c->state = CHttpConnection::Sending;
    c->sent = 0;
    c->lastProgress = ::GetTickCount64();
    const SendResult sent = SendFirst(*c);
    // Logged once it is on its way (the peer's address costs Wine a round
    // trip the client need not wait for), and after the close when it went
    // whole (a client that reads to the end waits for that); a peer that
    // has reset the connection by then is logged as 0.0.0.0.
    PeerOf(c->socket, c->peer);
    const sockaddr_in peer = c->peer;
    const bool finished = sent != SEND_BLOCKED;
    if (finished)
        c.reset();
    m_quick->FinishQuickly(peer);
    return finished;
}

bool CRequestIntake::ReadSome(std::unique_ptr<CHttpConnection>& c)
{
    int n = ::recv(c->socket, m_buffer, sizeof m_buffer, 0);
    if (n > 0) {
        if (c->reader.Feed(m_buffer, static_cast<std::size_t>(n)) != websrv::RequestReader::NeedMore)
            return Dispatch(c);
        return false;
    }
    if (n == SOCKET_ERROR && ::WSAGetLastError() == WSAEWOULDBLOCK)
        return false;
    c.reset();  // closed or failed before the request was whole
    return true;
}

bool CRequestIntake::FirstRead(std::unique_ptr<CHttpConnection>& c)
{
    // Overlapped, so that it does not wait: what came with the connection is
    // taken at once; when nothing has come yet the read is called off.
    WSAOVERLAPPED ov = {};
    ov.hEvent = m_readDone;
    WSABUF piece = {static_cast<u_long>(sizeof m_buffer), m_buffer};
    DWORD got = 0, flags = 0;
    bool read = m_readDone && ::WSARecv(c->socket, &piece, 1, &got, &flags, &ov, nullptr) == 0;
    if (m_readDone && !read && ::WSAGetLastError() == WSA_IO_PENDING) {
        // The overlapped block lives on this stack: the read must be over
        // before it goes, and a cancelled read ends at once. What came just
        // before the cancel is kept.
        ::CancelIoEx(reinterpret_cast<HANDLE>(c->socket), &ov);
        read = ::WSAGetOverlappedResult(c->socket, &ov, &got, TRUE, &flags) != FALSE;
        if (!read && ::WSAGetLastError() != WSA_OPERATION_ABORTED) {
            c.reset();
            return true;
        }
    } else if (!read) {
        c.reset();  // failed: reset by the peer, or out of resources
        return true;
    }
    if (read) {
        if (got == 0) {
            c.reset();  // closed before it asked for anything
            return true;
        }
        if (c->reader.Feed(m_buffer, got) != websrv::RequestReader::NeedMore)
            return Dispatch(c);
    }
    // The rest of the request is read by the tending thread, which never
    // waits on one client.
    if (!MakeNonBlocking(*c)) {
        c.reset();
        return true;
    }
    return false;
}

}  // namespace websrv_connections

namespace {

// A select() set of any size: Winsock reads the count from the set itself.
const int kMaxSetSockets = 1024;
struct SocketSet {
    u_int fd_count;
    SOCKET fd_array[kMaxSetSockets];
};
inline void AddSocket(SocketSet& set, SOCKET s)
{
    if (set.fd_count < static_cast<u_int>(kMaxSetSockets))
        set.fd_array[set.fd_count++] = s;
}
inline fd_set* AsFdSet(SocketSet& set)
{
    return reinterpret_cast<fd_set*>(&set);
}
inline bool InSet(const SocketSet& set, SOCKET s)
{
    for (u_int i = 0; i < set.fd_count; ++i)
        if (set.fd_array[i] == s)
            return true;
    return false;
}

// Whether another connection waits to be accepted (a look that costs Wine a
// round trip, so it is taken now and then).
bool ConnectionWaiting(SOCKET listener)
{
    SocketSet set;
    set.fd_count = 0;
    AddSocket(set, listener);
    timeval now = {0, 0};
    return ::select(0, AsFdSet(set), nullptr, nullptr, &now) > 0;
}

// Turns the listener to signal the acceptors' event (which makes it
// non-blocking) or back to a blocking accept. A listener that would not turn
// back keeps its event, so that no acceptor is left without a wake-up.
void TurnListener(CHttpListenerState& state, bool byEvent)
{
    if (byEvent) {
        state.acceptByEvent =
            state.acceptEvent && ::WSAEventSelect(state.listener, state.acceptEvent, FD_ACCEPT) == 0;
        return;
    }
    u_long off = 0;
    if (::WSAEventSelect(state.listener, nullptr, 0) == 0 && ::ioctlsocket(state.listener, FIONBIO, &off) == 0)
        state.acceptByEvent = false;
    else
        ::WSAEventSelect(state.listener, state.acceptEvent, FD_ACCEPT);
}

// The connections held at once: the tending thread's select() sees each
// one it holds and its own wake-up socket.
int ConnectionBound(const CHttpServerSettings& settings)
{
    return std::max(1, std::min(settings.m_nMaxConnections, kMaxSetSockets - 2));
}

}  // namespace

void CHttpServer::Work(const std::shared_ptr<CHttpListenerState>& state)
{
    if (state->token)
        ::ImpersonateLoggedOnUser(state->token);
    HttpClientFactory factory = state->settings.m_pClientFactory;
    std::unique_ptr<CHttpClient> client(factory ? factory() : new CHttpClient);
    client->SetServer(state);
    const auto idleLimit = std::chrono::milliseconds(state->settings.m_dwWorkerIdleTimeout);
    for (;;) {
        std::unique_ptr<CHttpConnection> c;
        {
            std::unique_lock<std::mutex> guard(state->lock);
            ++state->idleWorkers;
            const bool woken = state->ready.wait_for(
                guard, idleLimit, [&] { return state->stop.load() || !state->queue.empty(); });
            --state->idleWorkers;
            // Idle for long, all but the last worker end.
            if (state->stop || (!woken && state->workers > 1)) {
                --state->workers;
                break;
            }
            if (!woken)
                continue;
            c = std::move(state->queue.front());
            state->queue.pop_front();
        }
        client->SetReadRequest(std::move(c->reader));
        try {
            client->HandleClient(INVALID_SOCKET, c->peer);
        } catch (...) {
            // The answer so far (if any) still goes out.
        }
        c->response = client->TakeResponse();
        c->state = CHttpConnection::Sending;
        c->sent = 0;
        c->lastProgress = ::GetTickCount64();
        // Most answers fit into the socket's buffer: sent and closed here.
        if (c->response.notBefore > c->lastProgress)
            c->tryNow = true;  // held back: sent when its time comes
        else if (SendPending(*c) != SEND_BLOCKED)
            c.reset();  // closes the socket
        if (c)
            state->HandOver(std::move(c));
    }
    client.reset();
    // A line of a request answered after the tending thread ended.
    g_WebServerLog.Flush();
    if (state->token)
        ::RevertToSelf();
}

void CHttpServer::Accept(const std::shared_ptr<CHttpListenerState>& state)
{
    if (state->token)
        ::ImpersonateLoggedOnUser(state->token);
    const int bound = ConnectionBound(state->settings);
    CRequestIntake intake(state, bound, false);
    // Each acceptor blocks in accept on the one listener: the system hands a
    // new connection to exactly one of them, and an idle server costs
    // nothing. The stop wakes those in accept with a connection each, and
    // those stepped back through the state.
    // Wine hands connections to the threads waiting in accept in turn, and a
    // thread that has slept through a whole request is slower to wake: one
    // client at a time is served fastest by one thread. So the first
    // acceptor always waits in accept; at every 32nd connection it takes,
    // an acceptor looks whether more wait behind it: if so, one that stepped
    // back joins in; if not, one beyond the first steps back. (The look is a
    // call to Wine's server, as dear as a twentieth of a request when it was
    // taken at every eighth: a crowd still brings one in within a few
    // milliseconds.) The same look turns the listener to its event while a
    // crowd comes (see acceptEvent), and back when none waits.
    const bool first = state->acceptorsStarted++ == 0;
    const unsigned kLookEvery = 32;
    // A while without a connection on the event ends the crowd; the stop is
    // seen within it too.
    const DWORD kCrowdGoneMs = 50;
    unsigned taken = 0;
    bool stepBack = !first;
    while (!state->stop) {
        if (stepBack) {
            stepBack = false;
            taken = 0;
            if (!state->ParkAcceptor())
                break;
        }
        // The peer's address is asked for when it is needed (a worker's
        // request, the log), after the answer is on its way.
        SOCKET s = ::accept(state->listener, nullptr, nullptr);
        if (state->stop) {
            if (s != INVALID_SOCKET)
                ::closesocket(s);
            break;
        }
        if (s == INVALID_SOCKET) {
            const int error = ::WSAGetLastError();
            if (error == WSAEWOULDBLOCK && state->acceptEvent) {
                // The listener is on its event: none waits just now.
                if (::WaitForSingleObject(state->acceptEvent, kCrowdGoneMs) == WAIT_TIMEOUT) {
                    if (first)
                        TurnListener(*state, false);
                    else
                        stepBack = true;
                }
                continue;
            }
            // A peer that reset before it was taken costs nothing; any other
            // failure (out of sockets) must not spin.
            if (error != WSAECONNRESET)
                ::Sleep(10);
            continue;
        }
        if (taken++ % kLookEvery == 0) {
            const bool waiting = ConnectionWaiting(state->listener);
            if (waiting)
                state->WakeAcceptor();
            else
                stepBack = !first;
            if (first && waiting != state->acceptByEvent)
                TurnListener(*state, waiting);
        }
        // No thread may wait on one client: the socket stays as accepted
        // (blocking) only while the acceptor reads what came with it and
        // sends an answer its buffer takes whole; otherwise it is made
        // non-blocking first. One accepted from a listener on its event is
        // non-blocking already; it is counted as blocking all the same, so
        // that nothing skips that turn.
        auto c = std::make_unique<CHttpConnection>(*state, s);
        c->blocking = true;
        // The request has usually come with the connection: answered at once
        // (or queued for a worker within the bound) it takes no room among
        // the connections that wait, so a crowd of idle ones never stands in
        // its way.
        if (intake.FirstRead(c))
            continue;
        if (!MakeNonBlocking(*c))
            continue;  // closed with the pointer
        // Past the bound the tending thread makes room: the connections it
        // holds are the ones an idle client may keep.
        c->needsRoom = state->connections > bound;
        state->HandOver(std::move(c));
    }
    g_WebServerLog.Flush();
    if (state->token)
        ::RevertToSelf();
}

void CHttpServer::TendConnections(const std::shared_ptr<CHttpListenerState>& state)
{
    const CHttpServerSettings& settings = state->settings;
    const DWORD wholeMs = settings.m_dwIdleTimeout;
    const DWORD headMs = std::min(settings.m_dwHeadTimeout, wholeMs);
    const DWORD sendMs = settings.m_dwSendTimeout;
    const DWORD busyMs = settings.m_dwBusyTimeout;
    const int bound = ConnectionBound(settings);
    std::vector<std::unique_ptr<CHttpConnection>> table;
    table.reserve(static_cast<std::size_t>(bound));
    CRequestIntake intake(state, bound, true);

    // Makes room for a new connection: the oldest one still sending its
    // request goes first, then the answer the peer has taken least of lately.
    auto evictOne = [&] {
        std::size_t victim = table.size();
        for (std::size_t i = 0; i < table.size(); ++i)
            if (table[i]->state == CHttpConnection::Reading &&
                (victim == table.size() || table[i]->started < table[victim]->started))
                victim = i;
        if (victim == table.size())
            for (std::size_t i = 0; i < table.size(); ++i)
                if (victim == table.size() || table[i]->lastProgress < table[victim]->lastProgress)
                    victim = i;
        if (victim == table.size())
            return false;
        table[victim] = std::move(table.back());
        table.pop_back();
        return true;
    };

    SocketSet readSet, writeSet;
    std::vector<std::unique_ptr<CHttpConnection>> arrived;
    while (!state->stop) {
        // The access log's lines are written within a bound of their
        // requests: this loop comes round at least every quarter second.
        g_WebServerLog.FlushDue();
        ULONGLONG now = ::GetTickCount64();
        // Connections handed over; requests that waited too long for a
        // worker get the busy page.
        {
            std::lock_guard<std::mutex> guard(state->lock);
            arrived.swap(state->handed);
            while (!state->queue.empty() && now - state->queue.front()->queued >= busyMs) {
                std::unique_ptr<CHttpConnection> c = std::move(state->queue.front());
                state->queue.pop_front();
                c->state = CHttpConnection::Sending;
                c->response.Reset();
                c->response.data = CHttpClient::BusyAnswer(settings);
                c->sent = 0;
                c->tryNow = true;
                c->lastProgress = now;
                arrived.push_back(std::move(c));
            }
        }
        for (auto& c : arrived) {
            if (c->needsRoom) {
                // The oldest idle connection makes room, so that a new client
                // is always served; when every one is being worked on, the
                // new one is closed.
                while (state->connections > bound && evictOne()) {
                }
                if (state->connections > bound)
                    continue;  // closed with the list below
                c->needsRoom = false;
            }
            // A whole request an acceptor left for want of room goes on now.
            if (c->state == CHttpConnection::Reading && c->reader.GetState() != websrv::RequestReader::NeedMore &&
                intake.Dispatch(c))
                continue;
            table.push_back(std::move(c));
        }
        arrived.clear();

        // The wait: until the nearest deadline, a quarter second at most.
        ULONGLONG wait = 250;
        auto until = [&](ULONGLONG limit) {
            const ULONGLONG left = limit > now ? limit - now : 0;
            if (left < wait)
                wait = left;
        };
        readSet.fd_count = 0;
        writeSet.fd_count = 0;
        if (state->wakeSocket != INVALID_SOCKET)
            AddSocket(readSet, state->wakeSocket);
        for (const auto& c : table) {
            if (c->state == CHttpConnection::Reading) {
                AddSocket(readSet, c->socket);
                until(c->started + (c->reader.HeadComplete() ? wholeMs : headMs));
            } else if (c->response.notBefore > now) {
                until(c->response.notBefore);
            } else {
                if (c->tryNow)
                    wait = 0;
                AddSocket(writeSet, c->socket);
                until(c->ProgressSince() + sendMs);
            }
        }
        {
            std::lock_guard<std::mutex> guard(state->lock);
            if (!state->queue.empty())
                until(state->queue.front()->queued + busyMs);
            if (!state->handed.empty())
                wait = 0;
        }
        timeval tv = {static_cast<long>(wait / 1000), static_cast<long>((wait % 1000) * 1000)};
        int n = readSet.fd_count || writeSet.fd_count
                    ? ::select(0, readSet.fd_count ? AsFdSet(readSet) : nullptr,
                               writeSet.fd_count ? AsFdSet(writeSet) : nullptr, nullptr, &tv)
                    : (::Sleep(static_cast<DWORD>(wait)), 0);
        if (n == SOCKET_ERROR) {
            ::Sleep(10);  // a failing wait must not spin
            continue;
        }
        if (state->stop)
            break;
        if (n > 0) {
            for (auto& c : table) {
                c->readable = c->state == CHttpConnection::Reading && InSet(readSet, c->socket);
                c->writable = c->state == CHttpConnection::Sending && InSet(writeSet, c->socket);
            }
            if (state->wakeSocket != INVALID_SOCKET && InSet(readSet, state->wakeSocket)) {
                char drain[64];
                while (::recv(state->wakeSocket, drain, sizeof drain, 0) > 0) {
                }
            }
        } else {
            for (auto& c : table)
                c->readable = c->writable = false;
        }
        // Reads, sends and deadlines of the connections in hand.
        now = ::GetTickCount64();
        for (std::size_t i = 0; i < table.size();) {
            std::unique_ptr<CHttpConnection>& c = table[i];
            bool gone = false;
            if (c->state == CHttpConnection::Reading) {
                if (c->readable)
                    gone = intake.ReadSome(c);
                if (!gone && c->state == CHttpConnection::Reading &&
                    now >= c->started + (c->reader.HeadComplete() ? wholeMs : headMs)) {
                    c.reset();  // too slow: closed unanswered
                    gone = true;
                }
            } else if (c->response.notBefore <= now) {
                if (c->writable || c->tryNow) {
                    c->tryNow = false;
                    if (SendPending(*c) != SEND_BLOCKED) {
                        c.reset();
                        gone = true;
                    }
                }
                if (!gone && now >= c->ProgressSince() + sendMs) {
                    c.reset();  // the peer takes nothing of its answer
                    gone = true;
                }
            }
            if (gone) {
                table[i] = std::move(table.back());
                table.pop_back();
                continue;
            }
            ++i;
        }
    }
    table.clear();
    g_WebServerLog.Flush();
    std::lock_guard<std::mutex> guard(state->lock);
    state->queue.clear();
    state->handed.clear();
    state->ready.notify_all();
}
