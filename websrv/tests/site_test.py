#!/usr/bin/env python3
"""The web server and the assistant's site under Wine, through real clients:
curl for the protocol, raw sockets for what curl will not send (HTTP/0.9,
trickling and oversized requests)."""
import csv
import os
import re
import shutil
import socket
import subprocess
import sys
import tempfile
import threading
import time
import unittest
import urllib.parse

HELPER = None
ROOT = os.environ.get("VX_SOURCE_ROOT", os.path.abspath(os.path.join(os.path.dirname(__file__), "../..")))
BUILD = os.environ.get("VX_BUILD_DIR", os.path.join(ROOT, "build/win32"))


def read(path):
    with open(path) as f:
        return f.read()


def write(path, text):
    with open(path, "w") as f:
        f.write(text)


def publish_settled(site, name, text):
    # A page of the site written an hour ago: old enough for the server to
    # answer it from memory.
    pub = site.path("PlaceWebsiteFilesHere")
    os.makedirs(pub, exist_ok=True)
    write(os.path.join(pub, name), text)
    hour_ago = time.time() - 3600
    os.utime(os.path.join(pub, name), (hour_ago, hour_ago))


def winpath(p):
    return "Z:" + os.path.abspath(p).replace("/", "\\")


class Site:
    """One run of the helper program in a fresh installation folder."""

    def __init__(self, flags, password=None, request_timeout_ms=None, env=None):
        self.dir = tempfile.mkdtemp(prefix="vxweb", dir=os.path.join(BUILD, "Testing"))
        args = [os.path.join(ROOT, "scripts/wine-run.sh"), HELPER, winpath(self.dir), flags or "-"]
        if password:
            args.append(password)
        env = dict(os.environ, **(env or {}))
        if request_timeout_ms:
            env["VX_SITE_REQUEST_TIMEOUT_MS"] = str(request_timeout_ms)
        # The server log opens in the current folder as the program starts.
        self.proc = subprocess.Popen(args, cwd=self.dir, env=env, stdout=subprocess.DEVNULL,
                                     stderr=subprocess.DEVNULL)
        portfile = os.path.join(self.dir, "port.txt")
        deadline = time.time() + 120
        # The helper writes the port and a line end in one go once it listens.
        while not os.path.exists(portfile) or not read(portfile).endswith("\n"):
            if self.proc.poll() is not None or time.time() > deadline:
                raise RuntimeError("web server did not start within 120 s (exit %s)" % self.proc.poll())
            time.sleep(0.1)
        self.port = int(read(portfile))
        self.base = "http://127.0.0.1:%d" % self.port

    def path(self, *parts):
        return os.path.join(self.dir, *parts)

    def stop(self):
        open(self.path("stop"), "w").close()
        try:
            self.proc.wait(timeout=120)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            raise
        stopped = self.path("stopped.txt")
        return int(read(stopped)) if os.path.exists(stopped) else None

    def log(self, holding=None, seconds=60):
        """The access log; with holding, once it holds that text (the line of
        a request is written after its answer went out) or the time is up."""
        deadline = time.monotonic() + seconds
        while True:
            with open(self.path("Vindalex_WWW_Server.log"), "rb") as f:
                text = f.read().decode("latin-1")
            if holding is None or holding in text or time.monotonic() > deadline:
                return text
            time.sleep(0.05)


def curl(url, *extra, data=None, source=None):
    """Status, headers (lower-case names) and body of one request; source: the
    loopback address the request comes from (127.0.0.1 when not given)."""
    args = ["curl", "-s", "-0", "-i", "--max-time", "30", *extra]
    if source:
        args += ["--interface", source]
    if data is not None:
        args += ["--data-binary", data]
    out = subprocess.run(args + [url], capture_output=True, timeout=60).stdout
    head, _, body = out.partition(b"\r\n\r\n")
    lines = head.decode("latin-1").split("\r\n")
    status = int(lines[0].split()[1]) if lines and lines[0].startswith("HTTP/") else 0
    headers = {}
    for line in lines[1:]:
        name, _, value = line.partition(":")
        headers[name.strip().lower()] = value.strip()
    return status, headers, body


def raw(port, data, timeout=30, source=None):
    with socket.create_connection(("127.0.0.1", port), timeout=timeout,
                                  source_address=(source, 0) if source else None) as s:
        s.sendall(data)
        chunks = []
        while True:
            c = s.recv(65536)
            if not c:
                break
            chunks.append(c)
        return b"".join(chunks)


def post(site, fields, *extra, source=None):
    body = urllib.parse.urlencode(fields)
    return curl(site.base + "/~Ann-Lee/AssistantReply.kvx", "-H", "Content-Type: application/x-www-form-urlencoded",
                *extra, data=body, source=source)


def user_id(page):
    m = re.search(rb'name="UserID" value="([^"]*)"', page)
    return m.group(1).decode() if m else None


# The helper stores the factory colours, each 0x00BBGGRR: background white,
# text black, link red 204, activated link RGB(139, 26, 85), visited link blue.
# Pages must show them as the colour pickers do.
PAGE_COLOURS = {"bgcolor": "#ffffff", "text": "#000000", "link": "#cc0000", "alink": "#8b1a55", "vlink": "#0000ff"}


def body_colours(page):
    """The colour attributes of the page's body tag."""
    m = re.search(rb"<body([^>]*)>", page)
    attrs = dict(re.findall(r'(\w+)="([^"]*)"', m.group(1).decode())) if m else {}
    return {k: v for k, v in attrs.items() if k in PAGE_COLOURS}


def outbox_mail(subject, seconds=60):
    """The mail in the session's outbox whose bytes hold subject, waiting up to
    seconds for it to arrive; None when it does not."""
    session = os.path.dirname(os.environ.get("VX_WINE_ENV") or os.path.join(BUILD, "wine", "env"))
    outbox = os.path.join(session, "mail", "Outbox")
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        for root, _, files in os.walk(outbox):
            for name in files:
                with open(os.path.join(root, name), "rb") as f:
                    data = f.read()
                if subject.encode() in data:
                    return data
        time.sleep(0.1)
    return None


def message_ids(page):
    return [int(x) for x in re.findall(rb'name="MessageID" value="(\d+)"', page)]


class NoSwitches(unittest.TestCase):
    def test_program_folder_is_not_published(self):
        site = Site("")
        try:
            write(site.path("default.htm"), "secret")
            for url in ["/", "/default.htm", "/Vindalex_WWW_Server.log", "/port.txt"]:
                status, _, body = curl(site.base + url)
                self.assertEqual(status, 404, url)
                self.assertNotIn(b"secret", body)
            links = read(site.path("WebAccessLinks.html"))
            # The address the server listens on (127.0.0.1 here), which its
            # Host rule answers to.
            self.assertIn("http://127.0.0.1:%d/~ann-lee/log.htm" % site.port, links)
        finally:
            site.stop()

    def test_only_private_switch_has_no_root(self):
        site = Site("r")
        try:
            self.assertEqual(curl(site.base + "/")[0], 404)
            self.assertEqual(curl(site.base + "/~Ann-Lee/login.html")[0], 404)
            self.assertEqual(curl(site.base + "/~private/", "-u", "ann:pw")[0], 200)
        finally:
            site.stop()

    def test_assistant_account_challenges_the_form_target(self):
        site = Site("aA")
        try:
            s, h, _ = curl(site.base + "/~Ann-Lee/AssistantReply.kvx")
            self.assertEqual(s, 401)
            self.assertEqual(h.get("www-authenticate"), 'Basic realm="My Assistant"')
            s, _, page = curl(site.base + "/~ann-lee/login.html", "-u", "web:pw2")
            self.assertEqual(s, 200)
            uid = user_id(page)
            s, _, page = curl(site.base + "/~Ann-Lee/AssistantReply.kvx", "-u", "web:pw2",
                              data="UserID=%s&req=time&B1=Go%%21" % uid)
            self.assertEqual(s, 200)
            self.assertIn(b"Answer: time", page)
        finally:
            site.stop()


def protocol_site(**kw):
    """A site with public and private files of each kind the protocol tests ask for."""
    site = Site("apr", **kw)
    pub = site.path("PlaceWebsiteFilesHere")
    write(os.path.join(pub, "index.html"), "<html>public index</html>")
    write(os.path.join(pub, "a b.txt"), "blank name")
    write(os.path.join(pub, "data.xyz"), "unknown type")
    with open(os.path.join(pub, "pic.jpg"), "wb") as f:
        f.write(b"\xff\xd8\xff\xe0" + b"x" * 100)
    priv = site.path("PlacePrivateWebsiteFilesHere")
    write(os.path.join(priv, "a&b.txt"), "private")
    os.mkdir(os.path.join(priv, "sub"))
    return site


def still_open(sock):
    """Whether the server keeps a connection open (nothing to read, no close)."""
    timeout = sock.gettimeout()
    sock.setblocking(False)
    try:
        return sock.recv(1) != b""
    except BlockingIOError:
        return True
    except OSError:
        return False
    finally:
        sock.settimeout(timeout)


class Protocol(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.site = protocol_site()

    @classmethod
    def tearDownClass(cls):
        cls.site.stop()

    def test_files_and_content_types(self):
        cases = [("/", 200, "text/html", b"public index"), ("/a%20b.txt", 200, "text/plain", b"blank name"),
                 ("/pic.jpg", 200, "image/jpeg", b"\xff\xd8"), ("/data.xyz", 200, "text/plain", b"unknown"),
                 ("/missing.txt", 404, "text/html", b"404"), ("/favicon.ico", 200, "image/x-icon", b""),
                 ("/zlm_vnd_logo.jpg", 200, "image/jpeg", b"\xff\xd8")]
        for url, status, ctype, start in cases:
            s, h, body = curl(self.site.base + url)
            self.assertEqual(s, status, url)
            self.assertEqual(h.get("content-type"), ctype, url)
            self.assertIn(start, body, url)
            self.assertEqual(h.get("server"), "W3MFC/1.1")
            self.assertEqual(int(h.get("content-length")), len(body), url)

    def test_http09_and_versions(self):
        for request in [b"GET /a%20b.txt\r\n\r\n", b"GET /a%20b.txt\r\n", b"GET /a%20b.txt\n"]:
            body = raw(self.site.port, request)
            self.assertEqual(body, b"blank name")  # no header for 0.9
        body = raw(self.site.port, b"HEAD /a%20b.txt\r\n\r\n")
        self.assertNotIn(b"HTTP/1.0", body)
        self.assertIn(b"400", body)
        head = raw(self.site.port, b"HEAD /a%20b.txt HTTP/1.0\r\n\r\n")
        self.assertTrue(head.startswith(b"HTTP/1.0 200 OK\r\n"))
        self.assertTrue(head.endswith(b"\r\n\r\n"))

    def test_not_modified_and_not_implemented(self):
        s, h, body = curl(self.site.base + "/index.html", "-H", "If-Modified-Since: Fri, 01 Jan 2100 00:00:00 GMT")
        self.assertEqual(s, 304)
        self.assertEqual(h.get("content-length"), "0")
        self.assertEqual(body, b"")
        s, _, _ = curl(self.site.base + "/index.html", "-H", "if-modified-since: Sat, 01 Jan 2000 00:00:00 GMT")
        self.assertEqual(s, 200)
        s, _, _ = curl(self.site.base + "/index.html", "-H", "IF-MODIFIED-SINCE: Fri, 01 Jan 2100 00:00:00 GMT")
        self.assertEqual(s, 304)  # header names compare without case
        s, _, body = curl(self.site.base + "/index.html", "-X", "BREW")
        self.assertEqual(s, 501)

    def test_private_space_challenge_and_listing(self):
        s, h, _ = curl(self.site.base + "/~private/")
        self.assertEqual(s, 401)
        self.assertEqual(h.get("www-authenticate"), 'Basic realm="My Private Space"')
        # (From an address of its own: a wrong password holds back that
        # address's next tries.)
        s, _, _ = curl(self.site.base + "/~private/", "-u", "ann:wrong", source="127.0.0.5")
        self.assertEqual(s, 401)
        s, h, body = curl(self.site.base + "/~PRIVATE/", "-u", "ann:pw")
        self.assertEqual(s, 200)
        self.assertIn(b"Directory Listing for /~PRIVATE/", body)
        self.assertIn(b"a&amp;b.txt</a>", body)
        self.assertIn(b'href="/~PRIVATE/a%26b.txt"', body)
        self.assertIn(b"sub</a>", body)
        s, _, body = curl(self.site.base + "/~private/a%26b.txt", "-u", "ann:pw")
        self.assertEqual((s, body), (200, b"private"))

    def test_refused_paths(self):
        for url in ["/..%2f..%2fport.txt", "/%2e%2e/port.txt", "/~private/..%5c..%5cport.txt",
                    "/a%0d%0ab.txt", "/a%00.txt", "/pic.jpg::$DATA"]:
            s, _, body = curl(self.site.base + url, "-u", "ann:pw", "--path-as-is")
            self.assertEqual(s, 404, url)
        body = raw(self.site.port, b"GET /../port.txt HTTP/1.0\r\n\r\n")
        self.assertTrue(body.startswith(b"HTTP/1.0 404"))

    def test_limits(self):
        big = b"GET / HTTP/1.0\r\nX-Big: " + b"a" * (70 * 1024) + b"\r\n\r\n"
        try:
            answer = raw(self.site.port, big)
            self.assertTrue(answer == b"" or answer.startswith(b"HTTP/1.0 400"), answer[:40])
        except (ConnectionResetError, BrokenPipeError):
            pass
        # A peer that closes before the request is whole.
        with socket.create_connection(("127.0.0.1", self.site.port), timeout=30) as s:
            s.sendall(b"GET / HT")
        # A peer that trickles: the whole request has a deadline (2 s here),
        # which a byte every half second does not put off.
        deadline = time.monotonic() + 60
        with socket.create_connection(("127.0.0.1", self.site.port), timeout=30) as s:
            closed = False
            while time.monotonic() < deadline:
                try:
                    s.sendall(b"X")
                except OSError:
                    closed = True
                    break
                s.settimeout(0.5)
                try:
                    if s.recv(100) == b"":
                        closed = True
                        break
                except socket.timeout:
                    pass
                except OSError:
                    closed = True
                    break
            self.assertTrue(closed, "a trickling peer was still served after 60 s")
        s, _, body = curl(self.site.base + "/index.html")
        self.assertEqual(s, 200)

    def test_large_answers(self):
        # More than the socket buffers hold: the answer goes out in parts.
        data = bytes(range(256)) * (64 * 1024)
        with open(self.site.path("PlaceWebsiteFilesHere", "big.bin"), "wb") as f:
            f.write(data)
        s, h, body = curl(self.site.base + "/big.bin")
        self.assertEqual((s, int(h.get("content-length"))), (200, len(data)))
        self.assertTrue(body == data, "the large file came back changed")
        # A peer that asks for it and never reads must not hold the server:
        # after the request time-out (2 s here) the next one is answered.
        with socket.socket() as stalled:
            stalled.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 4096)
            stalled.connect(("127.0.0.1", self.site.port))
            stalled.sendall(b"GET /big.bin HTTP/1.0\r\n\r\n")
            s, _, body = curl(self.site.base + "/index.html")
            self.assertEqual((s, body), (200, b"<html>public index</html>"))

    def test_changed_and_removed_files_show_within_a_second(self):
        # Each step changes the file on disk (within the same second, so
        # times alone cannot tell). A file just written is read afresh: the
        # next answer must show it. One served from memory is looked at on
        # disk at most once a second: the change must show within that
        # second (with a margin for a loaded machine), and once shown it
        # never goes back.
        path = self.site.path("PlaceWebsiteFilesHere", "changing.txt")
        steps = [("written", b"first version of the file"),
                 ("same size, other bytes", b"FIRST VERSION OF THE FILE"),
                 ("grown", b"second version, longer than the first one" * 300),
                 ("shrunk", b"third"),
                 ("removed", None),
                 ("written again", b"back again"),
                 ("emptied", b"")]
        # Then again with times of long ago (each step its own), as files
        # copied in keep them: such a file is served from memory once read.
        for aged in (False, True):
            for k, (name, content) in enumerate(steps):
                if content is None:
                    os.remove(path)
                else:
                    with open(path, "wb") as f:
                        f.write(content)
                    if aged:
                        then = time.time() - 86400 + k * 60
                        os.utime(path, (then, then))
                want = (404, None) if content is None else (200, content)
                changed = time.monotonic()
                if aged:
                    while True:
                        s, _, body = curl(self.site.base + "/changing.txt")
                        if (s, body if s == 200 else None) == want:
                            break
                        self.assertLess(time.monotonic() - changed, 2.5,
                                        "%s (aged) was still served as it was after 2.5 s" % name)
                        time.sleep(0.05)
                for _ in range(3):  # the later requests could hit a cache
                    s, h, body = curl(self.site.base + "/changing.txt")
                    if content is None:
                        self.assertEqual(s, 404, (name, aged))
                    else:
                        self.assertEqual((s, body), (200, content), (name, aged))
                        self.assertEqual(int(h.get("content-length")), len(content), (name, aged))

    def test_access_log_lines_are_data(self):
        curl(self.site.base + "/")
        curl(self.site.base + "/%25n%25s%25x.txt")
        log = self.site.log(holding='"GET /%25n%25s%25x.txt HTTP/1.0" 404')
        self.assertIn('"GET /%25n%25s%25x.txt HTTP/1.0" 404', log)
        self.assertRegex(log, r'127\.0\.0\.1 - - \[\d+/\w{3}/\d{4}:\d\d:\d\d:\d\d [+-]\d{4}\] "GET / HTTP/1.0" 200 \d+')


class ServerLog(unittest.TestCase):
    def test_a_server_started_later_keeps_its_own_log(self):
        # The first server to start owns the log's lock; one started while
        # it runs writes the lines of its requests in its own folder all the
        # same.
        first = Site("p")
        try:
            later = Site("pL")
            try:
                os.makedirs(later.path("PlaceWebsiteFilesHere"), exist_ok=True)
                write(later.path("PlaceWebsiteFilesHere", "later.txt"), "later")
                self.assertEqual(curl(later.base + "/later.txt")[0], 200)
                self.assertIn('"GET /later.txt HTTP/1.0" 200', later.log(holding='"GET /later.txt'))
            finally:
                later.stop()
        finally:
            first.stop()


class RequestLines(unittest.TestCase):
    def test_a_burst_is_logged_whole_under_each_clients_address(self):
        # The request lines are written in batches. A burst from three
        # addresses, of a file the acceptors answer from memory and of one
        # that a worker answers (missing): each line once, under the address
        # its connection came from, and every one of them written by the end
        # of the stop, before the server's last line.
        site = Site("p")
        stopped = False
        try:
            publish_settled(site, "burst.txt", "burst")
            sources = ["127.0.0.2", "127.0.0.3", "127.0.0.4"]
            for k in range(60):
                name = b"burst.txt" if k % 4 else b"missing.txt"
                answer = raw(site.port, b"GET /" + name + b" HTTP/1.0\r\n\r\n", source=sources[k % 3])
                self.assertTrue(answer.startswith(b"HTTP/1.0 200" if k % 4 else b"HTTP/1.0 404"), answer[:40])
            self.assertIsNotNone(site.stop())
            stopped = True
            log = site.log()
        finally:
            if not stopped:
                site.stop()
        lines = [l for l in log.splitlines() if '"GET /' in l]
        counted = {}
        for line in lines:
            m = re.match(r'(\S+) - - \[[^]]+\] "GET /(\w+)\.txt HTTP/1\.0" (\d+) ', line)
            self.assertIsNotNone(m, line)
            counted[m.groups()] = counted.get(m.groups(), 0) + 1
        expected = {}
        for k in range(60):
            key = (sources[k % 3], "burst" if k % 4 else "missing", "200" if k % 4 else "404")
            expected[key] = expected.get(key, 0) + 1
        self.assertEqual(counted, expected)
        end = log.rfind("Web server has shut down")
        self.assertGreater(end, log.rfind('"GET /'), "request lines after the server's last line")

    def test_a_crowd_is_served_logged_under_each_address_and_stopped_at_once(self):
        # Many clients at once from three addresses (the threads that take
        # connections change how they wait while a crowd comes), and the stop
        # straight after the crowd: every answer whole, every line once under
        # its own address, and the stop within its fall-back bound.
        site = Site("p")
        stopped = False
        try:
            publish_settled(site, "crowd.txt", "crowd")
            sources = ["127.0.0.2", "127.0.0.3", "127.0.0.4"]
            failures = []

            def client(source, rounds):
                for _ in range(rounds):
                    try:
                        answer = raw(site.port, b"GET /crowd.txt HTTP/1.0\r\n\r\n", source=source)
                    except OSError as e:
                        answer = repr(e).encode()
                    if not answer.startswith(b"HTTP/1.0 200") or not answer.endswith(b"crowd"):
                        failures.append(answer[:80])

            clients = [threading.Thread(target=client, args=(sources[k % 3], 8), daemon=True) for k in range(24)]
            for t in clients:
                t.start()
            for t in clients:
                t.join(120)
            self.assertFalse(any(t.is_alive() for t in clients), "clients of the crowd still waiting")
            self.assertEqual(failures, [])
            ms = site.stop()
            stopped = True
            self.assertIsNotNone(ms)
            self.assertLess(ms, 5000)
            log = site.log()
        finally:
            if not stopped:
                site.stop()
        counted = {}
        for line in log.splitlines():
            m = re.match(r'(\S+) - - \[[^]]+\] "GET /crowd\.txt HTTP/1\.0" 200 ', line)
            if m:
                counted[m.group(1)] = counted.get(m.group(1), 0) + 1
        self.assertEqual(counted, {source: 64 for source in sources})


class HeldConnections(unittest.TestCase):
    """Connections the server holds while it answers others. The request
    time-out here is far longer than any test step, so a connection the server
    has closed was closed for its own reason, not because time ran out (and
    short enough that the stop, bounded by it, ends within Site.stop's wait)."""

    @classmethod
    def setUpClass(cls):
        cls.site = protocol_site(request_timeout_ms=90000)

    @classmethod
    def tearDownClass(cls):
        cls.site.stop()

    def test_slow_and_silent_clients_do_not_hold_the_site(self):
        # A silent peer, a trickling one and a half-sent head stay open while
        # other requests are answered (each is read on its own): a server that
        # waited for them would answer nothing before curl gives up.
        held = []
        try:
            for first in [b"", b"GET /index.html HT", b"GET /index.html HTTP/1.0\r\nX: y"]:
                s = socket.create_connection(("127.0.0.1", self.site.port), timeout=30)
                if first:
                    s.sendall(first)
                held.append(s)
            for _ in range(3):
                held[1].sendall(b"T")
                s, _, body = curl(self.site.base + "/index.html")
                self.assertEqual((s, body), (200, b"<html>public index</html>"))
            # Bare LF line ends end the head as CR LF do.
            answer = raw(self.site.port, b"GET /a%20b.txt HTTP/1.0\nUser-Agent: x\n\n")
            self.assertTrue(answer.startswith(b"HTTP/1.0 200 OK\r\n"), answer[:60])
            self.assertTrue(answer.endswith(b"blank name"))
            answer = raw(self.site.port, b"POST /~private/a%26b.txt HTTP/1.0\nContent-Length: 2\n\nab")
            self.assertTrue(answer.startswith(b"HTTP/1.0 "), answer[:60])
            self.assertEqual([still_open(s) for s in held], [True] * 3, "the slow peers were answered meanwhile")
        finally:
            for s in held:
                s.close()

    def test_a_full_table_makes_room_for_the_newest(self):
        # More silent connections than the server holds (256): the oldest
        # idle ones go, the newest stay open, and a normal client is served.
        many, bound = 300, 256
        socks = []
        try:
            for _ in range(many):
                socks.append(socket.create_connection(("127.0.0.1", self.site.port), timeout=30))
            s, _, body = curl(self.site.base + "/index.html")
            self.assertEqual((s, body), (200, b"<html>public index</html>"))
            deadline = time.monotonic() + 60
            closed = set()
            while len(closed) < many - bound and time.monotonic() < deadline:
                for i, c in enumerate(socks):
                    if i not in closed and not still_open(c):
                        closed.add(i)
                time.sleep(0.05)
            self.assertGreaterEqual(len(closed), many - bound)
            self.assertIn(0, closed)  # the oldest went first
            self.assertTrue(still_open(socks[-1]), "the newest connection was dropped")
        finally:
            for c in socks:
                c.close()

    def test_silent_and_slow_crowds_do_not_lock_out_a_client(self):
        # 40 silent connections, then 100 that trickle their heads (slowloris):
        # each round of the normal client is answered meanwhile.
        silent, slow = [], []
        try:
            for _ in range(40):
                silent.append(socket.create_connection(("127.0.0.1", self.site.port), timeout=30))
            s, _, body = curl(self.site.base + "/index.html")
            self.assertEqual((s, body), (200, b"<html>public index</html>"), "with 40 silent connections")
            for _ in range(100):
                c = socket.create_connection(("127.0.0.1", self.site.port), timeout=30)
                c.sendall(b"GET /index.html HTTP/1.0\r\nX-a: ")
                slow.append(c)
            for round_ in range(3):
                for c in slow:
                    try:
                        c.sendall(b"b")
                    except OSError:
                        pass
                s, _, body = curl(self.site.base + "/index.html")
                self.assertEqual((s, body), (200, b"<html>public index</html>"), "round %d" % round_)
        finally:
            for c in silent + slow:
                c.close()

    def stall_and_serve_others(self, stalled, url, count, window):
        """count peers with a receive buffer of window bytes ask for url and
        do not read (added to stalled); meanwhile other clients are answered."""
        for _ in range(count):
            c = socket.socket()
            c.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, window)
            c.settimeout(30)
            stalled.append(c)
            c.connect(("127.0.0.1", self.site.port))
            c.sendall(b"GET %s HTTP/1.0\r\n\r\n" % url.encode())
        time.sleep(0.5)
        for _ in range(3):
            s, _, body = curl(self.site.base + "/index.html")
            self.assertEqual((s, body), (200, b"<html>public index</html>"))

    def test_a_client_that_does_not_read_holds_no_one_else(self):
        data = os.urandom(8 * 1024 * 1024)
        with open(self.site.path("PlaceWebsiteFilesHere", "eight.bin"), "wb") as f:
            f.write(data)
        stalled = []
        try:
            # Three peers ask for the 8 MB page and never read it.
            self.stall_and_serve_others(stalled, "/eight.bin", 3, 4096)
            # And another client gets the whole page meanwhile.
            s, h, body = curl(self.site.base + "/eight.bin")
            self.assertEqual((s, int(h.get("content-length"))), (200, len(data)))
            self.assertTrue(body == data, "the 8 MB page came back changed")
            self.assertTrue(all(still_open(c) for c in stalled), "a stalled peer was dropped before its deadline")
        finally:
            for c in stalled:
                c.close()

    def test_peers_that_do_not_read_a_cached_file_hold_no_one_else(self):
        # A file the cache holds is answered by the thread that took the
        # connection: more peers than those threads ask for it with a small
        # receive window and do not read, and others are still answered.
        data = os.urandom(60 * 1024)
        path = self.site.path("PlaceWebsiteFilesHere", "sixty.bin")
        with open(path, "wb") as f:
            f.write(data)
        old = time.time() - 3600  # settled: the cache keeps it
        os.utime(path, (old, old))
        s, _, body = curl(self.site.base + "/sixty.bin")
        self.assertEqual((s, body == data), (200, True))
        stalled = []
        try:
            self.stall_and_serve_others(stalled, "/sixty.bin", 6, 2048)
            # Each stalled peer still gets its whole answer once it reads.
            for c in stalled:
                chunks = []
                while True:
                    piece = c.recv(65536)
                    if not piece:
                        break
                    chunks.append(piece)
                head, _, got = b"".join(chunks).partition(b"\r\n\r\n")
                self.assertTrue(head.startswith(b"HTTP/1.0 200 "), head[:60])
                self.assertTrue(got == data, "a stalled peer's answer came back changed (%d bytes)" % len(got))
        finally:
            for c in stalled:
                c.close()


class HostAndOrigin(unittest.TestCase):
    """Only requests under the server's own names, and forms only from its own
    pages: a page of another site that points its name at this machine (DNS
    rebinding) gets nothing."""

    @classmethod
    def setUpClass(cls):
        cls.site = protocol_site()

    @classmethod
    def tearDownClass(cls):
        cls.site.stop()

    def test_host_must_name_this_server(self):
        port = self.site.port
        for host, status in [("127.0.0.1:%d" % port, 200), ("localhost:%d" % port, 200),
                             ("LocalHost:%d" % port, 200), ("evil.example:%d" % port, 400),
                             ("127.0.0.1:%d" % (port + 1), 400), ("127.0.0.1", 400)]:
            s, _, body = curl(self.site.base + "/index.html", "-H", "Host: " + host)
            self.assertEqual(s, status, host)
            if status != 200:
                self.assertNotIn(b"public index", body)
        answer = raw(port, b"GET /index.html HTTP/1.0\r\nHost: evil.example:%d\r\nHost: 127.0.0.1:%d\r\n\r\n"
                     % (port, port))
        self.assertTrue(answer.startswith(b"HTTP/1.0 400"), answer[:40])
        # A client of HTTP/1.0 or 0.9 need not send a Host.
        self.assertTrue(raw(port, b"GET /index.html HTTP/1.0\r\n\r\n").endswith(b"public index</html>"))
        self.assertEqual(raw(port, b"GET /index.html\r\n"), b"<html>public index</html>")

    def test_forms_only_from_the_sites_own_pages(self):
        s, _, page = curl(self.site.base + "/~Ann-Lee/login.html")
        uid = user_id(page)
        own = "http://127.0.0.1:%d" % self.site.port
        for headers, status in [([], 200), (["-H", "Origin: " + own], 200),
                                (["-H", "Referer: %s/~Ann-Lee/login.html" % own], 200),
                                (["-H", "Origin: http://evil.example"], 403), (["-H", "Origin: null"], 403),
                                (["-H", "Referer: http://evil.example/page.html"], 403),
                                (["-H", "Origin: http://localhost:%d" % (self.site.port + 1)], 403)]:
            s, _, page = post(self.site, {"UserID": uid, "req": "echo from where", "B1": "Go!"}, *headers)
            self.assertEqual(s, status, headers)
            if status == 403:
                self.assertNotIn(b"Answer:", page)
        # The refused posts did nothing: one answer for the three accepted.
        _, _, page = post(self.site, {"UserID": uid, "req": "", "B1": "Go!"})
        self.assertEqual(len(message_ids(page)), 3)


class AssistantSite(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.site = Site("a")

    @classmethod
    def tearDownClass(cls):
        cls.site.stop()

    def login(self, url="/~Ann-Lee/login.html"):
        s, h, page = curl(self.site.base + url)
        self.assertEqual(s, 200)
        uid = user_id(page)
        self.assertRegex(uid, r"^t?[0-9a-f]{32}$")
        return uid, page

    def test_entry_request_answer_close_logout(self):
        uid, page = self.login()
        self.assertIn(b"Hello, how can I assist you?", page)
        s, _, page = post(self.site, {"UserID": uid, "req": "what time is it", "B1": "Go!"})
        self.assertEqual(s, 200)
        self.assertIn(b"Answer: what time is it", page)
        ids = message_ids(page)
        self.assertEqual(len(ids), 1)
        s, _, page = post(self.site, {"UserID": uid, "req": "gibberish", "B1": "Go!"})
        self.assertIn(b"I&#39;m sorry, I had trouble understanding", page)
        s, _, page = post(self.site, {"UserID": uid, "MessageID": ids[0], "B3": "X"})
        self.assertNotIn(b"Answer: what time", page)
        s, _, page = post(self.site, {"UserID": uid, "req": "bye", "B1": "Go!"})
        self.assertIn(b"Thank You.", page)
        s, _, page = post(self.site, {"UserID": uid, "req": "time", "B1": "Go!"})
        self.assertNotIn(b"Answer:", page)
        self.assertNotEqual(user_id(page), uid)  # back to the entry page with a new id

    def test_pages_show_the_stored_colours(self):
        uid, entry = self.login()
        _, _, answered = post(self.site, {"UserID": uid, "req": "what time is it", "B1": "Go!"})
        _, _, thanks = post(self.site, {"UserID": uid, "req": "bye", "B1": "Go!"})
        small_uid, small_entry = self.login("/~Ann-Lee/log.htm")
        _, _, small_thanks = post(self.site, {"UserID": small_uid, "req": "bye", "B1": "Go!"})
        pages = {"entry": entry, "user page": answered, "thank-you": thanks, "small entry": small_entry,
                 "small thank-you": small_thanks}
        for name, page in pages.items():
            with self.subTest(page=name):
                self.assertEqual(body_colours(page), PAGE_COLOURS)

    def test_small_device_pages(self):
        uid, page = self.login("/~Ann-Lee/log.htm")
        self.assertTrue(uid.startswith("t"))
        self.assertIn(b"How can I help?", page)
        s, _, page = post(self.site, {"UserID": uid, "B2": "X"})
        self.assertIn(b"/~Ann-Lee/log.htm", page)

    def test_security_regressions(self):
        a, _ = self.login()
        b, _ = self.login()
        self.assertNotEqual(a, b)
        _, _, page = post(self.site, {"UserID": a, "req": "echo one", "B1": "Go!"})
        a_msg = message_ids(page)[0]
        # Actions without a session: nothing is processed, the entry page comes back.
        for fields in [{"UserID": "0123456789abcdef0123456789abcdef", "req": "echo x", "B1": "Go!"},
                       {"UserID": "forged", "MessageID": a_msg, "B3": "X"},
                       {"UserID": "forged", "COMPOSE": "Compose Email"},
                       {"UserID": "forged", "B2": "X"}]:
            _, _, page = post(self.site, fields)
            self.assertNotIn(b"Answer:", page, fields)
            self.assertNotEqual(user_id(page), fields["UserID"])
        # Another user's MessageID changes nothing.
        post(self.site, {"UserID": b, "MessageID": a_msg, "B3": "X"})
        _, _, page = post(self.site, {"UserID": a, "req": "", "B1": "Go!"})
        self.assertIn(a_msg, message_ids(page))
        # Script in a request (and so in the answer's subject and body) is shown as text.
        _, _, page = post(self.site, {"UserID": a, "req": "echo <script>alert(1)</script> @userid@", "B1": "Go!"})
        self.assertNotIn(b"<script>alert", page)
        self.assertIn(b"&lt;script&gt;alert(1)&lt;/script&gt;", page)
        self.assertNotIn(("echo <script>alert(1)</script> " + a).encode(), page)
        # "+" and "|" typed by the user arrive as typed and open no field.
        _, _, page = post(self.site, {"UserID": a, "req": "echo 1+1 |B2=X|UserID=" + b, "B1": "Go!"})
        self.assertIn(b"Answer: echo 1+1 |B2=X|UserID=" + b.encode(), page)
        _, _, page = post(self.site, {"UserID": a, "req": "", "B1": "Go!"})
        self.assertIn(a_msg, message_ids(page))  # a is still logged in
        # A forged UserID with markup is never echoed raw.
        _, _, page = post(self.site, {"UserID": '"><script>x</script>', "B1": "Go!", "req": "echo"})
        self.assertNotIn(b"<script>x", page)

    def test_sessions_are_bounded(self):
        used, _ = self.login()
        _, _, page = post(self.site, {"UserID": used, "req": "echo kept", "B1": "Go!"})
        kept = message_ids(page)
        self.assertTrue(kept)
        oldest_idle, _ = self.login()
        # More visits to the entry page than the assistant keeps sessions for.
        for _ in range(1100):
            answer = raw(self.site.port, b"GET /~Ann-Lee/login.html HTTP/1.0\r\n\r\n")
            self.assertTrue(answer.startswith(b"HTTP/1.0 200") or answer.startswith(b"HTTP/1.1 200"), answer[:80])
        # The oldest session nobody used went first; the one in use stays.
        _, _, page = post(self.site, {"UserID": oldest_idle, "req": "echo gone", "B1": "Go!"})
        self.assertNotIn(b"Answer:", page)
        self.assertNotEqual(user_id(page), oldest_idle)
        _, _, page = post(self.site, {"UserID": used, "req": "", "B1": "Go!"})
        self.assertEqual(user_id(page), used)
        self.assertEqual(message_ids(page), kept)

    def test_attachments_only_to_their_session(self):
        a, _ = self.login()
        b, _ = self.login()
        write(self.site.path("note.txt"), "for a only")
        _, _, page = post(self.site, {"UserID": a, "req": "attach it", "B1": "Go!"})
        m = re.search(rb'href="(/~Ann-Lee/([^"?]*)\?UserID=([^"]*))"', page)
        self.assertIsNotNone(m, page)
        href, name, linked = m.group(1).decode(), m.group(2).decode(), m.group(3).decode()
        self.assertEqual(linked, a)
        self.assertRegex(name, r"^[0-9a-f]{32}-note\.txt$")  # no running number to guess
        copy = self.site.path("PrivatKorvaneantFiles", name)
        self.assertTrue(os.path.exists(copy))
        # The link as the page writes it, resolved against the page the way
        # any client does (curl and urllib mend no backslashes).
        page_url = self.site.base + "/~Ann-Lee/AssistantReply.kvx"
        self.assertEqual(curl(urllib.parse.urljoin(page_url, href))[::2], (200, b"for a only"))
        url = self.site.base + "/~Ann-Lee/" + name
        self.assertEqual(curl(url + "?UserID=" + a)[::2], (200, b"for a only"))
        for other in [url, url + "?UserID=" + b, url + "?UserID=forged", url + "?UserID=" + a.upper()]:
            s, _, body = curl(other)
            self.assertEqual(s, 404, other)
            self.assertNotIn(b"for a only", body)
        # A file in the folder that no message owns goes to nobody.
        write(self.site.path("PrivatKorvaneantFiles", "stray.txt"), "stray")
        self.assertEqual(curl(self.site.base + "/~Ann-Lee/stray.txt?UserID=" + a)[0], 404)
        # Closing the message deletes the copy.
        post(self.site, {"UserID": a, "MessageID": message_ids(page)[0], "B3": "X"})
        self.assertFalse(os.path.exists(copy))
        self.assertEqual(curl(url + "?UserID=" + a)[0], 404)
        # Logging out deletes the copies of the session's messages as well.
        _, _, page = post(self.site, {"UserID": a, "req": "attach again", "B1": "Go!"})
        name = re.search(rb'href="/~Ann-Lee/([^"?]*)\?', page).group(1).decode()
        self.assertTrue(os.path.exists(self.site.path("PrivatKorvaneantFiles", name)))
        post(self.site, {"UserID": a, "B2": "X"})
        self.assertFalse(os.path.exists(self.site.path("PrivatKorvaneantFiles", name)))

    def test_compose_and_send(self):
        uid, _ = self.login()
        _, _, page = post(self.site, {"UserID": uid, "COMPOSE": "Compose Email"})
        self.assertIn(b'name="EmAddr"', page)
        self.assertIn(b"Compose New Email", page)
        mid = message_ids(page)[0]
        subject = "Web mail %d" % os.getpid()
        _, _, page = post(self.site, {"UserID": uid, "MessageID": mid, "EmAddr": "friend@example.com",
                                      "Subjt": subject, "MBody": "Hello | there + more", "emSend": "Send"})
        self.assertNotIn(b'name="EmAddr"', page)  # the form closed itself
        # The page says at once what became of it; the form has no box
        # that would attach nothing.
        self.assertIn(("Your mail &quot;%s&quot; to friend&#64;example.com is queued and will be sent." % subject).encode(),
                      page)
        found = outbox_mail(subject)
        self.assertIsNotNone(found, "the mail did not reach the outbox")
        self.assertIn(b"friend@example.com", found)
        _, _, page = post(self.site, {"UserID": uid, "COMPOSE": "Compose Email"})
        self.assertNotIn(b'name="ATTch"', page)
        # Asked to attach, with nothing to attach: it says so.
        mid = message_ids(page)[0]
        _, _, page = post(self.site, {"UserID": uid, "MessageID": mid, "EmAddr": "friend@example.com",
                                      "Subjt": subject + " again", "MBody": "Hi", "ATTch": "1", "emSend": "Send"})
        self.assertIn(b"No file was attached: this mail had none to send.", page)

    def test_compose_to_a_name_from_the_address_book(self):
        # The address book export file in the installation folder, as csv writes it.
        with open(self.site.path("OutlookExpressExport.CDF"), "w", newline="") as f:
            w = csv.writer(f)
            w.writerow(["Name", "E-mail Address", "Company"])
            w.writerow(["Grace Hopper", "grace@example.org", "Navy"])
            w.writerow(["No Address", "", "Nowhere"])
        uid, _ = self.login()
        for name, address in (("grace", b"grace@example.org"), ("No Address", None), ("Nobody At All", None)):
            _, _, page = post(self.site, {"UserID": uid, "COMPOSE": "Compose Email"})
            mid = message_ids(page)[0]
            subject = "Web mail to %s %d" % (name, os.getpid())
            _, _, page = post(self.site, {"UserID": uid, "MessageID": mid, "EmAddr": name,
                                          "Subjt": subject, "MBody": "Hi", "emSend": "Send"})
            self.assertNotIn(b'name="EmAddr"', page)  # the form closed itself either way
            self.assertIn(b"is queued and will be sent." if address else b"I could not find an e-mail address for",
                          page, name)
            if address:
                found = outbox_mail(subject)
                self.assertIsNotNone(found, name)
                self.assertIn(address, found)
        # Names without an address were not sent to anyone.
        # (A short look: the mail that was sent is there by now.)
        self.assertIsNone(outbox_mail("Web mail to No Address %d" % os.getpid(), seconds=5))
        self.assertIsNone(outbox_mail("Web mail to Nobody At All %d" % os.getpid(), seconds=5))


class SessionPassword(unittest.TestCase):
    def test_login_with_password(self):
        site = Site("a", "sesame")
        try:
            s, _, page = curl(site.base + "/~Ann-Lee/")
            self.assertIn(b"Please type your password.", page)
            self.assertEqual(body_colours(page), PAGE_COLOURS)
            uid = user_id(page)
            _, _, page = post(site, {"UserID": uid, "req": "time", "B1": "Go!"})
            self.assertNotIn(b"Answer:", page)
            # A wrong password: the password page again, saying so (not the
            # log-out page), on which the right one then logs in.
            _, _, page = post(site, {"UserID": uid, "req": "wrong", "PW": "GO"})
            self.assertIn(b"Wrong password", page)
            self.assertIn(b"Please type your password.", page)
            self.assertNotIn(b"Thank You.", page)
            self.assertEqual(user_id(page), uid)
            _, _, page = post(site, {"UserID": uid, "req": "sesame", "PW": "GO"})
            self.assertEqual(user_id(page), uid)
            _, _, page = post(site, {"UserID": uid, "req": "time", "B1": "Go!"})
            self.assertIn(b"Answer: time", page)
        finally:
            site.stop()


def login_from(site, source=None):
    s, _, page = curl(site.base + "/~Ann-Lee/login.html", source=source)
    return user_id(page), page


class OwnersRequests(unittest.TestCase):
    """A web request acts for the owner (the plug-ins hand out the owner's
    mail and files, run programs) only from the owner's own address,
    127.0.0.1, or from a session that logged in with the site password. The
    stand-in engine answers "whoami" as a plug-in finds the requester."""

    def whoami(self, site, uid, source=None):
        _, _, page = post(site, {"UserID": uid, "req": "whoami", "B1": "Go!"}, source=source)
        m = re.search(rb"You are: (owner|guest)", page)
        self.assertIsNotNone(m, page[:400])
        return m.group(1).decode()

    def test_without_a_site_password(self):
        site = Site("a")
        try:
            uid, _ = login_from(site)
            self.assertEqual(self.whoami(site, uid), "owner")
            # Another address gets a session at once, but not the owner's say.
            other, _ = login_from(site, "127.0.0.2")
            self.assertEqual(self.whoami(site, other, "127.0.0.2"), "guest")
            # The owner's session used from elsewhere acts for no one but a guest.
            self.assertEqual(self.whoami(site, uid, "127.0.0.2"), "guest")
            log = site.log(holding="127.0.0.2 - ")
            self.assertIn("127.0.0.2 - ", log)
            # Mail composed on the site goes out under the owner's profile:
            # from another address it is refused on the page and not sent,
            # from the owner's own it is sent.
            for source, sent in (("127.0.0.2", False), (None, True)):
                uid = other if source else login_from(site)[0]
                _, _, page = post(site, {"UserID": uid, "COMPOSE": "Compose Email"}, source=source)
                mid = message_ids(page)[0]
                subject = "Web mail from %s %d" % (source or "the owner", os.getpid())
                _, _, page = post(site, {"UserID": uid, "MessageID": mid, "EmAddr": "friend@example.com",
                                         "Subjt": subject, "MBody": "Hi", "emSend": "Send"}, source=source)
                self.assertNotIn(b'name="EmAddr"', page)  # the form closed itself either way
                with self.subTest(source=source):
                    if sent:
                        self.assertNotIn(b"Request refused.", page)
                        self.assertIsNotNone(outbox_mail(subject), "the owner's mail was not sent")
                    else:
                        self.assertIn(b"Request refused.", page)
                        self.assertIn(b"Send mail to friend&#64;example.com", page)
            # The owner's mail, sent after the refused one, is there by now.
            self.assertIsNone(outbox_mail("Web mail from 127.0.0.2 %d" % os.getpid(), seconds=2),
                              "mail composed from another address was sent")
        finally:
            site.stop()

    def test_with_a_site_password(self):
        site = Site("a", "sesame")
        try:
            uid, page = login_from(site, "127.0.0.2")
            self.assertIn(b"Please type your password.", page)
            _, _, page = post(site, {"UserID": uid, "req": "whoami", "B1": "Go!"}, source="127.0.0.2")
            self.assertNotIn(b"You are:", page)  # no session: the login page again
            _, _, page = post(site, {"UserID": uid, "req": "sesame", "PW": "GO"}, source="127.0.0.2")
            self.assertEqual(user_id(page), uid)
            self.assertEqual(self.whoami(site, uid, "127.0.0.2"), "owner")
            # The owner's own address, logged in too.
            mine, _ = login_from(site)
            post(site, {"UserID": mine, "req": "sesame", "PW": "GO"})
            self.assertEqual(self.whoami(site, mine), "owner")
        finally:
            site.stop()


class SessionFlood(unittest.TestCase):
    def test_used_sessions_of_one_address_end_none_of_anothers(self):
        site = Site("a")
        try:
            mine = []
            for _ in range(5):
                uid, _ = login_from(site)
                post(site, {"UserID": uid, "req": "echo mine", "B1": "Go!"})
                mine.append(uid)
            neighbour, _ = login_from(site, "127.0.0.3")
            post(site, {"UserID": neighbour, "req": "echo next door", "B1": "Go!"}, source="127.0.0.3")
            # 1,100 sessions from one other address, each used once.
            made = []
            for i in range(1100):
                page = raw(site.port, b"GET /~Ann-Lee/login.html HTTP/1.0\r\n\r\n", source="127.0.0.2")
                uid = user_id(page)
                self.assertIsNotNone(uid, page[:200])
                body = ("UserID=%s&req=&B1=Go%%21" % uid).encode()
                answer = raw(site.port, b"POST /~Ann-Lee/AssistantReply.kvx HTTP/1.0\r\nContent-Length: %d\r\n\r\n%s"
                             % (len(body), body), source="127.0.0.2")
                self.assertIn(b"HTTP/1.0 200", answer[:20])
                made.append(uid)
            # Every session in use elsewhere is still there, with its messages.
            for uid in mine:
                _, _, page = post(site, {"UserID": uid, "req": "", "B1": "Go!"})
                self.assertEqual(user_id(page), uid)
                self.assertEqual(len(message_ids(page)), 1)
            _, _, page = post(site, {"UserID": neighbour, "req": "", "B1": "Go!"}, source="127.0.0.3")
            self.assertEqual(user_id(page), neighbour)
            # All of the flood's were used lately: it gave up its newest each
            # time, and kept the ones it had first and its very last.
            for uid, kept in ((made[-1], True), (made[-2], False), (made[0], True)):
                _, _, page = post(site, {"UserID": uid, "req": "", "B1": "Go!"}, source="127.0.0.2")
                self.assertEqual(user_id(page) == uid, kept, uid)
        finally:
            site.stop()

    def test_a_flood_from_the_users_own_address_ends_none_of_the_sessions_holding_answers(self):
        """Floods of sessions, each used once with nothing asked, from the
        address the user works from: the user's sessions that hold answers
        stay, the newest among them too (one opened between two floods)."""
        site = Site("a")
        here = "127.0.0.4"

        def used_flood(count):
            for _ in range(count):
                uid = user_id(raw(site.port, b"GET /~Ann-Lee/login.html HTTP/1.0\r\n\r\n", source=here))
                self.assertIsNotNone(uid)
                body = ("UserID=%s&req=&B1=Go%%21" % uid).encode()
                answer = raw(site.port, b"POST /~Ann-Lee/AssistantReply.kvx HTTP/1.0\r\nContent-Length: %d\r\n\r\n%s"
                             % (len(body), body), source=here)
                self.assertIn(b"HTTP/1.0 200", answer[:20])

        try:
            mine = {}
            # (when the session is opened, how many flood sessions follow it)
            for name, flood in (("before any flood", 300), ("between two floods", 300), ("after the floods", 20)):
                uid, _ = login_from(site, here)
                _, _, page = post(site, {"UserID": uid, "req": "echo " + name, "B1": "Go!"}, source=here)
                self.assertIn(("Answer: echo " + name).encode(), page)
                mine[name] = uid
                used_flood(flood)
            for name, uid in mine.items():
                with self.subTest(session=name):
                    _, _, page = post(site, {"UserID": uid, "req": "", "B1": "Go!"}, source=here)
                    self.assertEqual(user_id(page), uid)
                    self.assertIn(("Answer: echo " + name).encode(), page)
        finally:
            site.stop()


class LoginDelay(unittest.TestCase):
    def test_failed_logins_slow_down_per_address_and_no_password_is_logged(self):
        site = Site("a", "sesame")
        try:
            uid, _ = login_from(site, "127.0.0.2")
            # Each wrong password waits longer before its answer (1 s, 2 s, 4 s, ...).
            took = []
            for _ in range(3):
                start = time.monotonic()
                _, _, page = post(site, {"UserID": uid, "req": "wrong", "PW": "GO"}, source="127.0.0.2")
                took.append(time.monotonic() - start)
                self.assertIn(b"Wrong password", page)
            self.assertGreaterEqual(took[0], 0.9)
            self.assertGreaterEqual(took[1], 1.9)
            self.assertGreaterEqual(took[2], 3.9)
            # While the fourth wrong answer is held back (8 s), the server answers
            # everyone else, and the same address's own right password sent
            # meanwhile is not even checked.
            results = {}

            def held_back():
                results["wrong"] = post(site, {"UserID": uid, "req": "wrong", "PW": "GO"}, source="127.0.0.2")
                results["wrong_done"] = time.monotonic()

            t = threading.Thread(target=held_back)
            t.start()
            # The site logs the refusal as it makes it, after the failure was
            # counted; the answer itself waits.
            posts = r'127\.0\.0\.2 - - .*"POST /~Ann-Lee/AssistantReply\.kvx '
            deadline = time.monotonic() + 60
            while len(re.findall(posts, site.log())) < 4 and time.monotonic() < deadline:
                time.sleep(0.05)
            self.assertEqual(len(re.findall(posts, site.log())), 4, "the fourth wrong password")
            s, _, page = curl(site.base + "/~Ann-Lee/login.html")
            other_done = time.monotonic()
            self.assertEqual(s, 200)
            _, _, page = post(site, {"UserID": uid, "req": "sesame", "PW": "GO"}, source="127.0.0.2")
            self.assertIn(b"Too many wrong passwords", page)  # within the wait: refused unchecked
            t.join(60)
            self.assertIn("wrong_done", results)
            self.assertLess(other_done, results["wrong_done"])
            # Once the wait is over the right password logs in.
            _, _, page = post(site, {"UserID": uid, "req": "sesame", "PW": "GO"}, source="127.0.0.2")
            self.assertEqual(user_id(page), uid)
            # A login sent by GET (a link or picture of any page can make the
            # browser send one) logs nobody in, and its password reaches no log.
            other, _ = login_from(site)
            s, _, page = curl(site.base + "/~Ann-Lee/AssistantReply.kvx?req=sesame?PW=GO?UserID=" + other)
            self.assertEqual(s, 200)
            self.assertIn(b"Please type your password.", page)
            self.assertNotEqual(user_id(page), other)
            curl(site.base + "/ann:sesame@/~Ann-Lee/login.html", "--path-as-is")
            log = site.log(holding="ann:*@")
            self.assertIn("req=*?PW=GO", log)
            self.assertNotIn("sesame", log)
        finally:
            site.stop()


class LoginsOnlyFromTheSitesForm(unittest.TestCase):
    def test_logins_in_a_url_neither_log_in_nor_hold_the_owner_back(self):
        # Another site's page in the owner's browser fetches wrong logins (a
        # picture's address): none of them counts, so the owner's right login
        # just after is taken at once, not held back as after a failure.
        site = Site("a", "sesame")
        try:
            uid, _ = login_from(site)
            for i in range(3):
                s, _, page = curl(site.base + "/~Ann-Lee/AssistantReply.kvx?req=wrong%d?PW=GO?UserID=%s" % (i, uid))
                self.assertEqual(s, 200)
                self.assertIn(b"Please type your password.", page)
            _, _, page = post(site, {"UserID": uid, "req": "sesame", "PW": "GO"})
            self.assertEqual(user_id(page), uid, page[:400])
            self.assertNotIn(b"Thank You.", page)
        finally:
            site.stop()


class AccountLoginDelay(unittest.TestCase):
    def test_wrong_account_passwords_slow_down_per_address(self):
        # The private space's account (ann/pw), guessed from one address: its
        # tries are answered later and later, and within the wait even the
        # right password is not checked; everyone else is served meanwhile.
        site = protocol_site()
        url = site.base + "/~private/a%26b.txt"
        try:
            for i in range(3):  # held back 1 s, 2 s, 4 s
                self.assertEqual(curl(url, "-u", "ann:wrong%d" % i, source="127.0.0.2")[0], 401)
            results = {}

            def held_back():  # 8 s
                results["wrong"] = curl(url, "-u", "ann:wrong3", source="127.0.0.2")[0]

            t = threading.Thread(target=held_back)
            t.start()
            # A worker logs the refusal as it makes it, after the failure was
            # counted; the answer itself waits.
            deadline = time.monotonic() + 60
            while len(re.findall(r'127\.0\.0\.2 - ann .*" 401 ', site.log())) < 4 and time.monotonic() < deadline:
                time.sleep(0.05)
            self.assertEqual(len(re.findall(r'127\.0\.0\.2 - ann .*" 401 ', site.log())), 4, "the fourth guess")
            self.assertEqual(curl(url, "-u", "ann:pw", source="127.0.0.2")[0], 401, "checked within the wait")
            self.assertEqual(curl(url, "-u", "ann:pw")[::2], (200, b"private"))
            self.assertEqual(curl(site.base + "/index.html")[::2], (200, b"<html>public index</html>"))
            t.join(60)
            self.assertEqual(results.get("wrong"), 401)
            # Once the wait is over the right password is taken.
            self.assertEqual(curl(url, "-u", "ann:pw", source="127.0.0.2")[::2], (200, b"private"))
        finally:
            site.stop()


class LongRequests(unittest.TestCase):
    def test_a_request_in_progress_holds_no_one_else(self):
        # The stand-in engine holds "slow" for ever. Meanwhile pages, files
        # and sessions are served; a request that cannot get its turn gets the
        # busy page (after 3 s here).
        site = Site("ap", env={"VX_SITE_BUSY_TIMEOUT_MS": "3000"})
        write(site.path("PlaceWebsiteFilesHere", "index.html"), "<html>public index</html>")
        try:
            uid, _ = login_from(site)
            t = threading.Thread(target=lambda: post(site, {"UserID": uid, "req": "slow", "B1": "Go!"}),
                                 daemon=True)
            t.start()
            deadline = time.monotonic() + 60
            while not os.path.exists(site.path("slow.txt")) and time.monotonic() < deadline:
                time.sleep(0.05)
            self.assertTrue(os.path.exists(site.path("slow.txt")), "the slow request never reached the engine")
            self.assertEqual(curl(site.base + "/index.html")[::2], (200, b"<html>public index</html>"))
            other, _ = login_from(site)
            self.assertIsNotNone(other)
            s, _, page = post(site, {"UserID": other, "COMPOSE": "Compose Email"})
            self.assertIn(b'name="EmAddr"', page)
            s, h, page = post(site, {"UserID": other, "req": "what time is it", "B1": "Go!"})
            self.assertEqual(s, 503)
            self.assertIn(b"Service Unavailable", page)
            self.assertEqual(curl(site.base + "/index.html")[0], 200)
        finally:
            ms = site.stop()
        self.assertIsNotNone(ms)


def worker_threads(test, site, uid):
    """The stand-in engine's count of the site's worker threads, and its page."""
    s, _, page = post(site, {"UserID": uid, "req": "threads", "B1": "Go!"})
    test.assertEqual(s, 200)
    found = re.search(rb"Threads: (\d+)", page)
    test.assertIsNotNone(found, page)
    return int(found.group(1)), page


class FairTurns(unittest.TestCase):
    def test_six_users_long_requests_leave_room_for_another(self):
        # Six users post long requests (0.3 s each in the stand-in engine),
        # each again as soon as it is answered; another user's short requests
        # meanwhile wait their turn and are answered, never refused. The
        # workers they needed start then, and end once idle (1 s here).
        site = Site("a", env={"VX_SITE_WORKER_IDLE_MS": "1000"})

        def threads(uid):
            return worker_threads(self, site, uid)[0]

        try:
            typist, _ = login_from(site)
            idle = threads(typist)
            users = [login_from(site)[0] for _ in range(6)]
            stop = threading.Event()
            posted = []

            def poster(uid):
                while not stop.is_set():
                    posted.append(post(site, {"UserID": uid, "req": "long time", "B1": "Go!"})[0])

            posters = [threading.Thread(target=poster, args=(u,), daemon=True) for u in users]
            for t in posters:
                t.start()
            deadline = time.monotonic() + 60
            while len(posted) < 6 and time.monotonic() < deadline:
                time.sleep(0.05)
            answers = [post(site, {"UserID": typist, "req": "what time is it", "B1": "Go!"}) for _ in range(8)]
            busy = threads(typist)
            stop.set()
            for t in posters:
                t.join(60)
            self.assertEqual([a[0] for a in answers], [200] * 8)
            self.assertTrue(all(b"Answer: what time is it" in a[2] for a in answers))
            self.assertEqual([s for s in posted if s != 200], [])
            self.assertGreaterEqual(busy, idle + 3, "no workers were started for the six users")
            # Idle again: every worker started for them ends within a few seconds.
            deadline = time.monotonic() + 30
            now = threads(typist)
            while now > idle and time.monotonic() < deadline:
                time.sleep(0.5)
                now = threads(typist)
            self.assertLessEqual(now, idle, "the workers started for the six users did not end when idle")
        finally:
            site.stop()


class IdleWorkers(unittest.TestCase):
    def test_a_users_answers_stay_when_spare_workers_end(self):
        # Spare workers started for a few users' long requests end once idle
        # (1 s here); the answers another user has not yet read stay on that
        # user's page.
        site = Site("a", env={"VX_SITE_WORKER_IDLE_MS": "1000"})

        def threads(uid):
            return worker_threads(self, site, uid)

        try:
            reader, _ = login_from(site)
            s, _, page = post(site, {"UserID": reader, "req": "what time is it", "B1": "Go!"})
            self.assertEqual(s, 200)
            kept = message_ids(page)
            self.assertTrue(kept, page)
            idle, _ = threads(reader)
            users = [login_from(site)[0] for _ in range(4)]
            posters = [threading.Thread(target=post, args=(site, {"UserID": u, "req": "long time", "B1": "Go!"}),
                                        daemon=True) for u in users]
            for t in posters:
                t.start()
            for t in posters:
                t.join(60)
            busy, _ = threads(reader)
            self.assertGreater(busy, idle, "no spare worker was started")
            deadline = time.monotonic() + 30
            now, page = threads(reader)
            while now > idle and time.monotonic() < deadline:
                time.sleep(0.5)
                now, page = threads(reader)
            self.assertLessEqual(now, idle, "the spare workers did not end when idle")
            self.assertIn(b"Answer: what time is it", page)
            for k in kept:
                self.assertIn(k, message_ids(page))
        finally:
            site.stop()


class Crowds(unittest.TestCase):
    def test_waves_of_clients_are_all_served_and_the_stop_ends_at_once(self):
        # One client at a time, then waves of many at once, then one again:
        # the threads that take connections join in and step back as the
        # crowd comes and goes, and every request is answered whole. The
        # stop then ends without waiting out its fall-back bound (5 s for a
        # thread that does not come back from accept), whether a thread had
        # stepped back or not.
        site = protocol_site()
        try:
            request = b"GET /index.html HTTP/1.0\r\n\r\n"
            failures = []

            def client(rounds):
                for _ in range(rounds):
                    answer = raw(site.port, request)
                    if not answer.startswith(b"HTTP/1.0 200 OK\r\n") or not answer.endswith(b"public index</html>"):
                        failures.append(answer[:80])

            for crowd, rounds in [(1, 20), (48, 10), (1, 20), (32, 10), (1, 5)]:
                clients = [threading.Thread(target=client, args=(rounds,), daemon=True) for _ in range(crowd)]
                for t in clients:
                    t.start()
                for t in clients:
                    t.join(120)
                self.assertFalse(any(t.is_alive() for t in clients), "clients of a crowd of %d still waiting" % crowd)
                self.assertEqual(failures, [], "crowd of %d" % crowd)
        finally:
            ms = site.stop()
        self.assertIsNotNone(ms)
        self.assertLess(ms, 5000)


class StopDuringRequest(unittest.TestCase):
    def test_stop_is_bounded(self):
        site = Site("a")
        s, _, page = curl(site.base + "/~Ann-Lee/login.html")
        uid = user_id(page)
        t = threading.Thread(target=lambda: post(site, {"UserID": uid, "req": "slow", "B1": "Go!"}), daemon=True)
        t.start()
        deadline = time.monotonic() + 60
        while not os.path.exists(site.path("slow.txt")) and time.monotonic() < deadline:
            time.sleep(0.05)
        self.assertTrue(os.path.exists(site.path("slow.txt")), "the slow request never reached the engine")
        ms = site.stop()
        self.assertIsNotNone(ms)
        # The stop gives up on the request after its own bound (seconds); a
        # stop that waited for the request would not end at all.
        self.assertLess(ms, 60000)


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit("usage: site_test.py <helper.exe>")
    HELPER = sys.argv.pop(1)
    os.makedirs(os.path.join(BUILD, "Testing"), exist_ok=True)
    unittest.main(verbosity=2)
