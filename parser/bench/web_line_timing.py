#!/usr/bin/python3
"""One program of web_line_under_wine.sh: started in a folder of its own, its
site asked (by curl) to answer 100-word lines posted on the form, each timed
`rounds` times; prints the median and the slowest."""
import os
import re
import statistics
import subprocess
import sys
import time
import urllib.parse
import urllib.request

root = os.environ["VX_SOURCE_ROOT"]
sys.path.insert(0, os.path.join(root, "testsupport", "python"))
import vxassistant  # noqa: E402
from vxtest import wait_until  # noqa: E402

PHRASES = ["the new mail from john", "the old files", "my big report", "all the pictures",
           "the messages from alice", "the summary of today", "your latest reports"]
PROSE = ("Hi all, as discussed in yesterday's meeting we will move the quarterly review to next Thursday "
         "afternoon, so please send me your updated figures and the old reports from the shared folder by "
         "Wednesday evening. If anything is missing, forward the messages from John and Alice to the team, "
         "and show the new pictures of the office to everyone who could not attend").split()


def conjunctions(words):
    """Noun phrases joined by "and", "or" and "but", as a long request lists things."""
    joins = ["and", "or", "but", "and"]
    out = "please send me".split()
    i = 0
    while len(out) < words:
        out += PHRASES[i % 7].split()
        if len(out) < words:
            out.append(joins[i % 4])
        i += 1
    return " ".join(out[:words])


def paragraph(words):
    return " ".join(PROSE[i % len(PROSE)] for i in range(words))


def form(site):
    """The form's address and the session's user id, from the entry page."""
    with urllib.request.urlopen(site, timeout=60) as r:
        page = r.read().decode("latin-1")
    action = re.search(r'<form[^>]*action="([^"]+)"', page)
    user = re.search(r'name="UserID" value="([^"]+)"', page)
    if not action or not user:
        return None
    return urllib.parse.urljoin(site, action.group(1)), user.group(1)


def post(url, user, text):
    """Seconds from the post to the last byte of the answer, and its status."""
    r = subprocess.run(["curl", "-s", "-o", "/dev/null", "-m", "60", "-w", "%{http_code} %{time_total}",
                        "--data-urlencode", "UserID=" + user, "--data-urlencode", "req=" + text,
                        "--data-urlencode", "B1=Go!", url], capture_output=True, text=True, timeout=90)
    code, seconds = r.stdout.split()
    return int(code), float(seconds)


def main():
    work, rounds = sys.argv[1], int(sys.argv[2])
    case = "WebLine%d%d" % (os.getpid(), int(time.time() * 1000) % 100000)
    app = vxassistant.Assistant(os.path.join(work, case), case)
    app.start()
    try:
        site = app.site

        def ready():
            try:
                f = form(site)
                return f is not None and post(f[0], f[1], "What time is it?")[0] == 200
            except Exception:
                return False
        wait_until(ready, 240, "the program's site at %s to answer a request" % site)
        url, user = form(site)
        print("program: %s" % os.environ["VX_BIN_DIR"])
        for name, line in (("a short request", "What time is it?"),
                           ("100 words, conjunctions", conjunctions(100)),
                           ("100 words, pasted paragraph", paragraph(100))):
            times = []
            for _ in range(rounds):
                code, seconds = post(url, user, line)
                if code != 200:
                    print("  %s: answered %d" % (name, code))
                times.append(seconds * 1000)
            print("  %-30s median %7.1f ms   slowest %7.1f ms   (%d posts)"
                  % (name, statistics.median(times), max(times), len(times)))
    finally:
        app.stop()


main()
