#!/usr/bin/python3
"""Measures the hand-off of answers to the relay under kills: Vindalex.exe
under Wine answers requests through a real SMTP server (aiosmtpd) on
loopback and is killed (kill -9, by its process id) again and again while it
works: 300 requests arrive a few before each start, the program is killed
after a random while, at least 100 times, then left to finish.

Counts, per run, the answers lost (a request never answered: must be 0) and
the answers the relay took twice, and says where in the hand-off each second
copy came from, from what the outbox held the moment of the kill that came
after the relay first took it:
  - "after the relay's 250, before the mark": its claim was still in
    .Sending (the relay had it; the program never marked it sent);
  - "after the mark": it was in .Relayed (marked sent, yet sent again: a fault);
  - "queued again": no copy of it was in the outbox (the answer was written
    a second time).
Prints one line per run and a table at the end; writes the figures as JSON
into the work folder. Exits 1 when an answer was lost, or one was sent again
after its mark.

Not part of the test suite (a run takes ten minutes or more). Run by hand
after a build; it starts a Wine session of its own unless VX_WINE_ENV names
one, and works in VX_MEASURE_WORK (default: <build>/outbox_kill_measure):
    platform/mapi/tests/outbox_kill_measure.py [--runs 3] [--requests 300] [--kills 110] [--seed N]
"""
import argparse
import email
import email.policy
import email.utils
import json
import mailbox
import os
import random
import shutil
import signal
import subprocess
import sys
import time
from email.message import EmailMessage

root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))))
os.environ.setdefault("VX_SOURCE_ROOT", root)
build_root = os.environ.get("VX_BUILD_ROOT", os.path.join(root, "build"))
os.environ.setdefault("VX_BIN_DIR", os.path.join(build_root, "bin"))
os.environ.setdefault("VX_TEST_BIN_DIR", os.path.join(build_root, "win32", "tests"))
sys.path.insert(0, os.path.join(root, "testsupport", "python"))
from vxtest import free_port, wait_for  # noqa: E402

OWNER = "vindi@localhost"
FOLDERS = ("new", ".Sending", ".Relayed")


class Relay:
    """aiosmtpd on loopback: (time taken, envelope sender, recipients, In-Reply-To) of each message."""

    def __init__(self):
        from aiosmtpd.controller import Controller
        self.taken = []
        outer = self

        class Handler:
            async def handle_DATA(self, server, session, envelope):
                m = email.message_from_bytes(envelope.content, policy=email.policy.default)
                outer.taken.append((time.monotonic(), envelope.mail_from, list(envelope.rcpt_tos),
                                    str(m["In-Reply-To"] or "")))
                return "250 OK"

        self.port = free_port()
        self.controller = Controller(Handler(), hostname="127.0.0.1", port=self.port, ready_timeout=120)


def request(k):
    m = EmailMessage()
    # Most requests come from others; every tenth from the owner.
    m["From"] = "Owner <%s>" % OWNER if k % 10 == 0 else "User %d <user%d@example.org>" % (k, k)
    m["To"] = OWNER
    m["Subject"] = "Vindi, request %d" % k
    m["Date"] = email.utils.formatdate(localtime=True)
    m["Message-ID"] = email.utils.make_msgid("r%d" % k)
    m.set_content("zork qqq blorf %d" % k)
    return m


def in_outbox(outbox):
    """In-Reply-To of each answer in the outbox's queue and sending folders, by folder."""
    held = {}
    for folder in FOLDERS:
        path = os.path.join(outbox, folder)
        if not os.path.isdir(path):
            continue
        for name in os.listdir(path):
            try:
                with open(os.path.join(path, name), "rb") as f:
                    head = f.read(8192)
            except OSError:
                continue
            for line in head.split(b"\r\n\r\n")[0].split(b"\r\n"):
                if line.lower().startswith(b"in-reply-to:"):
                    held.setdefault(line.split(b":", 1)[1].strip().decode(errors="replace"), []).append(folder)
    return held


def one_run(work, number, requests, kills_wanted, seed):
    from vxassistant import Assistant
    rng = random.Random(seed)
    relay = Relay()
    relay.controller.start()
    a = Assistant(os.path.join(work, "run%d" % number), "Measure%d" % number, "Vindi", relay.port, OWNER)
    store = mailbox.Maildir(a.maildir, create=False)
    ids = {}
    pending = [request(k) for k in range(requests)]
    per_start = max(1, -(-requests // max(1, kills_wanted - 10)))
    kills = []   # (time of the kill, what the outbox held then)
    started = time.monotonic()
    try:
        while pending or len(kills) < kills_wanted:
            for m in pending[:per_start]:
                ids[str(m["Message-ID"])] = m
                store.add(m)
            del pending[:per_start]
            a.start()
            time.sleep(rng.uniform(0.5, 8.0))
            os.kill(a.proc.pid, signal.SIGKILL)
            a.proc.wait(timeout=60)
            kills.append((time.monotonic(), in_outbox(a.outbox)))
        a.start()

        def finished():
            answered = {t[3] for t in relay.taken}
            return set(ids) <= answered and not any(
                os.listdir(os.path.join(a.outbox, f)) for f in FOLDERS if os.path.isdir(os.path.join(a.outbox, f)))
        done = wait_for(finished, 600 + 2 * requests)
        # Until no answer has come for a while: a copy sent again would come meanwhile.
        seen = [len(relay.taken), time.monotonic()]

        def quiet():
            if len(relay.taken) != seen[0]:
                seen[:] = [len(relay.taken), time.monotonic()]
            return time.monotonic() - seen[1] > 10
        wait_for(quiet, 300)
        a.stop()
    finally:
        if a.proc and a.proc.poll() is None:
            a.proc.kill()
        relay.controller.stop()
    copies = {}
    for when, sender, rcpts, answered in relay.taken:
        copies.setdefault(answered, []).append(when)
    lost = sorted(i for i in ids if i not in copies)
    twice = []
    for i, times in sorted(copies.items()):
        if i not in ids or len(times) < 2:
            continue
        first = times[0]
        after = [(t, held) for t, held in kills if t > first]
        where, gap = "not after a kill", None
        if after:
            t, held = after[0]
            gap = round((t - first) * 1000)
            folders = held.get(i, [])
            where = ("after the relay's 250, before the mark" if ".Sending" in folders else
                     "after the mark" if ".Relayed" in folders else
                     "back in the queue" if "new" in folders else "queued again")
        twice.append({"request": str(ids[i]["Subject"]), "copies": len(times), "where": where,
                      "kill_ms_after_the_relay_took_it": gap})
    owner_envelopes = {s for _, s, r, _ in relay.taken if r == [OWNER]}
    result = {"run": number, "seed": seed, "requests": requests, "kills": len(kills),
              "minutes": round((time.monotonic() - started) / 60, 1), "finished": done,
              "answered_once": sum(1 for i in ids if len(copies.get(i, [])) == 1),
              "lost": len(lost), "sent_twice": len(twice), "twice": twice,
              "left_in_outbox": {f: len(os.listdir(os.path.join(a.outbox, f)))
                                 for f in FOLDERS if os.path.isdir(os.path.join(a.outbox, f))},
              "owner_envelopes": sorted(owner_envelopes)}
    return result


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--requests", type=int, default=300)
    parser.add_argument("--kills", type=int, default=110)
    parser.add_argument("--seed", type=int, default=int(time.time()) % 100000)
    args = parser.parse_args()
    work = os.environ.get("VX_MEASURE_WORK", os.path.join(build_root, "outbox_kill_measure"))
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    session = None
    if "VX_WINE_ENV" not in os.environ:
        session = os.path.join(work, "wine")
        subprocess.run([os.path.join(root, "scripts", "wine-session.sh"), "start", session], check=True,
                       stdout=subprocess.DEVNULL, timeout=600)
        os.environ["VX_WINE_ENV"] = os.path.join(session, "env")
    results = []
    try:
        for n in range(1, args.runs + 1):
            r = one_run(work, n, args.requests, args.kills, args.seed + n)
            results.append(r)
            print("run %d (seed %d): %d requests, %d kills, %.1f min: answered once %d, lost %d, sent twice %d %s; "
                  "left in the outbox %s" % (n, r["seed"], r["requests"], r["kills"], r["minutes"], r["answered_once"],
                                             r["lost"], r["sent_twice"],
                                             [(t["request"], t["where"], t["kill_ms_after_the_relay_took_it"])
                                              for t in r["twice"]], r["left_in_outbox"]), flush=True)
    finally:
        if session:
            subprocess.run([os.path.join(root, "scripts", "wine-session.sh"), "stop", session], timeout=300)
        with open(os.path.join(work, "results.json"), "w") as f:
            json.dump(results, f, indent=1)
    print("\n| run | requests | kills | answered once | lost | sent twice | where |\n|---|---|---|---|---|---|---|")
    for r in results:
        print("| %d | %d | %d | %d | %d | %d | %s |" % (
            r["run"], r["requests"], r["kills"], r["answered_once"], r["lost"], r["sent_twice"],
            "; ".join("%s: %s (kill %s ms after)" % (t["request"], t["where"], t["kill_ms_after_the_relay_took_it"])
                      for t in r["twice"]) or "-"))
    bad = any(r["lost"] or not r["finished"] or any(t["where"] == "after the mark" for t in r["twice"])
              for r in results)
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
