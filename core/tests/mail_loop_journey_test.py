#!/usr/bin/python3
"""A mail loop live: Vindalex.exe under Wine, answers going to a real SMTP
server (aiosmtpd) on loopback. A responder answers every mail it gets from
the assistant - answers and notices alike, Auto-Submitted or not - with a
fresh request ("Vindi, what time is it?" as subject and text, no thread), as
fast as it can. Beside it the owner writes at a person's pace.

- The responder gets a few answers, then one notice (marked automatic) that
  its answers pause, why and until when; nothing more while it keeps going.
- Every request of the responder not answered has its line in Vindalex.log.
- The owner's requests are all answered once, also those written while the
  loop runs and while it pauses, and one behind a burst of the responder's
  requests during its pause (the time each answer took is printed).
"""
import os
import sys
import time

root = os.environ["VX_SOURCE_ROOT"]
sys.path.insert(0, os.path.join(root, "testsupport", "python"))
sys.path.insert(0, os.path.join(root, "core", "tests"))
from mail_attack_table import OWNER, Row, message  # noqa: E402
from vxtest import check, run_in_build_folder, smtp_server, wait_for, wait_settled  # noqa: E402

RESPONDER = "responder@example.org"
QUESTION = "Vindi, what time is it?"
NOTICE = "Your requests wait"
MOST_ANSWERS = 5  # the rule's few answers before a pause
LOOP_SECONDS = 40  # how long the responder keeps at it
FLOOD = 30  # requests of the responder at once during its pause


def text_of(m):
    body = m.get_body(preferencelist=("plain",))
    return body.get_content() if body else ""


def responder_mail(row):
    """(answers, notices) the relay took for the responder."""
    got = row.to(RESPONDER)
    return [m for m in got if not str(m["Subject"]).startswith(NOTICE)], \
        [m for m in got if str(m["Subject"]).startswith(NOTICE)]


def all_read(row):
    """Every mail delivered into the box has been read by the program."""
    for key in list(row.store.keys()):
        try:
            if "S" not in row.store.get_message(key).get_flags():
                return False
        except FileNotFoundError:
            return False
    return True


def loop_beside_the_owner(work):
    with smtp_server() as (port, received):
        row = Row(work, "Loop%d" % os.getpid(), received, port)
        asked = {}  # the owner's request Message-ID -> when it was delivered
        answered_at = {}
        requests = [0]

        def ask_as_owner(k):
            m = message("Owner <%s>" % OWNER, "Vindi, the time %d" % k, "What time is it?")
            asked[str(m["Message-ID"])] = time.time()
            row.deliver(m)

        def ask_as_responder():
            row.deliver(message("Responder <%s>" % RESPONDER, QUESTION, QUESTION))
            requests[0] += 1

        def note_owner_answers():
            for m in row.to(OWNER):
                key = str(m["In-Reply-To"])
                if key in asked and key not in answered_at:
                    answered_at[key] = time.time()

        try:
            row.a.start()
            ask_as_responder()
            ask_as_owner(0)
            check(wait_for(lambda: responder_mail(row)[0], 180), "the responder's first request answered")
            # The responder answers each mail as soon as it sees it; the
            # owner writes every 12 s meanwhile.
            seen = 0
            start = time.time()
            next_owner = start + 12
            k = 1
            while time.time() < start + LOOP_SECONDS:
                got = row.to(RESPONDER)
                for _ in got[seen:]:
                    ask_as_responder()
                seen = len(got)
                if time.time() >= next_owner:
                    ask_as_owner(k)
                    k += 1
                    next_owner += 12
                note_owner_answers()
                time.sleep(0.05)
            # While it pauses, a burst of its requests lands ahead of the
            # owner's next one: each is held and logged, none makes the
            # owner wait a tick of its own.
            for _ in range(FLOOD):
                ask_as_responder()
            ask_as_owner(k)
            check(wait_for(lambda: all_read(row), 120), "every request in the box read by the program")
            check(wait_for(lambda: (note_owner_answers(), len(answered_at) == len(asked))[1], 120),
                  "the owner's %d requests answered: %d" % (len(asked), len(answered_at)))
            wait_settled(received, 5, 60)
        finally:
            row.a.stop()
    log = row.a.log()

    answers, notices = responder_mail(row)
    answered = {str(m["In-Reply-To"]) for m in answers}
    check(2 <= len(answered) <= MOST_ANSWERS,
          "the responder got a few answers, then none: %d of its %d requests answered (%d mails)"
          % (len(answered), requests[0], len(answers)))
    check(len(notices) == 1, "the responder was told once that its answers pause: %d notices" % len(notices))
    if notices:
        n = notices[0]
        said = text_of(n)
        check(str(n["Auto-Submitted"] or "no").lower() != "no",
              "the notice is marked automatic: %r" % str(n["Auto-Submitted"]))
        check("pause until" in said and "within seconds of each answer" in said and "person" in said,
              "the notice says why and until when: %r" % said)
    # Each request not answered has its line in the log, naming its sender.
    held = [line for line in log.splitlines() if RESPONDER in line and "pause until" in line]
    check(len(held) >= 1 and len(held) + len(answered) == requests[0],
          "%d requests of the responder: %d answered, %d logged as not answered" % (
              requests[0], len(answered), len(held)))
    # The owner: every request answered once, under its request.
    per_request = [sum(1 for m in row.to(OWNER) if str(m["In-Reply-To"]) == i) for i in asked]
    check(per_request == [1] * len(asked), "answers per owner request: %s" % per_request)
    check(not any(OWNER in line and "pause until" in line for line in log.splitlines()),
          "the owner was never held")
    print("owner's requests answered after (s): %s; the responder's requests: %d, answered %d, held %d"
          % (["%.1f" % (answered_at[i] - asked[i]) for i in asked if i in answered_at], requests[0],
             len(answered), len(held)))
    check(not row.kept(), "every message of the Maildir as delivered: changed or lost %r" % row.kept())


if __name__ == "__main__":
    run_in_build_folder("mail_loop_journey", loop_beside_the_owner, "mail loop journey ok")
