#!/usr/bin/python3
"""The mail road as a user lives with it, live: Vindalex.exe under Wine with
answers going to a relay on loopback whose replies the test decides.

1. One run, everything at once:
   - the owner writes 16 real requests at once, then one every 15 s, 4 times:
     every request is answered once, each answer threaded under its request
     (In-Reply-To, References);
   - a responder sends back the text of every answer it gets, in the
     request's thread: held to a few answers, told once, and the log says so;
   - automatic mail of every kind (Auto-Submitted, Precedence, List-Id) gets
     no answer;
   - the relay answers 450 for one domain for a while: the other answers go
     meanwhile, the log names the answer that waits (recipient, subject, the
     undeliverable folder) while it waits, and once the relay takes it, it
     goes once;
   - the relay drops the connection before its final reply to one answer:
     it reaches the relay at most twice, is set aside, the log says so, and
     the owner is told by mail, once;
   - the relay refuses one answer (550): set aside, logged, the owner told
     by mail, once;
   - a friend's mail with attachment names in several charsets is
     forwarded to the owner with the names' letters kept and distinct names
     distinct.
2. The accepted list empty: the owner writing its domain in capitals gets
   its mail; the local part in capitals is someone else, refused at the
   address as written; a sender whose address has letters outside ASCII
   gets nothing at all; a relay that refuses the owner too: the notice of an
   undeliverable answer, itself undeliverable, brings no notice of its own.
3. On an accepted list, the domain in any letter case is the same address,
   the local part is not.
After each run the Maildir holds every delivered message byte for byte.
"""
import email
import email.policy
import os
import sys
import time

root = os.environ["VX_SOURCE_ROOT"]
sys.path.insert(0, os.path.join(root, "testsupport", "python"))
sys.path.insert(0, os.path.join(root, "core", "tests"))
from mail_attack_table import (ATTACHMENT_NAMES, FORWARD, OWNER, Row, message, named_attachments,  # noqa: E402
                               raw_message)
from vxassistant import KEY, attached, regedit  # noqa: E402
from vxtest import check, picky_relay, run_in_build_folder, wait_for, wait_settled  # noqa: E402

SLOW = "someone@slow.example"
DROPPED = "dropped@example.org"
REFUSED = "nobody@refused.example"
LOOP = "loop@example.org"
NOTICE_SUBJECT = "Undeliverable:"


def parsed(content):
    return email.message_from_bytes(content, policy=email.policy.default)


def deliveries(received, address):
    """The messages the relay took for address (letter case as the test wrote it)."""
    return [parsed(c) for _, rcpts, c in list(received) if address in rcpts]


def notices(received):
    """The owner's notices of undeliverable answers: (subject, text)."""
    out = []
    for m in deliveries(received, OWNER):
        if str(m["Subject"]).startswith(NOTICE_SUBJECT):
            body = m.get_body(preferencelist=("plain",))
            out.append((str(m["Subject"]), body.get_content() if body else "", str(m["Auto-Submitted"])))
    return out


def aside(row):
    folder = os.path.join(row.a.outbox, ".Undeliverable", "new")
    return sorted(os.listdir(folder)) if os.path.isdir(folder) else []


def client_log(row):
    """What the mail client logged (reads it could not hand over, every answer queued or sent)."""
    path = os.path.join(row.a.maildir, "VxMail.log")
    return open(path, encoding="latin-1").read() if os.path.exists(path) else ""


def forget(work, row):
    """The accepted list and the run's mail profile go with the test."""
    regedit(work, '[%s\\Korvaneant1]\n"kVNumAddresses"=dword:00000000\n\n'
            '[-HKEY_CURRENT_USER\\Software\\Vindalex\\VxMail\\Profiles\\%s]\n' % (KEY, row.a.profile))


def everything_at_once(work):
    state = {"slow": True}

    def rule(stage, rcpt):
        if stage == "rcpt" and rcpt == SLOW and state["slow"]:
            return "450 4.2.0 mailbox busy, try later"
        if stage == "rcpt" and rcpt == REFUSED:
            return "550 5.1.1 no such user here"
        if stage == "end" and rcpt == DROPPED:
            return "drop"
        return None

    with picky_relay(rule) as (port, received):
        row = Row(work, "Road%d" % os.getpid(), received, port)
        try:
            row.deliver(message("Slow <%s>" % SLOW, "Vindi, slow one", "What time is it?"),
                        message("Dropped <%s>" % DROPPED, "Vindi, dropped one", "What time is it?"),
                        message("Refused <%s>" % REFUSED, "Vindi, refused one", "What time is it?"),
                        named_attachments("Friend <friend@example.org>", "Named files", "Files.", ATTACHMENT_NAMES),
                        message("Owner <%s>" % OWNER, "Vindi, forward", FORWARD))
            kinds = {"Auto-Submitted": "auto-replied", "Precedence": "bulk", "List-Id": "<users.lists.example.org>"}
            for k, (name, value) in enumerate(kinds.items()):
                row.deliver(message("Robot %d <robot%d@example.org>" % (k, k), "Vindi, what time is it?",
                                    "What time is it?", **{name.replace("-", "_"): value}))
            row.a.start()
            one_run(row, received, state)
        finally:
            row.a.stop()
            forget(work, row)
        check(not row.kept(), "every message of the Maildir as delivered: changed or lost %r" % row.kept())


def one_run(row, received, state):
    # The owner's batch, then a request every 15 s (a person's pace), and a
    # responder answering every answer, together.
    asked = []
    row.deliver(message("Loop <%s>" % LOOP, "Vindi, help", "Help, please."))
    seen = [0]

    def ask(k):
        m = message("Owner <%s>" % OWNER, "Vindi, the time %d" % k, "What time is it?")
        asked.append(str(m["Message-ID"]))
        row.deliver(m)

    def answer_the_answers():
        got = deliveries(received, LOOP)
        while seen[0] < len(got):
            answer = got[seen[0]]
            seen[0] += 1
            text = answer.get_body(preferencelist=("plain",)).get_content()
            row.deliver(message("Loop <%s>" % LOOP, "Re: Vindi, help", text,
                                In_Reply_To=str(answer["Message-ID"]), References=str(answer["Message-ID"])))

    for k in range(16):
        ask(k)
    for k in range(16, 20):
        end = time.time() + 15
        while time.time() < end:
            answer_the_answers()
            time.sleep(0.2)
        ask(k)

    def owner_answered():
        answer_the_answers()
        return set(asked) <= {str(m["In-Reply-To"]) for m in deliveries(received, OWNER)}

    check(wait_for(owner_answered, 180), "the owner's 20 requests all answered within 180 s")
    log = row.a.log()
    # While the one domain gets 450: the others went, the log names the one that waits.
    check(wait_for(lambda: SLOW in row.a.log() and "still waits" in row.a.log(), 120),
          "the log names the answer to %s that still waits: %s" % (SLOW, row.a.log()[-1500:]))
    log = row.a.log()
    waits = [l for l in log.splitlines() if SLOW in l and "still waits" in l]
    check(waits and 'subject "' in waits[0] and ".Undeliverable" in waits[0],
          "the waiting line names the subject and the undeliverable folder: %r" % waits)
    check(not deliveries(received, SLOW), "nothing reached %s while its domain got 450" % SLOW)
    state["slow"] = False
    check(wait_for(lambda: deliveries(received, SLOW), 120), "the answer to %s went once the relay took it" % SLOW)
    check(wait_for(lambda: len(aside(row)) >= 2 and len(notices(received)) >= 2, 120),
          "the dropped and the refused answers set aside and the owner told: aside %r, notices %r"
          % (aside(row), notices(received)))
    wait_settled(received, 10, 120)
    log = row.a.log()

    # The owner: every request answered once, under its request.
    answers = [m for m in deliveries(received, OWNER) if str(m["In-Reply-To"]) in asked]
    per_request = [sum(1 for m in answers if str(m["In-Reply-To"]) == i) for i in asked]
    check(per_request == [1] * 20, "answers per owner request: %s" % per_request)
    check(all(str(m["In-Reply-To"]) in str(m["References"]).split() for m in answers),
          "every answer's References name its request")

    # The responder: held, told once, logged.
    loop_answers = deliveries(received, LOOP)
    told = [m for m in loop_answers if str(m["Subject"]).startswith("Your requests wait")]
    check(2 <= len(loop_answers) <= 7 and len(told) == 1,
          "answers to the responder %d (told once: %d)" % (len(loop_answers), len(told)))
    check("within seconds of each answer" in log, "the log says the responder's answers pause")

    # Automatic mail: no answer.
    robots = [k for k in range(3) if deliveries(received, "robot%d@example.org" % k)]
    check(not robots, "automatic mail answered: %s" % robots)

    # Each answer once; the dropped one at most twice.
    check(len(deliveries(received, SLOW)) == 1, "the answer to %s delivered %d times"
          % (SLOW, len(deliveries(received, SLOW))))
    check(1 <= len(deliveries(received, DROPPED)) <= 2, "the answer whose final reply was dropped reached the "
          "relay %d times" % len(deliveries(received, DROPPED)))
    check(not deliveries(received, REFUSED), "the refused answer never counted as delivered")
    check(len(aside(row)) == 2, "two answers set aside: %r" % aside(row))
    gone = [l for l in log.splitlines() if "cannot be delivered" in l]
    for address, why in ((DROPPED, "never confirmed"), (REFUSED, "550")):
        lines = [l for l in gone if address in l]
        check(len(lines) == 1 and why in lines[0] and ".Undeliverable" in lines[0],
              "the log tells once why the answer to %s cannot go: %r" % (address, lines))
    # The owner is told by mail, once per answer, in a mail no responder answers.
    told = notices(received)
    for address in (DROPPED, REFUSED):
        about = [n for n in told if address in n[1]]
        check(len(about) == 1 and "auto-generated" in about[0][2],
              "one notice to the owner about the answer to %s: %r" % (address, about))
    check(len(told) == 2, "notices to the owner: %r" % [n[0] for n in told])

    # Attachment names keep their letters; distinct names stay distinct.
    forwarded = [p.get_filename() for m in deliveries(received, OWNER) for p in m.iter_attachments()
                 if p.get_payload(decode=True).startswith(b"file ")]
    check(len(forwarded) == len(ATTACHMENT_NAMES), "every named file forwarded: %r" % forwarded)
    check(len(set(forwarded)) == len(forwarded), "distinct names stay distinct: %r" % forwarded)
    for letters in ("\uff1c", "\uff02", "\uff5c", "r\u00e9sum\u00e9", "\u041f\u0440\u0438\u0432\u0435\u0442",
                    "\u65e5\u672c\u8a9e"):
        check(any(letters in (n or "") for n in forwarded), "a forwarded name keeps %r: %r" % (letters, forwarded))


def owner_and_strangers_as_written(work):
    """The accepted list empty: the owner writing the domain in capitals is
    the owner; the local part in capitals is someone else, refused where it
    wrote from; an address with letters outside ASCII gets nothing at all.
    The relay refuses a stranger's refusal and the owner's own address: the
    notice of the one, itself undeliverable, brings no notice of its own."""
    owner_caps, stranger_caps = "vindi@LOCALHOST", "VINDI@localhost"

    def rule(stage, rcpt):
        if stage == "rcpt" and rcpt in (REFUSED, OWNER):
            return "550 5.1.1 no such user here"
        return None

    marker = os.urandom(16).hex().encode()
    with picky_relay(rule) as (port, received):
        row = Row(work, "RoadOwner%d" % os.getpid(), received, port)
        try:
            row.deliver(message("Friend <friend@example.org>", "Photos", "As promised.", attachment=marker * 64),
                        message("Owner <%s>" % owner_caps, "Vindi, my mail", FORWARD),
                        message("Owner <%s>" % stranger_caps, "Vindi, my mail too", FORWARD),
                        raw_message("Owner <v\u00edndi@localhost>", "Vindi, my mail three", FORWARD),
                        message("Refused <%s>" % REFUSED, "Vindi, my mail four", FORWARD))
            row.a.start()
            # One bound for all three, each named when it is not met, with
            # what the program and its mail client said meanwhile.
            waits = [("the owner answered", lambda: deliveries(received, owner_caps)),
                     ("the stranger answered", lambda: deliveries(received, stranger_caps)),
                     ("two mails set aside", lambda: len(aside(row)) >= 2)]
            wait_for(lambda: all(met() for _, met in waits), 240)
            missing = [what for what, met in waits if not met()]
            check(not missing, "within 240 s, not met: %s; received %r, aside %r; the program's log:\n%s\n"
                  "the mail client's log:\n%s" % (", ".join(missing), [r for _, r, _ in received], aside(row),
                                                  row.a.log()[-3000:], client_log(row)[-2000:]))
            check(wait_for(lambda: row.read("Vindi, my mail three"), 120), "the non-ASCII sender's mail read")
            wait_settled(received, 15, 120)
            log = row.a.log()
        finally:
            row.a.stop()
            forget(work, row)
    check(not row.kept(), "every message of the Maildir as delivered: changed or lost %r" % row.kept())
    owner = deliveries(received, owner_caps)
    check(any(attached(m, marker) for m in owner), "the owner writing its domain in capitals got its mail: %r"
          % [str(m["Subject"]) for m in owner])
    stranger = [str(m["Subject"]) for m in deliveries(received, stranger_caps)]
    check(stranger and all(s == "Request refused." for s in stranger) and
          not any(attached(m, marker) for m in deliveries(received, stranger_caps)),
          "the local part in capitals is someone else, refused where it wrote from: %r" % stranger)
    everyone = sorted({r for _, rcpts, _ in list(received) for r in rcpts})
    check(everyone == [stranger_caps, owner_caps], "mail went only to the addresses as written: %r" % everyone)
    # The refusal to the refused address is set aside, its notice to the
    # owner too, and that brings no notice of its own.
    check(len(aside(row)) == 2, "the refusal and its notice set aside, nothing more: %r" % aside(row))
    gone = [l for l in log.splitlines() if "cannot be delivered" in l]
    check(len(gone) == 2 and sum(OWNER in l for l in gone) == 1 and sum(REFUSED in l for l in gone) == 1,
          "the log tells of both once: %r" % gone)


def accepted_list_by_domain(work):
    """On the accepted list as boss@example.com: boss@EXAMPLE.COM is served,
    BOSS@example.com is not."""
    with picky_relay(lambda stage, rcpt: None) as (port, received):
        row = Row(work, "RoadList%d" % os.getpid(), received, port, accepted=["boss@example.com", OWNER])
        try:
            row.deliver(message("Boss <BOSS@example.com>", "Vindi, the time too", "What time is it?"),
                        message("Boss <boss@EXAMPLE.COM>", "Vindi, the time", "What time is it?"))
            row.a.start()
            check(wait_for(lambda: deliveries(received, "boss@EXAMPLE.COM") and
                           row.read("Vindi, the time too"), 240),
                  "the accepted sender answered and the other read: received %r" % [r for _, r, _ in received])
            wait_settled(received, 8, 60)
            log = row.a.log()
        finally:
            row.a.stop()
            forget(work, row)
    everyone = sorted({r for _, rcpts, _ in list(received) for r in rcpts})
    check(everyone == ["boss@EXAMPLE.COM"], "served: boss@EXAMPLE.COM only, got %r" % everyone)
    check("unauthorized user. (BOSS@example.com)" in log, "the log names the sender not served: %r" % log[-800:])


def main(work):
    try:
        everything_at_once(os.path.join(work, "road"))
        owner_and_strangers_as_written(os.path.join(work, "owner"))
        accepted_list_by_domain(os.path.join(work, "list"))
    except AssertionError as e:
        check(False, str(e))


if __name__ == "__main__":
    run_in_build_folder("mail_road_journey", main, "mail road journey ok")
