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

First, the wait of a request that comes while the program is still starting:
round by round (--cold R, default 3), each responder starts cold with the
owner's request waiting in the box; the moment its first answer is out, a
second request lands, and the time is from its landing to its answer. The
program answers its first mail before it builds its window, bars, tray icon
and web server; the second request must not wait for those (one mail tick
and its work at most).
Every round is printed as it ends, the first timed round too, and the summary
gives each cell's first round and slowest round beside its median.
--second-after S lets the second request land S seconds after the first answer.
--rounds 0 leaves out the rounds behind unread mail: the cold start alone.
usage: wait_bench.py [--rounds R] [--cold R] [--second-after S] [--tick-ms T] [--sit S] [--box B] [unread counts...]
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


def peer_process(peer, peer_dir, accepted, tick_ms):
    return subprocess.Popen([sys.executable, os.path.join(fb.root, "core", "engine", "bench", "forward_peer.py"),
                             peer.maildir, peer.outbox, ",".join(accepted), fb.NAME, str(tick_ms),
                             os.path.join(peer_dir, "ready")])


def second_after_cold_start(side, start, stop, k, after):
    """(start -> first answer, the second request's wait) in ms: side starts
    cold with a request waiting; the second lands `after` seconds after the
    first answer is out."""
    before = side.answers()
    # Each request from an address of the owner's own: requests that come as
    # soon as the last is answered look like a mail loop from one sender.
    side.deliver(fb.mail("Owner <%s>" % side.next_requester(), "%s, cold start %d" % (fb.NAME, k), fb.SUMMARY,
                         time.time()))
    t0 = time.perf_counter()
    start()
    try:
        first = side.wait_answers(before + 1, t0)
        if after:
            time.sleep(after)
        t1 = time.perf_counter()
        side.deliver(fb.mail("Owner <%s>" % side.next_requester(), "%s, second after start %d" % (fb.NAME, k),
                             fb.SUMMARY,
                             time.time()))
        second = side.wait_answers(before + 2, t1)
    finally:
        stop()
    fb.check_answers(side, before, False, k)
    mark_all_read(side)
    return first, second


def cold_rounds(app, ours, peer, peer_dir, accepted, tick_ms, rounds, after):
    """The second request after a cold start, round by round, who goes first alternating."""
    times = {ours.label: [], peer.label: []}
    proc = []

    def start_peer():
        proc.append(peer_process(peer, peer_dir, accepted, tick_ms))

    def stop_peer():
        p = proc.pop()
        p.kill()
        p.wait(timeout=30)

    def stop_ours():
        if not app.stop():
            print("the program did not end after WM_CLOSE and was killed", flush=True)
    sides = {ours.label: (ours, app.start, stop_ours), peer.label: (peer, start_peer, stop_peer)}
    for r in range(1, rounds + 1):
        order = (ours.label, peer.label) if r % 2 else (peer.label, ours.label)
        got = {}
        for label in order:
            side, start, stop = sides[label]
            got[label] = second_after_cold_start(side, start, stop, r, after)
            times[label].append(got[label][1])
        print("cold start, round %d: start -> first answer %.0f ms, second request %.1f ms (peer %.0f ms, %.1f ms), "
              "load %.2f" % (r, got[ours.label][0], got[ours.label][1], got[peer.label][0], got[peer.label][1],
                             os.getloadavg()[0]), flush=True)
    return times


def first_median_max(times):
    return "%.1f / %.1f / %.1f" % (times[0], statistics.median(times), max(times))


def main():
    args = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    args.add_argument("--rounds", type=int, default=3)
    args.add_argument("--cold", type=int, default=3, help="rounds of a second request after a cold start")
    args.add_argument("--second-after", type=float, default=0.0,
                      help="seconds between the first answer after a cold start and the second request")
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
        requests = 2 * len(a.counts) * a.rounds + 2 * a.cold + 2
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
        cold = cold_rounds(app, ours, peer, peer_dir, accepted, a.tick_ms, a.cold, a.second_after) \
            if a.cold > 0 else None
        if a.rounds > 0:
            steady_rounds(app, ours, peer, peer_dir, accepted, a, times)
    summary(a, ours, peer, cold, times)
    return 0


def steady_rounds(app, ours, peer, peer_dir, accepted, a, times):
    """The owner's wait behind unread mail, the program running: round by round, who goes first alternating."""
    peer_proc = peer_process(peer, peer_dir, accepted, a.tick_ms)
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


def summary(a, ours, peer, cold, times):
    print()
    print("Mail tick %d ms, box of %d read mails, sitting %.0f s, load average %s"
          % (a.tick_ms, a.box, a.sit, " ".join("%.2f" % x for x in os.getloadavg())))
    print("Each cell: the first timed round / the median / the slowest, in ms.")
    print("%-40s %24s %24s %12s" % ("owner's wait", "Vindalex", "peer", "median ours / peer"))
    if cold:
        o, p = cold[ours.label], cold[peer.label]
        print("%-40s %24s %24s %11.2fx" % ("second request after a cold start (%d)" % len(o), first_median_max(o),
                                           first_median_max(p), statistics.median(o) / statistics.median(p)))
    for count in a.counts if a.rounds > 0 else ():
        for how in ("fresh", "sitting"):
            o = times[(count, how, ours.label)]
            p = times[(count, how, peer.label)]
            print("%-40s %24s %24s %11.2fx" % ("behind %d unread, %s (%d)" % (count, how, len(o)), first_median_max(o),
                                               first_median_max(p), statistics.median(o) / statistics.median(p)))


if __name__ == "__main__":
    sys.exit(main())
