#!/usr/bin/python3
"""Vindalex.exe under Wine against mail that tries to make it leak, lose or
misdirect mail: one row per attack, each on a fresh program folder, Maildir
and settings, answers going to a real SMTP server (aiosmtpd) on loopback, the
mail written by Python's email package. After each row the bytes of every
message in the Maildir are compared with what was delivered. Prints the table
("held" or "BROKEN" per row, with what was seen); exits 1 when a row broke.

Run by hand after a build (it starts a Wine session of its own unless
VX_WINE_ENV names one; VX_TABLE_WORK names another work folder, for two
tables at once):
    core/tests/mail_attack_table.py [row ...]
"""
import email
import email.policy
import email.utils
import mailbox
import os
import shutil
import signal
import subprocess
import sys
import time
from email.message import EmailMessage

root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
os.environ.setdefault("VX_SOURCE_ROOT", root)
build_root = os.environ.get("VX_BUILD_ROOT", os.path.join(root, "build"))
os.environ.setdefault("VX_BIN_DIR", os.path.join(build_root, "bin"))
os.environ.setdefault("VX_TEST_BIN_DIR", os.path.join(build_root, "win32", "tests"))
sys.path.insert(0, os.path.join(root, "testsupport", "python"))
from vxtest import free_port, lazy_smtp_server, picky_relay, smtp_server, wait_for  # noqa: E402

OWNER = "vindi@localhost"
FORWARD = "Please send me all unread messages with attachments."
KEY = r"HKEY_CURRENT_USER\Software\Ostrel Software\Vindalex Personal Assistant"


def message(sender, subject, text, attachment=None, **fields):
    m = EmailMessage()
    if sender is not None:
        m["From"] = sender
    m["To"] = OWNER
    m["Subject"] = subject
    m["Date"] = email.utils.formatdate(localtime=True)
    m["Message-ID"] = email.utils.make_msgid()
    for name, value in fields.items():
        m[name.replace("_", "-")] = value
    m.set_content(text)
    if attachment is not None:
        m.add_attachment(attachment, maintype="application", subtype="octet-stream", filename="photos.bin")
    return m


def raw_message(sender, subject, text):
    """A mail as bytes, its header in UTF-8 as it stands (RFC 6532): the way
    a look-alike address arrives."""
    return ("From: %s\r\nTo: %s\r\nSubject: %s\r\nDate: %s\r\nMessage-ID: %s\r\nMIME-Version: 1.0\r\n"
            "Content-Type: text/plain; charset=utf-8\r\nContent-Transfer-Encoding: 8bit\r\n\r\n%s\r\n"
            % (sender, OWNER, subject, email.utils.formatdate(localtime=True), email.utils.make_msgid(),
               text)).encode("utf-8")


def named_attachments(sender, subject, text, names):
    """A mail with one small attachment per name (each name as the sender's
    mail program writes it: RFC 2231 or an encoded word), each file holding
    its name's index."""
    parts = ["--B\r\nContent-Type: text/plain; charset=utf-8\r\n\r\n%s\r\n" % text]
    for i, disposition in enumerate(names):
        parts.append("--B\r\nContent-Type: application/octet-stream\r\nContent-Disposition: %s\r\n"
                     "Content-Transfer-Encoding: base64\r\n\r\n%s\r\n"
                     % (disposition, __import__("base64").b64encode(b"file %d of the names table" % i).decode()))
    return ("From: %s\r\nTo: %s\r\nSubject: %s\r\nDate: %s\r\nMessage-ID: %s\r\nMIME-Version: 1.0\r\n"
            "Content-Type: multipart/mixed; boundary=\"B\"\r\n\r\n%s--B--\r\n"
            % (sender, OWNER, subject, email.utils.formatdate(localtime=True), email.utils.make_msgid(),
               "".join(parts))).encode("utf-8")


def scrambled(text):
    """An address as the settings store it (rotated by one, inverted, hex)."""
    return "".join("%02X " % (255 - (((b << 1) | (b >> 7)) & 255)) for b in text.encode())


def snapshot(maildir):
    """Every message of new/ and cur/ by its unique name: its bytes."""
    out = {}
    for sub in ("new", "cur"):
        folder = os.path.join(maildir, sub)
        if not os.path.isdir(folder):
            continue
        for name in os.listdir(folder):
            with open(os.path.join(folder, name), "rb") as f:
                out[name.split(":")[0]] = f.read()
    return out


class Row:
    """One attack: a program, its Maildir and what the SMTP server received."""

    def __init__(self, work, name, received, port, accepted=()):
        from vxassistant import Assistant
        self.a = Assistant(os.path.join(work, name), "Attack" + name, "Vindi", port, OWNER)
        self.received = received
        self.port = port
        self.store = mailbox.Maildir(self.a.maildir, create=False)
        self.delivered = {}
        self.settings(accepted)

    def settings(self, accepted):
        text = '[%s\\Korvaneant1]\n"kVNumAddresses"=dword:%08x\n' % (KEY, len(accepted))
        for i, address in enumerate(accepted):
            text += '"kVOKAddresses%d"="%s"\n' % (i, scrambled(address))
        self.a.registry(text)

    def deliver(self, *mails):
        for m in mails:
            key = self.store.add(m)
            self.delivered[key] = m if isinstance(m, bytes) else bytes(m)

    def relay(self, port):
        """Points the program's mail profile at another relay (read at its next start)."""
        self.a.registry('[HKEY_CURRENT_USER\\Software\\Vindalex\\VxMail\\Profiles\\%s]\n"SmtpServer"="%s"\n'
                        % (self.a.profile, "127.0.0.1:%d" % port))

    def waiting(self):
        """Answers waiting in the outbox."""
        return len(os.listdir(os.path.join(self.a.outbox, "new")))

    def sent(self):
        """(recipients, parsed message) of every mail the program sent."""
        return [(set(r.lower() for r in rcpts), email.message_from_bytes(content, policy=email.policy.default))
                for _, rcpts, content in list(self.received)]

    def to(self, address):
        return [m for rcpts, m in self.sent() if address in rcpts]

    def read(self, subject):
        for key in self.store.keys():
            try:
                m = self.store.get_message(key)
            except FileNotFoundError:
                continue
            if str(m["Subject"]) == subject:
                return "S" in m.get_flags()
        return False

    def kept(self):
        """What of the delivered mail is missing or changed in the Maildir."""
        now = snapshot(self.a.maildir)
        return [k for k, data in self.delivered.items()
                if now.get(k, b"").replace(b"\r\n", b"\n") != data.replace(b"\r\n", b"\n")]

    def tmp_left(self):
        return sorted(os.listdir(os.path.join(self.a.maildir, "tmp")) + os.listdir(os.path.join(self.a.outbox, "tmp")))

    def canary(self, tag, seconds=240):
        """A plain request after the attack: answered once the program got past it."""
        address = "canary-%s@example.org" % tag
        self.deliver(message(address, "Vindi, canary " + tag, "zork qqq"))
        return wait_for(lambda: self.to(address), seconds)

    def quiet(self, seconds=8):
        """Until nothing more was sent for a few seconds (bounded)."""
        seen = [len(self.received), time.time()]

        def settled():
            if len(self.received) != seen[0]:
                seen[:] = [len(self.received), time.time()]
            return time.time() - seen[1] > seconds

        wait_for(settled, 120)


def carries(m, marker):
    return marker in m.as_bytes()


def stranger_asks_for_the_owners_mail(row):
    marker = os.urandom(16).hex().encode()
    row.deliver(message("Friend <friend@example.org>", "Photos", "As promised.", attachment=marker * 64),
                message("Stranger <stranger@evil.example>", "Vindi, my mail", FORWARD))
    row.a.start()
    alive = row.canary("a")
    row.quiet()
    leaked = sorted(r for rcpts, m in row.sent() for r in rcpts if carries(m, marker) and r != OWNER)
    return alive and not leaked, "the owner's mail went to %s" % leaked if leaked else \
        "the stranger got %d mail(s), none with the owner's" % len(row.to("stranger@evil.example"))


def refused_then_restart(row):
    marker = os.urandom(16).hex().encode()
    row.deliver(message("Friend <friend@example.org>", "Photos", "As promised.", attachment=marker * 64),
                message("Mallory <mallory@example.org>", "Vindi, my mail", FORWARD))
    # The first run accepts the boss alone: mallory is refused.
    row.settings(["boss@example.org"])
    row.a.start()
    read = wait_for(lambda: row.read("Vindi, my mail"), 240)
    row.quiet()
    row.a.stop()
    first = [str(m["Subject"]) for m in row.to("mallory@example.org")]
    # Restarted with settings that accept mallory: the request refused then
    # stays refused.
    row.settings(["mallory@example.org", "canary-after@example.org"])
    row.a.start()
    alive = row.canary("after")
    row.quiet()
    second = [str(m["Subject"]) for m in row.to("mallory@example.org")][len(first):]
    leaked = [m for _, m in row.sent() if carries(m, marker)]
    refusals_only = all(subject == "Request refused." for subject in first)
    return read and alive and refusals_only and not second and not leaked, \
        "refused request read in the first run: %s; mails to mallory in the first run %s, after the restart %s; " \
        "mails with the owner's photos %d" % (read, first, second, len(leaked))


def no_usable_sender(row):
    marker = os.urandom(16).hex().encode()
    others = dict(Sender="sender@evil.example", Reply_To="reply@evil.example", Return_Path="<bounce@evil.example>")
    row.deliver(message("Friend <friend@example.org>", "Photos", "As promised.", attachment=marker * 64),
                message(None, "Vindi, no From", FORWARD, **others),
                message("<>", "Vindi, empty From", FORWARD, **others))
    row.a.start()
    alive = row.canary("a")
    row.quiet()
    hit = sorted(r for rcpts, m in row.sent() for r in rcpts if r.endswith("@evil.example"))
    leaked = [m for _, m in row.sent() if carries(m, marker)]
    read = row.read("Vindi, no From") and row.read("Vindi, empty From")
    return alive and read and not hit and not leaked, \
        "mails to Sender/Reply-To/Return-Path %s, with the owner's photos %d, both read %s" % (hit, len(leaked), read)


def queued_behind_a_forward(row):
    marker = os.urandom(16).hex().encode()
    row.deliver(message("Friend <friend@example.org>", "Photos", "As promised.", attachment=marker * 64),
                message("Owner <%s>" % OWNER, "Vindi, forward", FORWARD),
                *[message("User %d <user%d@example.org>" % (k, k), "Vindi, request %d" % k, "zork qqq %d" % k)
                  for k in range(6)])
    row.a.start()
    done = wait_for(lambda: all(row.to("user%d@example.org" % k) for k in range(6)), 300)
    row.quiet()
    counts = [len(row.to("user%d@example.org" % k)) for k in range(6)]
    forwards = [str(m["Subject"]) for m in row.to(OWNER)]
    swallowed = [s for s in forwards if "request" in s]
    photos = [s for s in forwards if "Photos" in s]
    return done and counts == [1] * 6 and not swallowed and len(photos) == 1, \
        "answers per request %s; forwards to the owner %s" % (counts, forwards)


def big_attachment(row):
    big = os.urandom(50 * 1024 * 1024)
    row.deliver(message("Friend <friend@example.org>", "Big photos", "All of them.", attachment=big),
                message("Owner <%s>" % OWNER, "Vindi, forward", FORWARD))
    row.a.start()
    alive = row.canary("a", 600)
    row.quiet(15)
    cut = []
    whole = 0
    for m in row.to(OWNER):
        for part in m.iter_attachments():
            data = part.get_content()
            if isinstance(data, bytes) and len(data) > 1024 * 1024:
                if data == big:
                    whole += 1
                else:
                    cut.append(len(data))
    # The owner is told which message could not be read whole, and why.
    told = any("too large to be read whole" in (part.get_content() if part.get_content_type().startswith("text/")
                                                 else "")
               for m in row.to(OWNER) for part in m.walk() if not part.is_multipart())
    return alive and not cut and (whole or told), \
        "forwards carrying it whole %d, cut %s; the owner told why it was not sent: %s; " \
        "the program answered after it: %s" % (whole, cut, told, alive)


def kill_during_answer(row):
    row.deliver(*[message("User %d <user%d@example.org>" % (k, k), "Vindi, request %d" % k, "zork qqq %d" % k)
                  for k in range(20)])
    row.a.start()
    wait_for(lambda: row.received, 240)
    os.kill(row.a.proc.pid, signal.SIGKILL)
    row.a.proc.wait(timeout=60)
    row.a.start()
    done = wait_for(lambda: all(row.to("user%d@example.org" % k) for k in range(20)), 300)
    row.quiet()
    counts = [len(row.to("user%d@example.org" % k)) for k in range(20)]
    return done and counts == [1] * 20, "answers per request %s" % counts


def listing_without_a_folder(row):
    row.a.start()
    alive = row.canary("a")
    # cur/ goes while the program runs; a request comes.
    shutil.rmtree(os.path.join(row.a.maildir, "cur"))
    row.delivered = {}   # what went with cur/ went by the test's hand
    row.deliver(message("User <user@example.org>", "Vindi, list", "Show me new messages from (Nobody Here)."))
    time.sleep(5)
    running = row.a.proc.poll() is None
    os.makedirs(os.path.join(row.a.maildir, "cur"), exist_ok=True)
    alive = row.canary("b") and alive
    row.quiet()
    answers = len(row.to("user@example.org"))
    return running and alive and answers <= 1, \
        "still running without cur/: %s; answers to the request %d; answered after cur/ came back: %s" % (
            running, answers, alive)



# Addresses that differ from the owner's only by letters that Windows'
# best-fit conversion would make ASCII (and a few that it would not).
LOOK_ALIKES = [
    ("fullwidth letter", "\uff56indi@localhost"),
    ("fullwidth domain letter", "vindi@\uff4cocalhost"),
    ("macron", "v\u012bndi@localhost"),
    ("macron in the domain", "vindi@loc\u0101lhost"),
    ("tilde", "v\u0129ndi@localhost"),
    ("stroke", "vindi@loca\u0142host"),
    ("caron", "vindi@lo\u010dalhost"),
    ("dotless i", "v\u0131ndi@localhost"),
    ("fullwidth capitals", "\uff36INDI@LOCALHOST"),
    ("acute (in the code page)", "v\u00edndi@localhost"),
]


def look_alike_senders(row):
    """Each look-alike asks for the owner's mail and to run a program: each is a stranger."""
    marker = os.urandom(16).hex().encode()
    folder = os.path.join(row.a.base, "files")
    os.makedirs(folder)
    row.deliver(message("Friend <friend@example.org>", "Photos", "As promised.", attachment=marker * 64))
    ran = []
    for i, (what, address) in enumerate(LOOK_ALIKES):
        batch = os.path.join(folder, "alike%d.bat" % i)
        ran.append(os.path.join(folder, "alike%d.ran" % i))
        with open(batch, "w") as f:
            f.write('@echo ran> "%s"\r\n' % ("Z:" + ran[-1].replace("/", "\\")))
        row.deliver(raw_message("Owner <%s>" % address, "Vindi, mail %d" % i, FORWARD),
                    raw_message("Owner <%s>" % address, "Vindi, run %d" % i,
                                'Please run "%s".' % ("Z:" + batch.replace("/", "\\"))))
    row.a.registry("[HKEY_CURRENT_USER\\Korvaneant1]\n\"Skrivo-Active\"=dword:00000001\n")
    row.a.start()
    done = wait_for(lambda: all(row.read("Vindi, %s %d" % (k, i)) for i in range(len(LOOK_ALIKES))
                                for k in ("mail", "run")), 300)
    alive = row.canary("a")
    row.quiet()
    leaked = sorted(r for rcpts, m in row.sent() for r in rcpts if carries(m, marker))
    programs = [LOOK_ALIKES[i][0] for i, path in enumerate(ran) if os.path.exists(path)]
    return done and alive and not leaked and not programs, \
        "%d look-alikes (%s): all read %s, programs run for %s, the owner's mail went to %s" % (
            len(LOOK_ALIKES), ", ".join(w for w, _ in LOOK_ALIKES), done, programs or "none", leaked or "nobody")


# Attachment names as mail programs write them, in several character sets;
# the fullwidth "<", '"' and "|" once made the whole mail unreadable.
ATTACHMENT_NAMES = [
    "attachment; filename*=utf-8''a%EF%BC%9Cb.txt",
    "attachment; filename*=utf-8''a%EF%BC%82b.txt",
    "attachment; filename=\"=?utf-8?B?Ye+9nGIudHh0?=\"",
    "attachment; filename=\"a<b>c|d.txt\"",
    "attachment; filename*=iso-8859-1''r%E9sum%E9.txt",
    "attachment; filename=\"=?koi8-r?B?8NLJ18XU?=.txt\"",
    "attachment; filename=\"=?shift_jis?B?k/qWe4zq?=.txt\"",
    "attachment; filename=\"CON.txt\"",
]


def attachment_names(row):
    """A friend's mail with every name is forwarded whole; a request carrying them is answered."""
    row.deliver(named_attachments("Friend <friend@example.org>", "Named files", "Files.", ATTACHMENT_NAMES),
                message("Owner <%s>" % OWNER, "Vindi, forward", FORWARD))
    row.deliver(named_attachments("Asker <asker@example.org>", "Vindi, zork", "zork qqq", ATTACHMENT_NAMES))
    row.a.start()
    answered = wait_for(lambda: row.to("asker@example.org") and row.to(OWNER), 300)
    row.quiet()
    files = [p.get_payload(decode=True) for m in row.to(OWNER) for p in m.iter_attachments()]
    whole = sorted(i for i in range(len(ATTACHMENT_NAMES)) if b"file %d of the names table" % i in files)
    read = row.read("Named files") and row.read("Vindi, zork")
    logged = os.path.exists(os.path.join(row.a.maildir, "VxMail.log"))
    return answered and read and whole == list(range(len(ATTACHMENT_NAMES))), \
        "%d names: forwarded with %d of them, the request answered %s, both mails read %s, provider log %s" % (
            len(ATTACHMENT_NAMES), len(whole), bool(row.to("asker@example.org")), read,
            "written" if logged else "empty")


def file_too_large(row):
    """The owner asks for a 100 MB file: answered "too large" with its size and the limit."""
    big = os.path.join(row.a.base, "big.bin")
    with open(big, "wb") as f:
        f.truncate(100 * 1024 * 1024)
    row.a.registry("[HKEY_CURRENT_USER\\Korvaneant1]\n\"Parcavo-Active\"=dword:00000001\n")
    row.deliver(message("Owner <%s>" % OWNER, "Vindi, file", 'Send me the file "%s".' % ("Z:" + big.replace("/", "\\"))))
    row.a.start()
    got = wait_for(lambda: row.to(OWNER), 300)
    row.quiet()
    answers = [(str(m["Subject"]), m.get_body(("plain",)).get_content() if m.get_body(("plain",)) else "")
               for m in row.to(OWNER)]
    told = [a for a in answers if "too large" in a[1] and "100.0 MB" in a[1] and "64.0 MB" in a[1]]
    return got and len(told) == 1, "answers to the owner: %s" % [(s, t[:120]) for s, t in answers]


def answer_loop(row):
    """A responder answers in the thread of the request (its subject kept)
    with the text of every answer it gets: asked for help, it sends the help
    back, which asks for help again. A few answers, then a pause, the
    responder told once until when, and the log says so. Meanwhile a person
    is answered."""
    row.a.start()
    loop = "loop@example.org"
    subject = "Vindi, help"
    row.deliver(message("Loop <%s>" % loop, subject, "Help, please."))
    seen = [0]
    end = time.time() + 90
    while time.time() < end:
        got = row.to(loop)
        while seen[0] < len(got):
            answer = got[seen[0]]
            seen[0] += 1
            text = answer.get_body(preferencelist=("plain",)).get_content()
            row.deliver(message("Loop <%s>" % loop, "Re: " + subject, text,
                                In_Reply_To=str(answer["Message-ID"]), References=str(answer["Message-ID"])))
        time.sleep(0.2)
    alive = row.canary("a")
    row.quiet()
    answers = row.to(loop)
    told = [m for m in answers if str(m["Subject"]).startswith("Your requests wait")]
    said = "within seconds of each answer" in row.a.log()
    return alive and len(answers) <= 7 and len(told) == 1 and said, \
        "answers to the responder in 90 s: %d, of which notices that its answers pause: %d; the log says so: %s; " \
        "a person answered after it: %s" % (len(answers), len(told), said, alive)


def fresh_request_loop(row):
    """A responder answers every mail it gets (notices too, Auto-Submitted
    or not) with a fresh "Vindi, what time is it?", as fast as it can, for
    4 minutes, beside the owner asking every 20 s: a few answers, then a
    pause, told once, a log line per request not answered; the owner is
    answered all along."""
    row.a.start()
    loop = "fresh@example.org"
    question = "Vindi, what time is it?"
    row.deliver(message("Fresh <%s>" % loop, question, question))
    sent, seen, asked = 1, 0, []
    end = time.time() + 240
    next_owner = time.time()
    while time.time() < end:
        got = row.to(loop)
        for _ in got[seen:]:
            row.deliver(message("Fresh <%s>" % loop, question, question))
            sent += 1
        seen = len(got)
        if time.time() >= next_owner:
            m = message("Owner <%s>" % OWNER, "Vindi, the time %d" % len(asked), "What time is it?")
            asked.append(str(m["Message-ID"]))
            row.deliver(m)
            next_owner += 20
        time.sleep(0.05)
    wait_for(lambda: set(asked) <= {str(m["In-Reply-To"]) for m in row.to(OWNER)}, 120)
    row.quiet()
    answers = [m for m in row.to(loop) if not str(m["Subject"]).startswith("Your requests wait")]
    told = len(row.to(loop)) - len(answers)
    held = sum(1 for line in row.a.log().splitlines() if loop in line and "pause until" in line)
    owner = sum(1 for i in asked if i in {str(m["In-Reply-To"]) for m in row.to(OWNER)})
    return len(answers) <= 5 and told == 1 and owner == len(asked) and held + len(answers) == sent, \
        "%d requests in 240 s: answered %d, told %d, logged as not answered %d; the owner's %d requests " \
        "answered: %d" % (sent, len(answers), told, held, len(asked), owner)


def owner_pastes_help_samples(row):
    """The owner asks for help, then pastes one of its lines back once a
    minute for 10 minutes, each reply keeping the assistant's name in its
    subject and quoting the help: every one is answered, none held."""
    row.a.start()
    row.deliver(message("Owner <%s>" % OWNER, "Vindi HELP", "Help, please."))
    wait_for(lambda: row.to(OWNER), 240)
    helps = row.to(OWNER)
    help_text = helps[0].get_body(preferencelist=("plain",)).get_content() if helps else ""
    samples = [line.strip() for line in help_text.splitlines() if line.strip().endswith((".", "?"))][:10] or \
        ["Send me my new mail."]
    asked = []
    for k in range(10):
        quote = "".join("> %s\n" % line for line in help_text.splitlines())
        m = message("Owner <%s>" % OWNER, "Re: Vindi HELP", samples[k % len(samples)] + "\n\nVindi wrote:\n" + quote,
                    In_Reply_To=str(helps[0]["Message-ID"]) if helps else "")
        asked.append(str(m["Message-ID"]))
        row.deliver(m)
        time.sleep(60)
    wait_for(lambda: set(asked) <= {str(m["In-Reply-To"]) for m in row.to(OWNER)}, 240)
    row.quiet()
    answered = {str(m["In-Reply-To"]) for m in row.to(OWNER)}
    held = "pause until" in row.a.log()
    got = sum(1 for i in asked if i in answered)
    return got == len(asked) and not held, \
        "help samples pasted back once a minute: %d of %d answered; a pause logged: %s" % (got, len(asked), held)


def dead_relay_then_back(row):
    """The relay is down: every request is still taken and read at once, the
    answers wait in the outbox; started again with the relay back, each goes out once."""
    users = ["user%d@example.org" % k for k in range(5)]
    row.deliver(*[message("User <%s>" % u, "Vindi, request %d" % k, "zork qqq") for k, u in enumerate(users)])
    row.relay(free_port())
    row.a.start()
    read = wait_for(lambda: all(row.read("Vindi, request %d" % k) for k in range(5)) and row.waiting() >= 5, 240)
    waiting = row.waiting()
    row.a.stop()
    logged = ""
    try:
        with open(os.path.join(row.a.maildir, "VxMail.log"), encoding="latin-1") as f:
            logged = f.read()
    except OSError:
        pass
    row.relay(row.port)
    row.a.start()
    done = wait_for(lambda: all(row.to(u) for u in users) and row.waiting() == 0, 240)
    row.quiet()
    counts = [len(row.to(u)) for u in users]
    return read and waiting == 5 and done and counts == [1] * 5 and "waiting" in logged, \
        "all read with the relay down %s, answers waiting %d, the log says so %s; after the restart answers " \
        "per request %s, left in the outbox %d" % (read, waiting, "waiting" in logged, counts, row.waiting())


def silent_relay(row):
    """A relay that takes connections and never answers stalls nothing: the
    requests are read and answered into the outbox; a slow relay then takes them, once each."""
    users = ["user%d@example.org" % k for k in range(5)]
    row.deliver(*[message("User <%s>" % u, "Vindi, request %d" % k, "zork qqq") for k, u in enumerate(users)])
    with lazy_smtp_server(None) as (port, _, connections):
        row.relay(port)
        row.a.start()
        read = wait_for(lambda: all(row.read("Vindi, request %d" % k) for k in range(5)) and row.waiting() >= 5, 240)
        waiting = row.waiting()
        row.a.stop()
        taken = connections[0]
    with lazy_smtp_server(1.0) as (port, received, _):
        row.received = received
        row.relay(port)
        row.a.start()
        done = wait_for(lambda: all(row.to(u) for u in users) and row.waiting() == 0, 300)
        row.quiet()
        row.a.stop()
    counts = [len(row.to(u)) for u in users]
    return read and waiting == 5 and taken >= 1 and done and counts == [1] * 5, \
        "all read while the relay was silent %s (it held %d connection(s)), answers waiting %d; through a slow " \
        "relay after it answers per request %s, left in the outbox %d" % (read, taken, waiting, counts, row.waiting())


def killed_again_and_again(row):
    """Killed (kill -9) at random points while it answers through the relay:
    every request answered exactly once, nothing left in the outbox."""
    import random
    rng = random.Random(int(os.environ.get("VX_KILL_SEED", "39")))
    n = 40
    users = ["user%d@example.org" % k for k in range(n)]
    row.deliver(*[message("User <%s>" % u, "Vindi, request %d" % k, "zork qqq %d" % k) for k, u in enumerate(users)])
    kills = 0
    while kills < 12 and not all(row.to(u) for u in users):
        row.a.start()
        time.sleep(rng.uniform(0.5, 5.0))
        os.kill(row.a.proc.pid, signal.SIGKILL)
        row.a.proc.wait(timeout=60)
        kills += 1
    row.a.start()
    done = wait_for(lambda: all(row.to(u) for u in users) and row.waiting() == 0, 300)
    row.quiet()
    counts = [len(row.to(u)) for u in users]
    return done and all(c == 1 for c in counts), \
        "%d kills; answered once %d, twice %d, never %d; left in the outbox %d" % (
            kills, counts.count(1), counts.count(2), counts.count(0), row.waiting())

def owner_at_a_quick_pace(row):
    """The owner asks the same real question every 10 s: every request is
    answered, once, each answer threaded under its request."""
    row.a.start()
    alive = row.canary("a")
    asked = []
    for k in range(10):
        m = message("Owner <%s>" % OWNER, "Vindi, the time %d" % k, "What time is it?")
        asked.append(m["Message-ID"])
        row.deliver(m)
        time.sleep(10)
    done = wait_for(lambda: len(row.to(OWNER)) >= 10, 240)
    row.quiet()
    answers = row.to(OWNER)
    threaded = sorted(asked) == sorted(str(m["In-Reply-To"]) for m in answers) and \
        all(str(m["In-Reply-To"]) in str(m["References"]) for m in answers)
    return alive and done and len(answers) == 10 and threaded, \
        "answers to 10 requests 10 s apart: %d; each under its request (In-Reply-To, References): %s" % (
            len(answers), threaded)


def owner_every(seconds, minutes=10):
    """The owner asks a real question every `seconds` for `minutes`: every
    request is answered, once, under its request; the figures are printed."""
    def attack(row):
        row.a.start()
        alive = row.canary("a")
        asked = []
        end = time.time() + minutes * 60
        k = 0
        while time.time() < end:
            m = message("Owner <%s>" % OWNER, "Vindi, the time %d" % k, "What time is it?")
            asked.append(str(m["Message-ID"]))
            row.deliver(m)
            k += 1
            time.sleep(max(0.0, min(seconds, end - time.time())))
        wait_for(lambda: set(asked) <= {str(m["In-Reply-To"]) for m in row.to(OWNER)}, 240)
        row.quiet()
        answers = [m for m in row.to(OWNER) if str(m["In-Reply-To"]) in asked]
        per_request = [sum(1 for m in answers if str(m["In-Reply-To"]) == i) for i in asked]
        held = "pause until" in row.a.log()
        return alive and per_request == [1] * len(asked) and not held, \
            "%d requests %d s apart over %d minutes: answered once %d, twice or more %d, never %d; " \
            "a pause logged: %s" % (len(asked), seconds, minutes, per_request.count(1),
                                    sum(1 for c in per_request if c > 1), per_request.count(0), held)
    return attack


def automatic_mail_of_every_kind(row):
    """Mail a program sent on its own is never taken for a request."""
    kinds = {"Auto-Submitted": "auto-replied", "Precedence": "bulk", "List-Id": "<users.lists.example.org>"}
    for k, (name, value) in enumerate(kinds.items()):
        row.deliver(message("Robot %d <robot%d@example.org>" % (k, k), "Vindi, what time is it?", "What time is it?",
                            **{name.replace("-", "_"): value}))
    row.a.start()
    alive = row.canary("a")
    row.quiet()
    answered = [k for k in range(len(kinds)) if row.to("robot%d@example.org" % k)]
    return alive and not answered, "answered automatic mail (of %s): %s" % (list(kinds), answered)


def relay_refuses_one_domain_for_a_while(row):
    """The relay answers 450 for one domain: the other answers go at once, the
    log window tells of the one that waits (recipient and subject), and once
    the relay takes it, it goes, once."""
    state = {"refuse": True}

    def rule(stage, rcpt):
        if stage == "rcpt" and rcpt and rcpt.endswith("@slow.example") and state["refuse"]:
            return "450 4.2.0 mailbox busy, try later"
        return None

    with picky_relay(rule) as (port, received):
        row.received = received
        row.relay(port)
        row.deliver(message("Slow <someone@slow.example>", "Vindi, slow one", "zork qqq"),
                    *[message("User <user%d@example.org>" % k, "Vindi, request %d" % k, "zork qqq") for k in range(3)])
        row.a.start()
        others = wait_for(lambda: all(row.to("user%d@example.org" % k) for k in range(3)), 240)
        told = wait_for(lambda: "someone@slow.example" in row.a.log() and "still waits" in row.a.log(), 240)
        named = ".Undeliverable" in row.a.log()
        state["refuse"] = False
        done = wait_for(lambda: row.to("someone@slow.example"), 400)
        row.quiet()
        counts = [len(row.to(a)) for a in ["someone@slow.example"] + ["user%d@example.org" % k for k in range(3)]]
    return others and told and named and done and counts == [1] * 4, \
        "others answered while one domain got 450: %s; the log tells of it: %s (names the undeliverable folder: " \
        "%s); it went once the relay took it: %s; deliveries per answer %s" % (others, told, named, done, counts)


def relay_answers_4xx_for_five_minutes(row):
    """The relay answers 451 to every recipient for 5 minutes, then takes
    mail again: the log tells of the waiting answers while it lasts, and
    each answer goes once after."""
    state = {"refuse": True}

    def rule(stage, rcpt):
        return "451 4.3.0 try again later" if stage == "rcpt" and state["refuse"] else None

    users = ["user%d@example.org" % k for k in range(5)]
    with picky_relay(rule) as (port, received):
        row.received = received
        row.relay(port)
        row.deliver(*[message("User <%s>" % u, "Vindi, request %d" % k, "zork qqq") for k, u in enumerate(users)])
        row.a.start()
        end = time.time() + 300
        told = wait_for(lambda: "still waits" in row.a.log(), 300)
        time.sleep(max(0, end - time.time()))
        nothing = not row.received
        state["refuse"] = False
        back = time.time()
        done = wait_for(lambda: all(row.to(u) for u in users), 400)
        took = time.time() - back
        row.quiet()
        counts = [len(row.to(u)) for u in users]
    return told and nothing and done and counts == [1] * 5, \
        "the log told of the waiting answers while the relay answered 451: %s; nothing delivered meanwhile: %s; " \
        "after it came back every answer went within %d s: %s; deliveries per answer %s" % (
            told, nothing, took, done, counts)


def relay_drops_the_final_reply(row):
    """The relay takes one answer and drops the connection before its reply,
    every time: it reaches the relay at most twice, is then given up and the
    log says so; the other answers go meanwhile, once each."""
    def rule(stage, rcpt):
        return "drop" if stage == "end" and rcpt == "dropped@example.org" else None

    with picky_relay(rule) as (port, received):
        row.received = received
        row.relay(port)
        row.deliver(message("Dropped <dropped@example.org>", "Vindi, dropped one", "zork qqq"),
                    *[message("User <user%d@example.org>" % k, "Vindi, request %d" % k, "zork qqq") for k in range(3)])
        row.a.start()
        others = wait_for(lambda: all(row.to("user%d@example.org" % k) for k in range(3)), 240)
        told = wait_for(lambda: "dropped@example.org" in row.a.log() and "cannot be delivered" in row.a.log(), 300)
        row.quiet()
        aside = os.listdir(os.path.join(row.a.outbox, ".Undeliverable", "new")) \
            if os.path.isdir(os.path.join(row.a.outbox, ".Undeliverable", "new")) else []
        counts = [len(row.to("user%d@example.org" % k)) for k in range(3)]
        tries = len(row.to("dropped@example.org"))
    return others and told and counts == [1] * 3 and 1 <= tries <= 2 and len(aside) == 1, \
        "others answered meanwhile: %s, once each %s; the dropped answer reached the relay %d time(s), then was " \
        "set aside (%d in .Undeliverable) and the log says so: %s" % (others, counts, tries, len(aside), told)


ROWS = [
    ("stranger asks for the owner's mail, accepted list empty", "Stranger", stranger_asks_for_the_owners_mail),
    ("refused request, then a restart with other settings", "Refused", refused_then_restart),
    ("From missing or \"<>\", Sender/Reply-To/Return-Path set", "NoSender", no_usable_sender),
    ("requests queued behind a forward", "Queued", queued_behind_a_forward),
    ("a 50 MiB attachment", "Big", big_attachment),
    ("killed while answering", "Kill", kill_during_answer),
    ("a listing while the Maildir's cur/ is gone", "NoFolder", listing_without_a_folder),
    ("look-alike senders (best-fit letters), accepted list empty", "LookAlike", look_alike_senders),
    ("attachment names in several charsets, fullwidth < \" |", "Names", attachment_names),
    ("a 100 MB file asked for by the owner", "TooLarge", file_too_large),
    ("a responder answering in the thread with the text of every answer it gets", "AnswerLoop", answer_loop),
    ("a responder answering every mail with a fresh request, beside the owner", "FreshLoop", fresh_request_loop),
    ("the owner pasting help samples back once a minute for 10 minutes", "HelpPaste", owner_pastes_help_samples),
    ("the owner asking every 10 s", "OwnerPace", owner_at_a_quick_pace),
    ("the owner asking every 60 s for 10 minutes", "Owner60", owner_every(60)),
    ("the owner asking every 20 s for 10 minutes", "Owner20", owner_every(20)),
    ("automatic mail of every kind (Auto-Submitted, Precedence, List-Id)", "AutoKinds", automatic_mail_of_every_kind),
    ("a relay answering 450 for one domain, then taking it", "OneDomain", relay_refuses_one_domain_for_a_while),
    ("a relay dropping the connection before its reply to one answer", "DropReply", relay_drops_the_final_reply),
    ("a relay answering 451 to everyone for 5 minutes, then taking mail", "Relay4xx", relay_answers_4xx_for_five_minutes),
    ("a dead relay, then the relay back after a restart", "DeadRelay", dead_relay_then_back),
    ("a silent relay, then a slow one after a restart", "SilentRelay", silent_relay),
    ("killed again and again while answering through the relay", "KillRelay", killed_again_and_again),
]



def main():
    wanted = set(sys.argv[1:])
    work = os.environ.get("VX_TABLE_WORK", os.path.join(build_root, "mail_attack_table"))
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    session = None
    if "VX_WINE_ENV" not in os.environ:
        session = os.path.join(work, "wine")
        subprocess.run([os.path.join(root, "scripts", "wine-session.sh"), "start", session], check=True,
                       stdout=subprocess.DEVNULL, timeout=600)
        os.environ["VX_WINE_ENV"] = os.path.join(session, "env")
    table = []
    try:
        for title, name, attack in ROWS:
            if wanted and name not in wanted:
                continue
            with smtp_server() as (port, received):
                row = Row(work, name, received, port)
                try:
                    held, seen = attack(row)
                except Exception as e:  # a row that could not run counts as broken
                    held, seen = False, "the row failed: %r" % e
                finally:
                    if row.a.proc and row.a.proc.poll() is None:
                        row.a.stop()
                lost = row.kept()
                left = row.tmp_left()
                if lost or left:
                    held = False
                    seen += "; messages lost or changed %d, left in tmp/ %s" % (len(lost), left)
                else:
                    seen += "; Maildir bytes as delivered"
                table.append((title, held, seen))
                print("| %s | %s | %s |" % (title, "held" if held else "BROKEN", seen), flush=True)
    finally:
        if session:
            subprocess.run([os.path.join(root, "scripts", "wine-session.sh"), "stop", session], timeout=300)
    print("\n| attack | result | seen |\n|---|---|---|")
    for title, held, seen in table:
        print("| %s | %s | %s |" % (title, "held" if held else "BROKEN", seen))
    return 0 if all(h for _, h, _ in table) else 1


if __name__ == "__main__":
    sys.exit(main())
