#!/usr/bin/python3
"""Vindalex.exe live under Wine reads the owner's own lines of a reply and
nothing of the mail it quotes, and answers every line of a mail it carried
out in part. Each request names a batch file of its own that leaves a marker
when it runs; Python's email package writes the mails as mail programs do,
and the answers arrive at a real SMTP server on loopback.
- A request written below a quoted mail ("On ... wrote:" and its ">" lines)
  runs; the quoted old request does not run again.
- A reply written on top of the quote runs its own request, not the quoted one.
- A reply of thanks on top of a quoted request runs nothing and gets no answer.
- A request above an Outlook "-----Original Message-----" runs; everything
  below it is the old mail and runs nothing.
- A mail with one request carried out, one line not understood and one that
  sets a condition: the request runs, and the answer names the other two as
  written, each with why, and says nothing of the name it is signed with.
"""
import email
import email.policy
import mailbox
import os
import sys

root = os.environ["VX_SOURCE_ROOT"]
sys.path.insert(0, os.path.join(root, "testsupport", "python"))
import vxassistant  # noqa: E402
from vxassistant import as_quoted, marker_batch  # noqa: E402
from vxtest import check, run_in_build_folder, smtp_server, wait_for, winpath  # noqa: E402

OWNER = "vindi@localhost"
AUTO_SUBJECT = "Regarding your last message.[Auto reply]"
NOT_UNDERSTOOD_TEXT = "trouble understanding"
PLUGIN_VALUES = {"Skrivo-Active": 1}
OPENER = "On Mon, 14 Dec 2026 at 09:00, Owner <%s> wrote:" % OWNER


def run_line(path):
    return 'Please run "%s".' % winpath(path)


def reply(subject, text):
    m = vxassistant.request_mail(OWNER, subject, text)
    m["In-Reply-To"] = "<old-request@localhost>"
    m["References"] = "<old-request@localhost>"
    return m


def text_of(m):
    part = m.get_body(preferencelist=("plain",))
    return part.get_content() if part else ""


def by_mail(a, files, received):
    store = mailbox.Maildir(a.maildir, create=False)
    batches = {}
    for name in ("below-new", "below-old", "top-new", "top-old", "thanks-old", "outlook-new", "outlook-old",
                 "part-new", "part-condition"):
        batches[name] = marker_batch(files, name)
    path = {name: b[0] for name, b in batches.items()}
    ran = {name: b[1] for name, b in batches.items()}

    mails = {
        "bottom-posted": reply("Re: Vindi, a request",
                               "%s\n> %s\n> \n> Thanks\n\n%s\n" % (OPENER, run_line(path["below-old"]),
                                                                   run_line(path["below-new"]))),
        "top-posted": reply("Re: Vindi, a request",
                            "%s\n\n%s\n> %s\n" % (run_line(path["top-new"]), OPENER, run_line(path["top-old"]))),
        "thanks on top": reply("Re: Vindi, a request",
                               "Thanks a lot!\n\n%s\n> %s\n" % (OPENER, run_line(path["thanks-old"]))),
        "outlook": reply("RE: Vindi, a request",
                         "%s\n\n-----Original Message-----\nFrom: Owner\nSent: Monday, December 14, 2026 9:00 AM\n"
                         "Subject: Vindi, a request\n\n%s\n" % (run_line(path["outlook-new"]),
                                                               run_line(path["outlook-old"]))),
        "done in part": vxassistant.request_mail(
            OWNER, "Vindi, three things",
            "%s\nzork qqq blorf\nIf the backup fails, run \"%s\".\n\nThanks,\nAnn\n"
            % (run_line(path["part-new"]), winpath(path["part-condition"]))),
    }
    ids = {case: str(m["Message-ID"]) for case, m in mails.items()}
    keys = {case: store.add(m) for case, m in mails.items()}

    def answers():
        got = [email.message_from_bytes(c, policy=email.policy.default) for _, _, c in list(received)]
        return {case: [m for m in got if str(m["In-Reply-To"]) == ids[case]] for case in mails}

    def all_read():
        return all("S" in store.get_message(k).get_flags() for k in keys.values())

    def finished():
        by_case = answers()
        return (all(os.path.exists(ran[n]) for n in ("below-new", "top-new", "outlook-new", "part-new"))
                and any(str(m["Subject"]) == AUTO_SUBJECT for m in by_case["done in part"]) and all_read())

    done = wait_for(finished, 300)
    by_case = answers()
    check(done, "every request mail read, its own request run and the mail done in part answered: %r"
          % {case: [str(m["Subject"]) for m in ms] for case, ms in by_case.items()})

    # Only the writer's own lines ran.
    for name in ("below-new", "top-new", "outlook-new", "part-new"):
        check(os.path.exists(ran[name]), "%s: the request of the writer's own ran" % name)
    for name in ("below-old", "top-old", "thanks-old", "outlook-old", "part-condition"):
        check(not os.path.exists(ran[name]), "%s: a line that asks nothing now ran its program" % name)

    # A reply whose own request ran is answered for that request only.
    for case in ("bottom-posted", "top-posted", "outlook"):
        subjects = [str(m["Subject"]) for m in by_case[case]]
        check(subjects == ["File Executed."], "%s: answered for its own request only: %r" % (case, subjects))
    check(not by_case["thanks on top"], "thanks on top of a quoted request got an answer: %r"
          % [(str(m["Subject"]), text_of(m)[:300]) for m in by_case["thanks on top"]])

    # The mail done in part: the request answered, the rest named with why.
    subjects = sorted(str(m["Subject"]) for m in by_case["done in part"])
    check(subjects == sorted(["File Executed.", AUTO_SUBJECT]), "done in part: its answers %r" % subjects)
    said = [text_of(m) for m in by_case["done in part"] if str(m["Subject"]) == AUTO_SUBJECT]
    if said:
        text = said[0]
        check('"zork qqq blorf"' in text and "could not read" in text,
              "done in part: the line not understood is named with why: %r" % text)
        check(as_quoted('If the backup fails, run "%s".' % winpath(path["part-condition"])) in text
              and "condition" in text,
              "done in part: the line with a condition is named with why: %r" % text)
        check(run_line(path["part-new"]) not in text, "done in part: the line carried out is named: %r" % text)
        check(NOT_UNDERSTOOD_TEXT not in text, "done in part: answered as a mail not understood: %r" % text)
        check('"Ann"' not in text and '"Thanks,"' not in text, "done in part: the sign-off is named: %r" % text)


def run(work):
    with smtp_server() as (port, received):
        a = vxassistant.Assistant(work, "Quoted", "Vindi", port)
        files = os.path.join(work, "files")
        with vxassistant.plugins_switched(work, PLUGIN_VALUES):
            a.start()
            try:
                by_mail(a, files, received)
            finally:
                a.stop()


if __name__ == "__main__":
    run_in_build_folder("quoted_mail_journey", run, "quoted mail journey: all checks passed")
