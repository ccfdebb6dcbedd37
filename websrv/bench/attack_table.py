#!/usr/bin/python3
"""The web server's answers to a normal client while it is attacked: for each
attack, a normal client fetches a 10 KB page over and over (a new connection
each time, as a browser without keep-alive does) first without the attack,
then with it, and the table shows how many of its requests were answered and
how long they took (median, 95th percentile).

  attack_table.py --program <new folder> [seconds per run]
  attack_table.py --port <port> --site <path> --public <folder> [seconds per run]

With --program the delivered program runs under Wine in the Wine session of
VX_WINE_ENV (attack_table.sh makes one): its own program folder, an empty
Maildir, its web server on 127.0.0.1 serving its public folder and the
assistant's pages, whose request form takes the posted requests to the
assistant's engine. Otherwise the server is the one already listening on
127.0.0.1:<port>, the assistant's pages under <site>, its public folder
<folder>. The table's pages, file10k.txt and big8m.bin, are written there."""
import argparse
import os
import random
import re
import socket
import statistics
import sys
import threading
import time
import urllib.parse

HOST = "127.0.0.1"
# A normal request that takes longer than this counts as not answered.
REQUEST_LIMIT = 5.0
TARGET_ANSWERED = 95.0
TARGET_MEDIAN_MS = 50.0


def get(port, path, limit=REQUEST_LIMIT, body=None):
    """One GET (a form POST with body) on a connection of its own; the whole
    answer, as far as it came before the server closed the connection."""
    s = socket.create_connection((HOST, port), timeout=limit)
    try:
        s.settimeout(limit)
        if body is None:
            s.sendall(("GET %s HTTP/1.0\r\nHost: %s:%d\r\n\r\n" % (path, HOST, port)).encode())
        else:
            s.sendall(("POST %s HTTP/1.0\r\nHost: %s:%d\r\n"
                       "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: %d\r\n\r\n"
                       % (path, HOST, port, len(body))).encode() + body)
        data = b""
        while True:
            piece = s.recv(65536)
            if not piece:
                return data
            data += piece
    finally:
        s.close()


class Form:
    """The assistant's request form as its entry page gives it: where it
    posts to and the session it belongs to (a session of its own)."""

    def __init__(self, port, site, limit=REQUEST_LIMIT):
        self.port = port
        page = get(port, site, limit).decode("latin-1")
        action = re.search(r'<form[^>]*action="([^"]+)"', page)
        user = re.search(r'name="UserID" value="([^"]+)"', page)
        if not action or not user:
            raise RuntimeError("no request form on the entry page %s:\n%s" % (site, page[:2000]))
        self.action = urllib.parse.urljoin(site, action.group(1))
        self.user = user.group(1)

    def ask(self, request, limit):
        """The page that answers the request, or what came instead."""
        body = urllib.parse.urlencode({"UserID": self.user, "req": request, "B1": "Go!"}).encode()
        return get(self.port, self.action, limit, body)


def answered(page):
    """An answer page: a 200 that offers the request form again."""
    return page.startswith(b"HTTP/1.0 200") and b'name="req"' in page


def timed_requests(seconds, fetch, good):
    """fetch() one after another for seconds: the latencies (ms) of the
    answers good(answer, seconds taken) accepts, and the count of all."""
    took, asked = [], 0
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        asked += 1
        start = time.monotonic()
        try:
            answer = fetch()
        except OSError:
            continue
        elapsed = time.monotonic() - start
        if good(answer, elapsed):
            took.append(elapsed * 1000.0)
    return took, asked


def normal_client(port, seconds, expected):
    """Latencies of the answered requests (ms) and the count of all."""
    return timed_requests(seconds, lambda: get(port, "/file10k.txt"),
                          lambda answer, elapsed: answer.startswith(b"HTTP/1.0 200") and answer.endswith(expected)
                          and elapsed <= REQUEST_LIMIT)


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


class FullTable(Silent):
    """More silent connections than the server holds (256): it makes room for
    each newcomer by dropping the oldest idle one."""
    COUNT = 300
    name = "300 silent connections (a full table)"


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
    """A user who posts a 1 KB request of 250 words through the assistant's
    request form, again as soon as it is answered. (The parser turns away a
    sentence of that many words at once.)"""
    words = 250
    name = "1 KB requests of 250 words posted"
    unit = "answered"

    # Short words of mail requests: 250 of them, a blank between, fill 1 KB.
    WORDS = ("send me all new old mail from bob ann to the list of my day and any one at "
             "noon it is now set up a note for her his due").split()

    def __init__(self, port, site):
        super().__init__(port)
        self.site = site

    def targets(self):
        return [self.one]

    def one(self):
        rng = random.Random(250)
        form = Form(self.port, self.site, 30)
        while not self.stopping.is_set():
            request = " ".join(rng.choice(self.WORDS) for _ in range(self.words))
            if len(request) > 1024:
                continue
            try:
                if answered(form.ask(request, 30)):
                    self.counted()  # the page with the assistant's answer to it
            except OSError:
                self.stopping.wait(0.1)


class NearLimitPoster(WordyPoster):
    """The same with 240 words, few enough for the parser to take them in
    and parse them whole."""
    words = 240
    name = "1 KB requests of 240 words posted"


class SixWordyPosters(WordyPoster):
    """Six users at once, each posting 247-word requests one after another
    through a session of its own. Beside them the normal client is another
    user typing short requests (see typed_client)."""
    words = 247
    name = "six users posting 247-word requests"
    typed = True

    def targets(self):
        return [self.one] * 6


def typed_client(port, site, seconds):
    """Another user's short typed requests, one after another: latencies of
    those answered with the assistant's page (ms), and the count of all (a
    refusal such as the busy page counts as not answered)."""
    form = Form(port, site, 30)
    return timed_requests(seconds, lambda: form.ask("What time is it?", 60),
                          lambda page, elapsed: answered(page) and
                          re.search(rb"\d+ : \d\d [AP]M", page) is not None)


def session_flood_row(port, site):
    """1,100 sessions opened from the owner's own address within seconds
    (each entry page starts one, and is used at once), beside a session in
    use: afterwards that session still gets its page, with its answer."""
    mine = Form(port, site, 30)
    first = mine.ask("What time is it?", 60)
    if not answered(first):
        return ("1,100 sessions from the owner's address", "the session in use got no answer", False)
    count = 0
    lock = threading.Lock()
    started = time.monotonic()

    def flood(n):
        nonlocal count
        for _ in range(n):
            try:
                f = Form(port, site, 30)
                f.ask("", 30)
                with lock:
                    count += 1
            except (OSError, RuntimeError):
                pass

    threads = [threading.Thread(target=flood, args=(110,), daemon=True) for _ in range(10)]
    for t in threads:
        t.start()
    for t in threads:
        t.join(300)
    took = time.monotonic() - started
    page = mine.ask("", 60)
    kept = answered(page) and mine.user.encode() in page and re.search(rb"\d+ : \d\d [AP]M", page) is not None
    note = "%d sessions in %.1f s; the session in use %s" % (count, took,
                                                             "kept, with its answer" if kept else "LOST")
    return ("1,100 sessions from the owner's address", note, kept)


def cross_site_login_row(port, site, password, seconds):
    """A page of another site in the owner's browser sends a wrong login
    every 2 s (as a picture's address: a GET; a posted form of another site
    is refused by its Origin); meanwhile the owner logs in with the right
    password six times. Every right login must be taken."""
    stop = threading.Event()
    sent = [0]

    def attacker():
        entry = get(port, site, 30).decode("latin-1")
        user = re.search(r'name="UserID" value="([^"]+)"', entry)
        while not stop.is_set():
            try:
                get(port, "%sAssistantReply.kvx?req=wrong%d?PW=GO?UserID=%s"
                    % (site, sent[0], user.group(1) if user else "x"), 30)
                sent[0] += 1
            except OSError:
                pass
            stop.wait(2.0)

    t = threading.Thread(target=attacker, daemon=True)
    t.start()
    accepted, tries = 0, 6
    try:
        for _ in range(tries):
            stop.wait(max(1.0, seconds / tries))
            entry = get(port, site, 30).decode("latin-1")
            user = re.search(r'name="UserID" value="([^"]+)"', entry)
            if not user:
                continue
            body = urllib.parse.urlencode({"UserID": user.group(1), "req": password, "PW": "GO"}).encode()
            page = get(port, site + "AssistantReply.kvx", 60, body)
            if answered(page) and user.group(1).encode() in page:
                accepted += 1
    finally:
        stop.set()
        t.join(40)
    return ("a cross-site wrong login every 2 s", "%d of %d right logins taken (%d wrong sent)"
            % (accepted, tries, sent[0]), accepted == tries)


def figures(took, asked):
    if not took:
        return 0.0, float("nan"), float("nan")
    answered = 100.0 * len(took) / asked
    p95 = sorted(took)[min(len(took) - 1, int(round(0.95 * (len(took) - 1))))]
    return answered, statistics.median(took), p95


def write_pages(folder):
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "file10k.txt"), "wb") as f:
        f.write(bytes(random.Random(10).choice(b"abcdefghij ") for _ in range(10240)))
    with open(os.path.join(folder, "big8m.bin"), "wb") as f:
        f.write(os.urandom(8 * 1024 * 1024))


def wait_until_answering(port, site, seconds):
    """Waits (bounded) until the site answers a request from its form (the
    site is up a little before the program reads requests)."""
    deadline = time.monotonic() + seconds
    seen = "nothing"
    while time.monotonic() < deadline:
        try:
            page = Form(port, site, 30).ask("What time is it?", 60)
            if answered(page):
                return
            seen = page[:300]
        except (OSError, RuntimeError) as e:
            seen = e
        time.sleep(0.5)
    raise RuntimeError("waited %d s for the site at 127.0.0.1:%d%s to answer a request; last: %s"
                       % (seconds, port, site, seen))


def table(port, site, seconds, password=None):
    expected = get(port, "/file10k.txt").split(b"\r\n\r\n", 1)[1]
    rows = []
    for kind in (Slowloris, Silent, FullTable, NonReader, WordyPoster, NearLimitPoster, SixWordyPosters):
        typed = getattr(kind, "typed", False)
        measure = (lambda: typed_client(port, site, seconds)) if typed else \
            (lambda: normal_client(port, seconds, expected))
        without = figures(*measure())
        attack = kind(port, site) if issubclass(kind, WordyPoster) else kind(port)
        attack.start()
        time.sleep(2)  # the attack in place before the normal client starts
        try:
            took, asked = measure()
        finally:
            attack.stop()
        with_it = figures(took, asked)
        # Another user's typed request waits its turn behind the long ones:
        # every one is answered (none refused while the queue has room).
        met = with_it[0] >= 100.0 if typed else with_it[0] >= TARGET_ANSWERED and with_it[1] < TARGET_MEDIAN_MS
        rows.append((kind.name, without, with_it, met, "%d %s" % (attack.count, kind.unit)))
        time.sleep(1)
    print()
    print("A normal client's requests for a 10 KB page, %g s each run (answered %%, median ms, p95 ms)" % seconds)
    print("%-40s %-24s %-24s %-8s %s" % ("attack", "without", "with", "target", "the attacker's own"))
    for name, without, with_it, met, note in rows:
        cell = lambda f: "%5.1f%% %7.1f %7.1f" % f
        print("%-40s %-24s %-24s %-8s %s" % (name, cell(without), cell(with_it), "met" if met else "MISSED", note))
    print("(target: >= %g%% answered, median < %g ms; another user's typed requests beside the posters: "
          "all answered)" % (TARGET_ANSWERED, TARGET_MEDIAN_MS))
    site_rows = [session_flood_row(port, site)]
    if password:
        site_rows.append(cross_site_login_row(port, site, password, seconds))
    print()
    print("The site's sessions and logins")
    for name, note, met in site_rows:
        print("%-40s %-8s %s" % (name, "held" if met else "MISSED", note))
    return 0 if all(r[3] for r in rows) and all(r[2] for r in site_rows) else 1


def run_program(folder, seconds):
    """The delivered program as the tests start it, with its public folder
    served too; the table against it; the program stopped."""
    source = os.environ["VX_SOURCE_ROOT"]
    sys.path.insert(0, os.path.join(source, "testsupport", "python"))
    import vxassistant
    os.makedirs(folder)
    app = vxassistant.Assistant(folder, "AttackTable%d" % os.getpid())
    app.registry("[%s\\Korvaneant1]\n\"kVUseWWWPublicServer\"=dword:00000001\n" % vxassistant.KEY)
    write_pages(os.path.join(app.prog, "PlaceWebsiteFilesHere"))
    site = "/~%s/" % app.name.replace(" ", "-")
    print("Vindalex.exe under Wine, its web server at http://127.0.0.1:%d%s" % (app.port, site))
    app.start()
    try:
        wait_until_answering(app.port, site, 240)
        result = table(app.port, site, seconds)
    finally:
        if not app.stop():
            print("the program did not end after WM_CLOSE and was killed")
    # Logins need a site password: the program once more, with one.
    password = "sesame%d" % os.getpid()
    app = vxassistant.Assistant(folder + "-login", "AttackLogin%d" % os.getpid())
    app.registry("[%s\\Korvaneant1]\n\"kVWSPW\"=\"%s\"\n" % (vxassistant.KEY, password))
    site = "/~%s/" % app.name.replace(" ", "-")
    app.start()
    try:
        deadline = time.monotonic() + 240
        while True:
            try:
                entry = get(app.port, site, 30).decode("latin-1")
                if "Please type your password." in entry:
                    break
            except OSError:
                pass
            if time.monotonic() > deadline:
                raise RuntimeError("waited 240 s for the login page at 127.0.0.1:%d%s" % (app.port, site))
            time.sleep(0.5)
        name, note, met = cross_site_login_row(app.port, site, password, seconds)
        print("%-40s %-8s %s" % (name, "held" if met else "MISSED", note))
        return result if met else 1
    finally:
        if not app.stop():
            print("the program did not end after WM_CLOSE and was killed")


def main():
    args = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    args.add_argument("--program", help="a new folder for the delivered program's run")
    args.add_argument("--port", type=int, help="the port of a server already running")
    args.add_argument("--site", default="/~Ann-Lee/", help="the assistant's pages on that server")
    args.add_argument("--public", help="that server's public folder")
    args.add_argument("seconds", type=float, nargs="?", default=10.0)
    a = args.parse_args()
    if a.program:
        return run_program(a.program, a.seconds)
    if not a.port or not a.public:
        args.error("--program, or --port with --public")
    write_pages(a.public)
    wait_until_answering(a.port, a.site, 60)
    return table(a.port, a.site, a.seconds)


if __name__ == "__main__":
    sys.exit(main())
