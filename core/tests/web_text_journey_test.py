#!/usr/bin/python3
"""Text outside ASCII on the delivered program's web pages, in headless
Chromium, both ways: names and subjects of mail in the box (written by
Python's email package, as UTF-8 and as ISO-8859-1) show on the page as
written, and a mail composed on the site reaches a real SMTP server as typed:
its subject encoded as RFC 2047 says, its body in the charset it names, its
From with the assistant's name. Every page and its header say UTF-8 and are.
Text in any script (Cyrillic, Greek, CJK) keeps every character: a mail's
name, subject, body and attachment name on the page, the attachment's link,
and what is typed into the reply and compose forms at the SMTP server."""
import email
import email.policy
import email.utils
import json
import mailbox
import os
import re
import struct
import sys
import tempfile
import time
import unittest
import urllib.request
import zlib
from email.message import EmailMessage

root = os.environ["VX_SOURCE_ROOT"]
build = os.environ["VX_BUILD_DIR"]
sys.path.insert(0, os.path.join(root, "testsupport", "python"))
sys.path.insert(0, os.path.join(root, "websrv", "tests"))
import vxassistant  # noqa: E402
from browser_test import Browser  # noqa: E402
from vxtest import smtp_server, wait_until  # noqa: E402

# (sender, subject, body, the charset the mail is written in)
MAILS = [
    ("José García <jose@example.com>", "Reunión en Açores", "Llegamos el miércoles — ¿vienes?", "utf-8"),
    ("Zoë Ångström <zoe@example.com>", "Crème brûlée", "Über 20 °C, à bientôt.", "iso-8859-1"),
]
# A mail with what can make a page wider than its window: a long address
# with no place to break, and a picture wider than the window.
WIDE = ("Wide Load <wide@example.com>", "Wide things",
        "See https://example.com/" + "a-very-long-path-segment" * 20 + " for details.")
# Inside a 1,000-pixel browser window (its frame and scroll bar take some).
WINDOW_WIDTH = 970
# What is typed into the compose form.
TYPED = {"EmAddr": "pal@example.com", "Subjt": "Reunión — Açores ½",
         "MBody": "José García — “quoted” café, naïve, 25 €."}

# A mail in three scripts, with an attachment whose name is in them too.
SCRIPTS_MAIL = ("Дмитрий Ωμέγα 王小明 <dima@example.com>", "Отчёт — Ωραία μέρα 报告",
                "Привет! Γειά σου, κόσμε. 你好，世界。")
SCRIPTS_FILE = ("Отчёт #1 + 50% & Ωμέγα 报告.txt", "Строка, γραμμή, 一行.\n".encode("utf-8"))
# A mail that comes later, summarised by mail.
SCRIPTS_NEWS = ("Γιώργος Παπαδόπουλος <giorgos@example.com>", "Новости — 新闻", "Καλημέρα! Доброе утро! 早上好!")
# What is typed into the reply and compose forms.
SCRIPTS_REPLY = "Спасибо — ευχαριστώ — 谢谢!"
SCRIPTS_TYPED = {"EmAddr": "pal@example.com", "Subjt": "Встреча — Συνάντηση — 会议",
                 "MBody": "Иван Петров, Γιώργος Παπαδόπουλος, 李小龙: в пятницу, την Παρασκευή, 星期五."}


def wide_png(width, height):
    """A PNG picture of one colour, width x height pixels."""
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    rows = b"".join(b"\x00" + b"\x80\x20\x20" * width for _ in range(height))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


def mail(sender, subject, text, charset):
    m = EmailMessage()
    m["From"] = sender
    m["To"] = "vindi@localhost"
    m["Subject"] = subject
    m["Date"] = email.utils.formatdate(time.time() - 3600, localtime=True)
    m["Message-ID"] = email.utils.make_msgid()
    m.set_content(text, charset=charset)
    return m


class WebText(unittest.TestCase):
    def test_text_outside_ascii_both_ways(self):
        work = tempfile.mkdtemp(prefix="vxwebtext", dir=os.path.join(build, "Testing"))
        with smtp_server() as (smtp_port, received):
            app = vxassistant.Assistant(work, "WebText%d" % os.getpid(), smtp_port=smtp_port)
            box = mailbox.Maildir(app.maildir, create=False)
            for m in MAILS:
                box.add(mailbox.MaildirMessage(mail(*m)))
                time.sleep(0.01)
            wide = mail(*WIDE, "utf-8")
            wide.add_attachment(wide_png(1400, 40), maintype="image", subtype="png", filename="wide.png")
            box.add(mailbox.MaildirMessage(wide))
            app.start()
            browser = None
            try:
                app.wait_for_site()
                with urllib.request.urlopen(app.site, timeout=60) as r:
                    self.assertEqual(r.headers.get_content_charset(), "utf-8",
                                     "the page's header: %s" % r.headers.get("Content-Type"))
                    r.read().decode("utf-8")

                browser = Browser()
                browser.go(app.site)
                self.assertEqual(browser.eval("document.characterSet"), "UTF-8")
                browser.type_into('input[name="req"]', "Send me all my old messages.")
                browser.submit_with('input[name="B1"]')
                page = browser.text()
                for sender, subject, body, charset in MAILS:
                    with self.subTest(charset=charset):
                        name = sender.split(" <")[0]
                        for shown in (name, subject, body):
                            self.assertIn(shown, page, "as written in %s" % charset)
                self.assertNotIn("\ufffd", page)
                self.assertNotIn("Ã", page)  # UTF-8 read as Latin-1

                # The answers' page fits a 1,000-pixel window: nothing sideways,
                # every message's close button in sight.
                self.assertIn("Wide things", page)
                browser.call("Emulation.setDeviceMetricsOverride", width=WINDOW_WIDTH, height=800,
                             deviceScaleFactor=1, mobile=False)
                self.assertEqual(browser.eval(
                    "document.documentElement.scrollWidth - document.documentElement.clientWidth"), 0,
                    "the answers' page scrolls sideways at %d pixels" % WINDOW_WIDTH)
                cut = browser.eval("Array.from(document.querySelectorAll('input[name=B3], input[name=B2]'))"
                                   ".filter(b => b.getBoundingClientRect().right > "
                                   "document.documentElement.clientWidth).length")
                self.assertEqual(cut, 0, "close buttons cut off at %d pixels" % WINDOW_WIDTH)
                browser.call("Emulation.clearDeviceMetricsOverride")

                # A mail composed on the site.
                browser.submit_with('input[name="COMPOSE"]')
                browser.type_into('input[name="EmAddr"]', TYPED["EmAddr"])
                browser.type_into('input[name="Subjt"]', TYPED["Subjt"])
                browser.type_into('textarea[name="MBody"]', TYPED["MBody"])
                browser.submit_with('input[name="emSend"]')
                self.assertIn('Your mail "%s" to pal@example.com is queued' % TYPED["Subjt"], browser.text())

                def sent():
                    for _, rcpts, content in list(received):
                        if rcpts == ["pal@example.com"]:
                            return content
                    return None
                wait_until(sent, 120, "the mail composed on the site at the SMTP server")
                raw = sent()
                head = raw.split(b"\r\n\r\n")[0]
                # Headers are ASCII; the subject is an encoded word.
                head.decode("ascii")
                self.assertRegex(head, rb"(?m)^Subject: =\?(?i:utf-8)\?[BQbq]\?")
                msg = email.message_from_bytes(raw, policy=email.policy.default)
                self.assertEqual(str(msg["Subject"]), TYPED["Subjt"])
                self.assertEqual(msg.get_content_charset(), "utf-8")
                self.assertEqual(msg.get_content().strip(), TYPED["MBody"])
                self.assertEqual(msg["From"].addresses[0].display_name, app.name)
            finally:
                if browser:
                    browser.close()
                app.stop()

    def test_text_in_any_script_both_ways(self):
        work = tempfile.mkdtemp(prefix="vxwebscripts", dir=os.path.join(build, "Testing"))
        with smtp_server() as (smtp_port, received):
            app = vxassistant.Assistant(work, "WebScripts%d" % os.getpid(), smtp_port=smtp_port)
            box = mailbox.Maildir(app.maildir, create=False)
            m = mail(*SCRIPTS_MAIL, "utf-8")
            m.add_attachment(SCRIPTS_FILE[1], maintype="text", subtype="plain", filename=SCRIPTS_FILE[0])
            box.add(mailbox.MaildirMessage(m))
            app.start()
            browser = None
            try:
                app.wait_for_site()
                browser = Browser()
                browser.go(app.site)
                browser.type_into('input[name="req"]', "Send me all my old messages.")
                browser.submit_with('input[name="B1"]')
                page = browser.text()
                sender, subject, body = SCRIPTS_MAIL
                for shown in (sender.split(" <")[0], subject, body, SCRIPTS_FILE[0]):
                    self.assertIn(shown, page)
                self.assertNotIn("?????", page)  # characters the code page lacked
                self.assertNotIn("\ufffd", page)

                # A request typed with a name in these scripts finds its mail.
                browser.type_into('input[name="req"]', 'Send me my old messages from "%s".' % sender.split()[1])
                browser.submit_with('input[name="B1"]')
                self.assertIn("FW: " + subject, browser.text())

                # The attachment's link, as the browser follows it, gives the file.
                links = browser.eval("Array.from(document.links).filter(a => a.textContent === %s)"
                                     ".map(a => a.href)" % json.dumps(SCRIPTS_FILE[0]))
                # (One beside each of the two answers on the page.)
                self.assertEqual(len(links), 2, "links that say the attachment's name: %r" % links)
                for link in links:
                    with urllib.request.urlopen(link, timeout=60) as r:
                        self.assertEqual(r.read(), SCRIPTS_FILE[1], link)

                # A reply from its form, and a new mail from Compose.
                self.assertEqual(browser.follow("[reply]", 0), 200)
                # (The page shows the mail as forwarded to the user: "RE: FW: ...".)
                reply_subject = browser.eval("document.querySelector('input[name=Subjt]').value")
                self.assertRegex(reply_subject, "^RE: (FW: )?" + re.escape(subject) + "$")
                browser.type_into('textarea[name="MBody"]', SCRIPTS_REPLY)
                browser.submit_with('input[name="Send"]')
                self.assertIn("is queued and will be sent.", browser.text())
                browser.submit_with('input[name="COMPOSE"]')
                for name, text in SCRIPTS_TYPED.items():
                    browser.type_into('%s[name="%s"]' % ("textarea" if name == "MBody" else "input", name), text)
                browser.submit_with('input[name="emSend"]')
                self.assertIn('Your mail "%s" to pal@example.com is queued' % SCRIPTS_TYPED["Subjt"], browser.text())

                def sent(rcpt):
                    for _, rcpts, content in list(received):
                        if rcpts == [rcpt]:
                            return content
                    return None
                wait_until(lambda: sent("dima@example.com") and sent("pal@example.com"), 120,
                           "the reply and the mail composed on the site at the SMTP server")
                for rcpt, want_subject, want_body in (("dima@example.com", reply_subject, SCRIPTS_REPLY),
                                            ("pal@example.com", SCRIPTS_TYPED["Subjt"], SCRIPTS_TYPED["MBody"])):
                    with self.subTest(to=rcpt):
                        raw = sent(rcpt)
                        head = raw.split(b"\r\n\r\n")[0]
                        head.decode("ascii")
                        self.assertRegex(head, rb"(?m)^Subject: =\?(?i:utf-8)\?[BQbq]\?")
                        msg = email.message_from_bytes(raw, policy=email.policy.default)
                        self.assertEqual(str(msg["Subject"]), want_subject)
                        self.assertEqual(msg.get_content_charset(), "utf-8")
                        self.assertIn(want_body, msg.get_body(("plain",)).get_content())

                # By mail: the summary of a new mail, asked for by a request
                # whose own subject is in these scripts, names it as written.
                box.add(mailbox.MaildirMessage(mail(*SCRIPTS_NEWS, "utf-8")))
                box.add(mailbox.MaildirMessage(vxassistant.request_mail(
                    "vindi@localhost", "Vindi, " + SCRIPTS_TYPED["Subjt"], "Send me a summary of my new messages.")))
                wait_until(lambda: sent("vindi@localhost"), 120, "the summary answered by mail at the SMTP server")
                summary = email.message_from_bytes(sent("vindi@localhost"), policy=email.policy.default)
                self.assertEqual(str(summary["Subject"]), "Summary of messages.")
                text = summary.get_body(("plain",)).get_content()
                for shown in (SCRIPTS_NEWS[0].split(" <")[0], SCRIPTS_NEWS[1], SCRIPTS_NEWS[2]):
                    self.assertIn(shown, text)

                # The log file says so too, marked as UTF-8 for the viewer
                # that "Previous Log file" opens.
                self.assertTrue(app.stop(), "the program did not end after WM_CLOSE")
                with open(os.path.join(app.prog, "Vindalex.log"), "rb") as f:
                    log = f.read()
                self.assertTrue(log.startswith(b"\xef\xbb\xbf"), log[:40])
                self.assertIn(('"%s"' % sender.split()[1]).encode("utf-8"), log)
            finally:
                if browser:
                    browser.close()
                app.stop()


if __name__ == "__main__":
    unittest.main(verbosity=2)
