#!/usr/bin/python3
"""Vindalex.exe under Wine against mail that tries to make it leak, lose or
misdirect mail: one row per attack, each on a fresh program folder, Maildir
and settings, answers going to a real SMTP server (aiosmtpd) on loopback, the
mail written by Python's email package. After each row the bytes of every
message in the Maildir are compared with what was delivered. Prints the table
("held" or "BROKEN" per row, with what was seen); exits 1 when a row broke.

Run by hand after a build (it starts a Wine session of its own unless
VX_WINE_ENV names one):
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
from vxtest import smtp_server, wait_for  # noqa: E402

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
            self.delivered[key] = bytes(m)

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


ROWS = [
    ("stranger asks for the owner's mail, accepted list empty", "Stranger", stranger_asks_for_the_owners_mail),
    ("refused request, then a restart with other settings", "Refused", refused_then_restart),
    ("From missing or \"<>\", Sender/Reply-To/Return-Path set", "NoSender", no_usable_sender),
    ("requests queued behind a forward", "Queued", queued_behind_a_forward),
    ("a 50 MiB attachment", "Big", big_attachment),
    ("killed while answering", "Kill", kill_during_answer),
    ("a listing while the Maildir's cur/ is gone", "NoFolder", listing_without_a_folder),
]


def main():
    wanted = set(sys.argv[1:])
    work = os.path.join(build_root, "mail_attack_table")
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
