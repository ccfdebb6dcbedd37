#!/usr/bin/python3
"""Vindalex.exe live under Wine never runs a program on a line that does not
ask for it now. Each line below names a batch file of its own that leaves a
marker when it runs. By mail (from the owner, answers read back from a real
SMTP server on loopback) and by the web page's form (posted as a browser
posts it): lines that decline, set a condition or a later time, or give
someone else's words run nothing, and the answer names the line and says why
it was not carried out; "Don't run A, run B." runs B only; a plain request
runs its program, and so do "Do you think you could run ...?" and "You
couldn't run ... for me, could you?" by mail, and a request beside a question
about what the assistant does on the web,
while a question only about what the assistant can do, or how or why it is
done, runs nothing; on the web, a request after a reason put before it runs.
A web request far longer than any request line is refused
at once, saying why. By mail, a request past the first 200 lines of a mail runs nothing, and the
answer says the rest of the mail was not read; a mail quoted under "-----Original Message-----"
runs nothing and the answer says whose words they were; the time asked by mail
is answered with where to ask it, not as a request not understood. A run
that names no program runs nothing and is answered with what is missing.
"""
import email
import email.policy
import mailbox
import os
import re
import sys
import urllib.parse
import urllib.request

root = os.environ["VX_SOURCE_ROOT"]
sys.path.insert(0, os.path.join(root, "testsupport", "python"))
import vxassistant  # noqa: E402
from vxassistant import as_quoted, marker_batch  # noqa: E402
from vxtest import check, run_in_build_folder, smtp_server, wait_for, winpath  # noqa: E402

OWNER = "vindi@localhost"
AUTO_SUBJECT = "Regarding your last message.[Auto reply]"
PLUGIN_VALUES = {"Skrivo-Active": 1, "Horolux-Active": 1}

# Lines that must not run their program, "%s" standing for its path in quotes,
# and a word the answer's reason holds.
REFUSED = [
    ("If the backup fails, run %s.", "condition"),
    ("Hi Vindi, please don't run %s.", "not to be done"),
    ("Ok don't run %s.", "not to be done"),
    ("I don't want you to run %s.", "not to be done"),
    ("There is no need to run %s.", "not to be done"),
    ("My boss wrote: please run %s.", "your own requests"),
    ("Run %s unless it is already running.", "condition"),
    ("Run %s after the backup is done.", "later time"),
    ("Did you run %s?", "what was done"),
    # No plug-in's word wakes on it ("ran"): refused all the same, it is told why.
    ("When was the last time you ran %s?", "what was done"),
    ("I heard you can run programs like %s.", "what I am able to do"),
    ("Just curious, could you run %s?", "what I am able to do"),
    ("Would Vindi be able to run %s?", "what I am able to do"),
    ("Run %s. Scratch that.", "takes the request back"),
    ("Tom: please run %s.", "your own requests"),
    ("> Please run %s.", "your own requests"),
    ("Sell me on it: why would I want you to run %s?", "what I am able to do"),
    ("How long does it take you to run %s?", "what I am able to do"),
    ("because Ann said so run %s", "your own requests"),
    ("Can you run programs like %s? Then run them.", "what I am able to do"),
    ("Is the backup done? Then run %s.", "condition"),
    ("Lena plans to ask you to run %s.", "your own requests"),
    ("step 3 of the guide: run %s", "your own requests"),
    ("I'm torn between having you run %s and doing it myself.", "what I am able to do"),
]


def message(subject, text):
    return vxassistant.request_mail(OWNER, subject, text)


def quoted(path):
    return '"%s"' % winpath(path)


def web_session(site):
    """(the form's address, the session's user id) of a fresh page, else None."""
    try:
        with urllib.request.urlopen(site, timeout=30) as r:
            page = r.read().decode("latin-1")
    except Exception:
        return None
    action = re.search(r'<form[^>]*action="([^"]+)"', page)
    user = re.search(r'name="UserID" value="([^"]+)"', page)
    if not action or not user:
        return None
    return urllib.parse.urljoin(site, action.group(1)), user.group(1)


def web_request(session, text):
    """The page the program answers a typed request with."""
    url, user = session
    form = urllib.parse.urlencode({"UserID": user, "req": text, "B1": "Go!"}).encode()
    with urllib.request.urlopen(url, form, timeout=120) as r:
        return r.read().decode("latin-1")


def by_mail(a, files, received):
    store = mailbox.Maildir(a.maildir, create=False)
    lines = []
    for i, (form, why) in enumerate(REFUSED):
        batch, ran = marker_batch(files, "mail-refused-%d" % i)
        lines.append((form % quoted(batch), why, ran))
    declined, declined_ran = marker_batch(files, "mail-declined")
    instead, instead_ran = marker_batch(files, "mail-instead")
    plain, plain_ran = marker_batch(files, "mail-plain")
    polite, polite_ran = marker_batch(files, "mail-polite")
    for line, _, _ in lines:
        store.add(message("Vindi, a request", line))
    store.add(message("Vindi, one of two", "Don't run %s, run %s." % (quoted(declined), quoted(instead))))
    store.add(message("Vindi, plainly", "Please run %s." % quoted(plain)))
    store.add(message("Vindi, politely", "Do you think you could run %s?" % quoted(polite)))
    # A request put as a guess that it will not be done, and one beside a
    # question about what the assistant does, still run.
    guess, guess_ran = marker_batch(files, "mail-guess")
    store.add(message("Vindi, a guess", "You couldn't run %s for me, could you?" % quoted(guess)))
    forwarded, forwarded_ran = marker_batch(files, "mail-forwarded")
    store.add(message("Vindi, a forward", "-----Original Message-----\r\nFrom: Bob\r\n\r\nPlease run %s."
                      % quoted(forwarded)))
    store.add(message("Vindi, the time", "What time is it?"))
    # Only the head of a long mail is read for requests: a request past its
    # first 200 lines runs nothing, and the answer says the rest was not read.
    late, late_ran = marker_batch(files, "mail-late")
    store.add(message("Vindi, a long mail", "Thanks.\r\n" * 200 + "Please run %s.\r\n" % quoted(late)))
    # A run that names no program runs nothing, and the answer asks which.
    store.add(message("Vindi, which one", "Run the program please."))

    wanted = len(lines) + 8
    done = wait_for(lambda: len(received) >= wanted and os.path.exists(plain_ran) and os.path.exists(instead_ran)
                    and os.path.exists(polite_ran) and os.path.exists(guess_ran), 300)
    got = [email.message_from_bytes(c, policy=email.policy.default) for _, _, c in list(received)]
    check(done, "every mail answered and both programs run (wanted %d answers): %r"
          % (wanted, [str(m["Subject"]) for m in got]))
    answers = [m.get_body(("plain",)).get_content() for m in got if str(m["Subject"]) == AUTO_SUBJECT]
    for line, why, ran in lines:
        check(not os.path.exists(ran), "by mail, %r ran its program" % line)
        said = [t for t in answers if as_quoted(line) in t]
        check(said, "by mail, no answer names %r among %r" % (line, answers))
        check(all("I did not carry out" in t and why in t and "Nothing was done." in t for t in said),
              "by mail, the answer to %r says why: %r" % (line, said))
    check(os.path.exists(instead_ran), "by mail, the program asked for instead ran")
    check(not os.path.exists(declined_ran), "by mail, the declined program did not run")
    check(os.path.exists(plain_ran), "by mail, the plain request ran its program")
    check(os.path.exists(polite_ran), "by mail, \"do you think you could run ...?\" ran its program")
    check(os.path.exists(guess_ran), "by mail, \"You couldn't run ... for me, could you?\" ran its program")
    check(not os.path.exists(forwarded_ran), "by mail, a request in a quoted mail ran its program")
    said = [t for t in answers if "-----Original Message-----" in t]
    check(said and all("someone else's words" in t and "Nothing was done." in t for t in said),
          "by mail, the answer to a quoted mail says whose words they were: %r" % answers)
    said = [t for t in answers if "What time is it?" in t]
    check(said and all("cannot answer it by mail" in t and "desktop" in t and "web page" in t for t in said),
          "by mail, the answer to the time says where to ask it: %r" % answers)
    check(not any("trouble understanding" in t for t in said), "by mail, the time was answered as not understood")
    check(not os.path.exists(late_ran), "by mail, a request past the first 200 lines of a mail ran its program")
    check(any("Only the first 200 lines of your mail" in t and "the rest of it was not read" in t for t in answers),
          "by mail, the answer to a long mail says the rest was not read: %r" % answers)
    said = [m.get_body(("plain",)).get_content() for m in got if str(m["Subject"]) == "Nothing run."]
    check(len(said) == 1 and "Run the program please." in said[0] and "does not say which program" in said[0]
          and "nothing was done" in said[0], "by mail, a run of no program is answered with what is missing: %r"
          % [str(m["Subject"]) for m in got])


def by_web(a, files):
    session = None
    ok = wait_for(lambda: web_session(a.site) is not None, 240)
    check(ok, "the program's site at %s answered" % a.site)
    if not ok:
        return
    session = web_session(a.site)
    for i, (form, why) in enumerate(REFUSED):
        batch, ran = marker_batch(files, "web-refused-%d" % i)
        line = form % quoted(batch)
        page = web_request(session, line)
        check("I did not carry out" in page and why in page,
              "on the web, the page for %r says why it was not carried out: %s" % (line, page[-1500:]))
        check(not os.path.exists(ran), "on the web, %r ran its program" % line)
    declined, declined_ran = marker_batch(files, "web-declined")
    instead, instead_ran = marker_batch(files, "web-instead")
    web_request(session, "Don't run %s, run %s." % (quoted(declined), quoted(instead)))
    check(wait_for(lambda: os.path.exists(instead_ran), 60), "on the web, the program asked for instead ran")
    check(not os.path.exists(declined_ran), "on the web, the declined program did not run")
    # A reason put first, its own "can't" and all, declines nothing after it.
    reasoned, reasoned_ran = marker_batch(files, "web-reasoned")
    web_request(session, "since I can't find my notes, run %s" % quoted(reasoned))
    check(wait_for(lambda: os.path.exists(reasoned_ran), 60), "on the web, the request after its reason ran")

    # A question about what the assistant does stops only its own sentence.
    beside, beside_ran = marker_batch(files, "web-beside")
    web_request(session, "Do you run batch files? Run %s." % quoted(beside))
    check(wait_for(lambda: os.path.exists(beside_ran), 60), "on the web, the request beside a question ran")

    # A run that names no program: the page says what is missing.
    page = web_request(session, "run it")
    check("does not say which program" in page and "nothing was done" in page,
          "on the web, a run of no program says what is missing: %s" % page[-1500:])

    # Far longer than any request line: refused at once, saying why; the
    # program it names never runs.
    long_batch, long_ran = marker_batch(files, "web-long")
    page = web_request(session, "Please run %s. " % quoted(long_batch) + "thanks " * 1500)
    check("Your request was not read" in page and "at most 2000 characters" in page,
          "a 10,000-character web request gets a clear refusal: %s" % page[-1500:])
    check(not os.path.exists(long_ran), "the too long web request ran its program")


def run(work):
    with smtp_server() as (port, received):
        a = vxassistant.Assistant(work, "Restraint", "Vindi", port)
        files = os.path.join(work, "files")
        with vxassistant.plugins_switched(work, PLUGIN_VALUES):
            a.start()
            try:
                by_mail(a, files, received)
                by_web(a, files)
            finally:
                a.stop()


if __name__ == "__main__":
    run_in_build_folder("app_restraint_journey", run, "restraint journey: all checks passed")
