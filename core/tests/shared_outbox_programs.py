#!/usr/bin/python3
"""Two Vindalex.exe, each in a Wine prefix of its own, whose mail profiles name
one Outbox folder (each reads a Maildir of its own): requests arrive in both
boxes while the relay (aiosmtpd behind a front that closes connections before
the relay greets) is down, then flapping, then up. Every answer reaches the
relay once; the figures are printed.

Run by hand after a build (too heavy for CI: two prefixes, two programs; the
CI test shared_outbox_test.py runs two copies of the Simple MAPI probe):
    core/tests/shared_outbox_programs.py [requests per program]
"""
import contextlib
import email
import email.policy
import mailbox
import os
import shutil
import subprocess
import sys
import time

root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
os.environ.setdefault("VX_SOURCE_ROOT", root)
build_root = os.environ.get("VX_BUILD_ROOT", os.path.join(root, "build"))
os.environ.setdefault("VX_BIN_DIR", os.path.join(build_root, "bin"))
os.environ.setdefault("VX_TEST_BIN_DIR", os.path.join(build_root, "win32", "tests"))
os.environ.setdefault("VX_WINE_ENV", "/nonexistent")
sys.path.insert(0, os.path.join(root, "testsupport", "python"))
sys.path.insert(0, os.path.join(root, "platform", "mapi", "tests"))
sys.argv = [sys.argv[0], "unused"] + sys.argv[1:]
import vxassistant  # noqa: E402
from shared_outbox_test import flapping_front  # noqa: E402
from vxtest import relay_switch, smtp_server, wait_for, winpath  # noqa: E402


@contextlib.contextmanager
def prefix(env_file):
    """The Assistant helpers talk to this prefix while the block runs."""
    before = vxassistant.wine_env
    vxassistant.wine_env = env_file
    try:
        yield
    finally:
        vxassistant.wine_env = before


def main():
    per = int(sys.argv[2]) if len(sys.argv) > 2 else 30
    work = os.path.join(build_root, "shared_outbox_programs")
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    outbox = os.path.join(work, "Outbox")
    mailbox.Maildir(outbox, create=True)
    sessions = [os.path.join(work, "wine-" + n) for n in "ab"]
    for s in sessions:
        subprocess.run([os.path.join(root, "scripts", "wine-session.sh"), "start", s], check=True,
                       stdout=subprocess.DEVNULL, timeout=600)
    programs = []
    try:
        with smtp_server() as (relay, received):
            # Down for 30 s, flapping (3 s up, 3 s down) for 60 s, then up.
            started = [time.time()]   # from when both programs run
            with flapping_front(relay, 3, 3) as flap, flapping_front(relay, None, None) as steady:
                # One front port for the programs: a small switch in front of both.
                with switch(lambda: None if time.time() - started[0] < 30 else
                            flap if time.time() - started[0] < 90 else steady) as port:
                    asked = []
                    for n, s in zip("AB", sessions):
                        env = os.path.join(s, "env")
                        with prefix(env):
                            a = vxassistant.Assistant(os.path.join(work, n), "Shared%s%d" % (n, os.getpid()),
                                                      smtp_port=port)
                            a.registry('[HKEY_CURRENT_USER\\Software\\Vindalex\\VxMail\\Profiles\\%s]\n'
                                       '"Outbox"="%s"\n' % (a.profile, winpath(outbox).replace("\\", "\\\\")))
                        box = mailbox.Maildir(a.maildir, create=False)
                        for k in range(per):
                            m = vxassistant.request_mail("user%s%d@example.org" % (n, k), "Vindi, question %d" % k,
                                                         "What time is it?")
                            del m["From"]
                            m["From"] = "User <user%s%d@example.org>" % (n, k)
                            asked.append(str(m["Message-ID"]))
                            box.add(m)
                        programs.append((env, a))
                    for env, a in programs:
                        with prefix(env):
                            a.start()
                    started[0] = time.time()

                    def got():
                        return [str(email.message_from_bytes(c, policy=email.policy.default)["In-Reply-To"])
                                for _, _, c in list(received)]
                    done = wait_for(lambda: set(asked) <= set(got()), 900)
                    time.sleep(20)
            answers = got()
    finally:
        for env, a in programs:
            with prefix(env):
                a.stop()
        for s in sessions:
            subprocess.run([os.path.join(root, "scripts", "wine-session.sh"), "stop", s], timeout=300)
    counts = [answers.count(i) for i in asked]
    print("two programs in two prefixes, one outbox: %d requests; all answered: %s; answers delivered %d; "
          "once %d, twice or more %d, never %d; left in the outbox %d; connections closed while down %d "
          "(the flapping front closes more on its own)"
          % (len(asked), done, len(answers), counts.count(1), sum(1 for c in counts if c > 1), counts.count(0),
             len(os.listdir(os.path.join(outbox, "new"))), CLOSED[0]))
    return 0 if done and counts == [1] * len(asked) else 1


CLOSED = [0]   # connections the switch closed at once (the relay down)


def switch(target):
    """A loopback port passing each connection to the port target() names
    now (None: closed at once, and counted)."""
    return relay_switch(target, closed=lambda: CLOSED.__setitem__(0, CLOSED[0] + 1))


if __name__ == "__main__":
    sys.exit(main())
