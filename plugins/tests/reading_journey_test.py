#!/usr/bin/python3
"""Request lines as a newcomer writes them from the README and the program's
own answers, through the delivered program: Vindalex.exe under Wine reads its
Maildir (written with Python's mailbox and email packages) and its answers
reach a real SMTP server on loopback.

1. Words after a quoted sender ("... from "Bob Smith" - thanks!") leave the
   sender as quoted: Bob Smith's mail is forwarded, nobody else's, and the
   log names him as the sender looked for.
2. "Tell me when "Bob" writes." sets an alert on Bob's mail: the answer says
   so, and Bob's next mail is forwarded as it arrives.
3. The line that answer recommends for the mail already here finds Bob's
   mail, though the alert's forward made it read.
4. Every sample line of the help mail, sent back as a request, is understood
   and answered by its plug-in.
"""
import email
import email.policy
import email.utils
import mailbox
import os
import re
import sys
import time
from email.message import EmailMessage

root = os.environ["VX_SOURCE_ROOT"]
sys.path.insert(0, os.path.join(root, "testsupport", "python"))
import vxassistant  # noqa: E402
from vxtest import check, run_in_build_folder, smtp_server, wait_for, wait_settled  # noqa: E402

OWNER = "vindi@localhost"
# The plug-ins on for the run (the help mail gives a sample line of each), no
# alert set, alerts going to whoever asks first; what the run sets is taken
# out after it.
PLUGINS = ("Relvane", "Chimavo", "Sumvane", "Listavo", "Parcavo", "Tulavo")
PLUGIN_VALUES = dict([("%s-Active" % p, 1) for p in PLUGINS] + [("Chimavo-NumAlerts", 0), ("Listavo-Files", 1)])
ALERT_VALUES = ["Chimavo-NotifyAddress"] + ["Chimavo-Alert%s%d" % (v, i) for i in range(2)
                                            for v in ("Who", "Ctn", "Mth")]
NO_MATCH = "couldn't find any messages"


def mail(sender, subject, text, when):
    m = EmailMessage()
    m["From"] = sender
    m["To"] = OWNER
    m["Subject"] = subject
    m["Date"] = email.utils.formatdate(when, localtime=True)
    m["Message-ID"] = email.utils.make_msgid()
    m.set_content(text)
    return m


def forget_alerts(work):
    vxassistant.regedit(work, "[%s]\n" % vxassistant.PLUGIN_KEY + "".join('"%s"=-\n' % v for v in ALERT_VALUES))


def steps(a, received):
    store = mailbox.Maildir(a.maildir, create=False)

    def answers(since=0):
        out = []
        for _, _, content in list(received)[since:]:
            m = email.message_from_bytes(content, policy=email.policy.default)
            body = m.get_body(preferencelist=("plain",))
            out.append((str(m["Subject"]), body.get_content().replace("\r\n", "\n") if body else ""))
        return out

    def read(key):
        # The program moves a mail from new/ to cur/ as it reads it: a file
        # gone between the listing and the opening is looked at again.
        try:
            return "S" in store.get_message(key).get_flags()
        except (KeyError, FileNotFoundError):
            return False

    def ask(line, subject):
        """A request line from the owner: the answers that came for it once
        the program has read it and settled."""
        before = len(received)
        key = store.add(mail("Owner <%s>" % OWNER, subject, line + "\n", None))
        check(wait_for(lambda: read(key), 240), "%r was not read" % line)
        wait_settled(received, 6, 120)
        return answers(before)

    hour_ago = time.time() - 3600
    store.add(mail("Bob Smith <bob.smith@example.com>", "Quarterly figures", "The figures.", hour_ago))
    store.add(mail("Alice Brown <alice@example.com>", "Lunch", "Lunch at one?", hour_ago + 1))

    a.start()
    try:
        print("step 1. words after a quoted sender", flush=True)
        got = ask('Send me my messages from "Bob Smith" - thanks!', "Vindi, Bob's mail")
        check([s for s, _ in got] == ["FW: Quarterly figures"],
              "the trailing words replaced the sender: answers %r" % got)
        sought = [l for l in a.log().splitlines() if "Sending new messages from" in l]
        check(sought and all("from Bob Smith to" in l for l in sought), "the log's sender: %r" % sought)

        print("step 2. an alert on someone writing", flush=True)
        got = ask('Tell me when "Bob" writes.', "Vindi, watch for Bob")
        texts = [t for s, t in got if s == "Alert request..."]
        check(len(got) == 1 and len(texts) == 1 and "alert you to all messages from 'bob'" in texts[0],
              "the alert was not set: %r" % got)
        recommended = re.search(r"write: (Send me [^\n]*?\.) To end", texts[0]) if texts else None
        check(recommended, "the alert's answer recommends no line for the mail here now: %r" % texts)

        before = len(received)
        key = store.add(mail("Bob Jones <bob@example.com>", "New plan", "Here is the plan.", None))
        came = wait_for(lambda: any(s == "FW: New plan" for s, _ in answers(before)), 240)
        check(came, "Bob's new mail was not forwarded: %r" % answers(before))
        check(wait_for(lambda: read(key), 120), "the forwarded mail is not marked read")
        wait_settled(received, 6, 120)

        print("step 3. the line the alert's answer recommends", flush=True)
        if recommended:
            line = recommended.group(1)
            got = ask(line, "Vindi, Bob's mail here now")
            subjects = [s for s, _ in got]
            check("FW: New plan" in subjects and not any(NO_MATCH in t for _, t in got),
                  "%r did not find the mail the alert forwarded: %r" % (line, got))

        print("step 4. the help mail's samples", flush=True)
        got = ask("", "Vindi HELP")
        helps = [t for s, t in got if s == "Help you requested"]
        check(len(helps) == 1, "the help mail: %r" % got)
        samples = re.findall(r"^Sample: (.+)$", helps[0], re.M) if helps else []
        check(len(samples) >= len(PLUGINS), "the help mail lists too few samples: %r" % samples)
        # Pasted back all at once, one a line, as a person would try them
        # (one mail each, a few seconds apart, is a machine's pace).
        got = ask("\n".join(sample.strip() for sample in samples), "Vindi, the samples")
        check(got, "the help mail's samples brought no answer")
        told = "\n".join(t for _, t in got)
        for sample in samples:
            check('I could not read "%s"' % sample.strip() not in told,
                  "the help mail's sample %r was not understood: %r" % (sample, got))
    finally:
        check(a.stop(), "the program did not end after WM_CLOSE")
    print("answers:", [s for s, _ in answers()])


def run(work):
    with smtp_server() as (port, received):
        forget_alerts(work)
        try:
            with vxassistant.plugins_switched(work, PLUGIN_VALUES):
                a = vxassistant.Assistant(os.path.join(work, "journey"), "ReadingJourney", "Vindi", port)
                steps(a, received)
        finally:
            forget_alerts(work)


if __name__ == "__main__":
    run_in_build_folder("reading_journey", run, "reading journey: all checks passed")
