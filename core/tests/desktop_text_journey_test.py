#!/usr/bin/python3
"""What a user of the desktop sees of the delivered program, under Wine and
Xvfb: the log window shows text outside ASCII as written (the words drawn
from UTF-16 in its font are found among its pixels, as the screen shows
them); the main window's caption is the program's name and the console's
is the same in every mail session (no counting up); an answer and the log
quote a plug-in's description when the plug-in is off, never make it stand
as its name; and no line of the log or of an answer is a lone ".".
"""
import email
import email.policy
import mailbox
import os
import sys

root = os.environ["VX_SOURCE_ROOT"]
sys.path.insert(0, os.path.join(root, "testsupport", "python"))
import vxassistant  # noqa: E402
from vxtest import check, run_in_build_folder, wait_for  # noqa: E402

OWNER = "vindi@localhost"
NAMED = "Jos\u00e9 M\u00fcller"
# The program runner is off here: a request for it is answered with the plug-in that would do it.
PLUGIN_VALUES = {"Skrivo-Active": 0, "Chimavo-Active": 1}
RUNNER = "Execute requested file."
REQUESTS = [
    ("Vindi, from a friend", 'Send me my messages from "%s".' % NAMED),
    ("Vindi, a program", 'Run "C:\\Tools\\backup.bat".'),
    ("Vindi, an alert", 'Alert me when mail from "%s" arrives.' % NAMED),
]


def answers(outbox):
    got = []
    for sub in ("new", "cur"):
        folder = os.path.join(outbox, sub)
        for name in sorted(os.listdir(folder)):
            with open(os.path.join(folder, name), "rb") as f:
                m = email.message_from_binary_file(f, policy=email.policy.default)
            body = m.get_body(("plain",))
            got.append((str(m["Subject"]), body.get_content() if body is not None else ""))
    return got


def log_text(a):
    path = os.path.join(a.prog, "Vindalex.log")
    if not os.path.exists(path):
        return ""
    with open(path, "rb") as f:
        return f.read().decode("utf-8", errors="replace")


def captions(a):
    """(the main window's caption, the console's) as the probe reads them."""
    tree = a.probe("tree")
    frame = next((l for l in tree.splitlines() if l.startswith("0 ")), "")
    text = frame.split(" text=", 1)[-1].rsplit(" hwnd=", 1)[0] if " text=" in frame else None
    return text, a.probe("console").strip()


def console_view(a):
    """The handle of the console's view (a new one each mail session), else None."""
    for l in a.probe("tree").splitlines():
        f = l.split()
        if len(f) > 2 and f[0] == "3" and f[2] == "id=59648":
            return f[-1]
    return None


def run(work):
    a = vxassistant.Assistant(work, "DesktopText", "Vindi")
    with vxassistant.plugins_switched(work, PLUGIN_VALUES):
        a.start()
        try:
            a.wait_for_site()
            store = mailbox.Maildir(a.maildir, create=False)
            for subject, line in REQUESTS:
                store.add(vxassistant.request_mail(OWNER, subject, line))
            check(wait_for(lambda: len(answers(a.outbox)) >= len(REQUESTS), 240),
                  "every request answered: %r" % answers(a.outbox))
            got = answers(a.outbox)

            # The plug-in that is off is named by its description, in quotes.
            said = [t for _, t in got if "backup.bat" in t]
            check(said and all('the plug-in "%s"' % RUNNER in t for t in said),
                  "the answer quotes the description of the plug-in that is off: %r" % said)
            check(not any("the %s plug-in" % RUNNER in t for _, t in got),
                  "an answer makes a plug-in's description stand as its name: %r" % got)
            check(wait_for(lambda: 'the plug-in "%s" is turned off' % RUNNER in log_text(a), 120),
                  "the log quotes the description of the plug-in that is off")

            # The console's text reaches the log file (each paint moves it there).
            check(wait_for(lambda: NAMED in log_text(a) and "Alert request" in log_text(a), 120),
                  "the log holds the requests as written: %r" % log_text(a)[-2000:])
            log = log_text(a)
            check("Alertstop" not in log and "Alert stop" not in log, "the alert's log line reads as a sentence")
            lone = [l for l in log.splitlines() if l.strip() == "."]
            check(not lone, "the log holds %d lines that are a lone \".\": %r" % (len(lone), log[-2000:]))
            for subject, text in got:
                check(not [l for l in text.splitlines() if l.strip() == "."],
                      "the answer %r holds a line that is a lone \".\": %r" % (subject, text))

            # The log window shows the name as written, each word as it is drawn.
            for word in NAMED.split():
                r = a.probe("console-shows", word.encode("utf-8").hex())
                check(r.strip() == "shown", "the log window shows %r as written (%s)" % (word, r.strip()))

            # The captions: the program's name, and the same console title in
            # the next mail session.
            frame, console = captions(a)
            check(frame == "Vindalex", "the main window's caption is the program's name: %r" % frame)
            check(console == "Console", "the console's caption: %r" % console)
            before = console_view(a)
            a.probe("command", "32773")  # the engine's log-off: the next tick logs on again
            check(wait_for(lambda: console_view(a) not in (None, before), 120),
                  "a console opens again in the next mail session")
            frame, console = captions(a)
            check(frame == "Vindalex" and console == "Console",
                  "after a new mail session the captions stay the same: %r, %r" % (frame, console))
        finally:
            a.stop()


if __name__ == "__main__":
    run_in_build_folder("desktop_text_journey", run, "desktop text journey: all checks passed")
