#!/usr/bin/python3
"""Two copies of the delivered program started at the same moment, under
Wine and Xvfb, on one program folder, mail profile and box with requests
waiting: exactly one of them runs (its window comes up and it answers),
the other hands over and ends on its own within a bounded time, touching
neither the log nor the mail; every request that waited is answered once,
and so is one that comes after. Several rounds, each a fresh pair of starts.
"""
import email
import email.policy
import mailbox
import os
import subprocess
import sys
import time
from collections import Counter

root = os.environ["VX_SOURCE_ROOT"]
sys.path.insert(0, os.path.join(root, "testsupport", "python"))
import vxassistant  # noqa: E402
from vxtest import check, run_in_build_folder, wait_for  # noqa: E402

OWNER = "vindi@localhost"
ROUNDS = 3
WAITING = 3  # requests in the box before each pair of starts
ENDS_WITHIN = 240  # seconds the copy that is not first may take to end


def replies(outbox):
    """How many answers went out to each request (by the Message-ID each answers)."""
    got = Counter()
    for sub in ("new", "cur"):
        folder = os.path.join(outbox, sub)
        for name in os.listdir(folder):
            with open(os.path.join(folder, name), "rb") as f:
                m = email.message_from_binary_file(f, policy=email.policy.default)
            got[str(m["In-Reply-To"] or "").strip()] += 1
    return got


def ask(store, subject):
    """A request mail from the owner into the box: its Message-ID."""
    m = vxassistant.request_mail(OWNER, "Vindi, " + subject, "Send me my new mail.")
    store.add(m)
    return str(m["Message-ID"]).strip()


def start(a):
    """One more copy of the program, started as the Assistant starts it."""
    return subprocess.Popen(
        ["bash", "-c", '. "$VX_WINE_ENV_FILE"; cd "$1"; exec wine Vindalex.exe', "-", a.prog],
        env=dict(os.environ, VX_WINE_ENV_FILE=vxassistant.wine_env, VINDALEX_NO_TIPS="1",
                 WINEPATH="Z:" + vxassistant.bindir.replace("/", "\\")),
        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def prefix():
    """The Wine prefix of the session the test runs in."""
    with open(vxassistant.wine_env) as f:
        for line in f:
            if line.startswith("export WINEPREFIX="):
                return line.split("=", 1)[1].strip()
    return None


def running(pfx):
    """The Unix processes of Vindalex.exe in this Wine prefix (only this test
    runs the program in it)."""
    pids = []
    for d in os.listdir("/proc"):
        if not d.isdigit():
            continue
        try:
            with open("/proc/%s/comm" % d) as f:
                if f.read().strip() != "Vindalex.exe":
                    continue
            with open("/proc/%s/environ" % d, "rb") as f:
                env = f.read().split(b"\0")
        except OSError:
            continue
        if ("WINEPREFIX=" + pfx).encode() in env:
            pids.append(int(d))
    return pids


def answered(a, asked):
    got = replies(a.outbox)
    return all(got[q] >= 1 for q in asked), got


def settled_to_one(pfx, pair, seen, seconds):
    """Waits, at most seconds, until one copy runs and the other has ended,
    three seconds alike: the pid of the one, else None."""
    deadline = time.time() + seconds
    one_since = None
    while time.time() < deadline:
        now = running(pfx)
        seen[0] = max(seen[0], len(now))
        ended = any(p.poll() is not None for p in pair)
        if len(now) == 1 and (seen[0] >= 2 or ended):
            one_since = one_since or time.time()
            if time.time() - one_since >= 3:
                return now[0]
        else:
            one_since = None
        time.sleep(0.1)
    return None


def stop_all(a, pfx):
    """WM_CLOSE to the copy that runs; a copy that does not end is killed."""
    if running(pfx):
        a.probe("close")
    if not wait_for(lambda: not running(pfx), 90):
        for pid in running(pfx):
            try:
                os.kill(pid, 9)
            except OSError:
                pass
        wait_for(lambda: not running(pfx), 30)
        return False
    return True


def one_round(a, k, pfx):
    check(wait_for(lambda: not running(pfx), 60), "round %d: no copy runs before the start" % k)
    store = mailbox.Maildir(a.maildir, create=False)
    asked = [ask(store, "pair %d, request %d" % (k, i)) for i in range(WAITING)]
    marker = "the log of the run before round %d" % k
    with open(os.path.join(a.prog, "Vindalex.log"), "w") as f:
        f.write(marker + "\n")
    # Both at the same moment: neither waits for the other's start.
    pair = [start(a), start(a)]
    seen = [0]
    try:
        one = settled_to_one(pfx, pair, seen, ENDS_WITHIN)
        check(one is not None, "round %d: one copy runs and the other ended within %d s (running now: %r)"
              % (k, ENDS_WITHIN, running(pfx)))
        if one is None:
            return
        print("round %d: %d copies seen at once, one runs" % (k, seen[0]), flush=True)
        # The one that runs answers every request that waited, and a new one.
        check(wait_for(lambda: answered(a, asked)[0], 240),
              "round %d: every waiting request answered: %r" % (k, answered(a, asked)[1]))
        asked.append(ask(store, "pair %d, after the start" % k))
        check(wait_for(lambda: answered(a, asked)[0], 240),
              "round %d: the request after the start answered: %r" % (k, answered(a, asked)[1]))
        # Its window is up; the other never comes back.
        check("text=Vindalex" in a.probe("tree"), "round %d: the copy that runs has its window" % k)
        # Answers that a second copy would send come within a few mail ticks.
        time.sleep(5)
        check(running(pfx) == [one], "round %d: the one copy still runs alone: %r" % (k, running(pfx)))
        got = replies(a.outbox)
        twice = {q: got[q] for q in asked if got[q] != 1}
        check(not twice, "round %d: requests answered more than once: %r" % (k, twice))
        # The copy that ended touched no file of the one that runs: the log
        # was set aside once, by the copy that runs.
        with open(os.path.join(a.prog, "VindalexB.log"), errors="replace") as f:
            kept = f.read()
        check(marker in kept, "round %d: the last run's log was kept once, not replaced by a second start: %r"
              % (k, kept[:300]))
    finally:
        check(stop_all(a, pfx), "round %d: the copy that runs ended on WM_CLOSE" % k)
        for p in pair:
            if p.poll() is None:
                p.kill()
            p.wait(timeout=60)


def run(work):
    pfx = prefix()
    check(pfx is not None, "the Wine session names its prefix")
    if pfx is None:
        return
    a = vxassistant.Assistant(work, "TwoStarts", "Vindi")
    for k in range(1, ROUNDS + 1):
        one_round(a, k, pfx)


if __name__ == "__main__":
    run_in_build_folder("two_starts_journey", run, "two starts journey: all checks passed")
