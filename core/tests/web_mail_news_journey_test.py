#!/usr/bin/python3
"""Mail written on the delivered program's web pages that the relay refuses
is shown on its writer's page, in headless Chromium: a relay on loopback
refuses one recipient for good and takes the others; the writer, going on
with the site, sees which mail (recipient and subject) could not be
delivered and where it was put, never an internal name; the mail that went
is not reported, and the writer's other pages say nothing of it."""
import os
import re
import shutil
import sys
import tempfile
import unittest

root = os.environ["VX_SOURCE_ROOT"]
build = os.environ["VX_BUILD_DIR"]
sys.path.insert(0, os.path.join(root, "testsupport", "python"))
sys.path.insert(0, os.path.join(root, "websrv", "tests"))
import vxassistant  # noqa: E402
from browser_test import Browser  # noqa: E402
from vxtest import picky_relay, wait_until, winpath  # noqa: E402

REFUSED = "nobody@refused.example"
# (recipient, subject) of each mail written on the site, and whether the relay takes it.
WRITTEN = [(REFUSED, "Party plans for Friday", False), ("pal@example.com", "Good news travels", True)]


def rule(stage, rcpt):
    if stage == "rcpt" and rcpt == REFUSED:
        return "550 5.1.1 no such user here"
    return None


def outside_folder(line, folder):
    """The line without the folder's path, as the program writes it (a Windows
    path, in either case) or as this machine does."""
    for shown in (winpath(folder), folder):
        line = re.sub(re.escape(shown), "<folder>", line, flags=re.IGNORECASE)
    return line


class WebMailNews(unittest.TestCase):
    def test_a_refused_mail_written_on_the_site_is_shown_to_its_writer(self):
        work = tempfile.mkdtemp(prefix="vxwebnews", dir=os.path.join(build, "Testing"))
        with picky_relay(rule) as (port, received):
            app = vxassistant.Assistant(work, "WebNews%d" % os.getpid(), smtp_port=port)
            app.start()
            browser = writer = None
            try:
                app.wait_for_site()
                browser = Browser()
                browser.go(app.site)
                for to, subject, _ in WRITTEN:
                    browser.submit_with('input[name="COMPOSE"]')
                    browser.type_into('input[name="EmAddr"]', to)
                    browser.type_into('input[name="Subjt"]', subject)
                    browser.type_into('textarea[name="MBody"]', "Written on the site.")
                    browser.submit_with('input[name="emSend"]')
                    self.assertIn('Your mail "%s" to %s is queued' % (subject, to), browser.text())
                # Another user of the site, who wrote nothing.
                writer = browser
                other = Browser()
                try:
                    other.go(app.site)

                    def told():
                        writer.type_into('input[name="req"]', "")
                        writer.submit_with('input[name="B1"]')
                        return "cannot be delivered" in writer.text()
                    wait_until(told, 240, "the writer's page to tell of the refused mail")
                    wait_until(lambda: any(r == ["pal@example.com"] for _, r, _ in list(received)), 120,
                               "the mail the relay takes at the relay")
                    page = writer.text()
                    lines = [l for l in page.splitlines() if "cannot be delivered" in l]
                    self.assertEqual(len(lines), 1, page[:3000])
                    line = lines[0]
                    # Which mail, why, and where it went; no internal names.
                    for shown in (REFUSED, "Party plans for Friday", "550", "undeliverable folder"):
                        self.assertIn(shown, line)
                    self.assertNotIn("Good news travels", line)
                    # No internal name outside the folders the line names:
                    # the test's own folder (its path may hold any digits,
                    # a checkout's hash too) is taken out before looking.
                    self.assertIsNone(re.search(r"[0-9a-f]{32}|Web Request|\.eml\b|[0-9]{10}\.",
                                                outside_folder(line, work)), line)
                    self.assertIn("Mail not delivered.", page)
                    # The other user's page says nothing of it.
                    other.type_into('input[name="req"]', "")
                    other.submit_with('input[name="B1"]')
                    self.assertNotIn("cannot be delivered", other.text())
                    self.assertNotIn("Party plans", other.text())
                finally:
                    other.close()
                # The log names it too.
                self.assertIn(REFUSED, app.log())
            finally:
                if browser:
                    browser.close()
                app.stop()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    os.makedirs(os.path.join(build, "Testing"), exist_ok=True)
    unittest.main(verbosity=2)
