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


def subjects(outbox):
    """How many answers went out to each request (by the subject it answers)."""
    got = Counter()
    for sub in ("new", "cur"):
        folder = os.path.join(outbox, sub)
        for name in os.listdir(folder):
            with open(os.path.join(folder, name), "rb") as f:
                m = email.message_from_binary_file(f, policy=email.policy.default)
            got[str(m["Subject"])] += 1
    return got


def start(a):
    """One more copy of the program, started as the Assistant starts it."""
    return subprocess.Popen(
        ["bash", "-c", '. "$VX_WINE_ENV_FILE"; cd "$1"; exec wine Vindalex.exe', "-", a.prog],
        env=dict(os.environ, VX_WINE_ENV_FILE=vxassistant.wine_env, VINDALEX_NO_TIPS="1",
                 WINEPATH="Z:" + vxassistant.bindir.replace("/", "\\")),
        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def answered_once(a, asked):
    got = subjects(a.outbox)
    return all(any(s.endswith(q) for s in got) for q in asked), got


def one_round(a, k):
    store = mailbox.Maildir(a.maildir, create=False)
    asked = ["pair %d, request %d" % (k, i) for i in range(WAITING)]
    for q in asked:
        store.add(vxassistant.request_mail(OWNER, "Vindi, " + q, "Send me my new mail."))
    marker = "the log of the run before round %d" % k
    with open(os.path.join(a.prog, "Vindalex.log"), "w") as f:
        f.write(marker + "\n")
    # Both at the same moment: neither waits for the other's start.
    pair = [start(a), start(a)]
    try:
        ended = wait_for(lambda: sum(p.poll() is not None for p in pair) >= 1, ENDS_WITHIN)
        check(ended, "round %d: one of two copies started together ended within %d s" % (k, ENDS_WITHIN))
        if not ended:
            return
        gone = [p for p in pair if p.poll() is not None]
        check(len(gone) == 1, "round %d: exactly one copy ended (%d did)" % (k, len(gone)))
        if len(gone) != 1:
            return
        runner = next(p for p in pair if p.poll() is None)
        a.proc = runner
        # The one that runs answers every request that waited, and a new one.
        check(wait_for(lambda: answered_once(a, asked)[0], 240),
              "round %d: every waiting request answered: %r" % (k, answered_once(a, asked)[1]))
        later = "pair %d, after the start" % k
        store.add(vxassistant.request_mail(OWNER, "Vindi, " + later, "Send me my new mail."))
        asked.append(later)
        check(wait_for(lambda: answered_once(a, asked)[0], 240),
              "round %d: the request after the start answered: %r" % (k, answered_once(a, asked)[1]))
        # Its window is up; the other never comes back.
        check("text=Vindalex" in a.probe("tree"), "round %d: the copy that runs has its window" % k)
        # Answers that a second copy would send come within a few mail ticks.
        time.sleep(5)
        check(runner.poll() is None, "round %d: the copy that runs is still running" % k)
        got = subjects(a.outbox)
        twice = {s: n for s, n in got.items() if n != 1 and any(s.endswith(q) for q in asked)}
        check(not twice, "round %d: requests answered more than once: %r" % (k, twice))
        # The copy that ended touched no file of the one that runs: the log
        # was set aside once, by the copy that runs.
        with open(os.path.join(a.prog, "VindalexB.log"), errors="replace") as f:
            kept = f.read()
        check(marker in kept, "round %d: the last run's log was kept once, not replaced by a second start: %r"
              % (k, kept[:300]))
    finally:
        if not a.stop():
            check(False, "round %d: the copy that runs did not end on WM_CLOSE" % k)
        for p in pair:
            if p.poll() is None:
                p.kill()
            p.wait(timeout=60)


def run(work):
    a = vxassistant.Assistant(work, "TwoStarts", "Vindi")
    for k in range(1, ROUNDS + 1):
        one_round(a, k)


if __name__ == "__main__":
    run_in_build_folder("two_starts_journey", run, "two starts journey: all checks passed")
