/* The least a Win32 server can do per "Connection: close" request: accept,
 * one recv, one send of a ready 10 KB answer, closesocket. Run under Wine
 * beside the real server, it shows how much of a request's time is the
 * socket layer's own (every call is a round trip through wineserver).
 *   socket_floor <port file> [mode]
 * mode 0: accept, recv, send, closesocket (the floor)
 * mode 1: as 0 with a select() before accept and before recv
 * mode 2: non-blocking listener: accept and recv tried first, select() only
 *         when they would block
 * mode 3: the threaded floor: a pool of [threads] threads (default 8), each
 *         blocking in accept on the one listener, then as mode 0
 * mode 4: as 0, taking the peer's address with the connection (accept with an
 *         address), as a server that logs its clients must; under Wine that
 *         is one more call to its server per request
 * mode 5: as 4, but the connection, its first data and both addresses come
 *         in one AcceptEx into a socket made beforehand
 * Writes the bound port to <port file>; serves until killed.
 *   socket_floor <port file> 3 [threads] */
#include <winsock2.h>
#include <mswsock.h>
#include <stdio.h>
#include <string.h>

static char answer[10240 + 512];
static int answer_length; /* the head and the 10 KB */

/* Waits up to a second for a connection on the listening socket. */
static int WaitReadable(SOCKET l)
{
    fd_set set;
    struct timeval tv = {1, 0};
    FD_ZERO(&set);
    FD_SET(l, &set);
    return select(0, &set, NULL, NULL, &tv) > 0;
}

/* One thread of the threaded floor: accept, recv, send, closesocket. */
static DWORD WINAPI ServeThread(LPVOID param)
{
    SOCKET l = (SOCKET)param, c;
    char buf[4096];
    for (;;) {
        c = accept(l, NULL, NULL);
        if (c == INVALID_SOCKET)
            continue;
        if (recv(c, buf, sizeof buf, 0) > 0)
            send(c, answer, answer_length, 0);
        closesocket(c);
    }
    return 0;
}

int main(int argc, char** argv)
{
    WSADATA wsa;
    SOCKET l, c;
    struct sockaddr_in sa;
    int len, head, mode = argc > 2 ? atoi(argv[2]) : 0;
    char buf[4096];
    FILE* f;
    if (argc < 2 || WSAStartup(MAKEWORD(2, 2), &wsa) != 0)
        return 2;
    head = sprintf(answer, "HTTP/1.0 200 OK\r\nContent-Length: 10240\r\nContent-Type: text/plain\r\n\r\n");
    memset(answer + head, 'x', 10240);
    answer_length = head + 10240;
    l = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    memset(&sa, 0, sizeof sa);
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (mode == 2) {
        u_long on = 1;
        ioctlsocket(l, FIONBIO, &on);
    }
    if (bind(l, (struct sockaddr*)&sa, sizeof sa) != 0 || listen(l, SOMAXCONN) != 0)
        return 3;
    len = sizeof sa;
    getsockname(l, (struct sockaddr*)&sa, &len);
    f = fopen(argv[1], "w");
    if (!f)
        return 4;
    fprintf(f, "%u\n", ntohs(sa.sin_port));
    fclose(f);
    if (mode == 5) {
        GUID acceptGuid = WSAID_ACCEPTEX, addressesGuid = WSAID_GETACCEPTEXSOCKADDRS;
        LPFN_ACCEPTEX acceptEx = NULL;
        LPFN_GETACCEPTEXSOCKADDRS addresses = NULL;
        DWORD got = 0;
        HANDLE done = CreateEventA(NULL, TRUE, FALSE, NULL);
        const DWORD addressLength = sizeof(struct sockaddr_in) + 16;
        static char first[4096 + 2 * (sizeof(struct sockaddr_in) + 16)];
        if (WSAIoctl(l, SIO_GET_EXTENSION_FUNCTION_POINTER, &acceptGuid, sizeof acceptGuid, &acceptEx,
                     sizeof acceptEx, &got, NULL, NULL) != 0 ||
            WSAIoctl(l, SIO_GET_EXTENSION_FUNCTION_POINTER, &addressesGuid, sizeof addressesGuid, &addresses,
                     sizeof addresses, &got, NULL, NULL) != 0)
            return 5;
        for (;;) {
            OVERLAPPED ov;
            DWORD flags = 0;
            struct sockaddr *local, *remote;
            int localLength, remoteLength;
            SOCKET a = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
            memset(&ov, 0, sizeof ov);
            ov.hEvent = done;
            got = 0;
            if (!acceptEx(l, a, first, 4096, addressLength, addressLength, &got, &ov)) {
                if (WSAGetLastError() != ERROR_IO_PENDING ||
                    !WSAGetOverlappedResult(l, &ov, &got, TRUE, &flags)) {
                    closesocket(a);
                    continue;
                }
            }
            addresses(first, 4096, addressLength, addressLength, &local, &localLength, &remote, &remoteLength);
            if (got > 0 && remote->sa_family == AF_INET)
                send(a, answer, head + 10240, 0);
            closesocket(a);
        }
    }
    if (mode == 3) {
        int i, threads = argc > 3 ? atoi(argv[3]) : 8;
        if (threads < 1 || threads > 64)
            threads = 8;
        for (i = 1; i < threads; ++i)
            CloseHandle(CreateThread(NULL, 0, ServeThread, (LPVOID)l, 0, NULL));
        return (int)ServeThread((LPVOID)l);
    }
    for (;;) {
        struct sockaddr_in peer;
        int peer_length = sizeof peer;
        if (mode == 1 && !WaitReadable(l))
            continue;
        c = mode == 4 ? accept(l, (struct sockaddr*)&peer, &peer_length) : accept(l, NULL, NULL);
        if (c == INVALID_SOCKET && mode == 2 && WSAGetLastError() == WSAEWOULDBLOCK) {
            if (!WaitReadable(l))
                continue;
            c = accept(l, NULL, NULL);
        }
        if (c == INVALID_SOCKET)
            continue;
        if (mode == 2) {
            int n = recv(c, buf, sizeof buf, 0);
            if (n < 0 && WSAGetLastError() == WSAEWOULDBLOCK) {
                fd_set set;
                struct timeval tv = {0, 250000};
                FD_ZERO(&set);
                FD_SET(c, &set);
                select(0, &set, NULL, NULL, &tv);
                n = recv(c, buf, sizeof buf, 0);
                if (argc > 3)
                    fprintf(stderr, "would block: accepted socket is non-blocking\n");
            }
            if (n > 0)
                send(c, answer, head + 10240, 0);
            closesocket(c);
            continue;
        }
        if (mode == 1) {
            fd_set set;
            struct timeval tv = {0, 250000};
            FD_ZERO(&set);
            FD_SET(c, &set);
            select(0, &set, NULL, NULL, &tv);
        }
        if (recv(c, buf, sizeof buf, 0) > 0)
            send(c, answer, head + 10240, 0);
        closesocket(c);
    }
}
