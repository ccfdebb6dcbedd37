#!/usr/bin/python3
"""Benchmark (not a test): how long the owner waits for an answer when unread
mail is ahead of the request, through Vindalex.exe under Wine and through the
Python mailbox/email responder (forward_peer.py) on a copy of the same box, in
one run, both at the program's default mail tick (600 ms).

For each count of unread mails (default 10, 100 and 1,000) and each of two
ways the mail is there, round by round in turns (who goes first alternates):
 - fresh: the mails land in new/ just before the owner's request;
 - sitting: they land SIT seconds before it, so both have looked at them (and
   left them unread: they are not for the assistant).
The request is "Please send me a summary of new messages." (its answer lists
the unread mail, so the work grows with it on both sides); the time is from
its landing in new/ to its answer in the outbox. Once answered, the unread
mail is marked read, as the user's mail program would, before the next round.
Every answer of ours is checked: no refusal, no "not understood" reply.
usage: wait_bench.py [--rounds R] [--tick-ms T] [--sit S] [--box B] [unread counts...]
Needs VX_SOURCE_ROOT, VX_BIN_DIR, VX_TEST_BIN_DIR and VX_WINE_ENV (wait_bench.sh sets them)."""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import forward_bench as fb  # noqa: E402


def mark_all_read(side):
    """Every unread mail of the box marked seen, as a mail program marks it."""
    for sub in ("new", "cur"):
        folder = os.path.join(side.maildir, sub)
        for name in os.listdir(folder):
            base, _, flags = name.partition(":2,")
            if sub == "cur" and "S" in flags:
                continue
            try:
                os.rename(os.path.join(folder, name),
                          os.path.join(side.maildir, "cur", base + ":2," + "".join(sorted(set(flags + "S")))))
            except FileNotFoundError:
                pass  # taken meanwhile by the responder


def wait_round(side, count, k, sit):
    before = side.answers()
    now = time.time()
    for i in range(count):
        side.deliver(fb.mail("Friend %d <friend%d@example.org>" % (i % 13, i % 13), "News %d.%d" % (k, i),
                             "Here is the news, number %d.\n" % i, now))
    if sit:
        time.sleep(sit)
    t0 = time.perf_counter()
    side.deliver(fb.mail("Owner <%s>" % side.next_requester(), "%s, request %d" % (fb.NAME, k), fb.SUMMARY,
                         time.time()))
    took = side.wait_answers(before + 1, t0)
    fb.check_answers(side, before, False, k)
    mark_all_read(side)
    time.sleep(0.5)  # both settle on a box without unread mail
    return took


def main():
    args = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    args.add_argument("--rounds", type=int, default=3)
    args.add_argument("--tick-ms", type=int, default=600)
    args.add_argument("--sit", type=float, default=10.0)
    args.add_argument("--box", type=int, default=1000, help="read mails already in the box")
    args.add_argument("counts", type=int, nargs="*", default=[10, 100, 1000])
    a = args.parse_args()
    times = {}
    with tempfile.TemporaryDirectory(prefix="vxwait.") as work:
        template = os.path.join(work, "template")
        fb.read_box(template, a.box)
        app = fb.vxassistant.Assistant(os.path.join(work, "vindalex"), "Wait%d" % os.getpid(), fb.NAME,
                                       owner=fb.OWNER)
        requests = 2 * len(a.counts) * a.rounds + 2
        accepted = [fb.requester(n) for n in range(requests)]
        app.registry('[%s\\Korvaneant1]\n"kVRefreshRate"=dword:%08x\n"kVNumAddresses"=dword:%08x\n%s'
                     % (fb.vxassistant.KEY, max(1, a.tick_ms // 10), len(accepted),
                        "".join('"kVOKAddresses%d"="%s"\n' % (i, fb.scrambled(x)) for i, x in enumerate(accepted))))
        shutil.rmtree(app.maildir)
        shutil.copytree(template, app.maildir)
        peer_dir = os.path.join(work, "peer")
        os.makedirs(peer_dir)
        shutil.copytree(template, os.path.join(peer_dir, "Maildir"))
        fb.mailbox.Maildir(os.path.join(peer_dir, "Outbox"), create=True)
        ours = fb.Side("Vindalex.exe", app.maildir, app.outbox)
        peer = fb.Side("Python peer", os.path.join(peer_dir, "Maildir"), os.path.join(peer_dir, "Outbox"))
        peer_proc = subprocess.Popen([sys.executable, os.path.join(fb.root, "core", "engine", "bench",
                                                                   "forward_peer.py"),
                                      peer.maildir, peer.outbox, ",".join(accepted), fb.NAME, str(a.tick_ms),
                                      os.path.join(peer_dir, "ready")])
        app.start()
        try:
            for side in (ours, peer):
                side.request(0)
            k = 0
            for count in a.counts:
                for how, sit in (("fresh", 0), ("sitting", a.sit)):
                    for r in range(1, a.rounds + 1):
                        k += 1
                        order = (ours, peer) if r % 2 else (peer, ours)
                        got = {}
                        for side in order:
                            got[side.label] = wait_round(side, count, k, sit)
                            times.setdefault((count, how, side.label), []).append(got[side.label])
                        print("%d unread, %s, round %d: %.1f ms (peer %.1f ms), load %.2f"
                              % (count, how, r, got[ours.label], got[peer.label], os.getloadavg()[0]), flush=True)
        finally:
            peer_proc.kill()
            peer_proc.wait(timeout=30)
            if not app.stop():
                print("the program did not end after WM_CLOSE and was killed")
    print()
    print("Medians of %d rounds, mail tick %d ms, box of %d read mails, sitting %.0f s, load average %s"
          % (a.rounds, a.tick_ms, a.box, a.sit, " ".join("%.2f" % x for x in os.getloadavg())))
    print("%-36s %12s %12s %14s" % ("owner's wait behind", "Vindalex ms", "peer ms", "ours / peer"))
    for count in a.counts:
        for how in ("fresh", "sitting"):
            o = statistics.median(times[(count, how, ours.label)])
            p = statistics.median(times[(count, how, peer.label)])
            print("%-36s %12.1f %12.1f %13.2fx" % ("%d unread, %s" % (count, how), o, p, o / p))
    return 0


if __name__ == "__main__":
    sys.exit(main())
