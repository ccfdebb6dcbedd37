#!/usr/bin/python3
"""The delivered program's web server under attack, from outside, beside a
normal user: crowds of silent and of trickling connections, more connections
than the server holds, clients that ask for a large page and never read it, a
page of another site that points its name at this machine or posts to the
form, requests from another address, and password guessing. Each time the
normal user's visit (the entry page, a request answered through the form, a
file) must succeed; every wait is bounded, and no time is measured (latency
figures are websrv/bench/attack_table.sh's)."""
import os
import re
import shutil
import socket
import sys
import tempfile
import threading
import time
import unittest
import urllib.parse

root = os.environ["VX_SOURCE_ROOT"]
build = os.environ["VX_BUILD_DIR"]
sys.path.insert(0, os.path.join(root, "testsupport", "python"))
import vxassistant  # noqa: E402
from vxtest import wait_until  # noqa: E402

HOST = "127.0.0.1"
# No single exchange of the normal user may take longer than this (a bound
# against hanging, not a latency target: the engine's answer under Wine on a
# loaded machine takes seconds).
WAIT = 60
PLUGIN_KEY = r"HKEY_CURRENT_USER\Korvaneant1"
# The file listing is off until the user turns it on; the journeys turn it on.
PLUGIN_VALUES = {"Listavo-Active": 1, "Listavo-Files": 1}
LISTING = 'Please send me a list of the files in "C:\\windows".'
SMALL = b"<html>a page of the public site</html>"
BIG = os.urandom(8 * 1024 * 1024)


def exchange(port, data, source=None, timeout=WAIT):
    """Sends one request on a connection of its own; the whole answer, as far
    as it came before the server closed the connection."""
    with socket.create_connection((HOST, port), timeout=timeout,
                                  source_address=(source, 0) if source else None) as s:
        s.sendall(data)
        chunks = []
        while True:
            c = s.recv(1 << 16)
            if not c:
                return b"".join(chunks)
            chunks.append(c)


def get(port, path, source=None, host=None):
    return exchange(port, b"GET %s HTTP/1.0\r\nHost: %s\r\n\r\n"
                    % (path.encode(), (host or "%s:%d" % (HOST, port)).encode()), source)


def post(port, path, fields, source=None, headers=()):
    body = urllib.parse.urlencode(fields).encode()
    head = [b"POST %s HTTP/1.0" % path.encode(), b"Host: %s:%d" % (HOST.encode(), port),
            b"Content-Type: application/x-www-form-urlencoded", b"Content-Length: %d" % len(body)]
    head += [h.encode() for h in headers]
    return exchange(port, b"\r\n".join(head) + b"\r\n\r\n" + body, source)


def status(answer):
    m = re.match(rb"HTTP/1\.0 (\d{3}) ", answer)
    return int(m.group(1)) if m else 0


def unless_busy(send, seconds=WAIT):
    """send() again while the server answers 503: on a loaded machine "busy"
    says every worker is taken, not what the request deserved. Bounded: the
    last answer (a 503 still) is returned after seconds."""
    end = time.monotonic() + seconds
    while True:
        answer = send()
        if status(answer) != 503 or time.monotonic() > end:
            return answer
        time.sleep(0.5)


def body(answer):
    return answer.partition(b"\r\n\r\n")[2]


def user_id(page):
    m = re.search(rb'name="UserID" value="([^"]+)"', page)
    return m.group(1).decode() if m else None


def message_count(page):
    return len(re.findall(rb'name="MessageID" value="\d+"', page))


def still_open(s):
    """True while the server holds the connection (it has neither closed nor
    answered it)."""
    s.setblocking(False)
    try:
        return s.recv(1, socket.MSG_PEEK) != b""
    except BlockingIOError:
        return True
    except OSError:
        return False
    finally:
        s.setblocking(True)


class Program:
    """The program with its public site on (its folder holding the small and
    the 8 MB page) and the file listing turned on; settings is more .reg text
    for the program's key."""

    def __init__(self, case, settings=""):
        self.work = tempfile.mkdtemp(prefix="vxwebattack", dir=os.path.join(build, "Testing"))
        self.app = vxassistant.Assistant(self.work, "%s%d" % (case, os.getpid()))
        self.app.registry("[%s\\Korvaneant1]\n\"kVUseWWWPublicServer\"=dword:00000001\n%s"
                          % (vxassistant.KEY, settings))
        self.app.registry("[%s]\n" % PLUGIN_KEY + "".join('"%s"=dword:%08x\n' % v for v in PLUGIN_VALUES.items()))
        public = os.path.join(self.app.prog, "PlaceWebsiteFilesHere")
        os.makedirs(public, exist_ok=True)
        with open(os.path.join(public, "small.html"), "wb") as f:
            f.write(SMALL)
        with open(os.path.join(public, "big8m.bin"), "wb") as f:
            f.write(BIG)
        self.port = self.app.port
        self.site = "/~%s/" % self.app.name
        self.form = self.site + "AssistantReply.kvx"
        self.app.start()

    def stop(self):
        stopped = self.app.stop()
        self.app.registry("[%s]\n" % PLUGIN_KEY + "".join('"%s"=-\n' % name for name in PLUGIN_VALUES))
        if stopped:
            shutil.rmtree(self.work, ignore_errors=True)
        return stopped

    def access_log(self):
        path = os.path.join(self.app.prog, "Vindalex_WWW_Server.log")
        if not os.path.exists(path):
            return ""
        with open(path, encoding="latin-1") as f:
            return f.read()

    def ask(self, uid, request, source=None, headers=()):
        return post(self.port, self.form, {"UserID": uid, "req": request, "B1": "Go!"}, source, headers)

    def visit(self, case):
        """A normal user's visit: the entry page, the time asked through its
        form, a file of the public site. Fails saying which step failed."""
        entry = get(self.port, self.site)
        uid = user_id(entry)
        self.assertion(status(entry) == 200 and uid, case, "the entry page", entry)
        answer = self.ask(uid, "What time is it?")
        self.assertion(status(answer) == 200 and re.search(rb"\d+ : \d\d [AP]M", answer), case,
                       "the answer to a request", answer)
        page = get(self.port, "/small.html")
        self.assertion(status(page) == 200 and body(page) == SMALL, case, "a page of the public site", page)

    @staticmethod
    def assertion(ok, case, what, answer):
        if not ok:
            raise AssertionError("%s: %s failed; the server answered:\n%r" % (case, what, answer[:600]))

    def ready(self):
        try:
            entry = get(self.port, self.site)
            uid = user_id(entry)
            return bool(uid) and re.search(rb"\d+ : \d\d [AP]M", self.ask(uid, "What time is it?")) is not None
        except OSError:
            return False


class UnderAttack(unittest.TestCase):
    """No site password (the default): the program listens on 127.0.0.1 only."""

    @classmethod
    def setUpClass(cls):
        cls.p = Program("WebAttack")
        try:
            wait_until(cls.p.ready, 240, "the program's site to answer a request")
        except BaseException:
            cls.p.stop()
            raise

    @classmethod
    def tearDownClass(cls):
        if not cls.p.stop():
            raise AssertionError("the program did not end after WM_CLOSE")

    def connect(self, count, first=b""):
        socks = []
        for _ in range(count):
            s = socket.create_connection((HOST, self.p.port), timeout=WAIT)
            if first:
                s.sendall(first)
            socks.append(s)
        return socks

    def test_silent_and_trickling_crowds_and_a_full_table(self):
        held = []
        try:
            held += self.connect(40)
            self.p.visit("with 40 silent connections")
            # Heads that never end, a byte now and then (slowloris).
            slow = self.connect(100, b"GET /small.html HTTP/1.0\r\nX-a: ")
            held += slow
            for round_ in range(2):
                for s in slow:
                    try:
                        s.sendall(b"b")
                    except OSError:
                        pass  # dropped by its deadline
                self.p.visit("with 100 trickling connections, round %d" % round_)
            # More connections than the server holds: it makes room by
            # dropping the oldest idle ones, so a newcomer is still served.
            held += self.connect(260)
            self.p.visit("with more idle connections than the server holds")
            wait_until(lambda: not still_open(held[0]), WAIT, "the oldest idle connection to be dropped")
        finally:
            for s in held:
                s.close()

    def test_clients_that_do_not_read_a_large_page(self):
        stalled = []
        try:
            for _ in range(3):
                s = socket.socket()
                s.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 4096)
                s.settimeout(WAIT)
                s.connect((HOST, self.p.port))
                s.sendall(b"GET /big8m.bin HTTP/1.0\r\nHost: %s:%d\r\n\r\n" % (HOST.encode(), self.p.port))
                stalled.append(s)
            self.p.visit("with three clients that do not read an 8 MB page")
            # Another client reads the same page whole meanwhile.
            whole = get(self.p.port, "/big8m.bin")
            self.assertEqual(status(whole), 200)
            self.assertTrue(body(whole) == BIG, "the 8 MB page came back changed (%d bytes)" % len(body(whole)))
            self.p.visit("after a client read the 8 MB page")
        finally:
            for s in stalled:
                s.close()

    def test_another_site_gets_nothing(self):
        port = self.p.port
        uid = user_id(get(port, self.p.site))
        # A name of another site pointed at this machine (DNS rebinding): the
        # browser sends that name as the Host.
        for host in ("evil.example:%d" % port, "127.0.0.1:%d" % (port + 1)):
            with self.subTest(host=host):
                answer = get(port, self.p.site, host=host)
                self.assertEqual(status(answer), 400, answer[:200])
                self.assertIsNone(user_id(answer))
                answer = exchange(port, b"POST %s HTTP/1.0\r\nHost: %s\r\nContent-Length: 0\r\n\r\n"
                                  % (self.p.form.encode(), host.encode()))
                self.assertEqual(status(answer), 400, answer[:200])
        # A form posted from another site's page: refused, and not carried out.
        for header in ("Origin: http://evil.example", "Origin: null", "Referer: http://evil.example/a.html"):
            with self.subTest(header=header):
                answer = self.p.ask(uid, LISTING, headers=[header])
                self.assertEqual(status(answer), 403, answer[:200])
        page = self.p.ask(uid, "")  # the user's page, with nothing asked
        self.assertEqual(user_id(page), uid)
        self.assertEqual(message_count(page), 0, "a refused form was carried out")
        # The site's own page posting is served.
        own = self.p.ask(uid, "What time is it?", headers=["Origin: http://%s:%d" % (HOST, port)])
        self.assertEqual(status(own), 200)
        self.assertEqual(message_count(own), 1)

    def test_only_the_owners_address_acts_for_the_owner(self):
        # Without a site password the owner is whoever comes from 127.0.0.1;
        # another address gets a session, but not the owner's files.
        mine = user_id(get(self.p.port, self.p.site))
        page = self.p.ask(mine, LISTING)
        self.assertRegex(page.decode("latin-1"), r"(?i)win\.ini", "the owner got no listing")
        other = user_id(get(self.p.port, self.p.site, source="127.0.0.2"))
        page = self.p.ask(other, LISTING, source="127.0.0.2")
        self.assertIn(b"Request refused.", page)
        self.assertNotRegex(page.decode("latin-1"), r"(?i)win\.ini")
        # The owner's session used from elsewhere is not the owner's either.
        page = self.p.ask(mine, LISTING, source="127.0.0.2")
        self.assertIn(b"Request refused.", page)
        # Mail written on the site goes out under the owner's mail profile:
        # only for the owner's own requests.
        for uid, source in ((other, "127.0.0.2"), (mine, None)):
            page = post(self.p.port, self.p.form, {"UserID": uid, "COMPOSE": "Compose Email"}, source)
            ids = re.findall(rb'name="MessageID" value="(\d+)"', page)
            self.assertIn(b'name="EmAddr"', page)
            page = post(self.p.port, self.p.form, {"UserID": uid, "MessageID": ids[0], "EmAddr": "friend@example.com",
                                                   "Subjt": "Mail from %s" % (source or "the owner"),
                                                   "MBody": "Hello", "emSend": "Send"}, source)
            self.assertEqual(status(page), 200)
            self.assertEqual(b"Send mail to friend" in page, source is not None, page[:2000])
        wait_until(lambda: self.outbox_holds(b"Mail from the owner"), WAIT, "the owner's mail in the outbox")
        self.assertFalse(self.outbox_holds(b"Mail from 127.0.0.2"), "mail written from another address was sent")

    def outbox_holds(self, text):
        for folder, _, files in os.walk(self.p.app.outbox):
            for name in files:
                with open(os.path.join(folder, name), "rb") as f:
                    if text in f.read():
                        return True
        return False


class SitePassword(unittest.TestCase):
    """With a site password: guesses slow down per address while everyone else
    is served, a login acts for the owner from any address, and the password
    reaches no log (also not when a login form is sent by GET)."""

    def test_guessing_logging_in_and_the_log(self):
        p = Program("WebPassword", '"kVWSPW"="sesame"\n')
        try:
            # A "busy" answer is no verdict on a guess or a login: the
            # request is sent again, and only its real answer is checked.
            def login(source, password):
                uid = user_id(unless_busy(lambda: get(p.port, p.site, source=source)))
                return uid, unless_busy(lambda: post(p.port, p.form, {"UserID": uid, "req": password, "PW": "GO"},
                                                     source))

            def ready():
                try:
                    uid, page = login(None, "sesame")
                    return user_id(page) == uid and re.search(rb"\d+ : \d\d [AP]M",
                                                              p.ask(uid, "What time is it?")) is not None
                except OSError:
                    return False

            wait_until(ready, 240, "the program's site to log in and answer a request")
            entry = unless_busy(lambda: get(p.port, p.site, source="127.0.0.2"))
            self.assertIn(b"Please type your password.", entry)
            # Wrong guesses from one address: each answer is held back longer,
            # and meanwhile a user who knows the password is served.
            guesses = {}

            def guess(i):
                guesses[i] = login("127.0.0.2", "wrong%d" % i)[1]

            threads = [threading.Thread(target=guess, args=(i,), daemon=True) for i in range(4)]
            for t in threads:
                t.start()
            uid, page = login("127.0.0.3", "sesame")
            self.assertEqual(user_id(page), uid, page[:300])
            page = unless_busy(lambda: p.ask(uid, "What time is it?", source="127.0.0.3"))
            self.assertRegex(page.decode("latin-1"), r"\d+ : \d\d [AP]M")
            # A login acts for the owner from another address.
            page = unless_busy(lambda: p.ask(uid, LISTING, source="127.0.0.3"))
            self.assertRegex(page.decode("latin-1"), r"(?i)win\.ini")
            for t in threads:
                t.join(2 * WAIT + 40)
            # Each wrong guess is told so on the password page (not the
            # log-out page), which hands out a new id with no session.
            for i in range(4):
                got = guesses.get(i, b"(no answer)")
                self.assertRegex(got, rb"Wrong password|Too many wrong passwords", "guess %d" % i)
                self.assertIn(b"Please type your password.", got, "guess %d" % i)
                self.assertNotIn(b"Thank You.", got, "guess %d" % i)
                page = p.ask(user_id(got), LISTING, source="127.0.0.2")
                self.assertIn(b"Please type your password.", page, "guess %d" % i)
            # Without a login no session: the request gets the login page.
            other = user_id(entry)
            page = unless_busy(lambda: p.ask(other, LISTING, source="127.0.0.2"))
            self.assertIn(b"Please type your password.", page)
            self.assertNotRegex(page.decode("latin-1"), r"(?i)win\.ini")
            # A login sent by GET (any page can make the browser fetch one):
            # no login, and no failure counted against the address.
            uid = user_id(unless_busy(lambda: get(p.port, p.site, source="127.0.0.4")))
            page = unless_busy(lambda: get(p.port, "%s?%s" % (p.form, urllib.parse.urlencode(
                {"req": "sesame", "PW": "GO", "UserID": uid})), source="127.0.0.4"))
            self.assertNotEqual(user_id(page), uid)
            self.assertIn(b"Please type your password.", page)
            # Its line is written after the answer went out.
            wait_until(lambda: "127.0.0.4 - " in p.access_log() and "PW=GO" in p.access_log(), WAIT,
                     "the GET login's line in the access log")
            log = p.access_log()
            self.assertIn("req=*", log)
            self.assertNotIn("sesame", log)
            self.assertNotIn("sesame", p.app.log())
        finally:
            if not p.stop():
                self.fail("the program did not end after WM_CLOSE")


if __name__ == "__main__":
    os.makedirs(os.path.join(build, "Testing"), exist_ok=True)
    unittest.main(verbosity=2)
