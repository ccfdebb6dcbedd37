#!/usr/bin/python3
"""The web server's answers to a normal client while it is attacked: for each
attack, a normal client fetches a 10 KB page over and over (a new connection
each time, as a browser without keep-alive does) first without the attack,
then with it, and the table shows how many of its requests were answered and
how long they took (median, 95th percentile).

  attack_table.py <port> [seconds per run]

The server is the one listening on 127.0.0.1:<port> (attack_table.sh starts
the program's site under Wine). It serves file10k.txt and big8m.bin from its
public folder and the assistant's pages under /~Ann-Lee/."""
import random
import re
import socket
import statistics
import sys
import threading
import time

HOST = "127.0.0.1"
# A normal request that takes longer than this counts as not answered.
REQUEST_LIMIT = 5.0
TARGET_ANSWERED = 95.0
TARGET_MEDIAN_MS = 50.0


def get(port, path):
    """One GET on a connection of its own; the whole answer, or None."""
    s = socket.create_connection((HOST, port), timeout=REQUEST_LIMIT)
    try:
        s.settimeout(REQUEST_LIMIT)
        s.sendall(("GET %s HTTP/1.0\r\nHost: %s:%d\r\n\r\n" % (path, HOST, port)).encode())
        data = b""
        while True:
            piece = s.recv(65536)
            if not piece:
                return data
            data += piece
    finally:
        s.close()


def normal_client(port, seconds, expected):
    """Latencies of the answered requests (ms) and the count of all."""
    took, asked = [], 0
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        asked += 1
        start = time.monotonic()
        try:
            answer = get(port, "/file10k.txt")
        except OSError:
            continue
        elapsed = time.monotonic() - start
        if answer.startswith(b"HTTP/1.0 200") and answer.endswith(expected) and elapsed <= REQUEST_LIMIT:
            took.append(elapsed * 1000.0)
    return took, asked


class Attack:
    """Runs in threads of its own until stopped; every wait is bounded."""

    def __init__(self, port):
        self.port = port
        self.stopping = threading.Event()
        self.threads = []
        self.lock = threading.Lock()
        self.count = 0  # what the attacker got done (its kind's unit)

    def counted(self):
        with self.lock:
            self.count += 1

    def start(self):
        for target in self.targets():
            t = threading.Thread(target=target, daemon=True)
            t.start()
            self.threads.append(t)

    def stop(self):
        self.stopping.set()
        for t in self.threads:
            t.join(timeout=30)
            if t.is_alive():
                raise RuntimeError("an attacker thread did not end within 30 s")

    def connect(self):
        while not self.stopping.is_set():
            try:
                return socket.create_connection((HOST, self.port), timeout=5)
            except OSError:
                self.stopping.wait(0.1)
        return None


class Crowd(Attack):
    """A hundred connections, each held by hold() until the server drops it,
    then made again."""
    COUNT = 100
    unit = "connections made"

    def targets(self):
        return [self.one] * self.COUNT

    def one(self):
        while not self.stopping.is_set():
            s = self.connect()
            if not s:
                return
            self.counted()
            try:
                self.hold(s)
            except OSError:
                pass
            finally:
                s.close()


class Slowloris(Crowd):
    """Connections that send their request's head a line at a time, a line
    a second, and never end it."""
    name = "100 slowloris connections"

    def hold(self, s):
        s.sendall(("GET /file10k.txt HTTP/1.0\r\nHost: %s:%d\r\n" % (HOST, self.port)).encode())
        while not self.stopping.wait(1.0):
            s.sendall(b"X-a: %d\r\n" % random.randrange(1000))


class Silent(Crowd):
    """Connections that send nothing."""
    name = "100 silent connections"

    def hold(self, s):
        s.settimeout(1.0)
        while not self.stopping.is_set():
            try:
                if not s.recv(1):
                    return  # dropped
            except socket.timeout:
                continue


class NonReader(Attack):
    """One client that asks for an 8 MB page and never reads the answer."""
    name = "one non-reading client of an 8 MB page"
    unit = "requests sent"

    def targets(self):
        return [self.one]

    def one(self):
        s = socket.socket()
        s.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 4096)
        try:
            s.settimeout(5)
            s.connect((HOST, self.port))
            s.sendall(("GET /big8m.bin HTTP/1.0\r\nHost: %s:%d\r\n\r\n" % (HOST, self.port)).encode())
            self.counted()
            # Holds the connection for the run, reading nothing (the server
            # drops it after its send deadline, longer than a run).
            self.stopping.wait()
        except OSError:
            pass
        finally:
            s.close()


class WordyPoster(Attack):
    """A user who posts a 1 KB request of 250 words to the assistant, again
    as soon as it is answered."""
    name = "1 KB requests of 250 words posted"
    unit = "answered"

    WORDS = ("please send me the summary of new mail from alice about the lunch plans and forward "
             "all messages with the status report to bob tomorrow morning").split()

    def targets(self):
        return [self.one]

    def one(self):
        rng = random.Random(250)
        # A session of its own, from the entry page.
        user = re.search(rb'name="UserID" value="([^"]+)"', get(self.port, "/~Ann-Lee/login.html"))
        if not user:
            raise RuntimeError("no session id on the entry page")
        while not self.stopping.is_set():
            words = " ".join(rng.choice(self.WORDS) for _ in range(250))
            body = ("UserID=%s&B1=Go%%21&req=%s" % (user.group(1).decode(), words.replace(" ", "+")))[:1024]
            try:
                s = socket.create_connection((HOST, self.port), timeout=30)
                try:
                    s.settimeout(30)
                    s.sendall(("POST /~Ann-Lee/AssistantReply.kvx HTTP/1.0\r\nHost: %s:%d\r\n"
                               "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: %d\r\n\r\n%s"
                               % (HOST, self.port, len(body), body)).encode())
                    answer = b""
                    while True:
                        piece = s.recv(65536)
                        if not piece:
                            break
                        answer += piece
                    if answer.startswith(b"HTTP/1.0 200") and b"trouble understanding" in answer:
                        self.counted()  # the page with the assistant's answer to it
                finally:
                    s.close()
            except OSError:
                self.stopping.wait(0.1)


def figures(took, asked):
    if not took:
        return 0.0, float("nan"), float("nan")
    answered = 100.0 * len(took) / asked
    p95 = sorted(took)[min(len(took) - 1, int(round(0.95 * (len(took) - 1))))]
    return answered, statistics.median(took), p95


def main():
    port = int(sys.argv[1])
    seconds = float(sys.argv[2]) if len(sys.argv) > 2 else 10.0
    expected = get(port, "/file10k.txt").split(b"\r\n\r\n", 1)[1]
    rows = []
    for kind in (Slowloris, Silent, NonReader, WordyPoster):
        without = figures(*normal_client(port, seconds, expected))
        attack = kind(port)
        attack.start()
        time.sleep(2)  # the attack in place before the normal client starts
        try:
            took, asked = normal_client(port, seconds, expected)
        finally:
            attack.stop()
        with_it = figures(took, asked)
        met = with_it[0] >= TARGET_ANSWERED and with_it[1] < TARGET_MEDIAN_MS
        rows.append((kind.name, without, with_it, met, "%d %s" % (attack.count, kind.unit)))
        time.sleep(1)
    print()
    print("A normal client's requests for a 10 KB page, %g s each run (answered %%, median ms, p95 ms)" % seconds)
    print("%-40s %-24s %-24s %-8s %s" % ("attack", "without", "with", "target", "the attacker's own"))
    for name, without, with_it, met, note in rows:
        cell = lambda f: "%5.1f%% %7.1f %7.1f" % f
        print("%-40s %-24s %-24s %-8s %s" % (name, cell(without), cell(with_it), "met" if met else "MISSED", note))
    print("(target: >= %g%% answered, median < %g ms)" % (TARGET_ANSWERED, TARGET_MEDIAN_MS))
    return 0 if all(r[3] for r in rows) else 1


if __name__ == "__main__":
    sys.exit(main())
