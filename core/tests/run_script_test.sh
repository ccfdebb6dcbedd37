#!/usr/bin/env bash
# scripts/run.sh as a user runs it, on a private virtual display (no display
# of the user's), in a folder of its own that holds the real scripts beside a
# stand-in build (the build's progress is what is looked at, not the build):
#   - a failed build says so, shows its errors and starts nothing;
#   - the build shows as one line of progress naming its log, the log has all;
#   - a second start while the first runs says it handed over, and ends;
#   - Ctrl+C (SIGINT to the terminal's whole process group) closes the program
#     in order (its settings saved) and leaves the virtual display running;
#   - the next run reuses the prefix and keeps what the user changed there,
#     and says what its web pages are as the settings now stand (name, port,
#     site password);
#   - nothing the user set is lost by starting again: not after the stop
#     command the run prints (the display and Wine's server ended, as a
#     reboot ends them), not after the display died under the program, not
#     by a second start from a shell whose DISPLAY is the run's own virtual
#     display (which hands over and touches neither prefix nor display);
#   - VX_MAIL_DIR points the mail box elsewhere, in a kept prefix too;
#   - the build's stages count on in one progress count, and a run with
#     nothing to build keeps the last build's log;
#   - as it ends the run says what it leaves running and how to end it;
#   - demo-request.sh prints every answer, also one that comes a while after
#     the first, and ends once no more come.
set -euo pipefail
root=${VX_SOURCE_ROOT:?}
build=${VX_BUILD_DIR:?}
bin=${VX_BIN_DIR:?}
work=$build/vindalex_run_script
rm -rf "$work"
mkdir -p "$work/scripts"
for f in "$root"/scripts/*; do
  [ "${f##*/}" = build.sh ] || ln -s "$f" "$work/scripts/${f##*/}"
done
# The stand-in build: two stages of ninja's lines (the host's tool, then the
# programs), a long warning, the end; it fails while the file "fail" lies
# beside it, and once it has built it has nothing more to do.
cat >"$work/scripts/build.sh" <<'SH'
#!/usr/bin/env bash
here=$(cd "$(dirname "$0")/.." && pwd)
if [ -f "$here/built" ]; then
  echo "[0/2] Re-checking globbed directories..."
  echo "ninja: no work to do."
  echo "[0/2] Re-checking globbed directories..."
  echo "ninja: no work to do."
  exit 0
fi
echo "[0/2] Re-checking globbed directories..."
echo "[1/2] Building CXX object pack.o"
echo "[2/2] Linking CXX executable pack"
echo "[1/3] Building CXX object a.obj"
echo "warning: a compiler warning long enough to fill a terminal line and then some more words"
if [ -f "$here/fail" ]; then
  echo "FAILED: b.obj"
  echo "b.cpp:1:1: error: expected something"
  exit 1
fi
echo "[2/3] Building CXX object b.obj"
echo "[3/3] Linking CXX executable Vindalex.exe"
touch "$here/built"
SH
chmod +x "$work/scripts/build.sh"
session=$work/var/wine-x86_64
key='HKCU\Software\Ostrel Software\Vindalex Personal Assistant'

run=
cleanup() {
  [ -n "$run" ] && kill -INT -- "-$run" 2>/dev/null && sleep 5
  [ -n "$run" ] && kill -KILL -- "-$run" 2>/dev/null
  timeout 120 "$root/scripts/wine-session.sh" stop "$session" >/dev/null 2>&1 || true
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; for f in "$work"/*.out; do [ -f "$f" ] && { echo "--- $f"; cat "$f"; }; done; exit 1; }
# The run's own environment: no display of the user's, the delivered program.
runsh() { env -u DISPLAY -u VX_WINE_ENV VX_BIN_DIR="$bin" "$work/scripts/run.sh" "$@"; }
# Polls a condition (a shell command) for up to four minutes.
until_true() { for _ in $(seq 1 480); do eval "$1" && return 0; sleep 0.5; done; return 1; }
in_prefix() { ( . "$session/env"; timeout 120 "$@" ); }
probe() { in_prefix wine "$VX_TEST_BIN_DIR/vindalex_window_tree.exe" "$@" 2>/dev/null | tr -d '\r'; }
export VX_PROGRAM_PATH='C:\Vindalex\Vindalex.exe'

# demo-request.sh against a stand-in assistant that takes the request and
# answers twice, the second answer (written slowly, as a large forward is)
# three seconds after the first: both are printed, then the script ends.
demo=$work/demo
mkdir -p "$demo/Maildir/new" "$demo/Maildir/cur" "$demo/Maildir/tmp" "$demo/Outbox/tmp" "$demo/Outbox/new"
(
  for _ in $(seq 1 100); do [ -n "$(ls "$demo/Maildir/new")" ] && break; sleep 0.2; done
  mv "$demo/Maildir/new"/* "$demo/Maildir/cur/"
  printf 'To: you@localhost\nSubject: first answer\n\nthe time\n' >"$demo/Outbox/tmp/a"
  mv "$demo/Outbox/tmp/a" "$demo/Outbox/new/a"
  sleep 1
  printf 'To: you@localhost\nSubject: second answer\n\n' >"$demo/Outbox/tmp/b"
  sleep 2
  printf 'a large forward\n' >>"$demo/Outbox/tmp/b"
  mv "$demo/Outbox/tmp/b" "$demo/Outbox/new/b"
) &
helper=$!
rc=0
VX_DEMO_QUIET=2 timeout 120 "$root/scripts/demo-request.sh" "What time is it?" "$demo" >"$work/demo.out" 2>&1 || rc=$?
wait "$helper" || true
cat "$work/demo.out"
[ $rc = 0 ] || fail "demo-request.sh ended with $rc"
grep -q "Subject: first answer" "$work/demo.out" || fail "demo-request.sh did not print the first answer"
grep -q "Subject: second answer" "$work/demo.out" || fail "demo-request.sh returned before the later answer came"
grep -q "a large forward" "$work/demo.out" || fail "demo-request.sh printed the later answer before it was whole"
grep -q "2 answer(s)" "$work/demo.out" || fail "demo-request.sh did not say how many answers came"
grep -q "^Subject: Vindi, a request" "$demo/Maildir/cur"/* || fail "the request's subject lacks the assistant's name"
# VX_DEMO_SUBJECT names the subject ("Vindi HELP" for the list of requests).
rm -f "$demo/Maildir/cur"/*
(
  for _ in $(seq 1 100); do [ -n "$(ls "$demo/Maildir/new")" ] && break; sleep 0.2; done
  mv "$demo/Maildir/new"/* "$demo/Maildir/cur/"
  printf 'To: you@localhost\nSubject: Help you requested\n\nthe list\n' >"$demo/Outbox/tmp/c"
  mv "$demo/Outbox/tmp/c" "$demo/Outbox/new/c"
) &
helper=$!
rc=0
VX_DEMO_SUBJECT="Vindi HELP" VX_DEMO_QUIET=1 timeout 120 "$root/scripts/demo-request.sh" "" "$demo" >"$work/demo.out" 2>&1 || rc=$?
wait "$helper" || true
[ $rc = 0 ] || fail "demo-request.sh with VX_DEMO_SUBJECT ended with $rc: $(cat "$work/demo.out")"
grep -q "^Subject: Vindi HELP" "$demo/Maildir/cur"/* || fail "VX_DEMO_SUBJECT did not name the request's subject"
grep -q "Subject: Help you requested" "$work/demo.out" || fail "demo-request.sh did not print the help answer"

# A failed build: its errors and the log's name, nothing started.
touch "$work/fail"
rc=0
runsh >"$work/failed.out" 2>&1 || rc=$?
[ $rc = 1 ] || fail "a failed build ended the run with $rc"
grep -q "the build failed" "$work/failed.out" || fail "a failed build was not reported"
grep -q "error: expected something" "$work/failed.out" || fail "the build's error was not shown"
grep -q "nothing was started" "$work/failed.out" || fail "the run did not say that nothing was started"
[ -e "$session" ] && fail "a failed build went on to make a Wine session"
rm "$work/fail"

# The first run: a new prefix, the program started in the background of a
# process group of its own, as a terminal's foreground job is.
# (Job control: without it the shell would start the run with SIGINT ignored.)
start_run() {
  set -m
  runsh >"$work/$1.out" 2>&1 &
  run=$!
  set +m
  until_true "grep -q 'stop it with Ctrl+C' '$work/$1.out' || ! kill -0 $run 2>/dev/null" ||
    fail "$1: the run did not start the program within four minutes"
  kill -0 "$run" 2>/dev/null || fail "$1: the run ended before the program started"
  until_true "probe tree >/dev/null" || fail "$1: no main window"
}
start_run first
out=$(cat "$work/first.out")
echo "$out"
grep -q "first build: this takes a while" <<<"$out" || fail "the first build did not say that it takes a while"
grep -q "building: step 5 of 5 (log: $work/var/build.log)" <<<"$out" ||
  fail "the build's progress line (step 5 of 5 over both stages, and the log's path) is missing"
grep -q "building: step 2 of 2 " <<<"$out" || fail "the first stage's end is not shown"
grep -q "building: step 3 of 3 " <<<"$out" && fail "the second stage's count started again from the beginning"
grep -q '^\[[0-9]' <<<"$out" && fail "the build's own lines reached the terminal"
grep -q "warning: a compiler warning" <<<"$out" && fail "the build's warning reached the terminal"
grep -q "warning: a compiler warning" "$work/var/build.log" || fail "the build's log lacks its warning"
grep -q '^\[3/3\] Linking' "$work/var/build.log" || fail "the build's log lacks its last step"
grep -q "making a new Wine prefix" <<<"$out" || fail "the first run did not make its Wine prefix"
grep -q "No such file or directory" <<<"$out" && fail "the first start printed an alarming error"
grep -q "web pages at http://127.0.0.1:8088/~Vindi/ (no site password is set" <<<"$out" ||
  fail "the first run did not give its web pages' address"

# A second start hands over to the running one, says so, and ends: from a
# shell without a display, and from one whose DISPLAY is the run's own
# virtual display (which answers as a user's display would). Neither touches
# the running program's prefix or display.
. "$session/env"; vdisplay=$DISPLAY; xvfb=$(cat "$session/xvfb.pid")
touch "$session/prefix/drive_c/Vindalex/kept-mark"
for shell_display in none "$vdisplay"; do
  rc=0
  if [ "$shell_display" = none ]; then
    timeout 300 env -u DISPLAY -u VX_WINE_ENV VX_BIN_DIR="$bin" "$work/scripts/run.sh" >"$work/second.out" 2>&1 || rc=$?
  else
    timeout 300 env -u VX_WINE_ENV DISPLAY="$shell_display" VX_BIN_DIR="$bin" "$work/scripts/run.sh" >"$work/second.out" 2>&1 || rc=$?
  fi
  cat "$work/second.out"
  [ $rc = 0 ] || fail "the second start ($shell_display) ended with $rc"
  grep -q "already running" "$work/second.out" || fail "the second start ($shell_display) did not say that the assistant runs already"
  grep -q "hands its command line over" "$work/second.out" || fail "the second start ($shell_display) did not say it handed over"
  kill -0 "$run" 2>/dev/null || fail "the first run ended with the second ($shell_display)"
  kill -0 "$xvfb" 2>/dev/null || fail "the second start ($shell_display) ended the running program's display"
  [ -f "$session/prefix/drive_c/Vindalex/kept-mark" ] || fail "the second start ($shell_display) made the running program's prefix anew"
  probe tree >/dev/null || fail "the running program's window is gone after the second start ($shell_display)"
done

# Ctrl+C: the program closes in order (it saves its settings on the way out)
# and the run ends; the virtual display stays for the next run.
stop_run() {
  kill -INT -- "-$run"
  until_true "! kill -0 $run 2>/dev/null" || fail "$1: Ctrl+C did not end the run"
  rc=0
  wait "$run" || rc=$?
  run=
  cat "$work/$1.out"
  [ $rc = 0 ] || fail "$1: after Ctrl+C the run ended with $rc"
  grep -q "Vindalex stopped" "$work/$1.out" || fail "$1: the run did not say it stopped the program"
  # The run waits for the program itself: its end is the program's end, as
  # long as it did not have to end the Wine session for it.
  grep -q "did not close within a minute" "$work/$1.out" && fail "$1: the program did not close on Ctrl+C"
  kill -0 "$(cat "$session/xvfb.pid")" 2>/dev/null || fail "$1: Ctrl+C ended the virtual display too"
  grep -q "left running for the next start: the virtual display" "$work/$1.out" ||
    fail "$1: the run did not say what it leaves running"
  grep -qF "to end them: $work/scripts/wine-session.sh stop $session" "$work/$1.out" ||
    fail "$1: the run did not say how to end what it leaves running"
}
stop_run first
saved=$(in_prefix wine reg query "$key\\Korvaneant1" /v kVInstDir 2>/dev/null | tr -d '\r' || true)
grep -qi 'C:\\Vindalex' <<<"$saved" || fail "the program did not save its settings on its way out: $saved"

# The user's own changes stay at the next run, which reuses the prefix.
in_prefix wine reg add "$key\\Korvaneant1" /v kVMyName /t REG_SZ /d Tester /f >/dev/null 2>&1
in_prefix wine reg add "$key\\Korvaneant1" /v kVRefreshRate /t REG_DWORD /d 40 /f >/dev/null 2>&1
in_prefix wine reg add "$key\\Korvaneant1" /v kVWSPW /t REG_SZ /d "open sesame" /f >/dev/null 2>&1
in_prefix wine reg add "$key\\Korvaneant1" /v kVWPort /t REG_DWORD /d 8099 /f >/dev/null 2>&1
start_run again
grep -q "making a new Wine prefix" "$work/again.out" && fail "the next run made a new Wine prefix"
grep -q "web pages at http://127.0.0.1:8099/~Tester/ (a site password is set" "$work/again.out" ||
  fail "the run did not tell the web pages as the settings stand: $(grep 'Starting Vindalex' "$work/again.out")"
grep -q "no site password is set" "$work/again.out" && fail "with a site password set the run said none is"
grep -q '^\[3/3\] Linking' "$work/var/build.log" || fail "a run with nothing to build lost the last build's log"
ls "$work/var"/build.log.new.* >/dev/null 2>&1 && fail "the run left a half log behind"
name=$(in_prefix wine reg query "$key\\Korvaneant1" /v kVMyName 2>/dev/null | tr -d '\r' || true)
rate=$(in_prefix wine reg query "$key\\Korvaneant1" /v kVRefreshRate 2>/dev/null | tr -d '\r' || true)
grep -q 'kVMyName.*Tester' <<<"$name" || fail "the run set the assistant's name back: $name"
grep -q 'kVRefreshRate.*0x28' <<<"$rate" || fail "the run set the mail tick back: $rate"
stop_run again

# Starting again keeps everything the user set and the program folder's own
# files (its log, its alerts), whatever became of the display and Wine's server: after the stop
# command the run prints (as a reboot, it ends both), and after the display
# died under the running program. The first of these also points the mail
# box elsewhere through the set-up's own variable.
kept() { # run name
  grep -q "making a new Wine prefix" "$work/$1.out" && fail "$1: the run made a new Wine prefix"
  [ -f "$session/prefix/drive_c/Vindalex/kept-mark" ] || fail "$1: the prefix was made anew"
  local v
  v=$(in_prefix wine reg query "$key\Korvaneant1" /v kVMyName 2>/dev/null | tr -d '\r' || true)
  grep -q 'kVMyName.*Tester' <<<"$v" || fail "$1: the assistant's name was lost: $v"
  v=$(in_prefix wine reg query "$key\Korvaneant1" /v kVWSPW 2>/dev/null | tr -d '\r' || true)
  grep -q 'kVWSPW.*open sesame' <<<"$v" || fail "$1: the site password was lost: $v"
}
stop_cmd=$(sed -n 's/^run: to end them: //p' "$work/again.out" | tail -n 1)
[ -n "$stop_cmd" ] || fail "the run gave no command to end what it left running"
$stop_cmd >/dev/null 2>&1
kill -0 "$xvfb" 2>/dev/null && fail "the stop command left the virtual display running"
elsewhere=$work/elsewhere
mkdir -p "$elsewhere"
export VX_MAIL_DIR=$elsewhere
start_run after-stop
unset VX_MAIL_DIR
kept after-stop
grep -qF "mail box $elsewhere/Maildir, answers in $elsewhere/Outbox" "$work/after-stop.out" ||
  fail "VX_MAIL_DIR did not point the mail box elsewhere: $(grep 'mail box' "$work/after-stop.out")"
[ -d "$elsewhere/Maildir/new" ] || fail "no Maildir was made where VX_MAIL_DIR points"

# The display dies under the running program: the run ends, does not claim
# to leave the display running, and the next start makes a new display for
# the kept prefix.
xvfb=$(cat "$session/xvfb.pid")
kill "$xvfb"
until_true "! kill -0 $run 2>/dev/null" || fail "the run did not end when its display died"
wait "$run" || true
run=
cat "$work/after-stop.out"
grep -q "left running for the next start: the virtual display" "$work/after-stop.out" &&
  fail "the run said it left a display running that had died"
start_run after-dead-display
kept after-dead-display
grep -qF "mail box $elsewhere/Maildir" "$work/after-dead-display.out" ||
  fail "a kept prefix forgot the mail box VX_MAIL_DIR pointed to"
[ "$(cat "$session/xvfb.pid")" != "$xvfb" ] || fail "the run did not make a new display"
stop_run after-dead-display
echo "PASS"
