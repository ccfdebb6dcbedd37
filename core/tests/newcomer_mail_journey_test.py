#!/usr/bin/python3
"""Vindalex.exe live under Wine, as a newcomer writes to it by mail: the
answers say what is true and what to do next (they arrive at a real SMTP
server on loopback and are read back with Python's email package).
- A mail whose subject lacks the assistant's name ("HELP" alone) is no
  request: it gets no answer and stays unread; "Vindi HELP" gets the help
  reply, which says that rule, names the plug-ins that are off and how to
  write a request.
- A file that is not there is never "File Sent.": the answer says it was
  not found, names the file asked for and attaches nothing.
- A folder that is not there is said to be missing, not empty; an empty
  folder is said to be empty.
- With no address book at all, a look-up says so rather than "not found".
- "Forward me new messages from ..." sets an alert, and its answer says how
  to get the mail that is here now.
"""
import email
import email.policy
import mailbox
import os
import sys
import time

root = os.environ["VX_SOURCE_ROOT"]
sys.path.insert(0, os.path.join(root, "testsupport", "python"))
import vxassistant  # noqa: E402
from vxtest import check, run_in_build_folder, smtp_server, wait_for, winpath  # noqa: E402

OWNER = "vindi@localhost"
# Files, listings and alerts on; the address book plug-in on with no book.
# The alert this journey sets lives in the prefix's settings, with the address
# alerts go to (the first to ask for one): both are cleared before and taken
# out after, so that no later test in the prefix meets them.
PLUGIN_VALUES = {"Listavo-Active": 1, "Listavo-Files": 1, "Parcavo-Active": 1, "Tulavo-Active": 1,
                 "Chimavo-Active": 1, "Chimavo-NumAlerts": 0}


def forget_alert_address(work):
    vxassistant.regedit(work, '[%s]\n"Chimavo-NotifyAddress"=-\n' % vxassistant.PLUGIN_KEY)


def message(subject, text, when):
    return vxassistant.request_mail(OWNER, subject, text, when)


def text_of(m):
    part = m.get_body(preferencelist=("plain",))
    return part.get_content() if part else ""


def body(work, port, received):
    a = vxassistant.Assistant(work, "Newcomer", "Vindi", port)
    store = mailbox.Maildir(a.maildir, create=False)
    empty = os.path.join(work, "empty folder")
    os.makedirs(empty)
    missing_file = winpath(os.path.join(work, "nowhere", "report-7f3a.txt"))
    missing_folder = winpath(os.path.join(work, "no such folder 7f3a"))

    # case: (subject, request line, the answer's subject, facts its text holds, facts it must not hold)
    cases = {
        "help": ("Vindi HELP", "", "Help you requested",
                 ("These plugins are switched off", "Execute requested file.", "in the subject", "One request on each line",
                  "in quotes"), ()),
        "missing file": ("Vindi, a file", 'Send me the file "%s".' % missing_file, "File not found.",
                         ("could not find", missing_file), ("attached this file",)),
        "missing folder": ("Vindi, a folder", 'Send me a list of the files in "%s".' % missing_folder,
                           "Listing you requested.", ("there is no folder", missing_folder),
                           ("could not find any matching",)),
        "empty folder": ("Vindi, an empty folder", 'Send me a list of the files in "%s".' % winpath(empty),
                         "Listing you requested.", ("could not find any matching files",), ("there is no folder",)),
        "no address book": ("Vindi, an address", 'What is "Alice"\'s e-mail address?', "Address Book Lookup.",
                            ("no address book", "OutlookExpressExport.CDF"), ("could not be found in the",)),
        "alert": ("Vindi, Frank's mail", 'Forward me new messages from "Frank".', "Alert request...",
                  ("alert you to all messages from", "Send me my old messages from"), ()),
    }
    now = time.time() - 600
    # First in the box: a help mail without the assistant's name.
    unnamed = store.add(message("HELP", "", now))
    for i, (subject, line, _, _, _) in enumerate(cases.values()):
        store.add(message(subject, line, now + 1 + i))

    a.start()
    try:
        done = wait_for(lambda: len(received) >= len(cases), 300)
    finally:
        a.stop()
    got = [email.message_from_bytes(c, policy=email.policy.default) for _, _, c in list(received)]
    subjects = [str(m["Subject"]) for m in got]
    check(done, "every request answered (wanted %d answers): %r" % (len(cases), subjects))
    check(len(got) == len(cases), "one answer a request, none to the mail without the name: %r" % subjects)
    check("S" not in store.get_message(unnamed).get_flags(), "the mail without the name stays unread")
    for case, (_, line, subject, holds, lacks) in cases.items():
        answers = [m for m in got if str(m["Subject"]) == subject and all(f in text_of(m) for f in holds)]
        check(answers, "%s: %r got no %r answer saying %r among %r" % (
            case, line, subject, holds, [(str(m["Subject"]), text_of(m)[:300]) for m in got]))
        for m in answers:
            check(not any(f in text_of(m) for f in lacks), "%s: the answer says %r: %r" % (case, lacks, text_of(m)))
    check("File Sent." not in subjects, "a file that is not there was reported sent: %r" % subjects)
    for m in got:
        if str(m["Subject"]) == "File not found.":
            check(not list(m.iter_attachments()), "the answer for a missing file carries an attachment")


def run(work):
    with smtp_server() as (port, received):
        forget_alert_address(work)
        try:
            with vxassistant.plugins_switched(work, PLUGIN_VALUES):
                body(work, port, received)
        finally:
            forget_alert_address(work)


if __name__ == "__main__":
    run_in_build_folder("newcomer_mail", run, "newcomer mail: all checks passed")
