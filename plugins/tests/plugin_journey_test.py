#!/usr/bin/python3
"""Plug-in requests through the delivered program: Vindalex.exe under Wine
reads its Maildir, Python's email package writes the mail and reads the
answers that a real SMTP server on loopback receives.

1. An alert on every message is not set, and the answer says so.
2. A watched sender's mail that an alert shows on the desktop ("Current
   User"): its message window keeps its attachment after the mail's pass,
   as a file in the program's "Temporary Files" folder with the mail's bytes.
3. A program run with a parameter after the program's name: the batch file
   gets the parameter.
4. A run request that names no program is taken and left unanswered: no
   "not understood" reply.
5. A folder named in words ("my documents folder") comes back in the
   answer and the log as the user wrote it, without the dictionary's tags.
6. A program named with a clause after it and a reason after the request
   ("the script "..." that I wrote so I can ...") runs, with no parameter.
7. "Don't run X but run Z": Z runs, X does not.
8. "Is it safe to run ...?" runs nothing and says why.
9. "Give me a list of the "*.bat" files in ...": listed as "send me" would
   be, the mask written before "files" picking the names.
10. "Could I have a list of the folders in ...?": the owner asks to be given
   it.
11. "I'd like you to run "...", please.": the program runs.
"""
import email
import email.policy
import email.utils
import glob
import mailbox
import os
import sys
import time
from email.message import EmailMessage

root = os.environ["VX_SOURCE_ROOT"]
sys.path.insert(0, os.path.join(root, "testsupport", "python"))
import vxassistant  # noqa: E402
from vxtest import check, run_in_build_folder, smtp_server, wait_for, wait_settled, winpath  # noqa: E402

OWNER = "vindi@localhost"
# Seconds between two of the owner's requests: slower than a program answering
# every answer (the loop limit counts requests within 8 s and a mail tick).
PERSONS_PACE = 12
PLUGIN_KEY = r"HKEY_CURRENT_USER\Korvaneant1"
# Switched on for the run (the plug-ins are off until the user turns them
# on), with one alert on John's mail shown on the desktop.
DWORDS = {"Chimavo-Active": 1, "Chimavo-NumAlerts": 1, "Chimavo-AlertMth0": 1, "Skrivo-Active": 1,
          "Listavo-Active": 1, "Listavo-Files": 1, "Listavo-Folders": 1}
TEXTS = {"Chimavo-NotifyAddress": "Current User", "Chimavo-AlertWho0": "john", "Chimavo-AlertCtn0": ""}
NOT_UNDERSTOOD = "Regarding your last message.[Auto reply]"


def message(sender, subject, text):
    m = EmailMessage()
    m["From"] = sender
    m["To"] = OWNER
    m["Subject"] = subject
    m["Date"] = email.utils.formatdate(localtime=True)
    m["Message-ID"] = email.utils.make_msgid()
    m.set_content(text)
    return m


def run(work):
    with smtp_server() as (port, received):
        a = vxassistant.Assistant(os.path.join(work, "journey"), "PluginJourney", "Vindi", port)
        vxassistant.regedit(work, "[%s]\n" % PLUGIN_KEY
                            + "".join('"%s"=dword:%08x\n' % v for v in DWORDS.items())
                            + "".join('"%s"="%s"\n' % v for v in TEXTS.items()))
        try:
            steps(a, received)
        finally:
            vxassistant.regedit(work, "[%s]\n" % PLUGIN_KEY
                                + "".join('"%s"=-\n' % v for v in list(DWORDS) + list(TEXTS)))


def steps(a, received):
    store = mailbox.Maildir(a.maildir, create=False)
    files = os.path.join(a.base, "files")
    os.makedirs(files)

    def answers(since=0):
        out = []
        for _, rcpts, content in list(received)[since:]:
            m = email.message_from_bytes(content, policy=email.policy.default)
            body = m.get_body(preferencelist=("plain",))
            out.append((str(m["Subject"]), body.get_content().replace("\r\n", "\n") if body else ""))
        return out

    last_asked = [0.0]

    def ask(text, subject):
        """A request from the owner; waits for its mail to be read and the
        program to settle. Returns the answers that came for it. Requests go
        at a person's pace, a few seconds more than the assistant's loop limit
        takes for a program's: one request right after each answer, again and
        again, is what a program answering every answer does."""
        time.sleep(max(0.0, PERSONS_PACE - (time.monotonic() - last_asked[0])))
        last_asked[0] = time.monotonic()
        before = len(received)
        key = store.add(message("Owner <%s>" % OWNER, subject, text))

        def read():
            # The program moves the mail from new/ to cur/ as it reads it: a
            # file gone between the store's listing and its opening is looked
            # up again on the next poll.
            try:
                return "S" in store.get_message(key).get_flags()
            except (KeyError, FileNotFoundError):
                return False

        check(wait_for(read, 240), "%s: the request was not read" % subject)
        wait_settled(received, 6, 120)
        return answers(before)

    a.start()
    try:
        print("step 1. an alert on everything", flush=True)
        # 1. An alert on everything: nothing set, and the answer says so.
        got = ask("Alert me to all new mail.", "Vindi, alert everything")
        texts = [t.strip() for s, t in got if s == "Alert request..."]
        check(len(texts) == 1 and "I have not set this alert" in texts[0],
              "alert on everything: %r" % got)

        print("step 2. an alert shown on the desktop", flush=True)
        # 2. John's mail with an attachment, shown on the desktop: the window
        # outlives the pass, and so does the file it lists.
        data = os.urandom(3000)
        john = message("John Smith <john@example.com>", "Quarterly numbers", "The numbers are in.")
        john.add_attachment(data, maintype="application", subtype="octet-stream", filename="numbers.bin")
        store.add(john)
        kept_dir = os.path.join(a.prog, "Temporary Files")

        def kept():
            for path in glob.glob(os.path.join(kept_dir, "*numbers.bin")):
                with open(path, "rb") as f:
                    if f.read() == data:
                        return path
            return None

        window = wait_for(lambda: "text=Message from Vindi" in a.probe("toplevels"), 240)
        check(window, "no message window showed the alert: %s" % a.probe("toplevels"))
        # The mail's pass is over (the mail counts as read) before the file is looked at.
        wait_for(lambda: all("S" in m.get_flags() for m in store), 120)
        time.sleep(2)
        check(kept() is not None, "the alert's window lists a file that is gone: %r"
              % (os.listdir(kept_dir) if os.path.isdir(kept_dir) else "no folder"))

        print("step 3. a program run with a parameter", flush=True)
        # 3. A parameter after the program's name reaches the program.
        def run_marked(name, line, subject, echoed):
            """Asks for the batch file `name` that writes `echoed` to a marker
            to be run by `line` (its %s the batch's path): what it wrote."""
            marker = os.path.join(files, name + ".txt")
            batch = os.path.join(files, name + ".bat")
            with open(batch, "w") as f:
                f.write('@echo %s> "%s"\r\n' % (echoed, winpath(marker)))
            got = ask(line % winpath(batch), subject)
            check(wait_for(lambda: os.path.exists(marker), 120), "%s did not run: %r" % (name, got))
            check([s for s, _ in got] == ["File Executed."], "answers to the run of %s: %r" % (name, got))
            if not os.path.exists(marker):
                return None
            with open(marker) as f:
                return f.read().strip()

        ran = run_marked("Echo Param", 'Please run "%s" with "hello".', "Vindi, run with a parameter", "%1")
        check(ran in (None, "hello"), "the batch got %r, not the parameter" % ran)

        print("step 4. a run of no program", flush=True)
        # 4. Nothing named to run: taken, nothing run, and the answer says
        # which name is missing.
        got = ask("Please run the program.", "Vindi, run nothing")
        check([s for s, _ in got] == ["Nothing run."] and "does not say which program" in got[0][1],
              "a run request without a program got %r" % got)

        print("step 5. a folder named in words", flush=True)
        # 5. A folder named in words: shown as written.
        got = ask("Please send me a list of the files in my documents folder.", "Vindi, documents")
        check(len(got) == 1 and "documents" in got[0][1] and "documents.n" not in got[0][1],
              "the listing's answer: %r" % got)
        status = [l for l in a.log().splitlines() if "Sending a listing of files from" in l]
        check(len(status) == 1 and "from documents." in status[0], "the listing's log line: %r" % status)

        print("step 6. a program named with a clause on it", flush=True)
        # 6. The clause on the script's name and the reason after the request
        # are neither the program nor its parameter.
        ran = run_marked("Mark Clause", 'Please run the script "%s" that I wrote so I can check the files.',
                         "Vindi, run the script", "ran[%1]")
        check(ran in (None, "ran[]"), "the script was given %r" % ran)

        print("step 7. one program declined, the other asked for", flush=True)
        # 7. "Don't run X but run Z": Z runs, X does not.
        declined = os.path.join(files, "Declined.txt")
        with open(os.path.join(files, "Declined.bat"), "w") as f:
            f.write('@echo no> "%s"\r\n' % winpath(declined))
        ran = run_marked("Asked Instead", 'Don\'t run "%s" but run "%%s".'
                         % winpath(os.path.join(files, "Declined.bat")), "Vindi, not that one", "yes")
        check(ran in (None, "yes"), "the program asked for wrote %r" % ran)
        check(not os.path.exists(declined), "the declined program ran")

        print("step 8. a question whether running it is safe", flush=True)
        # 8. "Is it safe to run ...?" asks an opinion: nothing runs, and the
        # answer says why in plain words.
        asked = os.path.join(files, "Asked About.txt")
        batch = os.path.join(files, "Asked About.bat")
        with open(batch, "w") as f:
            f.write('@echo ran> "%s"\r\n' % winpath(asked))
        got = ask('Is it safe to run "%s"?' % winpath(batch), "Vindi, is it safe")
        time.sleep(2)
        check(not os.path.exists(asked), "a question whether it is safe ran the program: %r" % got)
        check(len(got) == 1 and "File Executed." not in got[0][0] and "what could be" in " ".join(got[0][1].split()),
              "the answer to a question whether it is safe: %r" % got)

        def listed(got):
            """The paths a listing answer lists, or None when the answers are
            not one listing."""
            if len(got) != 1 or got[0][0] != "Listing you requested.":
                return None
            return sorted(l for l in got[0][1].split("\n") if l.startswith("Z:"))

        given = os.path.join(files, "given")
        for rel in ("a.bat", "b.txt", "sub/c.bat", "sub/d.txt"):
            path = os.path.join(given, rel)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w") as f:
                f.write("rem\r\n")

        print("step 9. give me, the mask before the kind", flush=True)
        # 9. "Give me ..." asks as "send me ..." does; "*.bat" before "files"
        # is the mask.
        got = ask('Give me a list of the "*.bat" files in "%s".' % winpath(given), "Vindi, give me")
        want = sorted(winpath(os.path.join(given, r)) for r in ("a.bat", "sub/c.bat"))
        check(listed(got) == want, "the listing asked for: %r" % got)

        print("step 10. the owner asks to be given a listing", flush=True)
        # 10. "Could I have ...?": the owner asks for it.
        got = ask('Could I have a list of the folders in "%s"?' % winpath(given), "Vindi, could I have")
        check(listed(got) == [winpath(os.path.join(given, "sub"))], "the folders asked for: %r" % got)

        print("step 11. a program the owner would like run", flush=True)
        # 11. "I'd like you to run ...": the wish asks for the run now.
        ran = run_marked("Liked Run", 'I\'d like you to run "%s", please.', "Vindi, I'd like it run", "liked")
        check(ran in (None, "liked"), "the program asked for wrote %r" % ran)
    finally:
        check(a.stop(), "the program did not end after WM_CLOSE")
    print("answers:", [s for s, _ in answers()])


if __name__ == "__main__":
    run_in_build_folder("plugin_journey", run, "plug-in journey: all checks passed")
