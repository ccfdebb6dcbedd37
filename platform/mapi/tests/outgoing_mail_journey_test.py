#!/usr/bin/python3
"""Vindalex.exe live under Wine, its answers going to a real SMTP server
(aiosmtpd) on loopback, the mail written and read by Python's email package.

1. Whose bounces an answer brings, and the names it carries: the owner's
   answers (a forward, an explanation) go with the owner's address as
   envelope sender; automatic answers to others (a refusal, an explanation)
   and the notice of an answer the relay refused go with the null sender
   (MAIL FROM:<>). A friend's attachments whose names hold bidirectional
   controls (UTF-8, RFC 2231, encoded words) are forwarded under their
   names without them. VxMail.log has a line for each attempt; a log at
   its bound is kept as VxMail.log.old and begun again.
2. The hand-off to the relay, the program ending (as a kill would) at each
   step of one answer's way out, then started again: ended after the claim
   and before the relay took it, the answer goes once; ended after the mark
   that the relay took it, it is not sent again; ended in the instant
   between the relay's 250 and the mark, it goes again (never lost).
"""
import email
import email.policy
import email.utils
import mailbox
import os
import re
import sys
import time
from email.message import EmailMessage

root = os.environ["VX_SOURCE_ROOT"]
sys.path.insert(0, os.path.join(root, "testsupport", "python"))
from vxassistant import Assistant, regedit  # noqa: E402
from vxtest import check, free_port, run_in_build_folder, wait_for, wait_settled  # noqa: E402

OWNER = "vindi@localhost"
FORWARD = "Please send me all unread messages with attachments."
REFUSED = "nobody@refused.example"
# U+202A-U+202E and U+2066-U+2069.
BIDI = re.compile("[\u202a-\u202e\u2066-\u2069]")
# (Content-Disposition as a sender's program writes it, the name it must arrive under)
NAMES = [
    ('attachment; filename="\u202egnp.bat"', "gnp.bat"),
    ("attachment; filename*=utf-8''photo%E2%80%AEgnp.bat", "photognp.bat"),
    ('attachment; filename="=?utf-8?B?4oGnc2NyZWVu4oGpZ3BqLmV4ZQ==?="', "screengpj.exe"),
    ("attachment; filename*=utf-8''r%C3%A9sum%C3%A9%E2%80%AA.txt", "r\u00e9sum\u00e9.txt"),
]


class Relay:
    """aiosmtpd on a free loopback port: every message it takes, with its
    envelope sender; one address refused for good."""

    def __init__(self):
        from aiosmtpd.controller import Controller
        self.received = []
        outer = self

        class Handler:
            async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
                if address.lower() == REFUSED:
                    return "550 5.1.1 no such user here"
                envelope.rcpt_tos.append(address)
                return "250 OK"

            async def handle_DATA(self, server, session, envelope):
                outer.received.append((envelope.mail_from, [r.lower() for r in envelope.rcpt_tos], envelope.content))
                return "250 OK"

        self.port = free_port()
        self.controller = Controller(Handler(), hostname="127.0.0.1", port=self.port, ready_timeout=120)

    def __enter__(self):
        self.controller.start()
        return self

    def __exit__(self, *exc):
        self.controller.stop()

    def to(self, address):
        """(envelope sender, parsed message) of each message taken for address."""
        return [(sender, email.message_from_bytes(content, policy=email.policy.default))
                for sender, rcpts, content in list(self.received) if address in rcpts]


def message(sender, subject, text):
    m = EmailMessage()
    m["From"] = sender
    m["To"] = OWNER
    m["Subject"] = subject
    m["Date"] = email.utils.formatdate(localtime=True)
    m["Message-ID"] = email.utils.make_msgid()
    m.set_content(text)
    return m


def named_attachments(sender, subject, dispositions):
    """A mail with one attachment per Content-Disposition, written as bytes
    (a raw UTF-8 name stays as it is), file k holding "file k"."""
    import base64
    parts = "--B\r\nContent-Type: text/plain; charset=utf-8\r\n\r\nThe files.\r\n"
    for k, disposition in enumerate(dispositions):
        parts += ("--B\r\nContent-Type: application/octet-stream\r\nContent-Disposition: %s\r\n"
                  "Content-Transfer-Encoding: base64\r\n\r\n%s\r\n"
                  % (disposition, base64.b64encode(b"file %d" % k).decode()))
    return ("From: %s\r\nTo: %s\r\nSubject: %s\r\nDate: %s\r\nMessage-ID: %s\r\nMIME-Version: 1.0\r\n"
            "Content-Type: multipart/mixed; boundary=\"B\"\r\n\r\n%s--B--\r\n"
            % (sender, OWNER, subject, email.utils.formatdate(localtime=True), email.utils.make_msgid(),
               parts)).encode("utf-8")


def provider_log(a):
    path = os.path.join(a.maildir, "VxMail.log")
    return open(path, encoding="utf-8", errors="replace").read() if os.path.exists(path) else ""


def forget(work, a):
    regedit(work, "[-HKEY_CURRENT_USER\\Software\\Vindalex\\VxMail\\Profiles\\%s]\n" % a.profile)


def null(sender):
    return sender in ("", "<>")


def envelopes_and_names(work):
    with Relay() as relay:
        a = Assistant(os.path.join(work, "envelopes"), "Envelopes", "Vindi", relay.port, OWNER)
        store = mailbox.Maildir(a.maildir, create=False)
        store.add(named_attachments("Friend <friend@example.org>", "Named files", [d for d, _ in NAMES]))
        store.add(message("Owner <%s>" % OWNER, "Vindi, forward", FORWARD))
        store.add(message("Owner <%s>" % OWNER, "Vindi, owner's odd line", "zork qqq blorf"))
        store.add(message("Stranger <stranger@example.org>", "Vindi, my mail", "Send me my new mail."))
        store.add(message("Other <other@example.org>", "Vindi, odd line", "zork qqq blorf"))
        store.add(message("Nobody <%s>" % REFUSED, "Vindi, from nowhere", "zork qqq blorf"))
        # A log at its bound: the next line begins a new one, the old kept once.
        filler = b"2020-01-01 00:00:00 an earlier line\r\n" * 30000
        with open(os.path.join(a.maildir, "VxMail.log"), "wb") as f:
            f.write(filler)
        a.start()
        try:
            def owner_has(prefix):
                return [(s, m) for s, m in relay.to(OWNER) if str(m["Subject"]).startswith(prefix)]
            done = wait_for(lambda: owner_has("FW: ") and owner_has("Undeliverable:") and len(relay.to(OWNER)) >= 3
                            and relay.to("stranger@example.org") and relay.to("other@example.org"), 300)
            wait_settled(relay.received, 8, 120)
        finally:
            check(a.stop(), "the program ends after WM_CLOSE")
            forget(work, a)
        check(done, "every answer reached the relay: %r" % [(s, r, email.message_from_bytes(c)["Subject"])
                                                           for s, r, c in relay.received])
        # The owner's answers keep the owner's address; the notice does not.
        for sender, m in relay.to(OWNER):
            subject = str(m["Subject"])
            notice = subject.startswith("Undeliverable:")
            check(null(sender) if notice else sender == OWNER,
                  "envelope sender of %r to the owner: %r" % (subject, sender))
        for stranger in ("stranger@example.org", "other@example.org"):
            for sender, m in relay.to(stranger):
                check(null(sender), "automatic answer %r to %s: envelope sender %r, not the null sender"
                      % (str(m["Subject"]), stranger, sender))
                check(str(m["Auto-Submitted"]) == "auto-replied", "answer to %s marked %r"
                      % (stranger, str(m["Auto-Submitted"])))
        # Nothing of the outbox's own fields goes on the wire.
        for _, _, content in relay.received:
            check(not re.search(rb"(?im)^(return-path|x-vxmail-answer|bcc):", content.split(b"\r\n\r\n")[0]),
                  "a field of the outbox's copy went out: %r" % content[:400])
        # The forwarded names, without their controls.
        forwards = [m for _, m in relay.to(OWNER) if str(m["Subject"]).startswith("FW: ")]
        names = sorted(p.get_filename() or "" for m in forwards for p in m.iter_attachments())
        check(names == sorted(n for _, n in NAMES), "forwarded names %r, expected %r"
              % (names, sorted(n for _, n in NAMES)))
        check(not any(BIDI.search(n) for n in names), "a bidirectional control in a name: %r" % names)
        # One line a send attempt: each message the relay took, and the refused one.
        log = provider_log(a)
        sent = re.findall(r"^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d Outbox: message \S+ sent: Mail to (\S+) \(subject .*\), "
                          r"the relay 127\.0\.0\.1:%d took it \(250" % relay.port, log, re.M)
        check(len(sent) == len(relay.received), "VxMail.log has %d sent lines for %d messages taken:\n%s"
              % (len(sent), len(relay.received), log))
        with open(os.path.join(a.maildir, "VxMail.log.old"), "rb") as f:
            check(f.read() == filler, "the full log was kept whole as VxMail.log.old")
        check(len(log) < 64 * 1024 and "an earlier line" not in log, "VxMail.log began again: %d bytes" % len(log))
        check(re.search(r"Outbox: message \S+ cannot be sent \(the relay 127\.0\.0\.1:%d refused it: rcpt 550"
                        % relay.port, log), "VxMail.log names the refused answer:\n%s" % log)
        print("envelopes: %s" % sorted((r[0], s) for s, r, _ in relay.received))


def outbox_left(a):
    """Files in the outbox's queue and sending folders."""
    left = {}
    for folder in ("new", ".Sending", ".Relayed", "tmp"):
        path = os.path.join(a.outbox, folder)
        left[folder] = sorted(os.listdir(path)) if os.path.isdir(path) else []
    return left


def ended_at_each_step_of_the_hand_off(work):
    # (step the program ends at, times the answer reaches the relay in all, what VxMail.log says after)
    steps = [
        ("claimed", 1, "was being sent when its program ended"),
        ("relay-accepted", 2, "was being sent when its program ended"),
        ("relay-marked", 1, "had been taken by the relay before its program ended"),
    ]
    for step, times, logged in steps:
        with Relay() as relay:
            a = Assistant(os.path.join(work, step), "HandOff" + step.replace("-", ""), "Vindi", relay.port, OWNER)
            store = mailbox.Maildir(a.maildir, create=False)
            request = message("Owner <%s>" % OWNER, "Vindi, a line", "zork qqq blorf")
            store.add(request)
            os.environ["VINDALEX_TEST_STOP"] = step
            try:
                a.start()
            finally:
                del os.environ["VINDALEX_TEST_STOP"]
            try:
                code = a.proc.wait(timeout=240)
            except Exception:
                a.proc.kill()
                code = None
            check(code == 86, "ended at %s: the run did not end at that step (exit code %r)" % (step, code))
            before = len(relay.to(OWNER))
            where = outbox_left(a)
            a.start()
            try:
                wait_for(lambda: len(relay.to(OWNER)) >= 1 and outbox_left(a) == {
                    "new": [], ".Sending": [], ".Relayed": [], "tmp": []}, 240)
                wait_settled(relay.received, 6, 60)   # an answer sent again would come meanwhile
            finally:
                check(a.stop(), "ended at %s: the program ends after WM_CLOSE" % step)
                forget(work, a)
            answers = [m for _, m in relay.to(OWNER) if str(m["In-Reply-To"]) == str(request["Message-ID"])]
            print("ended at %s: %d answer(s) at the relay before the restart, %d in all; left then %r"
                  % (step, before, len(answers), where))
            check(len(answers) == times, "ended at %s: the answer reached the relay %d time(s), not %d"
                  % (step, len(answers), times))
            check(outbox_left(a) == {"new": [], ".Sending": [], ".Relayed": [], "tmp": []},
                  "ended at %s: left in the outbox %r" % (step, outbox_left(a)))
            check(logged in provider_log(a), "ended at %s: VxMail.log does not say it %s:\n%s"
                  % (step, logged, provider_log(a)))


def body(work):
    envelopes_and_names(work)
    ended_at_each_step_of_the_hand_off(work)


if __name__ == "__main__":
    run_in_build_folder("vxmail_outgoing_journey", body, "outgoing mail: all checks passed")
