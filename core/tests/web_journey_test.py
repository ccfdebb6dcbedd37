#!/usr/bin/python3
"""The delivered program's web pages as a user walks them, in headless
Chromium: the site opened, one request of each kind sent from the form, then
every link of every page that comes back followed (a crawler that fails on any
answer of 400 or more, for the page or anything it loads, and on any console
error); a reply and a forward sent from their forms reach a real SMTP server,
the reply naming the mail it answers, the forward with its attachment; a message closed; the session ended.
Screenshots are kept under the build folder (Testing/web-journey)."""
import base64
import email
import email.policy
import email.utils
import json
import re
import mailbox
import os
import shutil
import sys
import tempfile
import time
import unittest
import urllib.parse
import urllib.request
from email.message import EmailMessage

root = os.environ["VX_SOURCE_ROOT"]
build = os.environ["VX_BUILD_DIR"]
sys.path.insert(0, os.path.join(root, "testsupport", "python"))
sys.path.insert(0, os.path.join(root, "websrv", "tests"))
import html5lib  # noqa: E402
import vxassistant  # noqa: E402
from browser_test import Browser  # noqa: E402
from vxtest import smtp_server, wait_until  # noqa: E402

SHOTS = os.path.join(build, "Testing", "web-journey")
# Crawling stops here: the pages of one session are far fewer.
MOST_PAGES = 200

MAILS = [
    ("Alice Example <alice@example.com>", "Lunch plans", "Noon at the usual place.",
     ("notes.txt", b"Bring the menu.\n")),
    ("Bob Builder <bob@example.com>", "Status report", "All green.", None),
]

# Alice's mail is the latest of a conversation: a reply to it joins it.
THREAD = {"Lunch plans": ("<lunch.2@example.com>", "<lunch.1@example.com>")}

# Each kind of request from the form, and what its answer shows (a pattern).
# A summary and a forward are asked for twice in the session: the second
# answer must show as the first did. (A summary leaves the mail unread; a
# forward marks it read, so the forwards ask for all messages.)
REQUESTS = [
    ("Please send me a summary of new messages.", r"Summary of messages\."),
    ("What time is it?", r"\b(?:0[1-9]|1[0-2]) : [0-5]\d [AP]M"),  # the 12-hour clock
    ("Please send me a summary of new messages.", r"Summary of messages\."),
    ('Please send me a list of the files in "C:\\windows".', r"(?i)win\.ini"),
    ("Send me all my old messages.", r"Noon at the usual place\."),
    ("Send me all my old messages.", r"Noon at the usual place\."),
    ("zork blorf quux", r"I'm sorry, I had trouble understanding"),
]
# Text as the program's factory colours draw it: black on white (Chromium's
# reading of the page's colours), and where an answer's text is looked at.
READABLE = ["rgb(0, 0, 0)", "rgb(255, 255, 255)"]
COLOURED = {r"I'm sorry, I had trouble understanding": ("center", "I'm sorry, I had trouble understanding")}
# The plug-in values the journey sets (the listing is off until the user turns it on).
PLUGIN_VALUES = {"Listavo-Active": 1, "Listavo-Files": 1}
PLUGIN_KEY = r"HKEY_CURRENT_USER\Korvaneant1"


class JourneyBrowser(Browser):
    """The browser, reading the protocol's events it keeps: responses with
    their status, console errors, uncaught exceptions and failed loads."""

    def shot(self, name):
        """A screenshot kept with the journey's own (not the site tests')."""
        os.makedirs(SHOTS, exist_ok=True)
        data = self.call("Page.captureScreenshot", format="png")["data"]
        with open(os.path.join(SHOTS, name + ".png"), "wb") as f:
            f.write(base64.b64decode(data))

    def start_watching(self):
        self.call("Network.enable")
        self.call("Log.enable")
        self.events = []

    def statuses(self):
        """(url, status, resource type) of every response seen so far."""
        return [(e["params"]["response"]["url"], e["params"]["response"]["status"], e["params"].get("type"))
                for e in self.events if e["method"] == "Network.responseReceived"]

    def problems(self):
        """Console errors, uncaught exceptions, failed loads, answers of 400 or more."""
        found = []
        for e in self.events:
            m, p = e["method"], e.get("params", {})
            if m == "Runtime.exceptionThrown":
                found.append("exception: %s" % p.get("exceptionDetails", {}).get("text"))
            elif m == "Runtime.consoleAPICalled" and p.get("type") == "error":
                found.append("console error: %s" % [a.get("value") for a in p.get("args", [])])
            elif m == "Log.entryAdded" and p.get("entry", {}).get("level") == "error" and \
                    not p["entry"].get("url", "").endswith("/favicon.ico"):
                found.append("log error: %s (%s)" % (p["entry"].get("text"), p["entry"].get("url")))
            elif m == "Network.responseReceived" and p["response"]["status"] >= 400 and \
                    not p["response"]["url"].endswith("/favicon.ico"):  # the browser's own probe
                found.append("%d for %s" % (p["response"]["status"], p["response"]["url"]))
            elif m == "Network.loadingFailed" and not p.get("canceled"):
                found.append("load failed: %s" % p.get("errorText"))
        return found

    def visit(self, url):
        """Goes to url; the status it answered with and whether a page came
        (a file is downloaded, not shown)."""
        seen = len(self.events)
        self.eval("window.__vxMark = Math.random()")
        result = self.call("Page.navigate", url=url)
        shown = not result.get("errorText")
        if shown:
            self.wait_new_page("going to " + url)
        deadline = time.time() + 60
        while time.time() < deadline:
            # The page's own response: the first document after the navigation
            # (a redirect's target too), else the response for the address.
            for e in self.events[seen:]:
                if e["method"] == "Network.responseReceived" and (
                        e["params"].get("type") == "Document" or e["params"]["response"]["url"] == url):
                    return e["params"]["response"]["status"], shown
            self.eval("1")  # takes in the events that came meanwhile
            time.sleep(0.2)
        raise AssertionError("no response for %s within 60 s" % url)

    def wait_new_page(self, what, timeout=120):
        # Each page is looked at as soon as it is shown: the browser keeps a
        # page's bytes only while it is the one shown.
        super().wait_new_page(what, timeout)
        self.seen_faults = getattr(self, "seen_faults", []) + self.read_pages()

    def page_faults(self):
        """The faults of every page shown since the last call (see read_pages)."""
        found = getattr(self, "seen_faults", []) + self.read_pages()
        self.seen_faults = []
        return found

    def read_pages(self):
        """What is wrong with the pages the browser got since the last call:
        HTML that does not parse cleanly (html5lib's parse errors: a form in
        a form, a missing doctype...), a charset other than the bytes' own
        (the pages are UTF-8), an Allow header on the answer to a POST."""
        faults = []
        methods = {e["params"]["requestId"]: e["params"]["request"]["method"]
                   for e in self.events if e["method"] == "Network.requestWillBeSent"}
        start = getattr(self, "checked", 0)
        self.checked = len(self.events)
        for e in self.events[start:]:
            if e["method"] != "Network.responseReceived" or e["params"].get("type") != "Document":
                continue
            r = e["params"]["response"]
            url = r["url"]
            if not r.get("mimeType", "").startswith("text/html"):
                continue
            try:
                got = self.call("Network.getResponseBody", requestId=e["params"]["requestId"])
            except RuntimeError as ex:
                faults.append("%s: its page could not be read back (%s)" % (url, ex))
                continue
            data = base64.b64decode(got["body"]) if got.get("base64Encoded") else got["body"].encode("utf-8")
            headers = {k.lower(): v for k, v in r.get("headers", {}).items()}
            if methods.get(e["params"]["requestId"]) == "POST" and "allow" in headers:
                faults.append("%s: the answer to a POST says Allow: %s" % (url, headers["allow"]))
            declared = re.search(rb'charset=([\w-]+)', data[:1024])
            if not declared or declared.group(1).lower() != b"utf-8":
                faults.append("%s: declares %s, not utf-8" % (url, declared and declared.group(1)))
            try:
                data.decode("utf-8")
            except UnicodeDecodeError as ex:
                faults.append("%s: its bytes are not UTF-8 (%s)" % (url, ex))
            parser = html5lib.HTMLParser()
            parser.parse(data)
            for pos, code, args in parser.errors:
                faults.append("%s: line %d col %d: %s %s" % (url, pos[0], pos[1], code, args))
        return faults

    def links(self):
        return self.eval("Array.from(document.links).map(a => a.href)") or []

    def overflow(self):
        """How far an HTML page reaches past the width it is shown in (0 when
        it does not scroll sideways); None for anything else shown."""
        return self.eval("document.contentType === 'text/html' ? "
                         "document.documentElement.scrollWidth - document.documentElement.clientWidth : null")

    def too_wide(self):
        """The innermost elements that reach past the window's right edge
        (how a page that scrolls sideways says why)."""
        return self.eval("""Array.from(document.body.querySelectorAll('*'))
            .filter(e => e.getBoundingClientRect().right > document.documentElement.clientWidth &&
                         !Array.from(e.children).some(
                             c => c.getBoundingClientRect().right > document.documentElement.clientWidth))
            .slice(0, 5).map(e => e.outerHTML.slice(0, 200))""")


def mail(sender, subject, text, attachment):
    m = EmailMessage()
    m["From"] = sender
    m["To"] = "vindi@localhost"
    m["Subject"] = subject
    m["Date"] = email.utils.formatdate(time.time() - 3600, localtime=True)
    m["Message-ID"] = THREAD[subject][0] if subject in THREAD else email.utils.make_msgid()
    if subject in THREAD:
        m["References"] = THREAD[subject][1]
    m.set_content(text)
    if attachment:
        m.add_attachment(attachment[1], maintype="text", subtype="plain", filename=attachment[0])
    return m


def ready(url):
    """True once the program answers a request on a session of its own (the
    site is up a little before the program reads requests)."""
    try:
        with urllib.request.urlopen(url, timeout=30) as r:
            page = r.read().decode("latin-1")
        action = re.search(r'<form[^>]*action="([^"]+)"', page)
        user = re.search(r'name="UserID" value="([^"]+)"', page)
        if not action or not user:
            return False
        form = urllib.parse.urlencode({"UserID": user.group(1), "req": "What time is it?", "B1": "Go!"}).encode()
        with urllib.request.urlopen(urllib.parse.urljoin(url, action.group(1)), form, timeout=60) as r:
            return re.search(r"\d+ : \d\d [AP]M", r.read().decode("latin-1")) is not None
    except Exception:
        return False


class WebJourney(unittest.TestCase):
    def test_a_user_walks_the_site(self):
        work = tempfile.mkdtemp(prefix="vxwebjourney", dir=os.path.join(build, "Testing"))
        os.makedirs(SHOTS, exist_ok=True)
        with smtp_server() as (smtp_port, received):
            app = vxassistant.Assistant(work, "WebJourney%d" % os.getpid(), smtp_port=smtp_port)
            app.registry("[%s]\n" % PLUGIN_KEY + "".join('"%s"=dword:%08x\n' % v for v in PLUGIN_VALUES.items()))
            box = mailbox.Maildir(app.maildir, create=False)
            for sender, subject, text, attachment in MAILS:
                box.add(mailbox.MaildirMessage(mail(sender, subject, text, attachment)))
                time.sleep(0.01)  # distinct delivery times keep the order
            app.start()
            browser = None
            try:
                wait_until(lambda: ready(app.site), 240, "the program's site at %s to answer a request" % app.site)
                browser = JourneyBrowser()
                browser.start_watching()
                self.assertEqual(browser.visit(app.site)[0], 200)
                browser.shot("01-entry")
                faults = browser.page_faults()
                self.assertIn("how can I assist you?", browser.text())
                # The program's factory colours: text and greeting black on white.
                self.assertEqual(browser.colours("body"), READABLE)
                self.assertEqual(browser.colours("td", "how can I assist you?"), READABLE)

                for i, (request, answer) in enumerate(REQUESTS):
                    with self.subTest(request=request, step=i):
                        before = len(re.findall(answer, browser.text()))
                        browser.type_into('input[name="req"]', request)
                        browser.submit_with('input[name="B1"]')
                        browser.shot("%02d-request" % (i + 2))
                        self.assertGreater(len(re.findall(answer, browser.text())), before,
                                           "no answer:\n" + browser.text()[:3000])
                        # No session id or stored copy's tag is shown to the user.
                        self.assertNotIn("Web Request", browser.text())
                        self.assertIsNone(re.search(r"[0-9a-f]{32}", browser.text()), browser.text()[:3000])
                        faults += browser.page_faults()
                        if answer in COLOURED:
                            self.assertEqual(browser.colours(*COLOURED[answer]), READABLE)

                # Every link of every page, once; files are fetched, pages shown.
                # (A page of the session is reached again through a link: the
                # answers' page itself comes only as the answer to a form.)
                visited, queue, table, wide = set(), browser.links(), [], []
                summary_page = next((u for u in queue if "AssistantReply.kvx" in u), None)
                self.assertIsNotNone(summary_page, "no link on the answers' page:\n" + browser.text()[:2000])
                # The window is 1000 pixels wide: the page with every answer fits it.
                self.assertEqual(browser.overflow(), 0, "the answers' page scrolls sideways at 1000 pixels: %s"
                                 % browser.too_wide())
                origin = urllib.parse.urlsplit(app.site)[:2]
                while queue and len(visited) < MOST_PAGES:
                    url = queue.pop(0)
                    if url in visited or urllib.parse.urlsplit(url)[:2] != origin:
                        continue
                    visited.add(url)
                    status, shown = browser.visit(url)
                    table.append((status, "page" if shown else "file", url))
                    if shown:
                        faults += browser.page_faults()
                        queue += [u for u in browser.links() if u not in visited]
                        if browser.overflow():
                            wide.append((url, browser.too_wide()))
                print("pages and files visited:")
                for row in table:
                    print("  %d %-4s %s" % row)
                self.assertLess(len(visited), MOST_PAGES, "the crawl did not end")
                self.assertEqual([r for r in table if r[0] != 200], [])
                self.assertEqual(wide, [], "pages that scroll sideways at 1000 pixels")
                self.assertEqual(browser.problems(), [])
                attachments = [u for _, _, u in table if urllib.parse.urlsplit(u).path.endswith("notes.txt")]
                self.assertTrue(attachments, "a link to the forwarded attachment")
                # Its link says the file's own name.
                self.assertEqual(browser.visit(summary_page)[0], 200)
                texts = browser.eval("Array.from(document.links).filter(a => a.href.includes('notes.txt'))"
                                     ".map(a => a.textContent)")
                self.assertTrue(texts and all(t == "notes.txt" for t in texts), texts)
                for url in attachments:
                    with urllib.request.urlopen(url, timeout=60) as r:
                        self.assertEqual(r.read(), b"Bring the menu.\n", url)

                # A reply and a forward from their forms reach the SMTP server:
                # the summary's [more...] shows the message with its links.
                self.assertEqual(browser.visit(summary_page)[0], 200)
                more = browser.eval("Array.from(document.links).filter(a => a.textContent === '[more...]')"
                                    ".findIndex(a => a.parentElement.innerText.includes('Lunch plans'))")
                self.assertGreaterEqual(more, 0, "no [more...] beside Alice's entry")
                self.assertEqual(browser.follow("[more...]", more), 200)
                for link, address, subject, attached in (("[reply]", None, "RE: Lunch plans", False),
                                                         ("[forward]", "friend@example.com", "FW: Lunch plans", True)):
                    with self.subTest(form=link):
                        index = browser.eval(
                            "Array.from(document.links).filter(a => a.textContent === %s)"
                            ".findIndex(a => a.parentElement.innerText.includes('Noon at the usual place.'))"
                            % json.dumps(link))
                        self.assertIsNotNone(index)
                        self.assertGreaterEqual(index, 0, "no %s link beside Alice's message" % link)
                        self.assertEqual(browser.follow(link, index), 200)
                        self.assertEqual(browser.eval("document.querySelector('input[name=Subjt]').value"), subject)
                        if address:
                            browser.type_into('input[name="EmAddr"]', address)
                        if attached:
                            browser.eval("document.querySelector('input[name=ATTch]').checked = true")
                        browser.shot("20-%s-form" % link.strip("[]"))
                        browser.submit_with('input[name="Send"]')
                        # The send is confirmed on the page at once.
                        self.assertIn("is queued and will be sent.", browser.text())
                        if attached:
                            self.assertIn("Attached: notes.txt.", browser.text())
                        faults += browser.page_faults()

                # A new mail from the Compose form: no box that attaches
                # nothing; its send is confirmed too.
                browser.submit_with('input[name="COMPOSE"]')
                self.assertFalse(browser.eval("!!document.querySelector('input[name=emSend]')"
                                              ".closest('table').querySelector('input[name=ATTch]')"))
                browser.type_into('input[name="EmAddr"]', "pal@example.com")
                browser.type_into('input[name="Subjt"]', "Written on the site")
                browser.type_into('textarea[name="MBody"]', "Hello from the web.")
                browser.submit_with('input[name="emSend"]')
                browser.shot("21-compose-sent")
                self.assertIn("Your mail \"Written on the site\" to pal@example.com is queued and will be sent.",
                              browser.text())
                faults += browser.page_faults()

                def sent(subject):
                    for _, rcpts, content in list(received):
                        msg = email.message_from_bytes(content, policy=email.policy.default)
                        if str(msg["Subject"]) == subject:
                            return rcpts, msg
                    return None

                wait_until(lambda: sent("RE: Lunch plans") and sent("FW: Lunch plans") and sent("Written on the site"),
                           120, "the reply, the forward and the new mail at the SMTP server")
                self.assertEqual(sent("Written on the site")[0], ["pal@example.com"])
                rcpts, reply = sent("RE: Lunch plans")
                self.assertEqual(rcpts, ["alice@example.com"])
                # The reply names the mail it answers, after its conversation.
                self.assertEqual(reply["In-Reply-To"], THREAD["Lunch plans"][0])
                self.assertEqual(str(reply["References"]).split(), [THREAD["Lunch plans"][1], THREAD["Lunch plans"][0]])
                rcpts, forward = sent("FW: Lunch plans")
                self.assertEqual(rcpts, ["friend@example.com"])
                self.assertIsNone(forward["In-Reply-To"])
                files = {p.get_filename(): p.get_payload(decode=True) for p in forward.iter_attachments()}
                self.assertEqual(files.get("notes.txt"), b"Bring the menu.\n",
                                 "the forward's parts: %s" % [(p.get_content_type(), p.get_filename())
                                                              for p in forward.walk()])

                # Closing a message takes it off the page; logging out ends the session.
                count = "document.querySelectorAll('form[name=close]').length"
                before = browser.eval(count)
                self.assertGreater(before, 0, "no message to close:\n" + browser.text()[:2000])
                browser.submit_with('form[name="close"] input[name="B3"]')
                self.assertEqual(browser.eval(count), before - 1, "closing took no message off the page")
                browser.submit_with('input[name="B2"]')
                browser.shot("30-logged-out")
                self.assertIn("Thank You.", browser.text())
                self.assertEqual(browser.problems(), [])

                # The small-device pages on a phone's screen, 360 pixels wide:
                # the entry, answers (a summary's lines are the longest) and
                # the mail form fit it.
                browser.call("Emulation.setDeviceMetricsOverride", width=360, height=740, deviceScaleFactor=1,
                             mobile=True)
                self.assertEqual(browser.visit(urllib.parse.urljoin(app.site, "log.htm"))[0], 200)
                small = [("entry", browser.overflow() and browser.too_wide())]
                for request in ("What time is it?", "Please send me a summary of new messages."):
                    browser.type_into('input[name="req"]', request)
                    browser.submit_with('input[name="B1"]')
                    small.append((request, browser.overflow() and browser.too_wide()))
                browser.shot("40-small-device-answers")
                browser.submit_with('input[name="COMPOSE"]')
                browser.shot("41-small-device-compose")
                small.append(("the mail form", browser.overflow() and browser.too_wide()))
                self.assertEqual([s for s in small if s[1]], [], "small-device pages that scroll sideways at 360")
                # The reply form's labels stay whole at 360 pixels ("Subject:"
                # on one line, not "Subje" over "ct:").
                browser.type_into('input[name="req"]', "Send me all my old messages.")
                browser.submit_with('input[name="B1"]')
                index = browser.eval("Array.from(document.links).filter(a => a.textContent === '[reply]')"
                                     ".findIndex(a => a.parentElement.innerText.includes('Noon at the usual place.'))")
                self.assertGreaterEqual(index, 0)
                self.assertEqual(browser.follow("[reply]", index), 200)
                browser.shot("42-small-device-reply-form")
                lines = browser.eval("""Array.from(document.querySelectorAll('td'))
                    .filter(t => ['To:', 'Subject:', 'Email to :', 'Subject :'].includes(t.textContent.trim()))
                    .map(t => { const r = document.createRange(); r.selectNodeContents(t);
                                return [t.textContent.trim(), r.getClientRects().length]; })""")
                self.assertTrue(lines, "no labels on the reply form")
                self.assertEqual([l for l in lines if l[1] != 1], [], "labels broken over lines at 360 pixels")
                self.assertEqual(browser.overflow(), 0, browser.too_wide())
                faults += browser.page_faults()
                self.assertEqual(browser.problems(), [])
                self.assertEqual(faults, [], "faults of the pages:\n" + "\n".join(faults))
                # The access log writes the zone with its sign.
                with open(os.path.join(app.prog, "Vindalex_WWW_Server.log"), encoding="latin-1") as f:
                    log = f.read()
                self.assertRegex(log, r'\[\d+/\w{3}/\d{4}:\d\d:\d\d:\d\d [+-]\d{4}\] "GET ')
                self.assertNotRegex(log, r':\d\d:\d\d:\d\d [ \d]\d{3}\] ')
            finally:
                if browser:
                    browser.close()
                stopped = app.stop()
                app.registry("[%s]\n" % PLUGIN_KEY + "".join('"%s"=-\n' % name for name in PLUGIN_VALUES))
                if not stopped:
                    self.fail("the program did not end after WM_CLOSE")
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    os.makedirs(os.path.join(build, "Testing"), exist_ok=True)
    unittest.main(verbosity=2)
