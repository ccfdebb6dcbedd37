#!/usr/bin/python3
"""Two programs on one outbox, each in a Wine prefix of its own (each with its
own Wine server, so nothing a server keeps fences the other): two copies of
the Simple MAPI probe, one per prefix, whose profiles name the same Outbox
folder, queue mail into it and send what it holds. Every message reaches the
relay (a real SMTP server, aiosmtpd) once:
  - with the relay up, both sending at once;
  - with the relay flapping (closing every fifth connection before its
    greeting), so that both keep taking the same waiting messages up again.

usage: shared_outbox_test.py PROBE.exe   (run by CTest inside the Wine session)
"""
import email
import os
import subprocess
import sys
import time
from email import policy

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..",
                                "testsupport", "python"))
from vxtest import ROOT, WINE_RUN, check, relay_switch, run_checks, smtp_server, winpath  # noqa: E402

PROBE = sys.argv[1]
PER_PROGRAM = 30


def flapping_front(target_port, flapping):
    """A loopback port in front of the relay: each connection is passed
    through to target_port, or, when flapping, every fifth one is closed at
    once, before the relay could greet. By connection, not by the clock: the
    senders' pauses after a failure (5 s, doubling) could fall in step with
    timed turns and meet a closed relay every time. Yields the port."""
    taken = [0]

    def target():
        taken[0] += 1
        return None if flapping and taken[0] % 5 == 1 else target_port

    return relay_switch(target)


def in_prefix(env_file, *args, timeout=600):
    """Runs the probe in the Wine session whose environment file is env_file."""
    return subprocess.Popen([WINE_RUN, PROBE] + list(args), env=dict(os.environ, VX_WINE_ENV=env_file),
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE)


def write_message_file(path, subject):
    with open(path, "w", encoding="ascii") as f:
        f.write("to=someone@example.org\nsubject=%s\ntext=one of many\r\n" % subject)


def both_send(work, prefixes, outbox, port, tag):
    """Each prefix's probe queues PER_PROGRAM messages of its own into the one
    outbox and sends until it is empty: their subjects."""
    runs, subjects = [], []
    for name, env_file in prefixes:
        message_files = []
        for k in range(PER_PROGRAM):
            subject = "%s %s %d" % (tag, name, k)
            message_files.append(os.path.join(work, "%s-%s-%d.msg" % (tag, name, k)))
            write_message_file(message_files[-1], subject)
            subjects.append(subject)
        profile = "shared-%s-%d" % (name, os.getpid())
        r = subprocess.run([WINE_RUN, PROBE, "profile", profile, winpath(os.path.join(work, "Maildir-" + name)),
                            winpath(outbox), "assistant@example.com", "127.0.0.1:%d" % port, "-"],
                           env=dict(os.environ, VX_WINE_ENV=env_file), timeout=300)
        check(r.returncode == 0, "profile written in %s" % name)
        runs.append((name, in_prefix(env_file, "sendall", profile, winpath(outbox), "240",
                                     *[winpath(s) for s in message_files])))
    for name, proc in runs:
        try:
            out, err = proc.communicate(timeout=600)
        except subprocess.TimeoutExpired:
            proc.kill()
            out, err = proc.communicate()
            check(False, "the probe in %s did not end within 600 s" % name)
        text = out.decode("latin-1")
        check("left=0" in text and "rc=0" in text, "%s sent everything it queued: %r %r"
              % (name, text[-300:], err.decode("latin-1")[-500:]))
    return subjects


def run(work):
    outbox = os.path.join(work, "Outbox")
    # The second prefix, with its own Wine server; the first is the test's session.
    session = os.path.join(work, "wine-b")
    subprocess.run([os.path.join(ROOT, "scripts", "wine-session.sh"), "start", session], check=True,
                   stdout=subprocess.DEVNULL, timeout=600)
    first = os.environ.get("VX_WINE_ENV", os.path.join(os.environ["VX_BUILD_DIR"], "wine", "env"))
    prefixes = [("A", first), ("B", os.path.join(session, "env"))]
    try:
        for tag, flapping in (("up", False), ("flapping", True)):
            with smtp_server() as (relay, received):
                with flapping_front(relay, flapping) as port:
                    subjects = both_send(work, prefixes, outbox, port, tag)
                time.sleep(1)
                got = [str(email.message_from_bytes(c, policy=policy.default)["Subject"]) for _, _, c in received]
            twice = sorted(s for s in set(got) if got.count(s) > 1)
            never = sorted(set(subjects) - set(got))
            check(not twice and not never and len(got) == len(subjects),
                  "relay %s: %d messages from two prefixes, %d deliveries; twice: %s; never: %s"
                  % (tag, len(subjects), len(got), twice[:10], never[:10]))
            print("relay %s: %d messages, %d deliveries" % (tag, len(subjects), len(got)))
    finally:
        subprocess.run([os.path.join(ROOT, "scripts", "wine-session.sh"), "stop", session], timeout=300)


if __name__ == "__main__":
    run_checks("vxmail-shared-outbox-", run, "shared outbox ok")
