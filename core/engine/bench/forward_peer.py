#!/usr/bin/python3
"""The peer of the mail benchmarks (not a test): a mail responder written with
Python's mailbox and email packages, doing on its own copy of the box the work
Vindalex.exe does for the same mail, at the same mail tick:
 - every tick it lists the box and opens each unread mail it has not yet seen;
 - a mail from an accepted address whose subject names the assistant is a
   request: it is marked seen (a rename into cur/ with the flag, as mail
   clients do) and answered into the outbox Maildir, to its sender; "a summary of new messages" gets the
   sender and subject of each unread mail that is no request, "send me all
   unread messages" forwards each of them, one "FW: <subject>" mail each (the
   sender, the date and the text), and marks it seen;
 - any other mail stays unread, remembered as no request.
Runs until killed; writes "ready" to <ready file> once its first listing is
done.
usage: forward_peer.py <maildir> <outbox> <accepted addresses, comma-separated> <name> <tick ms> <ready file>"""
import email
import email.message
import email.policy
import email.utils
import mailbox
import os
import sys
import time


def listing(box):
    """(key, place in the box) of every mail: one look at the box, as
    mailbox.Maildir.keys() makes it."""
    box.keys()
    return list(box._toc.items())


def unread(subpath):
    return not (subpath.startswith("cur") and "S" in subpath.rsplit(":2,", 1)[-1])


def mark_seen(box_path, subpath):
    name, _, flags = os.path.basename(subpath).partition(":2,")
    os.rename(os.path.join(box_path, subpath),
              os.path.join(box_path, "cur", name + ":2," + "".join(sorted(set(flags + "S")))))


def text_of(msg):
    body = msg.get_body(preferencelist=("plain",))
    return body.get_content() if body is not None else ""


def answer(outbox, to, name, subject, text):
    a = email.message.EmailMessage()
    a["To"] = to
    a["From"] = "%s <%s>" % (name, to)
    a["Subject"] = subject
    a["Date"] = email.utils.formatdate(localtime=True)
    a["Message-ID"] = email.utils.make_msgid()
    a.set_content(text)
    outbox.add(a)


def read(box_path, subpath):
    with open(os.path.join(box_path, subpath), "rb") as f:
        return email.message_from_binary_file(f, policy=email.policy.default)


def others(box, box_path, requests):
    """Each unread mail that is no request, read afresh: (place, message)."""
    for key, subpath in listing(box):
        if key in requests or not unread(subpath):
            continue
        try:
            yield subpath, read(box_path, subpath)
        except FileNotFoundError:
            continue  # moved meanwhile by another program


def summary(box, box_path, requests):
    """A line for each unread mail that is no request: its sender and subject."""
    lines = ["%s: %s\r\n" % (m["From"], m["Subject"]) for _, m in others(box, box_path, requests)]
    return "".join(lines) or "No new messages.\r\n"


def forward_unread(box, box_path, outbox, to, name, requests):
    """Each unread mail that is no request forwarded, and marked seen."""
    for subpath, m in others(box, box_path, requests):
        sender_name, sender = email.utils.parseaddr(str(m["From"] or ""))
        answer(outbox, to, name, "FW: " + str(m["Subject"] or ""),
               "From: %s (%s)  On: %s\r\n------\r\n%s\r\n" % (sender_name, sender, m["Date"], text_of(m)))
        mark_seen(box_path, subpath)


def tick(box, box_path, outbox, accepted, name, not_requests):
    requests = {}
    for key, subpath in listing(box):
        if key in not_requests or not unread(subpath):
            continue
        try:
            msg = read(box_path, subpath)
        except FileNotFoundError:
            continue
        sender = email.utils.parseaddr(str(msg["From"] or ""))[1].lower()
        if sender in accepted and name.upper() in str(msg["Subject"] or "").upper():
            requests[key] = (subpath, msg, sender)
        else:
            not_requests.add(key)
    for key, (subpath, msg, sender) in requests.items():
        mark_seen(box_path, subpath)
    for key, (subpath, msg, sender) in requests.items():
        request = text_of(msg).lower()
        if "unread messages" in request:
            forward_unread(box, box_path, outbox, sender, name, requests)
        elif "summary" in request:
            answer(outbox, sender, name, "Summary of messages.", summary(box, box_path, requests))
        else:
            answer(outbox, sender, name, "RE: " + str(msg["Subject"] or ""), "Done.\r\n")


def main():
    if len(sys.argv) != 7:
        print(__doc__.split("usage: ")[1])
        return 2
    box_path, outbox_path, accepted, name, tick_ms, ready = sys.argv[1:]
    accepted = {a.strip().lower() for a in accepted.split(",")}
    box = mailbox.Maildir(box_path, factory=None, create=False)
    outbox = mailbox.Maildir(outbox_path, factory=None, create=False)
    not_requests = set()
    tick(box, box_path, outbox, accepted, name, not_requests)
    with open(ready, "w") as f:
        f.write("ready\n")
    while True:
        time.sleep(int(tick_ms) / 1000.0)
        tick(box, box_path, outbox, accepted, name, not_requests)


if __name__ == "__main__":
    sys.exit(main())
