#!/usr/bin/python3
"""Benchmark (not a test): request -> answer and the forward of 10 new mails,
through Vindalex.exe under Wine and through a Python mailbox/email responder
(forward_peer.py) doing the same work on a copy of the same box, in one run.

For each box size (read mails already in cur/, default 1,000 and 10,000) both
run at once, each on its own copy of the box, with the same mail tick
(10 ms). Round by round, in turns (who goes first alternates), each gets
 - a request from the owner, "Please send me a summary of new messages."
   (there are none): the time from its landing
   in new/ to its answer in the outbox;
 - ten friends' mails and the owner's "Please send me all unread messages.":
   the time from the request's landing to the first and to the tenth
   forward in the outbox; the ten land just before the request;
 - the same with the ten mails in the box a second before the request comes,
   so both have looked at them before.
Requests that come as soon as the last one is answered are what a mail loop
looks like, and the program answers only a few of those an hour from one
sender: so each request comes from an address of its own, all of them the
owner's (on the accepted list, which trusts them as the owner), and both
sides answer whoever asked.
Prints each round, then each side's median with its middle half (the
quartiles of the rounds) side by side, and ours / peer. Every answer of ours
is checked: no refusal, no "not understood" reply, the forwards are the ten
mails. Both sides flush each answer to the disk (mailbox.Maildir.add syncs
the file it writes).
usage: forward_bench.py [--rounds R] [--tick-ms T] [box sizes...]   (e.g. 100 1000 for a small box)
Needs VX_SOURCE_ROOT, VX_BIN_DIR, VX_TEST_BIN_DIR and VX_WINE_ENV (forward_bench.sh sets them)."""
import argparse
import email
import email.message
import email.policy
import email.utils
import mailbox
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

root = os.environ["VX_SOURCE_ROOT"]
sys.path.insert(0, os.path.join(root, "testsupport", "python"))
import vxassistant  # noqa: E402

OWNER = "vindi@localhost"


def requester(n):
    """The owner's address for the n-th request (0: the profile's own)."""
    return OWNER if n == 0 else "vindi.%d@localhost" % n


def scrambled(text):
    """An address as the settings store it (each byte rotated left by one, inverted, in hex)."""
    return "".join("%02X " % (255 - (((b << 1) | (b >> 7)) & 255)) for b in text.encode())
NAME = "Vindi"
FRIENDS = 10
WAIT = 120.0  # the most one answer may take before the run is given up
SEEN_WAIT = 1.0  # how long the news is in the box before the request, when it was seen first
REFUSALS = ("Request refused.", "Regarding your last message.[Auto reply]")
SUMMARY = "Please send me a summary of new messages.\n"


def mail(sender, subject, text, when):
    m = email.message.EmailMessage()
    m["From"] = sender
    m["To"] = OWNER
    m["Subject"] = subject
    m["Date"] = email.utils.formatdate(when, localtime=True)
    m["Message-ID"] = email.utils.make_msgid()
    m.set_content(text)
    return bytes(m)


def read_box(path, count):
    """A box of count read mails, a few hundred bytes to a few KB each."""
    for sub in ("new", "cur", "tmp"):
        os.makedirs(os.path.join(path, sub), exist_ok=True)
    line = "The minutes of the meeting are attached below, with the figures we spoke of.\n"
    for i in range(count):
        data = mail("Colleague %d <colleague%d@example.org>" % (i % 97, i % 97), "Old mail %d" % i,
                    line * (3 + i % 40), 1600000000 + i * 60)
        with open(os.path.join(path, "cur", "%d.M%dP2.bench:2,S" % (1600000000 + i * 60, i)), "wb") as f:
            f.write(data)


class Side:
    """One responder: its box, its outbox, how to tell its answers."""

    def __init__(self, label, maildir, outbox):
        self.label = label
        self.maildir = maildir
        self.outbox = outbox
        self.serial = 0
        self.requests = 0
        self.times = {"request": [], "forward": [], "seen": [], "first": []}

    def answers(self):
        n = 0
        for sub in ("new", "cur"):
            try:
                n += len(os.listdir(os.path.join(self.outbox, sub)))
            except FileNotFoundError:
                pass
        return n

    def deliver(self, data, when=None):
        """Lands a mail in new/ at once (written in tmp/, renamed), with the
        delivery time when given (file name and modification time)."""
        self.serial += 1
        stamp = int(when or time.time())
        name = "%d.M%dP%d.bench" % (stamp, self.serial, os.getpid())
        tmp = os.path.join(self.maildir, "tmp", name)
        with open(tmp, "wb") as f:
            f.write(data)
        if when:
            os.utime(tmp, (when, when))
        os.rename(tmp, os.path.join(self.maildir, "new", name))

    def wait_answers(self, count, since):
        deadline = since + WAIT
        while self.answers() < count:
            if time.perf_counter() > deadline:
                raise RuntimeError("%s: waited %d s for answer %d; %d came" % (self.label, WAIT, count, self.answers()))
            time.sleep(0.001)
        return (time.perf_counter() - since) * 1000.0

    def new_answers(self, before):
        """(subject, text) of the answers that came after the first `before`."""
        box = mailbox.Maildir(self.outbox, factory=None, create=False)
        got = []
        for key in box.keys():
            with box.get_file(key) as f:
                m = email.message_from_binary_file(f, policy=email.policy.default)
            body = m.get_body(preferencelist=("plain",))
            got.append((os.path.getmtime(os.path.join(self.outbox, box._lookup(key))), str(m["Subject"]),
                        body.get_content() if body is not None else ""))
        got.sort()
        return [(s, t) for _, s, t in got[before:]]

    def next_requester(self):
        self.requests += 1
        return requester(self.requests - 1)

    def request(self, k):
        before = self.answers()
        t0 = time.perf_counter()
        self.deliver(mail("Owner <%s>" % self.next_requester(), "%s, request %d" % (NAME, k), SUMMARY, time.time()))
        self.times["request"].append(self.wait_answers(before + 1, t0))
        return before

    def forward(self, k, what="forward"):
        """News round k (its subjects "News k.i"); what: "forward", or "seen"
        for news that is in the box SEEN_WAIT before the request."""
        before = self.answers()
        earlier = time.time() - 600
        for i in range(FRIENDS):
            self.deliver(mail("Friend %d <friend%d@example.org>" % (i, i), "News %d.%d" % (k, i),
                              "Here is the news, number %d.\n" % i, earlier), earlier)
        if what == "seen":
            time.sleep(SEEN_WAIT)
        t0 = time.perf_counter()
        self.deliver(mail("Owner <%s>" % self.next_requester(), "%s, forward %d" % (NAME, k),
                          "Please send me all unread messages.\n", time.time()))
        if what == "forward":
            self.times["first"].append(self.wait_answers(before + 1, t0))
        self.times[what].append(self.wait_answers(before + FRIENDS, t0))
        return before


def check_answers(side, before, expect_forwards, k):
    """k: the round, or with forwards the news round."""
    time.sleep(0.2)  # a late extra answer (a refusal after the forwards) shows too
    got = side.new_answers(before)
    bad = [s for s, t in got if s in REFUSALS or "refused" in t or "trouble understanding" in t]
    if bad:
        raise RuntimeError("%s answered round %d with %r: the request was not carried out; all its answers: %r"
                           % (side.label, k, bad, side.new_answers(0)))
    if expect_forwards:
        fw = sorted(s for s, _ in got if s.startswith("FW: News %d." % k))
        if len(fw) != FRIENDS:
            raise RuntimeError("%s forwarded %r in round %d, not the %d news mails" % (side.label, fw, k, FRIENDS))


def run_size(work, count, rounds, tick_ms):
    base = os.path.join(work, "box%d" % count)
    template = os.path.join(base, "template")
    read_box(template, count)
    app = vxassistant.Assistant(os.path.join(base, "vindalex"), "Bench%d" % os.getpid(), NAME, owner=OWNER)
    # The program's tick is in tens of ms.
    accepted = [requester(n) for n in range(3 * rounds + 2)]
    app.registry('[%s\\Korvaneant1]\n"kVRefreshRate"=dword:%08x\n"kVNumAddresses"=dword:%08x\n%s'
                 % (vxassistant.KEY, max(1, tick_ms // 10), len(accepted),
                    "".join('"kVOKAddresses%d"="%s"\n' % (i, scrambled(a)) for i, a in enumerate(accepted))))
    shutil.rmtree(app.maildir)
    shutil.copytree(template, app.maildir)
    peer_dir = os.path.join(base, "peer")
    os.makedirs(peer_dir)
    shutil.copytree(template, os.path.join(peer_dir, "Maildir"))
    mailbox.Maildir(os.path.join(peer_dir, "Outbox"), create=True)
    ours = Side("Vindalex.exe", app.maildir, app.outbox)
    peer = Side("Python peer", os.path.join(peer_dir, "Maildir"), os.path.join(peer_dir, "Outbox"))
    ready = os.path.join(peer_dir, "ready")
    peer_proc = subprocess.Popen([sys.executable, os.path.join(root, "core", "engine", "bench", "forward_peer.py"),
                                  peer.maildir, peer.outbox, ",".join(accepted), NAME, str(tick_ms), ready])
    app.start()
    try:
        # Warm: both have started and answered once before anything is timed.
        # The program answers its first mail before its window, tray icon and
        # web server are made: the rounds wait until its site answers, so that
        # none of them times the rest of its start.
        for side in (ours, peer):
            side.request(0)
            side.times["request"].clear()
        app.wait_for_site()
        for r in range(1, rounds + 1):
            order = (ours, peer) if r % 2 else (peer, ours)
            for side in order:
                before = side.request(r)
                check_answers(side, before, False, r)
            for side in order:
                before = side.forward(r)
                check_answers(side, before, True, r)
            for side in order:
                before = side.forward(1000 + r, "seen")
                check_answers(side, before, True, 1000 + r)
            print("box of %d, round %d: request -> answer %.1f ms (peer %.1f ms), forward of %d %.1f ms (peer %.1f ms), "
                  "seen first %.1f ms (peer %.1f ms)"
                  % (count, r, ours.times["request"][-1], peer.times["request"][-1], FRIENDS,
                     ours.times["forward"][-1], peer.times["forward"][-1], ours.times["seen"][-1],
                     peer.times["seen"][-1]), flush=True)
    finally:
        peer_proc.kill()
        peer_proc.wait(timeout=30)
        if not app.stop():
            print("the program did not end after WM_CLOSE and was killed")
    return {what: (ours.times[what], peer.times[what]) for what in ("request", "first", "forward", "seen")}


def middle_half(times):
    """The median and the quartiles around it."""
    if len(times) < 2:
        return times[0], times[0], times[0]
    q1, q2, q3 = statistics.quantiles(times, n=4, method="inclusive")
    return q2, q1, q3


def cell(times):
    median, q1, q3 = middle_half(times)
    return "%.1f (%.1f-%.1f)" % (median, q1, q3)


def main():
    args = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    args.add_argument("--rounds", type=int, default=25)
    args.add_argument("--tick-ms", type=int, default=10)
    args.add_argument("sizes", type=int, nargs="*", default=[1000, 10000])
    a = args.parse_args()
    results = {}
    with tempfile.TemporaryDirectory(prefix="vxforward.") as work:
        for count in a.sizes:
            results[count] = run_size(work, count, a.rounds, a.tick_ms)
    print()
    print("Medians of %d rounds (middle half in brackets), mail tick %d ms, load average %s"
          % (a.rounds, a.tick_ms, " ".join("%.2f" % x for x in os.getloadavg())))
    print("Both sides flush each answer to the disk (the peer through mailbox.Maildir.add).")
    print("%-40s %24s %24s %12s" % ("what", "Vindalex ms", "peer ms", "ours / peer"))
    for count, r in results.items():
        for what, label in (("request", "request -> answer"), ("first", "first forward of %d" % FRIENDS),
                            ("forward", "forward of %d" % FRIENDS),
                            ("seen", "forward of %d seen first" % FRIENDS)):
            ours, peer = r[what]
            ratio = statistics.median(ours) / statistics.median(peer)
            print("%-40s %24s %24s %11.2fx" % ("%s, box of %d" % (label, count), cell(ours), cell(peer), ratio))
    return 0


if __name__ == "__main__":
    sys.exit(main())
