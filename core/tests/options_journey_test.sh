#!/usr/bin/env bash
# The options sheet confirmed again and again in the delivered program while
# it works: each round opens Options (with the console open, answering Yes to
# its deactivation; or with it closed), switches a plug-in on or off in its
# own settings, and presses OK twice, while request mails arrive and web
# clients load pages and send requests. The program must live through every
# round (its log holds no fault line), its web server must answer after each,
# a web user's session must carry over each restart of the server, and it must
# close in order at the end.
# The program runs under Wine's heap checking: memory freed that is not (or
# no longer) its own is reported where it happens, so a corruption that would
# crash it only now and then fails the first round it happens in.
# VX_OPTIONS_ROUNDS sets the number of rounds (a few here; a stress run by
# hand takes some hundreds, e.g. under `stress-ng --cpu 4`). Every wait is
# bounded.
. "$(dirname "$0")/journey_setup.sh"
journey_setup vindalex_options_journey VindalexOptionsTest </dev/null
rounds=${VX_OPTIONS_ROUNDS:-6}
# Each plug-in is switched twice in a row (off, then on again): an even
# number of rounds leaves the plug-ins as they were.
rounds=$(((rounds + 1) / 2 * 2))

pid= load=
stop_load() { [ -n "$load" ] && kill "$load" 2>/dev/null; wait "$load" 2>/dev/null || true; load=; }
fail() {
  echo "FAIL: $*"
  stop_load
  grep -a "unhandled" "$work/prog/Vindalex.log" 2>/dev/null || true
  grep -a -m 5 ":heap:" "$work/program.out" 2>/dev/null || true
  if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then
    probe close >/dev/null 2>&1 || true
    for _ in $(seq 1 120); do kill -0 "$pid" 2>/dev/null || break; sleep 0.5; done
    kill "$pid" 2>/dev/null
  fi
  exit 1
}
until_true() { for _ in $(seq 1 240); do eval "$1" && return 0; sleep 0.5; done; return 1; }
console_open() { probe console >/dev/null; }
alive() { kill -0 "$pid" 2>/dev/null || fail "the program ended ($1)"; }
heap_sound() {
  if grep -a -q ":heap:" "$work/program.out"; then fail "Wine's heap checking reported a fault ($1)"; fi
}
# No fault line in the program's log (written only when something is logged).
no_fault_line() {
  if grep -a "unhandled" "$work/prog/Vindalex.log" 2>/dev/null; then fail "the log holds a fault"; fi
}
site=http://127.0.0.1:$port/~Vindi/

WINEDEBUG=warn+heap wine Vindalex.exe >"$work/program.out" 2>&1 &
pid=$!
until_true console_open || fail "the automatic log-on opened no console"

# A web user with a session of its own: a request on it is answered (the
# time), and so it must be after the server's restarts.
web_user() {
  /usr/bin/python3 - "$site" "$1" <<'PY'
import re, sys, urllib.parse, urllib.request
site, state = sys.argv[1], sys.argv[2]
def ask(user, action):
    form = urllib.parse.urlencode({"UserID": user, "req": "What time is it?", "B1": "Go!"}).encode()
    with urllib.request.urlopen(urllib.parse.urljoin(site, action), form, timeout=60) as r:
        return re.search(r"\d+ : \d\d [AP]M", r.read().decode("latin-1")) is not None
try:
    if state == "new":
        page = urllib.request.urlopen(site, timeout=30).read().decode("latin-1")
        user = re.search(r'name="UserID" value="([^"]+)"', page).group(1)
        action = re.search(r'<form[^>]*action="([^"]+)"', page).group(1)
        print(user, action)
        sys.exit(0 if ask(user, action) else 1)
    user, action = open(state).read().split()
    sys.exit(0 if ask(user, action) else 1)
except Exception as e:
    print(e, file=sys.stderr)
    sys.exit(2)
PY
}
until_true "web_user new >'$work/user'" || fail "no web user could be served a request"
echo "a web user: $(cat "$work/user")"

# The load: a request mail a second and a stream of page loads and web
# requests, for as long as the rounds run.
(
  i=0
  while :; do
    i=$((i + 1))
    /usr/bin/python3 - "$work/mail/Maildir" "$i" <<'PY' || true
import mailbox, sys, email.message
m = email.message.EmailMessage()
m["From"] = "You <vindi@localhost>"
m["To"] = "vindalex@localhost"
m["Subject"] = "Vindi, request %s" % sys.argv[2]
m.set_content("What time is it?\nSend me my new mail.\n")
mailbox.Maildir(sys.argv[1], create=False).add(mailbox.MaildirMessage(m))
PY
    for _ in 1 2 3; do
      curl -s -o /dev/null --max-time 20 "$site" || true
      web_user new >/dev/null 2>&1 || true
    done
    sleep 0.3
  done
) >/dev/null 2>&1 &
load=$!

for round in $(seq 1 "$rounds"); do
  alive "before round $round"
  if [ $((round % 2)) = 1 ]; then
    # With the console open: Options offers to deactivate first.
    console_open || { probe post 32771 && until_true console_open; } || fail "round $round: no console to start from"
    probe post 32772 || fail "round $round: the frame did not take Options"
    probe answer 6 >/dev/null || fail "round $round: Options did not offer to deactivate"
  else
    probe post 32772 || fail "round $round: the frame did not take Options"
  fi
  until_true "probe toplevels | grep -q ' text=Properties\$'" || fail "round $round: no options sheet"
  row=$(((round - 1) / 2))
  state=$(probe plugins-ok "$row") || fail "round $round: the plug-in switch and OK twice failed: $state"
  alive "after round $round's OK"
  # The second click may have landed on the toolbar or a menu: nothing is left open.
  probe close-menus >/dev/null 2>&1 || true
  code=$(curl -s -o /dev/null -w '%{http_code}' --max-time 30 "$site" || true)
  [ "$code" = 200 ] || fail "round $round: the web server answers $code after the options"
  # Asked every round, the user's session is in use: the stream of new users
  # from the same address would otherwise push it out once it had been idle
  # for ten minutes (a long run).
  web_user "$work/user" || fail "round $round: the web user's session did not carry over the server's restart"
  heap_sound "round $round"
  echo "ok ($(date +%T)): round $round, plug-in $row switched $state, web server and session answer"
done
stop_load
alive "after the rounds"
web_user "$work/user" || fail "the web user's session did not carry over the server's restarts"
echo "ok: the web user's session carried over $rounds restarts of the web server"
no_fault_line
close_program
no_fault_line
heap_sound "at the end"
echo "PASS"
