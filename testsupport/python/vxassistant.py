"""The delivered program under Wine, as a test starts and stops it: its own
program folder (a copy of the installed binaries), a Maildir and an outbox, a
mail profile, and the settings a demo run writes (assistant name, web port).
Used with the Wine session's environment (VX_WINE_ENV) and the build's
folders (VX_BIN_DIR, VX_TEST_BIN_DIR, VX_SOURCE_ROOT)."""
import contextlib
import email.utils
import mailbox
import os
import shutil
import subprocess
import sys

from email.message import EmailMessage

from vxtest import free_port, import_registry, winpath

root = os.environ["VX_SOURCE_ROOT"]
bindir = os.environ["VX_BIN_DIR"]
wine_env = os.environ.get("VX_WINE_ENV", os.path.join(os.environ.get("VX_BUILD_DIR", ""), "wine", "env"))
KEY = r"HKEY_CURRENT_USER\Software\Ostrel Software\Vindalex Personal Assistant"


PLUGIN_KEY = r"HKEY_CURRENT_USER\Korvaneant1"


@contextlib.contextmanager
def plugins_switched(work, values):
    """The plug-ins' switches set in the test prefix for the run (values: name
    -> number), and taken out again after it."""
    regedit(work, "[%s]\n" % PLUGIN_KEY + "".join('"%s"=dword:%08x\n' % v for v in values.items()))
    try:
        yield
    finally:
        regedit(work, "[%s]\n" % PLUGIN_KEY + "".join('"%s"=-\n' % v for v in values))


# An answer quotes a line up to this many bytes, whole characters, "..."
# marking the cut: a line that names a path in a deep folder is longer.
QUOTED_LINE = 160


def as_quoted(line):
    """The line as an answer promises to show it."""
    line = line.strip()
    data = line.encode("utf-8")
    if len(data) <= QUOTED_LINE:
        return line
    return data[:QUOTED_LINE].decode("utf-8", errors="ignore") + "..."


def request_mail(sender, subject, text, when=None):
    """A request mail from sender to the assistant, as a mail program writes it."""
    m = EmailMessage()
    m["From"] = "Owner <%s>" % sender
    m["To"] = "vindi@localhost"
    m["Subject"] = subject
    m["Date"] = email.utils.formatdate(when, localtime=True)
    m["Message-ID"] = email.utils.make_msgid()
    m.set_content(text)
    return m


def shell(script, timeout=120, **kw):
    """Runs a bash script inside the Wine session's environment."""
    return subprocess.run(["bash", "-c", ". \"$VX_WINE_ENV_FILE\"\n" + script], timeout=timeout,
                          env=dict(os.environ, VX_WINE_ENV_FILE=wine_env), capture_output=True, **kw)


def regedit(folder, text):
    path = os.path.join(folder, "settings.reg")
    with open(path, "w") as f:
        f.write("REGEDIT4\n\n" + text)
    import_registry(path)


class Assistant:
    """One program folder, mail profile and settings; starts and stops the program.
    With smtp_port answers go to that SMTP server, else into the outbox."""

    def __init__(self, base, case, name="Vindi", smtp_port=None, owner="vindi@localhost"):
        self.base = base
        self.prog = os.path.join(base, "prog")
        self.maildir = os.path.join(base, "Maildir")
        self.outbox = os.path.join(base, "Outbox")
        self.name = name
        self.port = free_port()
        os.makedirs(self.prog)
        for f in os.listdir(bindir):
            if f == "Vindalex.exe" or f.endswith((".dll", ".kVX", ".Vqt")):
                shutil.copy(os.path.join(bindir, f), self.prog)
        mailbox.Maildir(self.maildir, create=True)
        mailbox.Maildir(self.outbox, create=True)
        self.profile = "Vindalex" + case
        shell("wine reg delete '%s' /f >/dev/null 2>&1; true" % KEY.replace("HKEY_CURRENT_USER", "HKCU"))
        regedit(base, '[HKEY_CURRENT_USER\\Software\\Vindalex\\VxMail\\Profiles\\%s]\n"Password"=""\n'
                '"Maildir"="%s"\n"From"="%s"\n"SmtpServer"="%s"\n"Outbox"="%s"\n'
                % (self.profile, winpath(self.maildir).replace("\\", "\\\\"), owner,
                   "127.0.0.1:%d" % smtp_port if smtp_port else "", winpath(self.outbox).replace("\\", "\\\\")))
        r = shell('"%s/scripts/vindalex-prefs.sh" %s %d %s' % (root, name, self.port, self.profile))
        if r.returncode != 0:
            raise RuntimeError("settings not written: %s" % r.stderr[-500:])
        self.proc = None

    @property
    def site(self):
        return "http://127.0.0.1:%d/~%s/" % (self.port, self.name)

    def registry(self, text):
        """Writes a .reg body (without its header) into the prefix."""
        regedit(self.base, text)

    def start(self):
        self.proc = subprocess.Popen(
            ["bash", "-c", '. "$VX_WINE_ENV_FILE"; cd "$1"; exec wine Vindalex.exe', "-", self.prog],
            env=dict(os.environ, VX_WINE_ENV_FILE=wine_env, VINDALEX_NO_TIPS="1",
                     WINEPATH="Z:" + bindir.replace("/", "\\")),
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def wait_for_site(self, seconds=240):
        """Waits, at most `seconds`, until the site answers its first page."""
        import urllib.request
        from vxtest import wait_until

        def up():
            try:
                with urllib.request.urlopen(self.site, timeout=30) as r:
                    return r.status == 200
            except Exception:
                return False
        wait_until(up, seconds, "the program's site at %s" % self.site)

    def probe(self, *command, timeout=300):
        """The outside probe's answer about this copy of the program."""
        probe = os.path.join(os.environ["VX_TEST_BIN_DIR"], "vindalex_window_tree.exe")
        r = shell("VX_PROGRAM_PATH='%s' wine '%s' %s 2>/dev/null; true"
                  % (winpath(os.path.join(self.prog, "Vindalex.exe")), probe, " ".join(command)), timeout=timeout)
        return r.stdout.decode(errors="replace")

    def stop(self):
        """WM_CLOSE to this copy's main window only (another test may run a
        Vindalex of its own on the same display). When it does not end, what
        it shows is printed and it is killed, so that no later start in the
        prefix hands over to it. False when it had to be killed."""
        if not self.proc or self.proc.poll() is not None:
            return True
        self.probe("close")
        try:
            self.proc.wait(timeout=90)
            return True
        except subprocess.TimeoutExpired:
            pass
        print("the program did not end after WM_CLOSE; its windows:\n%s\nits message boxes:\n%s"
              % (self.probe("toplevels", timeout=180), self.probe("boxes", timeout=180)))
        # The tests that start the program hold it to themselves in the prefix.
        shell("wine taskkill /f /im Vindalex.exe >/dev/null 2>&1; true", timeout=120)
        self.proc.kill()
        self.proc.wait(timeout=60)
        return False

    def log(self):
        path = os.path.join(self.prog, "Vindalex.log")
        return open(path, encoding="latin-1").read() if os.path.exists(path) else ""


def owner_things(a, secret):
    """What the owner of the assistant a has on disk, each marked with
    secret: a folder with one file (its name holds "<secret>-listed"), a
    file of "<secret>-file" repeated, and an address book in the program
    folder. Returns (the files' folder, the folder to list, the file)."""
    files = os.path.join(a.base, "files")
    tree = os.path.join(files, "tree")
    os.makedirs(tree)
    with open(os.path.join(tree, "%s-listed.txt" % secret), "w") as f:
        f.write("x")
    report = os.path.join(files, "report.bin")
    with open(report, "wb") as f:
        f.write(("%s-file" % secret).encode() * 64)
    subprocess.run([sys.executable, os.path.join(root, "plugins", "tulavo", "tests", "write_lookup_book.py"),
                    os.path.join(a.prog, "OutlookExpressExport.CDF")], check=True, timeout=120)
    return files, tree, report


def marker_batch(folder, name):
    """A batch file that leaves a marker file when it runs: (its path, the marker's)."""
    os.makedirs(folder, exist_ok=True)
    batch = os.path.join(folder, name + ".bat")
    marker = os.path.join(folder, name + ".ran")
    with open(batch, "w") as f:
        f.write('@echo ran> "%s"\r\n' % winpath(marker))
    return batch, marker


def attached(m, data):
    """Whether an attachment of the email message m holds data."""
    return any(data in (p.get_payload(decode=True) or b"") for p in m.iter_attachments())
