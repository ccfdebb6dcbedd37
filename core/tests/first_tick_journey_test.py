#!/usr/bin/python3
"""Vindalex.exe live under Wine with a long mail period (ten minutes): a
request from the owner that waited in the box while the program was not
running is answered at start-up, not a whole period later. Its answer is the
summary asked for, in the outbox, read back with Python's email package."""
import email
import email.policy
import mailbox
import os
import sys
import time

root = os.environ["VX_SOURCE_ROOT"]
sys.path.insert(0, os.path.join(root, "testsupport", "python"))
import vxassistant  # noqa: E402
from vxtest import check, run_in_build_folder, wait_for  # noqa: E402

OWNER = "vindi@localhost"
PERIOD_TENS_MS = 60000  # the mail tick every ten minutes
WAIT_S = 120  # well inside one period: only a tick at start-up answers in time


def answers(outbox):
    box = mailbox.Maildir(outbox, factory=None, create=False)
    got = []
    for key in box.keys():
        with box.get_file(key) as f:
            got.append(email.message_from_binary_file(f, policy=email.policy.default))
    return got


def run(work):
    a = vxassistant.Assistant(work, "FirstTick", "Vindi")
    a.registry('[%s\\Korvaneant1]\n"kVRefreshRate"=dword:%08x\n' % (vxassistant.KEY, PERIOD_TENS_MS))
    mailbox.Maildir(a.maildir, create=False).add(
        vxassistant.request_mail(OWNER, "Vindi, while you were away", "Please send me a summary of new messages.\n",
                                 time.time() - 60))
    a.start()
    try:
        came = wait_for(lambda: len(answers(a.outbox)) >= 1, WAIT_S)
        check(came, "the request waiting at start-up is answered within %d s, with a mail tick of ten minutes" % WAIT_S)
        if came:
            m = answers(a.outbox)[0]
            part = m.get_body(preferencelist=("plain",))
            text = part.get_content() if part else ""
            check(str(m["To"]).endswith(OWNER), "the answer goes to the owner: %r" % str(m["To"]))
            check("trouble understanding" not in text and "refused" not in text,
                  "the answer carries the request out: %r %r" % (str(m["Subject"]), text[:300]))
        # The tick ran inside start-up, before the window, the tray icon and
        # the web server: start-up still goes on to all of them.
        check(wait_for(lambda: any(line.startswith("0 ") and " visible=1 " in line
                                   for line in a.probe("tree").splitlines()), WAIT_S),
              "the main window is shown after the first tick: %r" % a.probe("tree")[:500])
        # The bars are made after the tick, before the window first shows.
        tree = a.probe("tree").splitlines()
        for what, start in (("toolbar", "1 ToolbarWindow32 id=59392 visible=1"),
                            ("status bar", "1 msctls_statusbar32 id=59393 visible=1")):
            check(any(line.startswith(start) for line in tree), "the frame has its %s: %r" % (what, tree[:12]))
        check(any(line.startswith("1 ") and " id=59420 visible=1" in line for line in tree),
              "the frame has its caption strip: %r" % tree[:12])
        check(wait_for(lambda: a.probe("console").strip() != "", WAIT_S),
              "the console opens with the mail session the first tick logged on")
        try:
            a.wait_for_site(WAIT_S)
        except AssertionError as e:
            check(False, "the web server stands after the first tick: %s" % e)
    finally:
        check(a.stop(), "the program ends after WM_CLOSE")
        # The usual period again for the tests that come after in the prefix.
        vxassistant.regedit(work, '[%s\\Korvaneant1]\n"kVRefreshRate"=-\n' % vxassistant.KEY)


if __name__ == "__main__":
    run_in_build_folder("app_first_tick", run, "first tick: all checks passed")
