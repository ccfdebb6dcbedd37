#!/usr/bin/python3
"""Benchmark (not a test): start-up to the first answer, Vindalex.exe under
Wine beside the empty Win32 program (core/bench/empty_floor.c: a window and a
message loop) under the same Wine and the Python mailbox/email responder
(core/engine/bench/forward_peer.py), in one run, round by round with the order
rotated.
 - Vindalex.exe: a request from the owner ("Please send me a summary of new
   messages.") waits unread in the box when the program starts; the time is
   from the start to its answer in the outbox, and the resident size then.
   The program is closed (WM_CLOSE to its window) before the next start.
 - the empty program: from its start to the file it writes once its window
   exists, and its resident size then.
 - the peer: the same request, from its start to its answer.
By default at the program's own mail tick (the one a user has); --tick-ms
sets both responders' tick. Every answer of ours is checked: no refusal, no
"not understood" reply.
usage: startup_bench.py [--rounds R] [--tick-ms T]
Needs VX_SOURCE_ROOT, VX_BIN_DIR, VX_TEST_BIN_DIR and VX_WINE_ENV (startup_bench.sh sets them)."""
import argparse
import os
import statistics
import subprocess
import sys
import tempfile
import time

root = os.environ["VX_SOURCE_ROOT"]
sys.path.insert(0, os.path.join(root, "core", "engine", "bench"))
import forward_bench as fb  # noqa: E402
import vxassistant  # noqa: E402  (forward_bench put its folder on the path)
from vxtest import winpath  # noqa: E402

WAIT = 120.0  # the most one start may take before the run is given up
DEFAULT_TICK_MS = 600  # the program's own mail tick (as it is without the setting)


def rss_kb(pid):
    try:
        with open("/proc/%d/status" % pid) as f:
            for line in f:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return 0


def wait_for(done, proc, what):
    deadline = time.perf_counter() + WAIT
    while not done():
        if proc.poll() is not None:
            raise RuntimeError("%s ended (exit code %s) before %s" % (proc.args, proc.returncode, what))
        if time.perf_counter() > deadline:
            raise RuntimeError("waited %d s for %s" % (WAIT, what))
        time.sleep(0.002)


class Ours:
    label = "Vindalex.exe"

    def __init__(self, work, tick_ms):
        self.app = vxassistant.Assistant(os.path.join(work, "vindalex"), "Start%d" % os.getpid(), fb.NAME,
                                         owner=fb.OWNER)
        # The program's tick is in tens of ms.
        self.app.registry('[%s\\Korvaneant1]\n"kVRefreshRate"=dword:%08x\n'
                          % (vxassistant.KEY, max(1, tick_ms // 10)))
        self.side = fb.Side(self.label, self.app.maildir, self.app.outbox)

    def once(self, k):
        before = self.side.answers()
        self.side.deliver(fb.mail("Owner <%s>" % fb.OWNER, "%s, request %d" % (fb.NAME, k), fb.SUMMARY,
                                  time.time()))
        t0 = time.perf_counter()
        self.app.start()
        try:
            wait_for(lambda: self.side.answers() > before, self.app.proc, "the first answer of Vindalex.exe")
            took = (time.perf_counter() - t0) * 1000.0
            kb = rss_kb(self.app.proc.pid)
        finally:
            if not self.app.stop():
                print("Vindalex.exe did not end after WM_CLOSE and was killed", flush=True)
        fb.check_answers(self.side, before, False, k)
        return took, kb


class Floor:
    label = "empty Win32 program"

    def __init__(self, work):
        self.work = work
        self.exe = os.path.join(work, "floor.exe")
        subprocess.run(["%s-w64-mingw32-gcc" % os.environ.get("VX_WIN_ARCH", "x86_64"), "-O2", "-mwindows", "-o", self.exe,
                        os.path.join(root, "core", "bench", "empty_floor.c")], check=True, timeout=120)

    def once(self, k):
        ready = os.path.join(self.work, "floor%d.ready" % k)
        t0 = time.perf_counter()
        proc = subprocess.Popen(["bash", "-c", '. "$VX_WINE_ENV_FILE"; exec wine "$1" "$2"', "-", self.exe,
                                 winpath(ready)],
                                env=dict(os.environ, VX_WINE_ENV_FILE=vxassistant.wine_env),
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            wait_for(lambda: os.path.exists(ready), proc, "the empty program's window")
            took = (time.perf_counter() - t0) * 1000.0
            kb = rss_kb(proc.pid)
        finally:
            proc.kill()
            proc.wait(timeout=60)
        return took, kb


class Peer:
    label = "Python peer"

    def __init__(self, work, tick_ms):
        self.dir = os.path.join(work, "peer")
        self.tick_ms = tick_ms
        fb.read_box(os.path.join(self.dir, "Maildir"), 0)
        fb.read_box(os.path.join(self.dir, "Outbox"), 0)
        self.side = fb.Side(self.label, os.path.join(self.dir, "Maildir"), os.path.join(self.dir, "Outbox"))

    def once(self, k):
        before = self.side.answers()
        self.side.deliver(fb.mail("Owner <%s>" % fb.OWNER, "%s, request %d" % (fb.NAME, k), fb.SUMMARY,
                                  time.time()))
        t0 = time.perf_counter()
        proc = subprocess.Popen([sys.executable, os.path.join(root, "core", "engine", "bench", "forward_peer.py"),
                                 self.side.maildir, self.side.outbox, fb.OWNER, fb.NAME, str(self.tick_ms),
                                 os.path.join(self.dir, "ready")])
        try:
            wait_for(lambda: self.side.answers() > before, proc, "the peer's first answer")
            took = (time.perf_counter() - t0) * 1000.0
            kb = rss_kb(proc.pid)
        finally:
            proc.kill()
            proc.wait(timeout=60)
        fb.check_answers(self.side, before, False, k)
        return took, kb


def main():
    args = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    args.add_argument("--rounds", type=int, default=5)
    args.add_argument("--tick-ms", type=int, default=DEFAULT_TICK_MS)
    a = args.parse_args()
    with tempfile.TemporaryDirectory(prefix="vxstartup.") as work:
        sides = [Ours(work, a.tick_ms), Floor(work), Peer(work, a.tick_ms)]
        times = {s.label: [] for s in sides}
        sizes = {s.label: [] for s in sides}
        for r in range(1, a.rounds + 1):
            # Each goes first in turn.
            shift = (r - 1) % len(sides)
            line = []
            for side in sides[shift:] + sides[:shift]:
                took, kb = side.once(r)
                times[side.label].append(took)
                sizes[side.label].append(kb)
                line.append("%s %.0f ms %d KB" % (side.label, took, kb))
            print("round %d: %s" % (r, ", ".join(line)), flush=True)
    print()
    print("Medians of %d rounds, mail tick %d ms, load average %s" % (a.rounds, a.tick_ms,
                                                                     " ".join("%.2f" % x for x in os.getloadavg())))
    floor_ms = statistics.median(times[Floor.label])
    floor_kb = statistics.median(sizes[Floor.label])
    print("%-22s %16s %10s %12s %10s" % ("who", "start -> answer", "/ floor", "memory KB", "/ floor"))
    for label in times:
        ms = statistics.median(times[label])
        kb = statistics.median(sizes[label])
        print("%-22s %13.0f ms %9.2fx %12d %9.2fx" % (label, ms, ms / floor_ms, kb, kb / floor_kb))
    return 0


if __name__ == "__main__":
    sys.exit(main())
