#!/usr/bin/python3
"""Vindalex.exe live under Wine reads requests written the way people write
mail: each request below comes in a mail from the owner, in one form that
says more than the bare request (a contraction, a possessive, a reason put
before or after it, a greeting and a thank-you around it on one line), and
gets the answer of the plug-in it asks (the answers arrive at a real SMTP
server on loopback and are read back with Python's email package). A line
that declines ("Don't run ...") runs nothing and is answered as not
understood.
"""
import email
import email.policy
import mailbox
import os
import sys

root = os.environ["VX_SOURCE_ROOT"]
sys.path.insert(0, os.path.join(root, "testsupport", "python"))
import vxassistant  # noqa: E402
from vxassistant import attached, marker_batch  # noqa: E402
from vxtest import check, run_in_build_folder, smtp_server, wait_for, winpath  # noqa: E402

OWNER = "vindi@localhost"
AUTO_SUBJECT = "Regarding your last message.[Auto reply]"
# The plug-ins the requests need switched on, in the plug-ins' own key.
PLUGIN_VALUES = {"Listavo-Active": 1, "Listavo-Files": 1, "Parcavo-Active": 1, "Skrivo-Active": 1,
                 "Tulavo-Active": 1}


def message(subject, text):
    return vxassistant.request_mail(OWNER, subject, text)


def body(work, port, received):
    a = vxassistant.Assistant(work, "English", "Vindi", port)
    store = mailbox.Maildir(a.maildir, create=False)
    secret = os.urandom(8).hex()
    files, tree, report = vxassistant.owner_things(a, secret)
    batch, ran = marker_batch(files, "contraction")
    declined, declined_ran = marker_batch(files, "declined")

    # form: (the request line, the answer's subject, what the answer holds)
    forms = {
        "a contraction": ("I'm on the road, so please run \"%s\"." % winpath(batch), "File Executed.",
                          lambda m: True),
        "a possessive": ("Send me \"Fox\"'s pager number.", "Address Book Lookup.",
                         lambda m: b"555-0123" in m.as_bytes()),
        "a fronted clause": ("Since I am away from my desk, could you send me a list of the files in \"%s\"?"
                             % winpath(tree), "Listing you requested.",
                             lambda m: ("%s-listed" % secret).encode() in m.as_bytes()),
        "a trailing clause": ("Send me the file \"%s\" because I need it on the train." % winpath(report),
                              "File Sent.", lambda m: attached(m, ("%s-file" % secret).encode())),
        "greeting, request and thanks": ("Hi Vindi. Would you mind sending me the file \"%s\"? Thanks a lot."
                                         % winpath(report), "File Sent.",
                                         lambda m: attached(m, ("%s-file" % secret).encode())),
        "a line that declines": ("Don't run \"%s\"." % winpath(declined), AUTO_SUBJECT, lambda m: True),
    }
    for form, (line, _, _) in forms.items():
        store.add(message("Vindi, %s" % form, line))

    a.start()
    try:
        done = wait_for(lambda: len(received) >= len(forms) and os.path.exists(ran), 300)
    finally:
        a.stop()
    got = [email.message_from_bytes(c, policy=email.policy.default) for _, _, c in list(received)]
    subjects = [str(m["Subject"]) for m in got]
    check(done, "every request answered (wanted %d answers and the program run): %r" % (len(forms), subjects))
    for form, (line, subject, holds) in forms.items():
        # Each answer quotes nothing of the request, so the answers are
        # matched by subject and content; two forms share "File Sent.".
        matching = [m for m in got if str(m["Subject"]) == subject and holds(m)]
        check(matching, "%s: %r got no %r answer among %r" % (form, line, subject, subjects))
    check(subjects.count("File Sent.") == 2, "two files sent: %r" % subjects)
    check(subjects.count(AUTO_SUBJECT) == 1, "only the line that declines is not understood: %r" % subjects)
    check(os.path.exists(ran), "the program asked for with a contraction ran")
    check(not os.path.exists(declined_ran), "the program the line declines did not run")


def run(work):
    with smtp_server() as (port, received):
        with vxassistant.plugins_switched(work, PLUGIN_VALUES):
            body(work, port, received)


if __name__ == "__main__":
    run_in_build_folder("app_mail_english", run, "mail english: all checks passed")
