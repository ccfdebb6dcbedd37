#!/usr/bin/python3
"""Vindalex.exe under Wine with a real mail system on both sides, as a user
sets it up: Debian's Exim, started by this test with its own configuration on
a loopback port, delivers the mail for the assistant's address into the
assistant's Maildir and the mail for the requester's domain into the
requester's Maildir, and takes the assistant's answers as its relay (the
profile's SmtpServer).

1. A friend mails photos to the assistant, and the owner asks for the unread
   mail with attachments, and writes a line nothing understands: both requests land in the
   Maildir through Exim, and both answers arrive in the requester's mailbox
   through Exim, whole (From, To, Subject, threaded under the request, the
   text, the attachment's bytes), once each.
2. Exim stops while a request waits to be answered: the answer waits in the
   outbox; once Exim runs again it arrives, once.

Exim never runs as root: as root the test starts it as "nobody" (it gives up
its setuid rights for a configuration of its own, and so runs as its caller).
Every wait is bounded and says what it waited for.
"""
import email
import email.policy
import email.utils
import mailbox
import os
import pwd
import smtplib
import subprocess
import sys
import time
from email.message import EmailMessage

root = os.environ["VX_SOURCE_ROOT"]
sys.path.insert(0, os.path.join(root, "testsupport", "python"))
import vxassistant  # noqa: E402
from vxtest import check, free_port, run_in_build_folder, wait_for  # noqa: E402

EXIM = "/usr/sbin/exim4"
OWNER = "boss@requester.test"
ASSISTANT = "vindi@assistant.test"
FORWARD = "Please send me all unread messages with attachments."

CONFIG = """\
primary_hostname = mta.test
domainlist local_domains = assistant.test : requester.test
hostlist relay_from_hosts = 127.0.0.1
spool_directory = {work}/spool
log_file_path = {work}/log/%slog
exim_user = {user}
exim_group = {group}
never_users =
keep_environment =
tls_advertise_hosts =
daemon_smtp_ports = {port}
local_interfaces = 127.0.0.1
acl_smtp_rcpt = acl_check_rcpt
queue_run_in_order = true

begin acl
acl_check_rcpt:
  accept hosts = +relay_from_hosts
  deny

begin routers
assistant:
  driver = accept
  domains = assistant.test
  transport = to_assistant
requester:
  driver = accept
  domains = requester.test
  transport = to_requester

begin transports
to_assistant:
  driver = appendfile
  directory = {assistant_box}
  maildir_format
  create_directory = false
  mode = 0644
to_requester:
  driver = appendfile
  directory = {requester_box}
  maildir_format
  create_directory = false
  mode = 0644

begin retry
*   *   F,1h,5s
"""


class Exim:
    """Exim with the test's configuration: a daemon on a loopback port that
    runs its queue every 2 seconds."""

    def __init__(self, work, assistant_box, requester_box):
        self.work = os.path.join(work, "exim")
        self.port = free_port()
        for d in ("spool", "log"):
            os.makedirs(os.path.join(self.work, d), exist_ok=True)
        self.as_nobody = os.geteuid() == 0
        who = pwd.getpwnam("nobody") if self.as_nobody else pwd.getpwuid(os.geteuid())
        self.config = os.path.join(self.work, "exim.conf")
        with open(self.config, "w") as f:
            f.write(CONFIG.format(work=self.work, port=self.port, assistant_box=assistant_box,
                                  requester_box=requester_box, user=who.pw_name,
                                  group=__import__("grp").getgrgid(who.pw_gid).gr_name))
        os.chmod(self.config, 0o644)
        if self.as_nobody:
            # Exim runs as nobody: its folders, and the Maildirs it fills, are its to write.
            for path in (self.work, os.path.join(self.work, "spool"), os.path.join(self.work, "log")):
                os.chown(path, who.pw_uid, who.pw_gid)
        self.proc = None

    def start(self):
        command = [EXIM, "-C", self.config, "-bdf", "-q2s", "-oX", "127.0.0.1:%d" % self.port]
        if self.as_nobody:
            command = ["setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups"] + command
        self.proc = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        check(wait_for(self.listening, 60), "exim listens on 127.0.0.1:%d" % self.port)

    def listening(self):
        try:
            with smtplib.SMTP("127.0.0.1", self.port, timeout=10) as s:
                return s.noop()[0] == 250
        except OSError:
            return False

    def stop(self):
        """Ends the daemon and the queue runners it started (its own process group is ours)."""
        if self.proc and self.proc.poll() is None:
            self.proc.terminate()
            try:
                self.proc.wait(timeout=30)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait(timeout=30)
        # A queue runner or delivery it forked ends within its own bounds;
        # wait until nothing listens any more.
        check(wait_for(lambda: not self.listening(), 60), "exim stopped listening")

    def mail(self, m):
        with smtplib.SMTP("127.0.0.1", self.port, timeout=60) as s:
            s.send_message(m)

    def log(self):
        path = os.path.join(self.work, "log", "mainlog")
        return open(path, errors="replace").read() if os.path.exists(path) else ""


def message(sender, subject, text, attachment=None):
    m = EmailMessage()
    m["From"] = sender
    m["To"] = "Vindi <%s>" % ASSISTANT
    m["Subject"] = subject
    m["Date"] = email.utils.formatdate(localtime=True)
    m["Message-ID"] = email.utils.make_msgid(domain="requester.test")
    m.set_content(text)
    if attachment is not None:
        m.add_attachment(attachment, maintype="application", subtype="octet-stream", filename="photos.bin")
    return m


def open_to_all(path):
    """A Maildir Exim (as nobody) may deliver into."""
    for sub in ("", "new", "cur", "tmp"):
        os.chmod(os.path.join(path, sub), 0o777)


def received(box):
    """Every message in a Maildir, parsed."""
    out = []
    store = mailbox.Maildir(box, factory=None, create=False)
    for key in store.keys():
        try:
            with store.get_file(key) as f:
                out.append(email.message_from_binary_file(f, policy=email.policy.default))
        except FileNotFoundError:
            continue
    return out


def body(work):
    if not os.path.exists(EXIM):
        check(False, "Exim is not installed (scripts/deps.sh installs exim4-daemon-light)")
        return
    os.chmod(work, 0o755)
    a = vxassistant.Assistant(os.path.join(work, "program"), "Mta%d" % os.getpid(), "Vindi", owner=OWNER)
    requester_box = os.path.join(work, "requester")
    mailbox.Maildir(requester_box, create=True)
    os.chmod(a.base, 0o755)
    open_to_all(a.maildir)
    open_to_all(requester_box)
    exim = Exim(work, a.maildir, requester_box)
    a.smtp = exim.port
    a.registry('[HKEY_CURRENT_USER\\Software\\Vindalex\\VxMail\\Profiles\\%s]\n"SmtpServer"="127.0.0.1:%d"\n'
               % (a.profile, exim.port))
    exim.start()
    try:
        journey(a, exim, requester_box)
    finally:
        a.stop()
        exim.stop()


def journey(a, exim, requester_box):
    photos = os.urandom(48 * 1024)
    exim.mail(message("Friend <friend@requester.test>", "Photos", "As promised.", attachment=photos))
    forward = message("Boss <%s>" % OWNER, "Vindi, my mail", FORWARD)
    # A line no action understands: the answer is the automatic reply.
    asked = message("Boss <%s>" % OWNER, "Vindi, the time", "zork qqq blorf")
    exim.mail(forward)
    exim.mail(asked)
    landed = wait_for(lambda: len(os.listdir(os.path.join(a.maildir, "new"))) +
                      len(os.listdir(os.path.join(a.maildir, "cur"))) >= 3, 120)
    check(landed, "the three mails reached the assistant's Maildir through Exim; its log:\n" + exim.log()[-2000:])
    a.start()

    def answers():
        return [m for m in received(requester_box) if email.utils.parseaddr(str(m["To"]))[1].lower() == OWNER]

    def answer_to(request):
        return [m for m in answers() if str(m["In-Reply-To"]) == str(request["Message-ID"])]

    check(wait_for(lambda: answer_to(forward) and answer_to(asked), 300),
          "both answers reached the requester's mailbox through Exim; got %r; Exim's log:\n%s"
          % ([str(m["Subject"]) for m in answers()], exim.log()[-2000:]))
    time.sleep(5)   # a second copy would come within Exim's queue run
    for request in (forward, asked):
        got = answer_to(request)
        check(len(got) == 1, "one answer to %r, not %d" % (str(request["Subject"]), len(got)))
    if answer_to(forward):
        m = answer_to(forward)[0]
        check(email.utils.parseaddr(str(m["From"]))[1].lower() == OWNER, "the answer comes from the profile's "
              "address: %s" % m["From"])
        check(str(forward["Message-ID"]) in str(m["References"]),
              "the answer's References name the request %s: %s" % (forward["Message-ID"], m["References"]))
        carried = [p.get_content() for p in m.walk() if p.get_filename() == "photos.bin"]
        check(carried == [photos], "the forward carries the photos whole (%s)" %
              [len(c) for c in carried])
        check("Photos" in str(m["Subject"]) or "Photos" in m.as_string(), "the forward names the friend's mail")
    if answer_to(asked):
        text = answer_to(asked)[0].get_body(preferencelist=("plain",)).get_content()
        check(text.startswith("I'm sorry, I had trouble understanding"), "the automatic reply's text: %r" % text[:300])

    # Exim stops, then a request lands (as a mail fetcher leaves it while the
    # relay is down); its answer waits in the outbox and arrives, once, when
    # Exim is back. Stopping Exim first keeps a quick answer from slipping out
    # before the stop.
    later = message("Boss <%s>" % OWNER, "Vindi, the time again", "zork qqq blorf")
    exim.stop()
    name = "%d.mta-journey.%d" % (time.time(), os.getpid())
    with open(os.path.join(a.maildir, "tmp", name), "wb") as f:
        f.write(later.as_bytes())
    os.replace(os.path.join(a.maildir, "tmp", name), os.path.join(a.maildir, "new", name))
    check(wait_for(lambda: "did not take" in vxmail_log(a) or "waiting" in vxmail_log(a), 300),
          "the answer waits for the relay (VxMail.log): %s" % vxmail_log(a)[-1000:])
    check(not answer_to(later), "no answer arrived while Exim was down")
    exim.start()
    check(wait_for(lambda: answer_to(later), 600), "the answer that waited arrived once Exim was back")
    time.sleep(5)
    check(len(answer_to(later)) == 1, "it arrived once, not %d times" % len(answer_to(later)))
    check(len(answer_to(forward)) == 1 and len(answer_to(asked)) == 1, "the earlier answers were not sent again")
    print("through Exim: %d answers in the requester's mailbox" % len(answers()))


def vxmail_log(a):
    path = os.path.join(a.maildir, "VxMail.log")
    return open(path, encoding="latin-1").read() if os.path.exists(path) else ""


if __name__ == "__main__":
    run_in_build_folder("mta_journey", body, "mail through Exim: all checks passed")
