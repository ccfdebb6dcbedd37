#!/usr/bin/python3
"""The peer of the engine benchmark's forward (not a test): a responder written
with Python's mailbox and email packages forwards the ten new mails of a box
that holds 10,000 read ones, in the same way - each unread mail found, read,
marked seen and forwarded into an outbox Maildir. Prints its time (median of
five rounds, as the engine benchmark does).
usage: forward_peer.py [read-mails]"""
import email.message
import email.policy
import mailbox
import os
import sys
import tempfile
import time

READ = int(sys.argv[1]) if len(sys.argv) > 1 else 10000
NEW = 10
ROUNDS = 5


def request(i):
    return ("From: Sender %d <sender%d@example.org>\r\nTo: vindi@localhost\r\nSubject: Vindi request %d\r\n"
            "Date: Thu, 10 Dec 2026 12:00:00 +0000\r\nMessage-ID: <%d@bench.example>\r\n"
            "Content-Type: text/plain; charset=us-ascii\r\n\r\nsend me new mail\r\n" % (i, i, i, i)).encode()


def forward(box_path, outbox):
    box = mailbox.Maildir(box_path, factory=None, create=False)
    forwarded = 0
    for key in box.keys():
        # The flags are in the file's name: only unread mail is opened.
        subpath = box._lookup(key)
        if subpath.startswith("cur") and "S" in subpath.rsplit(":2,", 1)[-1]:
            continue
        with box.get_file(key) as f:
            msg = email.message_from_binary_file(f, policy=email.policy.default)
        # Marked seen as mail clients do it: a rename into cur/ with the flag.
        name, _, flags = os.path.basename(subpath).partition(":2,")
        os.rename(os.path.join(box_path, subpath),
                  os.path.join(box_path, "cur", name + ":2," + "".join(sorted(set(flags + "S")))))
        fwd = email.message.EmailMessage()
        fwd["To"] = "owner@example.org"
        fwd["From"] = "Vindi <vindi@localhost>"
        fwd["Subject"] = "Fwd: " + str(msg["Subject"])
        body = msg.get_body(preferencelist=("plain",))
        fwd.set_content(body.get_content() if body is not None else "")
        outbox.add(fwd)
        forwarded += 1
    return forwarded


def main():
    with tempfile.TemporaryDirectory() as work:
        box_path = os.path.join(work, "Maildir")
        mailbox.Maildir(box_path, create=True)
        outbox = mailbox.Maildir(os.path.join(work, "Outbox"), create=True)
        for i in range(READ):
            path = os.path.join(box_path, "cur", "%d.M%dP2.bench:2,S" % (1600000000 + i, i))
            with open(path, "wb") as f:
                f.write(b"From: old@example.org\r\nSubject: old mail\r\n\r\nread long ago\r\n")
        times = []
        next_id = 0
        for _ in range(ROUNDS):
            for _ in range(NEW):
                with open(os.path.join(box_path, "new", "%d.M%dP1.bench" % (1700000000 + next_id, next_id)), "wb") as f:
                    f.write(request(next_id))
                next_id += 1
            t0 = time.perf_counter()
            n = forward(box_path, outbox)
            times.append((time.perf_counter() - t0) * 1000)
            if n != NEW:
                print("forwarded %d of %d" % (n, NEW))
                return 1
        times.sort()
        print("Python mailbox/email responder: forward of %d new mails among %d in %.1f ms (median of %d, worst %.1f)"
              % (NEW, READ, times[len(times) // 2], ROUNDS, times[-1]))
    return 0


if __name__ == "__main__":
    sys.exit(main())
