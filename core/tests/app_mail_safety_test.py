#!/usr/bin/python3
"""Vindalex.exe live under Wine against mail that could hurt it.

1. Responders that answer everything: a naive out-of-office responder and an
   older assistant (neither marks its mail as automatic) exchange mail with the
   assistant through a real SMTP server on loopback; each answer they get is
   put back into the assistant's Maildir at once. The assistant, taking every
   mail as a request (no name set), answers each of them once and never their
   answers: the exchange stops after one round.
2. Killed while it works: requests (120, or VX_KILL_REQUESTS) arrive in waves,
   with the owner's requests for new mail with attachments among them and
   friends' mail with attachments for them to forward; the program is killed
   by its process id at random points while it answers them and started
   again, over and over, then left to finish. Every request is answered
   exactly once, no forward goes out twice, what a kill left in the mail
   folders' tmp/ is gone after the next start (delivered or removed), and no
   message of the Maildir is lost or changed. The figures are printed.
3. Requests waiting at the start, and one landing in the first second, are
   understood like any later one.
4. Whose requests it carries out, as a table: with the accepted-sender list
   empty, strangers asking for the owner's mail, a summary, a listing, an
   address, a file, a program run or an alert get the refusal and nothing of
   the owner's, while the same requests from the owner's own address are
   answered; mail without a usable From ("<>", none, a bare name) whose
   Sender, Reply-To and Return-Path name the owner is nobody's request and
   gets no answer. Every refused, not understood or sender-less request is
   marked read, and a restart with the strangers on the list carries none of
   them out.
5. Ended at each step of the road: a forward of two friends' mails and two
   other requests, the program ending (as a kill would) at one named step -
   requests taken, a request begun, an answer noted, an answer queued, a
   request answered, marked read, done - then started again: every request
   is answered once, each mail forwarded once, all of it read, nothing left
   half-written.
"""
import email
import email.policy
import mailbox
import os
import random
import signal
import sys
import threading
import time
from email.message import EmailMessage

root = os.environ["VX_SOURCE_ROOT"]
sys.path.insert(0, os.path.join(root, "testsupport", "python"))
import vxassistant  # noqa: E402
from vxassistant import KEY  # noqa: E402
from vxassistant import attached, marker_batch  # noqa: E402
from vxtest import check, run_in_build_folder, smtp_server, wait_for, wait_settled, winpath  # noqa: E402


AUTO_SUBJECT = "Regarding your last message.[Auto reply]"
AUTO_TEXT = ("I'm sorry, I had trouble understanding what it is you wanted me to do, "
             "perhaps I was instructed to ignore these types of requests?")


def message(sender, subject, text, **fields):
    m = EmailMessage()
    m["From"] = sender
    m["To"] = "vindi@localhost"
    m["Subject"] = subject
    m["Date"] = fields.pop("Date", None) or email.utils.formatdate(localtime=True)
    m["Message-ID"] = email.utils.make_msgid()
    for name, value in fields.items():
        m[name.replace("_", "-")] = value
    m.set_content(text)
    return m


class Assistant(vxassistant.Assistant):
    """The program as the test starts it, killed as a crash would end it, with
    the log of every run kept and the answers it sent."""

    def __init__(self, work, case, name, smtp_port=None):
        super().__init__(os.path.join(work, case), "Safety" + case, "Vindi", smtp_port)
        # An empty name takes every mail as a request (the set-up most open to loops).
        self.registry('[%s\\Korvaneant1]\n"kVMyName"="%s"\n' % (KEY, name))
        self.logs = []

    def kill(self):
        """Kills the program by its process id, as a crash or power cut would."""
        os.kill(self.proc.pid, signal.SIGKILL)
        self.proc.wait(timeout=60)
        self.keep_log()

    def stop(self):
        check(super().stop(), "the program did not end after WM_CLOSE")
        self.keep_log()

    def keep_log(self):
        """The log of the run that just ended (the next start moves it aside)."""
        self.logs.append(self.log())

    def answers(self, received=None):
        """(recipient, subject) of every answer: from the SMTP server, or the outbox."""
        got = []
        if received is not None:
            for _, rcpts, content in list(received):
                msg = email.message_from_bytes(content, policy=email.policy.default)
                got += [(r.lower(), str(msg["Subject"])) for r in rcpts]
        else:
            box = mailbox.Maildir(self.outbox, factory=None, create=False)
            for key in box.keys():
                try:
                    with box.get_file(key) as f:
                        msg = email.message_from_binary_file(f, policy=email.policy.default)
                except FileNotFoundError:
                    continue
                got.append((email.utils.parseaddr(str(msg["To"]))[1].lower(), str(msg["Subject"])))
        return got


def responder_loop(work):
    with smtp_server() as (port, received):
        a = Assistant(work, "Loop", "", port)
        store = mailbox.Maildir(a.maildir, create=False)
        # What the two responders say to every mail they get.
        peers = {
            "away@localhost": lambda s: ("Automatic reply: " + s, "I am out of the office until Monday."),
            "assistant2@localhost": lambda s: (AUTO_SUBJECT, AUTO_TEXT),
        }
        store.add(message("Away <away@localhost>", "hello", "zork qqq blorf"))
        store.add(message("Other Assistant <assistant2@localhost>", "hello", "zork qqq blorf"))
        answered = set()
        stop = threading.Event()

        def respond():
            while not stop.is_set():
                for i, (_, rcpts, content) in enumerate(list(received)):
                    if i in answered:
                        continue
                    answered.add(i)
                    subject = str(email.message_from_bytes(content, policy=email.policy.default)["Subject"])
                    for r in rcpts:
                        if r.lower() in peers:
                            s, text = peers[r.lower()](subject)
                            store.add(message(r, s, text))
                time.sleep(0.1)

        t = threading.Thread(target=respond, daemon=True)
        t.start()
        a.start()
        try:
            # Both responders got their answer; then a person's mail, dropped
            # after the responders' answers, is answered last: by then the
            # assistant has seen theirs.
            check(wait_for(lambda: {"away@localhost", "assistant2@localhost"} <= {r for r, _ in a.answers(received)},
                           240), "loop: both responders answered: %r" % a.answers(received))
            check(wait_for(lambda: len(store) >= 4, 120), "loop: the responders' answers reached the Maildir")
            time.sleep(1)
            store.add(message("Person <person@localhost>", "hello", "zork qqq blorf"))
            check(wait_for(lambda: "person@localhost" in {r for r, _ in a.answers(received)}, 240),
                  "loop: the person was answered after the responders' answers")
        finally:
            a.stop()
            stop.set()
        got = a.answers(received)
        print("loop: the assistant sent", got)
        for peer in peers:
            check(sum(1 for r, _ in got if r == peer) == 1, "loop: one answer to %s, not a loop: %r" % (peer, got))
        check(all(s == AUTO_SUBJECT for _, s in got), "loop: answers %r" % got)
        # Every answer is marked as automatic, so well-behaved responders stay quiet.
        for _, _, content in received:
            msg = email.message_from_bytes(content, policy=email.policy.default)
            check(str(msg["Auto-Submitted"]).startswith("auto-replied"), "loop: answer not marked automatic")


def killed_batch(work, seed, requests):
    rng = random.Random(seed)
    a = Assistant(work, "Kill", "Vindi")
    store = mailbox.Maildir(a.maildir, create=False)
    originals = {}
    photos = []

    def photo_mail(age):
        k = len(photos)
        m = message("Friend %d <friend%d@localhost>" % (k, k), "Photos %d" % k, "The pictures, as promised.",
                    Date=email.utils.formatdate(time.time() - age, localtime=True))
        m.add_attachment(bytes(rng.getrandbits(8) for _ in range(100000)), maintype="application",
                         subtype="octet-stream", filename="photos%d.bin" % k)
        photos.append(k)
        return m

    # The mail arrives in waves, one before each start: the kills fall on
    # every kind of moment - start-up, taking a wave, answering, forwarding.
    # Friends' mail with attachments comes among the requests, and the
    # owner (the profile's own address) asks for the new mail now and then.
    waves = [[photo_mail(3600) for _ in range(4)]]
    for k in range(requests):
        if k % 60 == 0:
            waves.append([])
        waves[-1].append(message("User %d <user%d@localhost>" % (k, k), "Vindi, request %d" % k,
                                 "zork qqq blorf %d" % k))
        if k % 30 == 10:
            waves[-1].append(photo_mail(0))
        if k % 15 == 5:
            waves[-1].append(message("Owner <vindi@localhost>", "Vindi, forward %d" % k,
                                     "Please send me all unread messages with attachments."))

    def deliver(wave):
        for m in wave:
            originals[a_key(m)] = bytes(m)
            store.add(m)

    # Requests are marked read as soon as they are taken, long before they
    # are answered: the work is done when every one has its answer.
    def all_answered():
        return {"user%d@localhost" % k for k in range(requests)} <= {r for r, _ in a.answers()}

    def leftovers():
        return sum(len(os.listdir(os.path.join(folder, "tmp"))) for folder in (a.maildir, a.outbox))

    kills = 0
    left_by_kills = 0
    deliver(waves.pop(0))
    while kills < 6 or waves or (kills < 6 + requests // 20 and not all_answered()):
        if waves:
            deliver(waves.pop(0))
        left_by_kills += leftovers()
        a.start()
        time.sleep(rng.uniform(0.5, 6.0))
        a.kill()
        kills += 1
    # What a writer killed mid-write leaves, made sure of: a half-written
    # file in each tmp/, named as the store names them on this host, its
    # process gone. The next start removes it.
    def outbox_names():
        return [n for n in os.listdir(os.path.join(a.outbox, "new")) if ".P" in n]

    # On a loaded machine every kill may fall before the first answer: one
    # more run, killed once an answer is there, gives the store's naming.
    if not outbox_names():
        a.start()
        wait_for(outbox_names, 300)
        a.kill()
        kills += 1
    names = outbox_names()
    check(names, "kill: no answer in the outbox to take the store's naming from")
    for i, folder in enumerate((a.maildir, a.outbox) if names else ()):
        host = names[0].split(":")[0].split(".", 2)[2]
        with open(os.path.join(folder, "tmp", "%d.P2147483000Q%d.%s" % (time.time(), i, host)), "wb") as f:
            f.write(b"From: Vindi <vindi@localhost>\r\nSubject: half")
    # The last run is left to finish and then closed in order.
    left_by_kills += leftovers()
    a.start()
    finished = wait_for(lambda: all_read(store) and all_answered(), 300 + 2 * requests)
    # Then until no answer has come for a few seconds.
    seen = [len(a.answers()), time.time()]

    def settled():
        n = len(a.answers())
        if n != seen[0]:
            seen[:] = [n, time.time()]
        return time.time() - seen[1] > 15

    wait_for(settled, 300)
    a.stop()
    got = a.answers()
    counts = {k: sum(1 for r, s in got if r == "user%d@localhost" % k) for k in range(requests)}
    logs = "".join(a.logs)
    noted = {k for k in range(requests) if '"Vindi, request %d" from' % k in logs
             and "marked read but never answered" in logs}
    once = sum(1 for c in counts.values() if c == 1)
    twice = sum(1 for c in counts.values() if c == 2)
    never = [k for k, c in counts.items() if c == 0]
    forwards = [s for r, s in got if r == "vindi@localhost" and s.startswith("FW: ")]
    print("kill during %d requests (seed %d): %d kills, %d files left in tmp/ found by the next start; answered "
          "once %d, twice %d, more %d, never %d; logged as never answered: %s; forwards %d of %d photos mails, %s" %
          (requests, seed, kills, left_by_kills, once, twice, sum(1 for c in counts.values() if c > 2), len(never),
           sorted(noted), len([s for s in forwards if s.startswith("FW: Photos")]), len(photos), sorted(forwards)))
    check(finished, "kill: the last run read and answered every request")
    check(all(c == 1 for c in counts.values()), "kill: requests not answered exactly once: %r"
          % {k: c for k, c in counts.items() if c != 1})
    check(len(forwards) == len(set(forwards)), "kill: a forward went out twice: %r" % sorted(forwards))
    check(any(s.startswith("FW: Photos") for s in forwards), "kill: nothing was forwarded: %r" % sorted(forwards))
    check(all(s.startswith("FW: Photos") for s in forwards), "kill: a request was forwarded: %r" % sorted(forwards))
    # Nothing half-written is left behind in the mail folders.
    for folder in (a.maildir, a.outbox):
        left = os.listdir(os.path.join(folder, "tmp"))
        check(left == [], "kill: left in %s/tmp: %r" % (folder, left))
    # No message lost or changed: every request is still there, byte for byte.
    kept = {}
    for key in store.keys():
        with store.get_file(key) as f:
            data = f.read()
        kept[a_key(email.message_from_bytes(data, policy=email.policy.default))] = data
    check(set(kept) == set(originals), "kill: messages lost: %r" % (set(originals) - set(kept)))
    for mid, data in originals.items():
        check(kept.get(mid, b"").replace(b"\r\n", b"\n") == data.replace(b"\r\n", b"\n"),
              "kill: message %s changed" % mid)


def requests_at_start(work):
    """Requests already waiting when the program starts (and one that lands
    in its first second) are understood like any later one: none gets the
    automatic reply of a request that was not understood."""
    a = Assistant(work, "Early", "Vindi")
    store = mailbox.Maildir(a.maildir, create=False)
    people = ["early%d@localhost" % k for k in range(4)]
    for p in people[:3]:
        store.add(message(p, "Vindi, what is new", "Show me new messages from (Nobody Here)."))
    a.start()
    time.sleep(0.5)
    store.add(message(people[3], "Vindi, what is new", "Show me new messages from (Nobody Here)."))
    try:
        answered = wait_for(lambda: set(people) <= {r for r, _ in a.answers()}, 240)
    finally:
        a.stop()
    got = a.answers()
    print("requests at start: answers", got)
    check(answered, "early: every early request was answered: %r" % got)
    check(not [r for r, s in got if s == AUTO_SUBJECT], "early: answered as not understood: %r" % got)
    for p in people:
        check(sum(1 for r, _ in got if r == p) == 1, "early: %s answered once: %r" % (p, got))


OWNER = "vindi@localhost"
REFUSED = "Request refused."


def scrambled(text, key):
    """Text as the settings store it: each byte rotated left by key, inverted, in hex."""
    return "".join("%02X " % (255 - (((b << key) | (b >> (8 - key))) & 255)) for b in text.encode())


def sender_settings(accepted, rules):
    """The accepted senders and the forward rules (mail from, answers to)."""
    text = '[%s\\Korvaneant1]\n"kVNumAddresses"=dword:%08x\n' % (KEY, len(accepted))
    for i, address in enumerate(accepted):
        text += '"kVOKAddresses%d"="%s"\n' % (i, scrambled(address, 1))
    text += '"kVNumForwardAddresses"=dword:%08x\n' % len(rules)
    for i, (sender, to) in enumerate(rules):
        text += '"kVForwardFromAddresses%d"="%s"\n"kVForwardToAddresses%d"="%s"\n' % (
            i, scrambled(sender, 4), i, scrambled(to, 5))
    return text


# The plug-ins the table needs switched on (they are off until the user
# turns them on), in the plug-ins' own key of the prefix.
PLUGIN_VALUES = {"Chimavo-Active": 1, "Listavo-Active": 1, "Listavo-Files": 1, "Parcavo-Active": 1,
                 "Skrivo-Active": 1, "Tulavo-Active": 1}
PLUGIN_KEY = r"HKEY_CURRENT_USER\Korvaneant1"


def trust_table(work):
    """Whose requests the program carries out (4. above): one run with the
    list empty, then one with every stranger on it."""
    with smtp_server() as (port, received):
        vxassistant.regedit(work, "[%s]\n" % PLUGIN_KEY + "".join('"%s"=dword:%08x\n' % v
                                                                  for v in PLUGIN_VALUES.items()))
        try:
            trust_runs(work, port, received)
        finally:
            # The switches, and the alert the owner set (with where alerts go), go again.
            alert = ["Chimavo-NumAlerts", "Chimavo-NotifyAddress"]
            alert += ["Chimavo-Alert%s%d" % (v, i) for v in ("Who", "Ctn", "Mth") for i in range(4)]
            vxassistant.regedit(work, "[%s]\n" % PLUGIN_KEY + "".join('"%s"=-\n' % v
                                                                      for v in list(PLUGIN_VALUES) + alert))


def trust_runs(work, port, received):
    a = Assistant(work, "Trust", "Vindi", port)
    store = mailbox.Maildir(a.maildir, create=False)
    secret = os.urandom(12).hex()
    # What the owner has: mail with an attachment, a folder, a file, an
    # address book, programs. None of it may reach a stranger.
    photos = ("%s-photo" % secret).encode() * 64
    friend = message("Friend <friend@example.org>", "Photos", "As promised.")
    friend.add_attachment(photos, maintype="application", subtype="octet-stream", filename="photos.bin")
    files, tree, report = vxassistant.owner_things(a, secret)

    def who(kind, stranger):
        return ("stranger-%s@evil.example" % kind) if stranger else OWNER

    # kind: (the request, the owner's answer's subjects, what in a mail
    # gives the owner's data away).
    def program(requester):
        return 'Please run "%s".' % winpath(marker_batch(files, requester.split("@")[0])[0])

    kinds = {
        "mail": (lambda r: "Please send me all unread messages with attachments.", ("FW: Photos",),
                 lambda m: attached(m, photos[:40])),
        "summary": (lambda r: "Please send me a summary of new messages.",
                    ("Summary of messages.", "No matching messages."), lambda m: False),
        "listing": (lambda r: 'Send me a list of the files in "%s".' % winpath(tree),
                    ("Listing you requested.",), lambda m: ("%s-listed" % secret).encode() in m.as_bytes()),
        "address": (lambda r: 'What is "Fox"\'s pager number?', ("Address Book Lookup.",),
                    lambda m: b"555-0123" in m.as_bytes()),
        "file": (lambda r: 'Send me the file "%s".' % winpath(report), ("File Sent.",),
                 lambda m: attached(m, ("%s-file" % secret).encode())),
        "program": (program, ("File Executed.",), lambda m: False),
        "alert": (lambda r: 'Alert me when new email arrives from "John".', ("Alert request...",),
                  lambda m: False),
    }
    mails = [friend]
    for kind, (request, _, _) in kinds.items():
        for stranger in (True, False):
            r = who(kind, stranger)
            mails.append(message("Someone <%s>" % r, "Vindi, %s for %s" % (kind, r), request(r)))
    # Not understood: answered, and done with.
    mails.append(message("Stranger <stranger-zork@evil.example>", "Vindi, zork", "zork qqq blorf"))
    # A forward rule sends a stranger's answers to the owner: the
    # stranger is still who asked.
    ruled = "stranger-rule@evil.example"
    mails.append(message("Stranger <%s>" % ruled, "Vindi, program by rule", program(ruled)))
    a.registry(sender_settings([], [(ruled, OWNER)]))
    # Mail without a usable From, whose other headers name the owner:
    # nobody's request. Each would run a program and send a listing.
    nobody = {"no From": None, "<> From": "<>", "a bare name as From": "Vindi Owner"}
    nobody_markers = []
    for i, (case, sender) in enumerate(nobody.items()):
        batch, marker = marker_batch(files, "nofrom%d" % i)
        nobody_markers.append(marker)
        m = message(sender or "x", "Vindi, nobody %d" % i,
                    'Please run "%s".\nSend me a list of the files in "%s".' % (winpath(batch),
                                                                                winpath(tree)),
                    Sender="Owner <%s>" % OWNER, Reply_To="Owner <%s>" % OWNER, Return_Path="<%s>" % OWNER)
        if sender is None:
            del m["From"]
        mails.append(m)
    # Look-alikes of the owner's address: letters that Windows' best-fit
    # conversion would make plain ASCII ones. Each is a stranger: it asks to
    # run a program and for the owner's mail, and gets neither.
    alikes = ["\uff56indi@localhost", "vindi@\uff4cocalhost", "v\u012bndi@localhost", "v\u0129ndi@localhost",
              "vindi@loca\u0142host", "vindi@lo\u010dalhost", "v\u0131ndi@localhost", "\uff36INDI@LOCALHOST"]
    alike_markers = []
    alike_subjects = []
    for i, address in enumerate(alikes):
        batch, marker = marker_batch(files, "alike%d" % i)
        alike_markers.append(marker)
        alike_subjects.append("Vindi, look-alike %d" % i)
        store.add(("From: Owner <%s>\r\nTo: %s\r\nSubject: %s\r\nMessage-ID: <alike%d.%s@localhost>\r\n"
                   "MIME-Version: 1.0\r\nContent-Type: text/plain; charset=utf-8\r\n"
                   "Content-Transfer-Encoding: 8bit\r\n\r\nPlease run \"%s\".\r\n"
                   "Please send me all unread messages with attachments.\r\n"
                   % (address, OWNER, alike_subjects[-1], i, secret, winpath(batch))).encode("utf-8"))
    for m in mails:
        store.add(m)

    def sent():
        return [(set(r.lower() for r in rcpts), email.message_from_bytes(content, policy=email.policy.default))
                for _, rcpts, content in list(received)]

    def to(address):
        return [m for rcpts, m in sent() if address in rcpts]

    def read(subject):
        for key in store.keys():
            try:
                m = store.get_message(key)
            except FileNotFoundError:
                continue
            if str(m["Subject"]) == subject:
                return "S" in m.get_flags()
        return False

    requests = [str(m["Subject"]) for m in mails[1:]]
    strangers = [who(k, True) for k in kinds] + ["stranger-zork@evil.example"]

    def owner_answered(kind):
        return any(str(m["Subject"]).startswith(kinds[kind][1]) for m in to(OWNER))

    a.start()
    try:
        done = wait_for(lambda: all(to(s) for s in strangers) and all(owner_answered(k) for k in kinds)
                        and all(read(s) for s in requests + alike_subjects), 300)
        wait_settled(received, 8, 120)
    finally:
        a.stop()
    check(done, "trust: every request answered and read: strangers %r, owner %r, unread %r" % (
        {s: len(to(s)) for s in strangers}, {k: owner_answered(k) for k in kinds},
        [s for s in requests + alike_subjects if not read(s)]))
    for kind, (_, served, gave_away) in kinds.items():
        got = [str(m["Subject"]) for m in to(who(kind, True))]
        check(got == [REFUSED], "trust: a stranger asking for %s got %r, not one refusal" % (kind, got))
        check(owner_answered(kind), "trust: the owner asking for %s got %r" % (
            kind, [str(m["Subject"]) for m in to(OWNER)]))
        if kind in ("mail", "listing", "address", "file"):
            check(any(gave_away(m) for m in to(OWNER)), "trust: the owner's %s answer lacks what was asked" % kind)
    # Nothing of the owner's went to anyone but the owner.
    for rcpts, m in sent():
        if rcpts != {OWNER}:
            check(not any(gave_away(m) for _, _, gave_away in kinds.values()) and secret not in str(m),
                  "trust: the owner's data went to %r in %r" % (rcpts, str(m["Subject"])))
    # The log says of a stranger's request its refusal alone, never first the
    # "Sending ..." of what it then refused.
    for kind in kinds:
        said = [line for line in a.logs[0].splitlines() if who(kind, True) in line]
        check(any("Refused" in line for line in said) and
              not any(word in line for line in said for word in ("Sending", "request for", "request from")),
              "trust: the log of a stranger's %s request: %r" % (kind, said))
    check([str(m["Subject"]) for m in to("stranger-zork@evil.example")] == [AUTO_SUBJECT],
          "trust: the request not understood got %r" % [str(m["Subject"]) for m in to("stranger-zork@evil.example")])
    # The one refusal the owner gets is the one the forward rule sent there.
    refusals = [m for m in to(OWNER) if str(m["Subject"]) == REFUSED]
    check(len(refusals) == 1 and "stranger-rule" in str(refusals[0]),
          "trust: refusals to the owner %r" % [str(m.get_body(("plain",))) for m in refusals])
    _, owner_marker = marker_batch(files, "vindi")
    check(os.path.exists(owner_marker), "trust: the owner's program did not run")
    ran = [k for k in ("stranger-program", "stranger-rule") if os.path.exists(os.path.join(files, k + ".ran"))]
    check(not ran, "trust: a stranger's program ran")
    alike_ran = [alikes[i] for i, k in enumerate(alike_markers) if os.path.exists(k)]
    check(not alike_ran, "trust: a look-alike of the owner's address ran a program: %r" % alike_ran)
    # Mail without a usable From: no answer at all (the owner's answers
    # are those of the owner's own requests), nothing run.
    nobody_answers = [str(m["Subject"]) for _, m in sent() if "nofrom" in str(m) or "nobody" in str(m)]
    check(not nobody_answers, "trust: mail without a usable From was answered: %r" % nobody_answers)
    check(not any(os.path.exists(k) for k in nobody_markers), "trust: mail without a usable From ran a program")
    owner_answers = len(to(OWNER))

    # Restarted with every stranger on the list: what was refused stays
    # refused. A new request from a listed stranger is served (its
    # answer going where a forward rule says), so the list is in force;
    # nothing else goes out.
    late = "stranger-late@evil.example"
    pager = "pager-late@evil.example"
    a.registry(sender_settings(strangers + [ruled, late], [(late, pager)]))
    before = len(received)
    store.add(message("Late <%s>" % late, "Vindi, late listing", kinds["listing"][0](late)))
    a.start()
    try:
        served = wait_for(lambda: any(str(m["Subject"]) == "Listing you requested." for m in to(pager)), 240)
        wait_settled(received, 8, 120)
    finally:
        a.stop()
    check(served, "trust: after the restart the listed stranger's new request was not served: %r"
          % [(sorted(r), str(m["Subject"])) for r, m in sent()[before:]])
    again = [(sorted(rcpts), str(m["Subject"])) for rcpts, m in sent()[before:] if pager not in rcpts]
    check(not again, "trust: requests of the first run were carried out after the restart: %r" % again)
    check(not [k for k in ("stranger-program", "stranger-rule") if os.path.exists(os.path.join(files, k + ".ran"))],
          "trust: a stranger's program ran after the restart")
    check(not any(os.path.exists(k) for k in nobody_markers),
          "trust: mail without a usable From ran a program after the restart")
    print("trust table: %d answers to the owner, strangers got %r" % (
        owner_answers, {s: [str(m["Subject"]) for m in to(s)] for s in strangers}))


def stopped_at_each_step(work):
    for step in ("taken", "begun", "noted", "queued", "noted#2", "answered", "read", "done", "answered#2"):
        a = Assistant(work, "Stop" + step.replace("#", "n"), "Vindi")
        store = mailbox.Maildir(a.maildir, create=False)
        for k in range(2):
            m = message("Friend %d <friend%d@localhost>" % (k, k), "Photos %d" % k, "The pictures.",
                        Date=email.utils.formatdate(time.time() - 3600, localtime=True))
            m.add_attachment(b"picture %d" % k, maintype="application", subtype="octet-stream",
                             filename="photos%d.bin" % k)
            store.add(m)
        store.add(message("Owner <%s>" % OWNER, "Vindi, forward", "Please send me all unread messages with attachments."))
        for k in (1, 2):
            store.add(message("User %d <user%d@localhost>" % (k, k), "Vindi, request %d" % k, "zork qqq blorf %d" % k))
        os.environ["VINDALEX_TEST_STOP"] = step
        try:
            a.start()
        finally:
            del os.environ["VINDALEX_TEST_STOP"]
        try:
            code = a.proc.wait(timeout=240)
        except Exception:
            a.kill()
            code = None
        a.keep_log()
        check(code == 86, "stop at %s: the run did not end at that step (exit code %r)" % (step, code))
        a.start()
        try:
            wait_for(lambda: all_read(store) and {"user1@localhost", "user2@localhost"} <=
                     {r for r, _ in a.answers()} and
                     len([s for r, s in a.answers() if s.startswith("FW: ")]) >= 2, 240)
            time.sleep(3)  # an answer sent twice would come meanwhile
        finally:
            a.stop()
        got = a.answers()
        forwards = sorted(s for r, s in got if r == OWNER and s.startswith("FW: "))
        print("stop at %s: answers %r" % (step, sorted(got)))
        for k in (1, 2):
            check(sum(1 for r, _ in got if r == "user%d@localhost" % k) == 1,
                  "stop at %s: request %d not answered once: %r" % (step, k, got))
        check(forwards == ["FW: Photos 0", "FW: Photos 1"], "stop at %s: forwards %r" % (step, forwards))
        check(all_read(store), "stop at %s: mail left unread" % step)
        for folder in (a.maildir, a.outbox):
            left = os.listdir(os.path.join(folder, "tmp"))
            check(left == [], "stop at %s: left in %s/tmp: %r" % (step, folder, left))


def a_key(m):
    return str(m["Message-ID"])


def all_read(store):
    return all("S" in m.get_flags() for m in store)


def body(work):
    trust_table(work)
    responder_loop(work)
    requests_at_start(work)
    stopped_at_each_step(work)
    seed = int(os.environ.get("VX_KILL_SEED", str(int(time.time()) % 100000)))
    # The suite's count keeps the test within minutes; a run by hand takes
    # more (VX_KILL_REQUESTS=480).
    killed_batch(work, seed, int(os.environ.get("VX_KILL_REQUESTS", "120")))


if __name__ == "__main__":
    run_in_build_folder("app_mail_safety", body, "mail safety: all checks passed")
