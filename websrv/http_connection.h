// One client connection as the server's threads pass it between them, and
// what they all do with one: read what came, answer what needs no worker,
// send without waiting.
#pragma once

#include "http_server.h"

#include <algorithm>

// Owned by an acceptor or the tending thread while it is read or sent to, by
// the queue while it waits for a worker, by a worker while it is worked on.
// Counted in the server's state for as long as it lives, wherever it is.
struct CHttpConnection {
    enum State { Reading, Sending };
    CHttpConnection(CHttpListenerState& state, SOCKET s);
    ~CHttpConnection();
    CHttpConnection(const CHttpConnection&) = delete;
    CHttpConnection& operator=(const CHttpConnection&) = delete;

    SOCKET socket = INVALID_SOCKET;
    sockaddr_in peer = {};
    State state = Reading;
    ULONGLONG started = 0;       // accepted
    ULONGLONG queued = 0;        // put in the queue for a worker
    ULONGLONG lastProgress = 0;  // the peer last took bytes of the answer
    websrv::RequestReader reader;
    CHttpResponse response;
    std::size_t sent = 0;                     // bytes of response.data gone out
    bool readable = false, writable = false;  // set by the tending thread's wait
    bool tryNow = false;                      // an answer not tried yet: sent without a wait first
    bool needsRoom = false;                   // came while the bound was reached: room is made for it
    bool blocking = false;                    // not yet made non-blocking (fresh from accept)
    // The answer's progress deadline counts from its last progress, or from
    // the time it was held back to.
    ULONGLONG ProgressSince() const { return std::max(lastProgress, response.notBefore); }

private:
    std::atomic<int>& m_count;
};

namespace websrv_connections {

enum SendResult { SEND_DONE, SEND_BLOCKED, SEND_FAILED };

// Sends what the peer takes without waiting: the bytes in hand, then the
// file's in pieces.
SendResult SendPending(CHttpConnection& c);

// The connection's peer; false, with an address of zeros, when the peer has
// gone (reset the connection).
bool PeerOf(SOCKET s, sockaddr_in& peer);

// Makes the connection's socket non-blocking if it is not yet; false when
// that fails (the connection is then of no use).
bool MakeNonBlocking(CHttpConnection& c);

// What an acceptor and the tending thread do with a connection's request,
// each with a client object of its own for the answers it gives at once.
class CRequestIntake {
public:
    // holdsRoom: the connections given to it already count among those held
    // (the tending thread's); else a request that needs a worker is queued
    // only within the bound and is left as read otherwise, for the tending
    // thread to make room for it.
    CRequestIntake(const std::shared_ptr<CHttpListenerState>& state, int bound, bool holdsRoom);
    ~CRequestIntake();
    // Reads what has come; true when the connection is done with (closed,
    // answered or handed to a worker) and the pointer is empty.
    bool ReadSome(std::unique_ptr<CHttpConnection>& c);
    // The first read of a connection fresh from accept, whose socket still
    // blocks: what came with the connection, without waiting for more. As
    // ReadSome; a connection left in the pointer is non-blocking by then.
    bool FirstRead(std::unique_ptr<CHttpConnection>& c);
    // A whole request: answered here when it can be, else queued for a
    // worker. True when the pointer is empty (queued, or answered and
    // closed); false when the answer waits in it for the peer to take it,
    // or the request waits in it for room.
    bool Dispatch(std::unique_ptr<CHttpConnection>& c);

private:
    std::shared_ptr<CHttpListenerState> m_state;
    // A whole answer in hand goes out on a blocking socket in one send when
    // the socket's buffer surely takes it all at once.
    SendResult SendFirst(CHttpConnection& c);
    std::unique_ptr<CHttpClient> m_quick;
    int m_bound;
    bool m_holdsRoom;
    HANDLE m_readDone;  // the first read's completion
    char m_buffer[8192];
};

}  // namespace websrv_connections
