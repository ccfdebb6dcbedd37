#!/usr/bin/python3
"""Simple MAPI over a Maildir against Linux mail tools.

Python's mailbox and email packages write the store; the Win32 probe reads, marks,
saves, deletes and sends through MAPI32.DLL under Wine; mailbox.Maildir then checks
the moves and flags, the email package parses what was sent, and a real SMTP server
(aiosmtpd) on a free loopback port receives the relayed mail.

usage: interop_test.py PROBE.exe   (run by CTest inside the Wine session)
"""
import email
import mailbox
import os
import subprocess
import sys
import time
from email import policy
from email.message import EmailMessage

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..",
                                "testsupport", "python"))
from vxtest import WINE_RUN, check, free_port, lazy_smtp_server, picky_relay, run_checks, smtp_server, wine_run, winpath  # noqa: E402

PROBE = sys.argv[1]


def probe(*args):
    _, lines = wine_run(PROBE, *args)
    result = {}
    for l in lines:
        k, _, v = l.partition("=")
        result.setdefault(k, []).append(v)
    return result


def unescape(s):
    out = bytearray()
    i = 0
    while i < len(s):
        if s[i] == "\\" and s[i + 1:i + 2] == "x":
            out.append(int(s[i + 2:i + 4], 16))
            i += 4
        else:
            out += s[i].encode("latin-1")
            i += 1
    return bytes(out)


def escape(text):
    # Message files are ANSI (windows-1252 under the test prefix); escape what is not printable.
    out = ""
    for b in text.encode("cp1252"):
        out += chr(b) if 32 <= b < 127 and b != 92 else "\\x%02X" % b
    return out


def write_message_file(path, **fields):
    with open(path, "w", encoding="ascii") as f:
        for key, values in fields.items():
            for v in values if isinstance(values, list) else [values]:
                f.write("%s=%s\n" % (key, escape(v)))


def rc(result):
    return int(result.get("rc", ["-1"])[-1])


def make_message(subject, body, sender="Jürgen Müller <juergen@example.org>", attachment=None):
    m = EmailMessage()
    m["From"] = sender
    m["To"] = "assistant@example.com"
    m["Subject"] = subject
    m["Date"] = email.utils.format_datetime(email.utils.localtime())
    m.set_content(body)
    if attachment:
        m.add_attachment(attachment[1], maintype="application", subtype="octet-stream", filename=attachment[0])
    return m


def main():
    run_checks("vxmail-interop-", run, "interop ok")


def run(work):
    store_path = os.path.join(work, "Maildir")
    outbox_path = os.path.join(work, "Outbox")
    box = mailbox.Maildir(store_path, create=True)
    k_plain = box.add(make_message("Grüße", "Hallo Vindalex,\nbitte antworten.\n"))
    time.sleep(0.05)
    k_attach = box.add(make_message("With file", "See attachment.\n", attachment=("data.bin", bytes(range(256)))))
    time.sleep(0.05)
    seen = mailbox.MaildirMessage(make_message("Already read", "old\n"))
    seen.set_subdir("cur")
    seen.add_flag("S")
    k_seen = box.add(seen)
    time.sleep(0.05)
    k_last = box.add(make_message("Last", "last\n", sender="no-from-name@example.org"))
    box.close()

    name = "interop-%d" % os.getpid()
    check(subprocess.run([WINE_RUN, PROBE, "profile", name, winpath(store_path), winpath(outbox_path),
                          "assistant@example.com", "-", "-"], timeout=300).returncode == 0, "profile written")

    # Identifiers are mailbox's keys; unread-only skips the seen one; FIFO = delivery order.
    ids = probe("list", name, hex(0x20 | 0x100 | 0x4000)).get("id", [])
    check(ids == [k_plain, k_attach, k_last], "unread FIFO listing %r" % ids)
    all_ids = probe("list", name, hex(0x100 | 0x4000)).get("id", [])
    check(all_ids == [k_plain, k_attach, k_seen, k_last], "full FIFO listing %r" % all_ids)

    # A peek leaves the mail in new/ without flags.
    r = probe("read", name, k_plain, hex(0x80))
    check(rc(r) == 0, "peek read rc")
    check(unescape(r["subject"][0]) == "Grüße".encode("cp1252"), "subject in the ANSI code page %r" % r.get("subject"))
    check(unescape(r["note"][0]) == b"Hallo Vindalex,\r\nbitte antworten.\r\n", "note text %r" % r.get("note"))
    check(unescape(r["from"][0]) == "Jürgen Müller|juergen@example.org".encode("cp1252"), "originator %r" % r.get("from"))
    check(len(r["date"][0]) == 16 and r["date"][0][4] == "/" and r["date"][0][13] == ":", "date form %r" % r["date"])
    box = mailbox.Maildir(store_path, create=False)
    check(box.get_message(k_plain).get_subdir() == "new", "peek leaves the message in new/")

    r = probe("read", name, k_attach, hex(0x80))
    check(r.get("file") == ["data.bin|" + bytes(range(256)).hex()], "attachment in a temporary file")

    # The sweep marks each message read and still finds the next one.
    r = probe("sweep", name, hex(0x20 | 0x100), "0")
    swept = [l.split("|")[0] for l in r.get("id", [])]
    check(swept == [k_plain, k_attach, k_last], "sweep continues after marking read %r" % swept)
    check(rc(r) == 16, "sweep ends with MAPI_E_NO_MESSAGES")
    box = mailbox.Maildir(store_path, create=False)
    for key in (k_plain, k_attach, k_last):
        msg = box.get_message(key)
        check(msg.get_subdir() == "cur" and "S" in msg.get_flags(), "%s moved to cur/ with S (%s, %s)" %
              (key, msg.get_subdir(), msg.get_flags()))
    check(probe("list", name, hex(0x20)).get("id") is None, "no unread mail left")

    # Saving: a new message mailbox can read, then deleting it.
    message_file = os.path.join(work, "save.msg")
    write_message_file(message_file, to="John <john@example.org>", subject="Saved café", text="draft body\r\n")
    r = probe("save", name, winpath(message_file))
    check(rc(r) == 0 and r.get("id"), "save rc %r" % r)
    saved = r.get("id", [""])[0]
    box = mailbox.Maildir(store_path, create=False)
    check(saved in box.keys(), "saved id is a mailbox key")
    if saved in box.keys():
        parsed = email.message_from_bytes(box.get_bytes(saved), policy=policy.default)
        check(parsed["Subject"] == "Saved café", "saved subject %r" % parsed["Subject"])
        check(rc(probe("delete", name, saved)) == 0, "delete rc")
        check(saved not in mailbox.Maildir(store_path, create=False).keys(), "deleted from the Maildir")

    check_replies(work, name, store_path, outbox_path)

    # Sending without a relay: into the outbox, readable by the email package.
    attach = os.path.join(work, "report.txt")
    with open(attach, "wb") as f:
        f.write(b"report line 1\r\nreport line 2\r\n")
    message_file = os.path.join(work, "send.msg")
    write_message_file(message_file, to=["SMTP:john@example.org", "anna@example.net"], bcc="hidden@example.org",
               subject="Antwort: Grüße €", text="Danke für die Nachricht.\r\n.dot line\r\n",
               attach=winpath(attach), **{"from": "Vindalex Assistant"})
    check(rc(probe("send", name, winpath(message_file))) == 0, "send into the outbox")
    outbox = mailbox.Maildir(outbox_path, create=False)
    keys = outbox.keys()
    check(len(keys) == 1, "one message in the outbox")
    if keys:
        sent = email.message_from_bytes(outbox.get_bytes(keys[0]), policy=policy.default)
        check_sent(sent, "outbox")
        check("hidden@example.org" in str(sent.get("Bcc", "")), "outbox copy keeps the blind copy")
        outbox.remove(keys[0])

    # Through a real SMTP server.
    with smtp_server() as (port, received):
        relay = name + "-smtp"
        subprocess.run([WINE_RUN, PROBE, "profile", relay, winpath(store_path), winpath(outbox_path),
                        "assistant@example.com", "127.0.0.1:%d" % port, "-"], timeout=300)
        check(rc(probe("send", relay, winpath(message_file))) == 0, "send through SMTP")
    check(len(received) == 1, "the server received one message")
    if received:
        mail_from, rcpts, content = received[0]
        check(mail_from == "assistant@example.com", "MAIL FROM %r" % mail_from)
        check(sorted(rcpts) == ["anna@example.net", "hidden@example.org", "john@example.org"], "RCPT TO %r" % rcpts)
        sent = email.message_from_bytes(content, policy=policy.default)
        check_sent(sent, "smtp")
        check(sent.get("Bcc") is None, "no Bcc header on the wire")
    check(mailbox.Maildir(outbox_path, create=False).keys() == [], "relayed mail leaves the outbox")

    # Relay down: sending only queues, so the call succeeds at once and the
    # mail waits in the outbox, which says why in the log beside the store.
    spare = free_port()
    down = name + "-down"
    subprocess.run([WINE_RUN, PROBE, "profile", down, winpath(store_path), winpath(outbox_path),
                    "assistant@example.com", "127.0.0.1:%d" % spare, "-"], timeout=300)
    check(rc(probe("send", down, winpath(message_file))) == 0, "a send to a dead relay is queued")
    kept = mailbox.Maildir(outbox_path, create=False)
    check(len(kept.keys()) == 1, "mail kept in the outbox when the relay is down")
    for k in kept.keys():
        check_sent(email.message_from_bytes(kept.get_bytes(k), policy=policy.default), "kept")
    check("waiting" in read_log(work), "the log says what waits: %r" % read_log(work)[-500:])
    # The relay comes back: the next logon (a restart) sends what waited, once.
    with smtp_server() as (port, received):
        subprocess.run([WINE_RUN, PROBE, "profile", down, winpath(store_path), winpath(outbox_path),
                        "assistant@example.com", "127.0.0.1:%d" % port, "-"], timeout=300)
        left = probe("flush", down, winpath(outbox_path), "120").get("left", ["?"])
        check(left == ["0"], "the waiting mail left the outbox after the restart: %r" % left)
        time.sleep(1)
    check(len(received) == 1, "the waiting mail reached the relay once: %d" % len(received))
    for _, _, content in received:
        check_sent(email.message_from_bytes(content, policy=policy.default), "resumed")

    # A relay that takes the connection and never answers, and one that answers
    # every reply after a pause: the send returns while the relay still holds
    # the connection, and the mail goes out once the slow relay has answered.
    with lazy_smtp_server(None) as (port, received, connections):
        silent = name + "-silent"
        subprocess.run([WINE_RUN, PROBE, "profile", silent, winpath(store_path), winpath(outbox_path),
                        "assistant@example.com", "127.0.0.1:%d" % port, "-"], timeout=300)
        check(rc(probe("send", silent, winpath(message_file))) == 0, "a send to a silent relay is queued")
        check(connections[0] >= 1 and not received, "the send returned while the silent relay held the "
              "connection (connections %d, received %d)" % (connections[0], len(received)))
    check(len(mailbox.Maildir(outbox_path, create=False).keys()) == 1, "the mail waits in the outbox")
    with lazy_smtp_server(1.5) as (port, received, connections):
        subprocess.run([WINE_RUN, PROBE, "profile", silent, winpath(store_path), winpath(outbox_path),
                        "assistant@example.com", "127.0.0.1:%d" % port, "-"], timeout=300)
        left = probe("flush", silent, winpath(outbox_path), "120").get("left", ["?"])
        check(left == ["0"] and len(received) == 1, "the slow relay got the waiting mail once: left %r, "
              "received %d" % (left, len(received)))
        for _, rcpts, content in received:
            check(sorted(rcpts) == ["anna@example.net", "hidden@example.org", "john@example.org"], "RCPT TO %r" % rcpts)
            check_sent(email.message_from_bytes(content, policy=policy.default), "slow")
    check(mailbox.Maildir(outbox_path, create=False).keys() == [], "nothing left in the outbox")
    one_message_holds_no_other(work, name, store_path, outbox_path)
    news_lines_fit_the_callers_buffer(work, name, store_path, outbox_path)


def one_message_holds_no_other(work, name, store_path, outbox_path):
    """A relay that answers 450 for one domain: the other message goes at
    once while that one waits its own pause. Then a relay that drops the
    connection before its answer to that message, every time: it reaches the
    relay at most twice, then goes to the outbox's ".Undeliverable" folder."""
    slow, fast = os.path.join(work, "slow.msg"), os.path.join(work, "fast.msg")
    write_message_file(slow, to="someone@slow.example", subject="Slow one", text="waits\r\n")
    write_message_file(fast, to="john@example.org", subject="Fast one", text="goes\r\n")

    def busy_domain(stage, rcpt):
        return "450 4.2.0 mailbox busy" if stage == "rcpt" and rcpt.endswith("@slow.example") else None

    picky = name + "-picky"
    with picky_relay(busy_domain) as (port, received):
        subprocess.run([WINE_RUN, PROBE, "profile", picky, winpath(store_path), winpath(outbox_path),
                        "assistant@example.com", "127.0.0.1:%d" % port, "-"], timeout=300)
        check(rc(probe("send", picky, winpath(slow))) == 0, "the slow one is queued")
        check(rc(probe("send", picky, winpath(fast))) == 0, "the fast one is queued")
        left = probe("flush", picky, winpath(outbox_path), "20").get("left", ["?"])
        got = [str(email.message_from_bytes(c, policy=policy.default)["Subject"]) for _, _, c in received]
        check(left == ["1"] and got == ["Fast one"], "the other message went while one domain got 450: left %r, "
              "the relay got %r" % (left, got))
    check("waits" in read_log(work) and "450" in read_log(work), "the log says which waits and why: %r"
          % read_log(work)[-600:])

    # Every message's final reply dropped: the notice to the profile's owner
    # of the one set aside cannot go either, and brings no notice of its own.
    with picky_relay(lambda stage, rcpt: "drop" if stage == "end" else None) as (port, received):
        subprocess.run([WINE_RUN, PROBE, "profile", picky, winpath(store_path), winpath(outbox_path),
                        "assistant@example.com", "127.0.0.1:%d" % port, "-"], timeout=300)
        left = probe("flush", picky, winpath(outbox_path), "120").get("left", ["?"])
        tries = [str(email.message_from_bytes(c, policy=policy.default)["Subject"]) for _, _, c in received]
    aside = mailbox.Maildir(os.path.join(outbox_path, ".Undeliverable"), create=False)
    set_aside = sorted(str(aside.get_message(k)["Subject"]) for k in aside.keys())
    check(left == ["0"] and 1 <= tries.count("Slow one") <= 2 and set_aside == ["Slow one", "Undeliverable: Slow one"],
          "a message the relay never confirms is sent at most twice and set aside, its notice too: left %r, "
          "the relay got %r, in .Undeliverable %r" % (left, tries, set_aside))
    check(1 <= tries.count("Undeliverable: Slow one") <= 2 and len(tries) <= 4,
          "the notice was tried, and nothing more: %r" % tries)
    for key in aside.keys():
        notice = email.message_from_bytes(aside.get_bytes(key), policy=policy.default)
        if str(notice["Subject"]).startswith("Undeliverable"):
            text = notice.get_content()
            check(notice["Auto-Submitted"] == "auto-generated" and notice["To"] == "assistant@example.com" and
                  "someone@slow.example" in text and "never confirmed" in text,
                  "the notice names the mail and why: %r" % aside.get_bytes(key)[:800])
    check("never confirmed" in read_log(work), "the log says why it was set aside: %r" % read_log(work)[-600:])
    for key in aside.keys():
        aside.remove(key)


def news_lines_fit_the_callers_buffer(work, name, store_path, outbox_path):
    """What the client tells of mail that cannot go, taken into the caller's
    buffer: a line longer than the buffer comes cut (marked "...") and the
    lines after it still come; a buffer with room gets each line whole."""
    subjects = ["Figures for the quarter, Grüße from the team", "A second mail"]
    message_files = []
    for k, subject in enumerate(subjects):
        message_files.append(os.path.join(work, "refused%d.msg" % k))
        write_message_file(message_files[-1], to="nobody%d@refused.example" % k, subject=subject, text="refused\r\n")

    def refuse(stage, rcpt):
        return "550 5.1.1 no such user" if stage == "rcpt" and rcpt.endswith("@refused.example") else None

    news = name + "-news"
    # (buffer size, whether the lines come cut)
    for size, cut in ((100, True), (4096, False)):
        with picky_relay(refuse) as (port, _):
            subprocess.run([WINE_RUN, PROBE, "profile", news, winpath(store_path), winpath(outbox_path),
                            "assistant@example.com", "127.0.0.1:%d" % port, "-"], timeout=300)
            r = probe("news", news, str(size), "2", "60", *[winpath(p) for p in message_files])
        lines = [unescape(l) for l in r.get("news", [])]
        check(rc(r) == 0 and "news-overflow" not in r, "news with a %d-byte buffer: %r" % (size, r))
        check(len(lines) == 2, "both lines came through a %d-byte buffer: %r" % (size, lines))
        for k, line in enumerate(lines):
            check(line.startswith(b"Mail to nobody%d@refused.example" % k), "line %d in its order: %r" % (k, line))
            check(len(line) + 2 <= size - 1, "line %d fits the buffer: %d bytes" % (k, len(line)))
            if cut:
                check(line.endswith(b"..."), "a line cut to fit is marked: %r" % line)
            else:
                check(subjects[k].encode("cp1252") in line and b"550" in line and line.endswith(b".") and
                      b"undeliverable folder" in line, "a line with room whole: %r" % line)
    aside = mailbox.Maildir(os.path.join(outbox_path, ".Undeliverable"), create=False)
    for key in aside.keys():
        aside.remove(key)


def check_replies(work, name, store_path, outbox_path):
    """A message's conversation, read, and given to the mail that answers it:
    the answer names it in In-Reply-To and References as the email package
    reads them. Ids that could start a header field of their own never reach
    what is sent."""
    def with_fields(message, fields):
        return message.as_bytes(policy=policy.SMTP).replace(b"\r\n\r\n", b"\r\n" + fields + b"\r\n\r\n", 1)

    box = mailbox.Maildir(store_path, create=False)
    first = make_message("Thread start", "one\n")
    first["Message-ID"] = "<start.1@example.org>"
    later = make_message("Re: Thread start", "two\n")
    later["Message-ID"] = "<later.2@example.org>"
    later["In-Reply-To"] = "<start.1@example.org>"
    later["References"] = "<start.1@example.org> <middle.1@example.org>"
    # A Message-ID with a field folded into it, one too long, and none.
    hostile = with_fields(make_message("Hostile id", "three\n"),
                          b"Message-ID: <x@y\r\n Bcc: victim@example.org>\r\nReferences: <ok.0@example.org>")
    too_long = with_fields(make_message("Long id", "four\n"), b"Message-ID: <" + b"x" * 300 + b"@example.org>")
    keys = {"first": box.add(first), "later": box.add(later), "hostile": box.add(hostile),
            "long": box.add(too_long), "none": box.add(make_message("No id", "five\n"))}
    box.close()

    expected = {
        "first": ("<start.1@example.org>", "<start.1@example.org>"),
        "later": ("<later.2@example.org>", "<start.1@example.org> <middle.1@example.org> <later.2@example.org>"),
        "hostile": None, "long": None, "none": None,
    }
    message_file = os.path.join(work, "reply.msg")
    for what, key in keys.items():
        r = probe("read", name, key, hex(0x80))
        conversation = unescape(r.get("conversation", ["?"])[0]).decode("latin-1")
        want = expected[what]
        check(conversation == (want[1] if want else "(null)"), "%s: conversation read %r" % (what, conversation))
        if not want:
            continue
        write_message_file(message_file, to="john@example.org", subject="Re: " + what, text="answer\r\n",
                           conversation=conversation)
        check(rc(probe("send", name, winpath(message_file))) == 0, "%s: the answer is sent" % what)
        outbox = mailbox.Maildir(outbox_path, create=False)
        for k in outbox.keys():
            sent = email.message_from_bytes(outbox.get_bytes(k), policy=policy.default)
            check(sent["In-Reply-To"] == want[0], "%s: In-Reply-To %r" % (what, sent["In-Reply-To"]))
            check(str(sent["References"]).split() == want[1].split(), "%s: References %r" % (what, sent["References"]))
            outbox.remove(k)

    # A caller's conversation with a field smuggled in after an id, inside
    # one, and inside one beside a good id: nothing but good ids reach the mail.
    for conversation, want in (("<a@b>\r\nBcc: victim@example.org", "<a@b>"),
                               ("<a@b\r\nBcc: victim@example.org>", None),
                               ("<a@b\r\nBcc: victim@example.org> <good@example.org>", "<good@example.org>")):
        write_message_file(message_file, to="john@example.org", subject="Re: smuggled", text="answer\r\n",
                           conversation=conversation)
        check(rc(probe("send", name, winpath(message_file))) == 0, "the answer with a smuggled field is sent")
        outbox = mailbox.Maildir(outbox_path, create=False)
        for k in outbox.keys():
            raw = outbox.get_bytes(k)
            sent = email.message_from_bytes(raw, policy=policy.default)
            check(b"victim" not in raw and sent["Bcc"] is None, "no smuggled field: %r" % raw[:600])
            check(sent["In-Reply-To"] == want, "In-Reply-To of a smuggled conversation %r" % sent["In-Reply-To"])
            outbox.remove(k)
    box = mailbox.Maildir(store_path, create=False)
    for key in keys.values():
        box.remove(key)
    box.close()


def read_log(work):
    try:
        with open(os.path.join(work, "Maildir", "VxMail.log"), encoding="latin-1") as f:
            return f.read()
    except OSError:
        return ""


def check_sent(sent, where):
    check(sent["Subject"] == "Antwort: Grüße €", "%s subject %r" % (where, sent["Subject"]))
    check(sent["From"].addresses[0].addr_spec == "assistant@example.com", "%s from address" % where)
    check(sent["From"].addresses[0].display_name == "Vindalex Assistant", "%s from name %r" % (where, sent["From"]))
    check([a.addr_spec for a in sent["To"].addresses] == ["john@example.org", "anna@example.net"], "%s to" % where)
    check(sent["Message-ID"] and sent["Date"] is not None, "%s Date and Message-ID" % where)
    body = sent.get_body(preferencelist=("plain",))
    text = body.get_content().replace("\r\n", "\n") if body else None
    check(text == "Danke für die Nachricht.\n.dot line\n", "%s body %r" % (where, text))
    files = list(sent.iter_attachments())
    check(len(files) == 1 and files[0].get_filename() == "report.txt" and
          files[0].get_payload(decode=True) == b"report line 1\r\nreport line 2\r\n",
          "%s attachment %r" % (where, [(f.get_filename(), f.get_payload(decode=True)) for f in files]))


if __name__ == "__main__":
    main()
