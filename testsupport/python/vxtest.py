"""What the script-driven Wine tests share: checks that collect failures, running a
Win32 program in the session, Windows paths, a loopback SMTP server that keeps
what it receives, and a scratch folder around the whole run.

A script finds this module through its path below the source root:
    sys.path.insert(0, os.path.join(<source root>, "testsupport", "python"))
"""
import contextlib
import os
import shutil
import socket
import subprocess
import sys
import tempfile
import time

ROOT = os.environ.get("VX_SOURCE_ROOT",
                      os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
WINE_RUN = os.path.join(ROOT, "scripts", "wine-run.sh")
failures = []


def check(cond, what):
    if not cond:
        failures.append(what)
        print("FAIL:", what)


def winpath(path):
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def wine_run(exe, *args, timeout=300):
    """Runs exe in the Wine session: (exit code, output lines without CRs).
    A failing run prints its tail, so the test log shows why."""
    r = subprocess.run([WINE_RUN, exe] + [str(a) for a in args], capture_output=True, timeout=timeout)
    out = r.stdout.decode("latin-1")
    if r.returncode != 0:
        print(exe, args, "exit", r.returncode, out[-3000:], r.stderr.decode("latin-1")[-2000:])
    return r.returncode, [l.rstrip("\r") for l in out.splitlines()]


def import_registry(reg_file, timeout=120):
    """Imports a .reg file into the Wine session's registry. Wine on a busy
    machine now and then fails a start without a word; the import is
    idempotent, so a failed one is tried again, twice, and the last failure
    is raised with what it said."""
    for _ in range(3):
        r = subprocess.run([WINE_RUN, "regedit", "/S", winpath(reg_file)], capture_output=True, timeout=timeout)
        if r.returncode == 0:
            return
    raise RuntimeError("regedit %s failed (exit code %d): %s"
                       % (reg_file, r.returncode, r.stderr.decode("latin-1")[-500:]))


def wait_for(condition, seconds):
    """Polls condition until it holds or the seconds have passed: its last value."""
    deadline = time.time() + seconds
    while time.time() < deadline:
        if condition():
            return True
        time.sleep(0.25)
    return condition()


def wait_settled(received, quiet, seconds):
    """Polls until the list received has not grown for quiet seconds, at most
    seconds in all: whether it settled."""
    settled = [len(received), time.time()]

    def still():
        if len(received) != settled[0]:
            settled[:] = [len(received), time.time()]
        return time.time() - settled[1] > quiet

    return wait_for(still, seconds)


def wait_until(condition, seconds, what):
    """Polls condition until it holds; after the seconds have passed fails
    with an AssertionError that says what was waited for."""
    if not wait_for(condition, seconds):
        raise AssertionError("waited %d s for %s" % (seconds, what))


def loopback_listener(port=None, backlog=16):
    """A listening socket on 127.0.0.1 (any free port when port is None)
    whose accept gives up after half a second, so a serving loop can look at
    its stop flag."""
    listener = socket.socket()
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(("127.0.0.1", port or 0))
    listener.listen(backlog)
    listener.settimeout(0.5)
    return listener


def free_port():
    """A loopback port nothing listens on (just now)."""
    s = socket.socket()
    s.bind(("127.0.0.1", 0))
    port = s.getsockname()[1]
    s.close()
    return port


@contextlib.contextmanager
def smtp_server():
    """A real SMTP server (aiosmtpd) on a free loopback port while the block runs:
    yields (port, received), received filling with (MAIL FROM, RCPT TOs, content)."""
    from aiosmtpd.controller import Controller

    received = []

    class Handler:
        async def handle_DATA(self, server, session, envelope):
            received.append((envelope.mail_from, list(envelope.rcpt_tos), envelope.content))
            return "250 OK"

    port = free_port()
    # The controller's own start-up wait is a few seconds: too short for a
    # loaded machine, where it would fail a test that did nothing wrong.
    controller = Controller(Handler(), hostname="127.0.0.1", port=port, ready_timeout=120)
    controller.start()
    try:
        yield port, received
    finally:
        controller.stop()


@contextlib.contextmanager
def lazy_smtp_server(delay, port=None):
    """A small SMTP server on loopback that is slow: it waits delay seconds
    before each reply, or never replies when delay is None (a dead relay that
    still takes connections). Yields (port, received, connections):
    received fills with (MAIL FROM, RCPT TOs, content) as the real one's does,
    connections counts the connections it took."""
    import threading

    received, connections = [], [0]
    stop = threading.Event()
    listener = loopback_listener(port, 16)

    def reply(conn, text):
        if delay is None:
            stop.wait()
            return False
        if stop.wait(delay):
            return False
        conn.sendall(text.encode() + b"\r\n")
        return True

    def serve(conn):
        with conn:
            conn.settimeout(600)
            buf, sender, rcpts = b"", None, []
            if not reply(conn, "220 slow relay"):
                return
            while not stop.is_set():
                while b"\r\n" not in buf:
                    try:
                        data = conn.recv(65536)
                    except OSError:
                        return
                    if not data:
                        return
                    buf += data
                line, buf = buf.split(b"\r\n", 1)
                verb = line[:4].upper()
                if verb == b"MAIL":
                    sender, rcpts = line.split(b"<", 1)[1].split(b">")[0].decode(), []
                    ok = reply(conn, "250 ok")
                elif verb == b"RCPT":
                    rcpts.append(line.split(b"<", 1)[1].split(b">")[0].decode())
                    ok = reply(conn, "250 ok")
                elif verb == b"DATA":
                    if not reply(conn, "354 go on"):
                        return
                    while b"\r\n.\r\n" not in b"\r\n" + buf:
                        data = conn.recv(65536)
                        if not data:
                            return
                        buf += data
                    at = (b"\r\n" + buf).index(b"\r\n.\r\n")
                    content, buf = buf[:at], buf[at + 3:]
                    content = content.replace(b"\r\n..", b"\r\n.")
                    if not reply(conn, "250 queued"):
                        return
                    received.append((sender, list(rcpts), content))
                    ok = True
                elif verb == b"QUIT":
                    reply(conn, "221 bye")
                    return
                else:
                    ok = reply(conn, "250 ok")
                if not ok:
                    return

    def count():
        connections[0] += 1

    with _accepting(listener, stop, serve, count):
        yield listener.getsockname()[1], received, connections


def run_checks(prefix, body, ok):
    """Runs body(work) in a fresh scratch folder (removed afterwards), then exits 1
    when a check failed, else prints ok."""
    work = tempfile.mkdtemp(prefix=prefix)
    try:
        body(work)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    if failures:
        print("%d check(s) failed" % len(failures))
        sys.exit(1)
    print(ok)


def run_in_build_folder(name, body, ok):
    """Runs body(work) in a fresh folder `name` of the build tree; when a check
    failed the folder is kept to look at and the run exits 1, else it goes and
    ok is printed."""
    work = os.path.join(os.environ["VX_BUILD_DIR"], name)
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    body(work)
    if failures:
        print("%d check(s) failed (work folder kept: %s)" % (len(failures), work))
        sys.exit(1)
    shutil.rmtree(work, ignore_errors=True)
    print(ok)


@contextlib.contextmanager
def _accepting(listener, stop, serve, taken=None):
    """Serves each connection the listener (with a short accept timeout) takes
    on a thread of its own, calling taken() first, until the block ends; then
    stops and closes it."""
    import threading

    def accept():
        while not stop.is_set():
            try:
                conn, _ = listener.accept()
            except OSError:
                continue
            if taken:
                taken()
            threading.Thread(target=serve, args=(conn,), daemon=True).start()

    thread = threading.Thread(target=accept, daemon=True)
    thread.start()
    try:
        yield
    finally:
        stop.set()
        thread.join(5)
        listener.close()


@contextlib.contextmanager
def relay_switch(target, closed=None):
    """A loopback port passing each connection through to the port target()
    names at that moment; None closes it at once, before the relay could
    greet (calling closed() when given). Yields the port."""
    import threading
    stop = threading.Event()
    listener = loopback_listener(None, 32)

    def pipe(a, b):
        try:
            while not stop.is_set():
                data = a.recv(65536)
                if not data:
                    break
                b.sendall(data)
        except OSError:
            pass
        finally:
            for s in (a, b):
                with contextlib.suppress(OSError):
                    s.shutdown(socket.SHUT_RDWR)

    def serve(conn):
        port = target()
        try:
            if port is None:
                if closed:
                    closed()
                raise OSError
            other = socket.create_connection(("127.0.0.1", port), timeout=30)
        except OSError:
            conn.close()
            return
        other.settimeout(120)
        conn.settimeout(120)
        threading.Thread(target=pipe, args=(other, conn), daemon=True).start()
        pipe(conn, other)

    with _accepting(listener, stop, serve):
        yield listener.getsockname()[1]


@contextlib.contextmanager
def picky_relay(rule):
    """An SMTP relay on loopback whose answers a rule decides: rule(stage,
    recipient or None) gives the reply line, None for the usual one, or "drop"
    to close the connection without a reply (at "end": after the whole
    message came, so the relay has it and the client never hears). Yields
    (port, received); received fills as the real server's does, also with
    the messages it dropped the connection on."""
    import threading

    received = []
    stop = threading.Event()
    listener = loopback_listener(None, 16)

    def serve(conn):
        with conn:
            conn.settimeout(120)
            buf, sender, rcpts = b"", None, []

            def send(text):
                conn.sendall(text.encode() + b"\r\n")

            def decided(stage, recipient, usual):
                answer = rule(stage, recipient) or usual
                if answer == "drop":
                    return False
                send(answer)
                return True

            try:
                send("220 picky relay")
                while not stop.is_set():
                    while b"\r\n" not in buf:
                        data = conn.recv(65536)
                        if not data:
                            return
                        buf += data
                    line, buf = buf.split(b"\r\n", 1)
                    verb = line[:4].upper()
                    if verb == b"MAIL":
                        sender, rcpts = line.split(b"<", 1)[1].split(b">")[0].decode(), []
                        send("250 ok")
                    elif verb == b"RCPT":
                        rcpt = line.split(b"<", 1)[1].split(b">")[0].decode()
                        answer = rule("rcpt", rcpt)
                        if answer is None or answer.startswith("2"):
                            rcpts.append(rcpt)
                        if not decided("rcpt", rcpt, "250 ok"):
                            return
                    elif verb == b"DATA":
                        send("354 go on")
                        while b"\r\n.\r\n" not in b"\r\n" + buf:
                            data = conn.recv(65536)
                            if not data:
                                return
                            buf += data
                        at = (b"\r\n" + buf).index(b"\r\n.\r\n")
                        content, buf = buf[:at], buf[at + 3:]
                        received.append((sender, list(rcpts), content.replace(b"\r\n..", b"\r\n.")))
                        if not decided("end", rcpts[0] if rcpts else None, "250 queued"):
                            return
                    elif verb == b"QUIT":
                        send("221 bye")
                        return
                    elif verb == b"RSET":
                        rcpts = []
                        send("250 ok")
                    else:
                        send("250 ok")
            except OSError:
                return

    with _accepting(listener, stop, serve):
        yield listener.getsockname()[1], received
