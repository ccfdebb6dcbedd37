#!/usr/bin/python3
"""The mail road end to end. For each case Python's email package writes the
request mails into a fresh Maildir, the Win32 engine test (under Wine, through
MAPI32.DLL and VxMail.dll) drives the engine's mail ticks over it, and the
answers are read back from the profile's outbox with the email package."""
import email.policy
import mailbox
import os
import subprocess
import sys
import uuid
from email.message import EmailMessage

build = os.environ["VX_BUILD_DIR"]
root = os.environ["VX_SOURCE_ROOT"]
tests = os.environ["VX_TEST_BIN_DIR"]

AUTO_SUBJECT = "Regarding your last message.[Auto reply]"
AUTO_TEXT = ("I'm sorry, I had trouble understanding what it is you wanted me to do, "
             "perhaps I was instructed to ignore these types of requests?")
HELP_HEAD = "These plugins are currently active:\n------------------\n"


def mail(sender, subject, body, **fields):
    m = EmailMessage()
    m["From"] = sender
    m["To"] = "vindi@localhost"
    m["Subject"] = subject
    for name, value in fields.items():
        m[name.replace("_", "-")] = value
    if body is not None:  # None: a mail without any body
        m.set_content(body)
    return m


def win_path(path):
    return "Z:" + path.replace("/", "\\")


def new_box(case, mails):
    """A fresh folder for the case, with the mails in its Maildir."""
    base = os.path.join(build, "engine-mail", case + "-" + uuid.uuid4().hex[:8])
    os.makedirs(base, exist_ok=True)
    store = mailbox.Maildir(os.path.join(base, "Maildir"), create=True)
    mailbox.Maildir(os.path.join(base, "Outbox"), create=True)
    # Delivered a second apart, in the order given (the store's order).
    first = 1700000000
    for i, m in enumerate(mails):
        key = store.add(m)
        os.utime(os.path.join(store._path, store._lookup(key)), (first + i, first + i))
    return base


def drive(case, base, **extra):
    """One run of the engine test case over the box of base."""
    env = dict(os.environ, VX_ENGINE_MAILDIR=win_path(os.path.join(base, "Maildir")),
               VX_ENGINE_OUTBOX=win_path(os.path.join(base, "Outbox")), VX_ENGINE_PROFILE="EngineMail" + case,
               **extra)
    return subprocess.run(
        [os.path.join(root, "scripts", "wine-run.sh"), os.path.join(tests, "core_engine_tests.exe"),
         "--gtest_filter=EngineMail." + case],
        env=env, capture_output=True, text=True, timeout=300)


def run_case(case, mails, base=None):
    base = base or new_box(case, mails)
    store = mailbox.Maildir(os.path.join(base, "Maildir"), create=False)
    outbox_path = os.path.join(base, "Outbox")
    run = drive(case, base)
    ok = run.returncode == 0 and "[  SKIPPED" not in run.stdout
    if not ok:
        print(run.stdout[-4000:], run.stderr[-2000:])
    answers = []
    out = mailbox.Maildir(outbox_path, factory=None, create=False)
    for key in out.keys():
        with out.get_file(key) as f:
            answers.append(email.message_from_binary_file(f, policy=email.policy.default))
    unread = []
    for key, msg in store.items():
        if "S" not in msg.get_flags():
            unread.append(str(msg["Subject"]))
    return ok, answers, unread


def body_of(msg):
    part = msg.get_body(preferencelist=("plain",))
    return part.get_content().replace("\r\n", "\n") if part is not None else ""


def to_of(msg):
    return str(msg["To"])


failures = []
passed = 0


def check(name, condition, detail=""):
    global passed
    if condition:
        passed += 1
    else:
        failures.append("%s %s" % (name, detail))


def answers_to(answers, address):
    return [a for a in answers if address in to_of(a)]


# 1. Requests, help, mail that is not for the assistant, the two passes.
ok, answers, unread = run_case("Requests", [
    mail("Jane <jane@example.org>", "Vindi, a request", "send me new mail\r\n\r\nzork qqq\r\n"),
    mail("bob@example.org", "Vindi here", "zork qqq"),
    mail("carol@example.org", "vindi, help please", ""),
    mail("MAILER-DAEMON@mx.example.org", "Vindi: Undelivered Mail Returned to Sender", "zork"),
    mail("dave@example.org", "hello there", "send me new mail"),
    mail("erin@example.org", "Vindi [alert-take]", "send me new mail"),
    mail("fred@example.org", "Vindi [whole-take]", "zork qqq"),
])
check("requests: engine test", ok)
jane = answers_to(answers, "jane@example.org")
check("requests: the handled line answered, the line not understood named with why",
      sorted(str(a["Subject"]) for a in jane) == sorted(["Done: send me new mail", AUTO_SUBJECT]),
      [str(a["Subject"]) for a in jane])
said = [body_of(a) for a in jane if str(a["Subject"]) == AUTO_SUBJECT]
check("requests: the answer to a mail done in part names the line not understood, not the line done",
      len(said) == 1 and 'I could not read "zork qqq" as a request' in said[0] and AUTO_TEXT not in said[0]
      and '"send me new mail"' not in said[0], said)
bob = answers_to(answers, "bob@example.org")
check("requests: automatic reply", len(bob) == 1 and str(bob[0]["Subject"]) == AUTO_SUBJECT
      and body_of(bob[0]).strip().startswith(AUTO_TEXT) and 'I could not read "zork qqq".' in body_of(bob[0]),
      [(str(a["Subject"]), body_of(a)) for a in bob])
carol = answers_to(answers, "carol@example.org")
check("requests: help listing", len(carol) == 1 and str(carol[0]["Subject"]) == "Help you requested", len(carol))
if carol:
    text = body_of(carol[0])
    check("requests: help text", text.startswith(HELP_HEAD)
          and "Name: EngineTestA\nDescription: Sends test mail\nSample: send me new mail\n------------------\n" in text
          and "Name: EngineTestC\nDescription: Tells nothing\nSample: tell me new mail\n" in text
          and "Name: EngineTestB" not in text, repr(text))
    # Beside the list: the plug-in that is off, named as off, and the rules of
    # a request by mail (the name in the subject, one request a line, quotes).
    off = text.split("switched off", 1)[-1].split("How to write to me", 1)[0]
    check("requests: help names the plug-in that is off", "switched off" in text and "EngineTestB" in off
          and "EngineTestA" not in off and "EngineTestC" not in off, repr(text))
    check("requests: help says how to write", all(fact in text for fact in (
        "in the subject", "One request on each line", "in quotes", "Forward me ... from ...")), repr(text))
check("requests: no answer to a bounce", not answers_to(answers, "MAILER-DAEMON"))
check("requests: nothing to mail not for the assistant", not answers_to(answers, "dave@example.org"))
check("requests: mail not for the assistant and automatic mail stay unread",
      sorted(unread) == ["Vindi: Undelivered Mail Returned to Sender", "hello there"], unread)
erin = answers_to(answers, "erin@example.org")
check("requests: final pass after a tentative take", [str(a["Subject"]) for a in erin] == ["Done: send me new mail"],
      [str(a["Subject"]) for a in erin])
check("requests: a whole-mail take needs no automatic reply", not answers_to(answers, "fred@example.org"))
check("requests: nothing else", len(answers) == 5, [(to_of(a), str(a["Subject"])) for a in answers])

# 2. Short-reply senders (the name in the body is enough; help comes as one
# short mail per active plug-in), forward rules, an empty body, no sender.
nobody = mail("x@example.org", "Vindi nobody", "zork")
del nobody["From"]
ok, answers, unread = run_case("ShortRepliesForwardsAndOddMail", [
    mail("pager@sms.example", "note", "Vindi: zork qqq"),
    mail("other@example.org", "note", "Vindi: zork qqq"),
    mail("pager2@sms.example", "Vindi help", ""),
    mail("phone@carrier.example", "Vindi x", "zork"),
    mail("ivy@example.org", "Vindi empty", None),
    nobody,
])
check("short: engine test", ok)
check("short: name in the body of a short-reply sender",
      [str(a["Subject"]) for a in answers_to(answers, "pager@sms.example")] == [AUTO_SUBJECT],
      [(to_of(a), str(a["Subject"])) for a in answers])
check("short: name in the body of another sender is not enough", not answers_to(answers, "other@example.org"))
short_help = sorted((str(a["Subject"]), body_of(a).strip()) for a in answers_to(answers, "pager2@sms.example"))
check("short: help as one short mail per active plug-in",
      short_help == [("Sends test mail", "send me new mail"), ("Tells nothing", "tell me new mail")], short_help)
check("short: forward rule without regard to case",
      [str(a["Subject"]) for a in answers_to(answers, "desk@office.example")] == [AUTO_SUBJECT]
      and not answers_to(answers, "phone@carrier.example"), [(to_of(a), str(a["Subject"])) for a in answers])
check("short: nothing else", len(answers) == 4, [(to_of(a), str(a["Subject"])) for a in answers])

# 3. Automatic mail is never answered, not even a request in it (no name:
# every mail is processed): machine senders, responders' subjects and senders,
# and the header fields that the mail provider turns into the message type.
ok, answers, unread = run_case("AutoReplyLoopGuard", [
    mail("Other Assistant <assistant2@example.org>", AUTO_SUBJECT, AUTO_TEXT),
    mail("postmaster@example.net", "Delivery report", "zork"),
    mail("no-reply@shop.example", "Your order", "send me new mail"),
    mail("gina@example.org", "anything", "zork qqq"),
    mail("ann@example.org", "Out of Office: back on Monday", "send me new mail"),
    mail("ann@example.org", "Automatic reply: lunch", "send me new mail"),
    mail("vacation@example.org", "Re: lunch", "send me new mail"),
    mail("ann@example.org", "Re: lunch", "send me new mail", Auto_Submitted="auto-replied"),
    mail("ann@example.org", "Re: lunch", "send me new mail", Precedence="bulk"),
    mail("ann@example.org", "Re: lunch", "send me new mail", Precedence="list"),
    mail("ann@example.org", "Re: lunch", "send me new mail", X_Autoreply="yes"),
    mail("ann@example.org", "Re: lunch", "send me new mail", X_Autorespond="yes"),
])
check("loop guard: engine test", ok)
check("loop guard: only the person gets the automatic reply",
      [(to_of(a), str(a["Subject"])) for a in answers] == [("gina@example.org", AUTO_SUBJECT)]
      or [str(a["Subject"]) for a in answers_to(answers, "gina@example.org")] == [AUTO_SUBJECT] and len(answers) == 1,
      [(to_of(a), str(a["Subject"])) for a in answers])

# 4. A non-empty accepted-sender list is in force without any ".kvn" document;
# an accepted address written as the display name lets nobody in.
ok, answers, unread = run_case("AcceptedSenders", [
    mail("boss@example.org", "Vindi please", "zork qqq"),
    mail("mallory@example.org", "Vindi please", "send me new mail"),
    mail('"boss@example.org" <stranger@elsewhere.example>', "Vindi please", "send me new mail"),
])
check("accepted: engine test", ok)
check("accepted: a spoofed display name gets nothing", not answers_to(answers, "stranger@elsewhere.example"),
      [(to_of(a), str(a["Subject"])) for a in answers])
check("accepted: only the accepted sender is answered",
      [(str(a["Subject"])) for a in answers_to(answers, "boss@example.org")] == [AUTO_SUBJECT] and len(answers) == 1,
      [(to_of(a), str(a["Subject"])) for a in answers])

# 5. An action that throws on the whole mail leaves the engine free.
ok, answers, unread = run_case("ThrowingStepClearsTheBusyFlag", [
    mail("hank@example.org", "Vindi [throw]", "send me new mail"),
])
check("throwing step: engine test", ok)
check("throwing step: the road was left, nothing sent", not answers, len(answers))

# 6. A request refused, failed or without a usable sender is handled for good:
# read, unanswered, and never carried out by a later run on other settings.
# The sender is the From address: Sender, Reply-To and Return-Path make no
# mail anybody's.
no_from = mail("x@example.org", "Vindi no sender", "send me new mail", Reply_To="boss@example.org")
del no_from["From"]
empty_from = mail("x@example.org", "Vindi empty sender", "send me new mail", Reply_To="boss@example.org",
                  Return_Path="<boss@example.org>")
empty_from.replace_header("From", "<>")
ok, answers, unread = run_case("RefusedRequestsStayHandled", [
    mail("stranger@elsewhere.example", "Vindi please", "send me new mail"),
    mail("Stranger <stranger@elsewhere.example>", "Vindi relayed", "send me new mail", Sender="boss@example.org",
         Reply_To="boss@example.org"),
    no_from,
    empty_from,
    mail("boss@example.org", "Vindi [throw]", "send me new mail"),
])
check("refused: engine test", ok)
check("refused: nobody is answered", not answers, [(to_of(a), str(a["Subject"])) for a in answers])
check("refused: every request is marked read", not unread, unread)

# 7. The whole-mail rows (alerts) see every mail, whoever sent it and however
# it was sent, while only accepted senders command the assistant; the
# assistant's own answers coming back are shown to no row.
ok, answers, unread = run_case("AlertsSeeEveryMail", [
    mail("John <john@example.com>", "Hello", "Just saying hello."),
    mail("ann@example.org", "Weekly digest", "news", Precedence="list"),
    mail("Vindi <vindi@localhost>", "FW: Hello", "From: John\n------\nJust saying hello.",
         Auto_Submitted="auto-replied"),
    mail("MAILER-DAEMON@mx.example.org", "Vindi: Undelivered Mail Returned to Sender", "zork"),
    mail("mallory@example.org", "Vindi please", "send me new mail"),
])
check("alerts: engine test", ok)
check("alerts: nobody is answered", not answers, [(to_of(a), str(a["Subject"])) for a in answers])
check("alerts: mail that is no request stays unread",
      sorted(unread) == ["FW: Hello", "Hello", "Vindi: Undelivered Mail Returned to Sender", "Weekly digest"],
      unread)

# 8. Requests waiting behind a forward of new mail are not the user's new
# mail: the forward leaves them out, and each is still answered.
ok, answers, unread = run_case("ForwardLeavesPendingRequests", [
    mail("boss@example.org", "Vindi [forward-new]", "Send me my new mail."),
    mail("friend@example.org", "Lunch", "Noon?"),
] + [mail("user%d@example.org" % k, "Vindi request %d" % k, "send me new mail") for k in range(10)])
check("forward: engine test", ok)
for k in range(10):
    got = [str(a["Subject"]) for a in answers_to(answers, "user%d@example.org" % k)]
    check("forward: request %d answered once" % k, got == ["Done: send me new mail"], got)
check("forward: everything read", not unread, unread)

# 8b. A request that lands after the requests were taken, while the forward
# walks the unread mail: left out of the forward, and answered next.
ok, answers, unread = run_case("ARequestLandingDuringAForwardIsAnsweredNotForwarded", [
    mail("boss@example.org", "Vindi [forward-land]", "Send me my new mail."),
    mail("friend@example.org", "Lunch", "Noon?")])
check("landing: engine test", ok)
got = [str(a["Subject"]) for a in answers_to(answers, "late@example.org")]
check("landing: the late request answered once", got == ["Done: send me new mail"], got)
check("landing: everything read", not unread, unread)

# 9. Requests taken (marked read) by a run that ended before it carried them
# out are carried out by the next run.
ok, answers, unread = run_case("TakenRequestsSurviveTheRun", [
    mail("boss@example.org", "Vindi [forward-new]", "Send me my new mail.")] + [
    mail("user%d@example.org" % k, "Vindi request %d" % k, "send me new mail") for k in range(3)])
check("taken: engine test", ok)
for k in range(3):
    got = [str(a["Subject"]) for a in answers_to(answers, "user%d@example.org" % k)]
    check("taken: request %d answered once" % k, got == ["Done: send me new mail"], got)
check("taken: everything read", not unread, unread)

# 10. A request that comes before the grammar is loaded waits for it: it
# stays unread meanwhile and is then answered as any other.
ok, answers, unread = run_case("RequestsBeforeTheGrammarWaitForIt", [
    mail("early@example.org", "Vindi, early", "send me new mail")])
check("early: engine test", ok)
got = [str(a["Subject"]) for a in answers]
check("early: answered once, understood", got == ["Done: send me new mail"], got)
check("early: read once answered", not unread, unread)

# 11. A web request that comes while a mail of several lines is read runs
# between two of its lines; every line of the mail is still answered.
ok, answers, unread = run_case("WebRequestGetsItsTurnBetweenTheLinesOfAMail", [
    mail("lines@example.org", "Vindi, two requests", "send me new mail\r\nsend me the new mail\r\n")])
check("web between lines: engine test", ok)
got = sorted(str(a["Subject"]) for a in answers_to(answers, "lines@example.org"))
check("web between lines: both lines answered", got == ["Done: send me new mail", "Done: send me the new mail"], got)
check("web between lines: read", not unread, unread)

# 12. The same mail while another request keeps the engine past the wait
# between its lines: the first line is answered, the rest is logged as not
# read, and nothing goes out as not understood.
ok, answers, unread = run_case("AMailCutShortByABusyEngineSaysSo", [
    mail("lines@example.org", "Vindi, two requests", "send me new mail\r\nsend me the new mail\r\n")])
check("cut short: engine test", ok)
got = sorted(str(a["Subject"]) for a in answers_to(answers, "lines@example.org"))
check("cut short: only the first line answered", got == ["Done: send me new mail"], got)

# 13. A request behind more unread mail than the handled list used to hold:
# it is read on the first tick, every other mail reaches the alerts once,
# and a request that comes while all that mail sits unread is read at once.
ok, answers, unread = run_case("RequestBehindUnreadMail", [
    mail("friend%d@example.org" % (k % 7), "News %d" % k, "Here is the news.") for k in range(1001)] + [
    mail("jane@example.org", "Vindi, a request", "send me new mail")])
check("behind unread: engine test", ok)
got = sorted(str(a["Subject"]) for a in answers_to(answers, "jane@example.org"))
check("behind unread: both requests answered once", got == ["Done: send me new mail"] * 2, got)
check("behind unread: the news stays unread", len(unread) == 1001 and all(u.startswith("News ") for u in unread),
      len(unread))

# 14. Handled mail after a request whose mail went while the probe's walk
# stood on it is not offered again.
ok, answers, unread = run_case("AWalkThatLostItsPlaceOffersNothingTwice", [
    mail("friend@example.org", "News %d" % k, "Here is the news.") for k in range(2)])
check("lost place: engine test", ok)
check("lost place: the news stays unread", sorted(unread) == ["News 0", "News 1"], unread)

# 15. A request given up after its starts ended the program is marked read
# and not answered.
for case in ("GivenUpRequestIsMarkedReadNotCarriedOut", "GivenUpRequestWithoutItsNoteIsReportedWhenDropped"):
    ok, answers, unread = run_case(case, [mail("user0@example.org", "Vindi, again", "send me new mail")])
    check("given up: engine test %s" % case, ok)
    check("given up: not answered (%s)" % case, not answers, [str(a["Subject"]) for a in answers])
    check("given up: read (%s)" % case, not unread, unread)

# 16. A run that ends at any step of the road, as a kill would, and the run
# started after it: every request is answered exactly once (each line of a
# mail of two lines too), none is lost, every one is read, and nothing
# half-written is left in the outbox. The stopped run must have reached its
# step (it ends with the stop's own code).
STOPPED = [
    mail("user0@example.org", "Vindi, two lines", "send me new mail\r\nsend me the new mail\r\n"),
    mail("user1@example.org", "Vindi request 1", "send me new mail"),
    mail("user2@example.org", "Vindi request 2", "send me new mail"),
]
STOPPED_ANSWERS = {"user0@example.org": ["Done: send me new mail", "Done: send me the new mail"],
                   "user1@example.org": ["Done: send me new mail"],
                   "user2@example.org": ["Done: send me new mail"]}
for step in ("taken", "begun", "noted", "queued", "noted#2", "queued#2", "answered", "read", "done", "noted#3",
             "answered#2", "read#3"):
    case = "RoadStoppedAtAStepIsFinishedOnce"
    base = new_box(case, STOPPED)
    prog = os.path.join(base, "prog")
    os.makedirs(prog)
    stopped = drive(case, base, VINDALEX_TEST_STOP=step, VX_ENGINE_APP_PATH=win_path(prog))
    check("stopped at %s: the run ended there" % step, stopped.returncode == 86,
          "exit code %d\n%s" % (stopped.returncode, stopped.stdout[-2000:]))
    # The next run, in the same folder.
    env_prog = win_path(prog)
    os.environ["VX_ENGINE_APP_PATH"] = env_prog
    try:
        ok, answers, unread = run_case(case, [], base)
    finally:
        del os.environ["VX_ENGINE_APP_PATH"]
    check("stopped at %s: the next run" % step, ok)
    for address, expected in STOPPED_ANSWERS.items():
        got = sorted(str(a["Subject"]) for a in answers_to(answers, address))
        check("stopped at %s: %s answered once" % (step, address), got == expected, got)
    check("stopped at %s: every request read" % step, not unread, unread)
    left = os.listdir(os.path.join(base, "Outbox", "tmp"))
    check("stopped at %s: nothing left half-written in the outbox" % step, not left, left)

for f in failures:
    print("FAILED:", f)
print("%d passed, %d failed" % (passed, len(failures)))
sys.exit(1 if failures else 0)
