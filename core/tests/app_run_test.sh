#!/usr/bin/env bash
# Vindalex.exe under Wine and Xvfb, on a Maildir and a mail profile of its
# own: it starts, loads its plug-ins and grammar and answers a request mail
# within a few ticks; its web server answers; a screenshot of its window is kept in the build folder;
# its main window is an MDI frame with toolbar, status bar and caption strip
# whose console is an MDI child that closes and opens anew with the mail session;
# a second start hands over to the first and ends; closing the first shuts it
# down and saves the settings; a ".kvn" file named on the command line is read,
# a missing one opens nothing and the program runs on, a damaged one is
# reported and changes nothing;
# without a mail session the options command opens its sheet, which Cancel
# closes; switching the desktop toolbar on there shows a notice while it is made.
. "$(dirname "$0")/journey_setup.sh"
journey_setup vindalex_app_test VindalexAppTest </dev/null
echo "from an earlier run" >"$work/prog/Vindalex.log"
mkdir -p "$work/prog/Temporary Files/sub"
echo x >"$work/prog/Temporary Files/sub/left.tmp"

pid=
fail() { echo "FAIL: $*"; [ -n "$pid" ] && kill "$pid" 2>/dev/null; exit 1; }

# Puts a request mail ("Send me my new mail.") from a sender into the Maildir.
drop_request() {
  /usr/bin/python3 - "$work/mail/Maildir" "$1" "$2" <<'PY'
import mailbox, sys, email.message
m = email.message.EmailMessage()
m["From"] = sys.argv[2]
m["To"] = "vindalex@localhost"
m["Subject"] = sys.argv[3]
m.set_content("Send me my new mail.\n")
mailbox.Maildir(sys.argv[1], create=False).add(mailbox.MaildirMessage(m))
PY
}

# One request is waiting before the start: the first mail check shares its
# tick with the log-on.
drop_request "Early <early@localhost>" "Vindi, an early request"

wine Vindalex.exe >"$work/first.out" 2>&1 &
pid=$!

# The request waiting at start is answered first (its answer would otherwise
# be taken for the answer to the next one).
for _ in $(seq 1 240); do grep -rqs "^To:.*early@localhost" "$work/mail/Outbox" && break; sleep 0.5; done
grep -rqs "^To:.*early@localhost" "$work/mail/Outbox" || fail "the request waiting at start was not answered"

# The request arrives while the assistant runs.
# From the mail box's owner (the profile's address): with no accepted senders
# listed, only the owner is served.
VX_DEMO_FROM="You <vindi@localhost>" "$root/scripts/demo-request.sh" "Send me my new mail." "$work/mail" \
  >"$work/answer.txt" 2>&1 || { cat "$work/answer.txt"; fail "no answer to the request mail"; }
cat "$work/answer.txt"
grep -q "^To:.*vindi@localhost" "$work/answer.txt" || fail "the answer is not addressed to the requester"
! grep -q "^Subject: Request refused." "$work/answer.txt" || fail "the owner's request was refused"
[ -z "$(ls "$work/mail/Maildir/new")" ] || fail "the request mail was not taken"
[ ! -e "$work/prog/Temporary Files/sub/left.tmp" ] || fail "the temporary folder was not emptied"
[ -d "$work/prog/Temporary Files/sub" ] || fail "folders in the temporary folder are kept"
grep -q "from an earlier run" "$work/prog/VindalexB.log" || fail "the last log was not kept as VindalexB.log"

# The web server the frame started answers on 127.0.0.1.
code=$(curl -s -o /dev/null -w '%{http_code}' --max-time 20 http://127.0.0.1:$port/ || true)
echo "web server: HTTP $code"
[ "$code" != "000" ] && [ -n "$code" ] || fail "the web server does not answer"

# Let the console show a few log lines, then keep a picture of the screen.
for _ in $(seq 1 240); do [ -s "$work/prog/Vindalex.log" ] && break; sleep 0.5; done
[ -s "$work/prog/Vindalex.log" ] || fail "the console wrote no log file"
sleep 1.5
shot vindalex_main_window.png

# The frame's windows, seen from outside: bars along its edges, the console
# view (the first pane id) inside an MDI child of the real MDI client.
view_in() { awk '$1 == 3 && $3 == "id=59648" { print $NF }' <<<"$1" | head -1; }
console_view() { view_in "$(probe tree)"; }
# The tree once the console stands: the probe walks the windows while the
# program makes them, and an MDI child is in the list a moment before the
# view its creation makes (a console that closes and opens anew is away for
# as long). Bounded: the last tree is shown when no view came.
settled_tree() {
  local t=
  for _ in $(seq 1 240); do
    t=$(probe tree)
    [ -n "$(view_in "$t")" ] && break
    sleep 0.5
  done
  echo "$t"
}
tree=$(settled_tree)
echo "$tree"
grep -q '^1 ToolbarWindow32 id=59392 visible=1' <<<"$tree" || fail "no toolbar on the frame"
grep -q '^1 msctls_statusbar32 id=59393 visible=1' <<<"$tree" || fail "no status bar on the frame"
grep -q '^1 .* id=59420 visible=1' <<<"$tree" || fail "no caption strip on the frame"
grep -qi '^1 MDICLIENT ' <<<"$tree" || fail "no MDI client in the frame"
# MDI children are numbered from 65280 (one closing renumbers the others).
grep -q '^2 .* id=652[89][0-9] visible=1 text=Console ' <<<"$tree" || fail "the console is not an MDI child titled \"Console\""
[ -n "$(view_in "$tree")" ] || fail "no console view in the MDI child"
grep -q '^0 .* text=Vindalex hwnd=' <<<"$tree" || fail "the frame's caption is not the program's name"
# The program's own icon on its main window, as the display shows it: Wine
# hands the window's icon to X (without one it hands over its own).
xid=$(probe xwindow) || fail "no X window for the main window"
xprop -display "$DISPLAY" -id "$xid" -notype 32c _NET_WM_ICON >"$work/icon.txt" 2>&1 || true
/usr/bin/python3 - "$root/core/res/program.ico" "$work/icon.txt" <<'PY' || fail "the main window does not show the program's icon"
import re, struct, sys
ico = open(sys.argv[1], "rb").read()
shown = [int(v) for v in re.findall(r"\d+", open(sys.argv[2]).read().split("=", 1)[-1])]
# The .ico's 32x32 image: BGRA rows bottom-up after its 40-byte header.
count = struct.unpack_from("<H", ico, 4)[0]
for i in range(count):
    w, h, _, _, _, bpp, size, offset = struct.unpack_from("<BBBBHHII", ico, 6 + 16 * i)
    if w == 32:
        break
rows = [ico[offset + 40 + y * 128:offset + 40 + (y + 1) * 128] for y in range(32)][::-1]
want = [(p[3], p[2], p[1], p[0]) for row in rows for p in struct.iter_unpack("<BBBB", row)]
# _NET_WM_ICON: width, height, then one ARGB number a pixel, for each size.
at = 0
while at + 2 <= len(shown) and (shown[at], shown[at + 1]) != (32, 32):
    at += 2 + shown[at] * shown[at + 1]
if at + 2 + 1024 > len(shown):
    sys.exit("no 32x32 icon on the window: %s" % open(sys.argv[2]).read()[:200])
got = [((v >> 24) & 255, (v >> 16) & 255, (v >> 8) & 255, v & 255) for v in shown[at + 2:at + 2 + 1024]]
near = sum(1 for a, b in zip(want, got) if a[0] < 128 and b[0] < 128 or
           a[0] >= 128 and b[0] >= 128 and max(abs(x - y) for x, y in zip(a[1:], b[1:])) <= 16)
if near < 1000:
    sys.exit("the window's icon is not the program's: %d of 1024 pixels alike" % near)
PY

# The log view keeps its newest line in sight and scrolls back as a log view
# does. Made small, it shows the end of its text; Home shows other lines (the
# text is taller than the view); a wheel notch moves it; End shows the end
# again, and from there new lines come into sight. (What the view shows is compared from the screen.)
scroll() { probe console-scroll "$@" || fail "no console view to scroll"; }
# Scrolls as asked until the view shows other than $1 (a loaded machine may
# take a while to carry out the key and paint): up to 10 tries.
scroll_from() {
  local from=$1 now
  shift
  for _ in $(seq 1 10); do
    now=$(scroll "$@")
    [ "$now" != "$from" ] && break
    sleep 0.5
  done
  echo "$now"
}
log_size() { stat -c %s "$work/prog/Vindalex.log" 2>/dev/null || echo 0; }
# A request whose lines reach the log: waits until the view has taken them in.
more_lines() {
  local before
  before=$(log_size)
  drop_request "Later <vindi@localhost>" "Vindi, a later request"
  for _ in $(seq 1 240); do [ "$(log_size)" -gt "$before" ] && return 0; sleep 0.5; done
  fail "the log did not grow after a request"
}
# (Two more requests first: their lines, wrapped, are taller than the view.)
more_lines
more_lines
scroll 300 130 >/dev/null
at_end=$(scroll)
shot vindalex_log_view_end.png
at_top=$(scroll_from "$at_end" home)
echo "log view: $at_end at the end, $at_top at Home; $(wc -l <"$work/prog/Vindalex.log") log lines"
[ "$at_top" != "$at_end" ] || fail "Home changed nothing: the small log view shows all its text, or does not scroll"
[ "$(scroll_from "$at_top" wheel-down)" != "$at_top" ] || fail "the mouse wheel did not scroll the log view"
at_end=$(scroll_from "$at_top" end)
[ "$at_end" != "$at_top" ] || fail "End did not move the log view"
more_lines
[ "$(scroll_from "$at_end")" != "$at_end" ] || fail "the log view at its end did not show the newest lines"
shot vindalex_log_view_small.png

# Log-off closes the console; the automatic log-on that follows opens a new
# one (another window).
first=$(console_view)
probe command 32773 || fail "the frame did not take the log-off command"
for _ in $(seq 1 240); do now=$(console_view); [ -n "$now" ] && [ "$now" != "$first" ] && break; sleep 0.5; done
[ "$(console_view)" != "$first" ] || fail "the console stayed open after log-off"
[ -n "$(console_view)" ] || fail "the next log-on did not open a console"

# The options sheet does not open over a mail session, however the command
# arrives: the frame asks whether to deactivate first; No keeps the session.
probe post 32772 || fail "the options command could not be posted"
asked=$(probe answer 7) || fail "the options command asked nothing during a mail session"
grep -q "Deactivate it now" <<<"$asked" || fail "the options command asked: $asked"
probe toplevels | grep -q ' text=Properties$' && fail "the options sheet opened during a mail session"
[ -n "$(view_in "$(settled_tree)")" ] || fail "answered No, the options command still ended the mail session"

# A second start hands over to the first and ends on its own.
timeout 300 wine Vindalex.exe >"$work/second.out" 2>&1 || fail "the second start did not end"
kill -0 "$pid" 2>/dev/null || fail "the first instance ended with the second"

# Closing the window (WM_CLOSE) ends the program in order; the settings are saved.
close_program
saved=$(timeout 60 wine reg query "$key\\Korvaneant1" /v kVInstDir 2>/dev/null | tr -d '\r')
grep -qi 'vindalex_app_test' <<<"$saved" || fail "the settings were not saved at exit: $saved"

# A ".kvn" file named on the command line is read: its strings switch the
# sender check on, and with no authorised senders set a request is refused.
cp "$root/core/console/tests/two_strings.kvn" "$work/senders.kvn"
wine Vindalex.exe "$(printf 'Z:%s' "$work/senders.kvn" | sed 's#/#\\#g')" >"$work/third.out" 2>&1 &
pid=$!
drop_request "Stranger <stranger@localhost>" "Vindi, a request"
for _ in $(seq 1 240); do grep -qs "unauthorized user. (stranger@localhost)" "$work/prog/Vindalex.log" && break; sleep 0.5; done
grep -qs "unauthorized user. (stranger@localhost)" "$work/prog/Vindalex.log" ||
  fail "the sender check stayed off: the .kvn file on the command line was not read"
close_program

# After a start with <what> on the command line: the owner's request
# (dropped now) is answered, and start-up went on to its end - the main
# window is shown.
started_and_answering() {
  drop_request "You <vindi@localhost>" "Vindi, after $1"
  for _ in $(seq 1 240); do
    kill -0 "$pid" 2>/dev/null || fail "start-up ended over $1 on the command line"
    [ "$(find "$work/mail/Outbox" -type f | wc -l)" -gt "$answers" ] && break
    sleep 0.5
  done
  [ "$(find "$work/mail/Outbox" -type f | wc -l)" -gt "$answers" ] ||
    fail "no answer after a start with $1 on the command line"
  tree=$(probe tree) || fail "no main frame after a start with $1"
  grep -q '^0 .* visible=1 ' <<<"$tree" || { echo "$tree"; fail "start-up stopped at $1: the main window was never shown"; }
}

# A ".kvn" file named on the command line that is not there opens nothing:
# the assistant starts all the same and answers its mail.
answers=$(find "$work/mail/Outbox" -type f | wc -l)
wine Vindalex.exe "$(printf 'Z:%s' "$work/no-such.kvn" | sed 's#/#\\#g')" >"$work/missing.out" 2>&1 &
pid=$!
started_and_answering "a missing document"
probe toplevels | grep -q '^#32770 ' && { probe toplevels; fail "a message box stands after a start with a missing document"; }
close_program
grep -qi "page fault" "$work/missing.out" && { cat "$work/missing.out"; fail "the program crashed after a start with a missing document"; }

# A damaged ".kvn" file named on the command line (it ends inside its second
# string): the open says so in a box; once it is answered start-up goes on
# to its end, and the document that failed to open changes nothing - the
# sender check stays off, so the owner's request is answered.
cp "$root/core/console/tests/truncated.kvn" "$work/damaged.kvn"
answers=$(find "$work/mail/Outbox" -type f | wc -l)
wine Vindalex.exe "$(printf 'Z:%s' "$work/damaged.kvn" | sed 's#/#\\#g')" >"$work/damaged.out" 2>&1 &
pid=$!
box=$(probe box) || { probe toplevels; fail "no box told of the damaged document"; }
echo "box at the damaged document: $box"
[ -n "$box" ] || fail "the box about the damaged document says nothing"
started_and_answering "a damaged document"
grep -qs "unauthorized user. (vindi@localhost)" "$work/prog/Vindalex.log" &&
  fail "the damaged document switched the sender check on: the owner was refused"
close_program
grep -qi "page fault" "$work/damaged.out" && { cat "$work/damaged.out"; fail "the program crashed after a start with a damaged document"; }

# Without a mail session the options command opens the "Properties" sheet;
# Cancel closes it, and the web server, rebuilt from the settings on the
# way out, answers again.
setting kVAutoLogin 0 || fail "automatic log-on could not be switched off"
wine Vindalex.exe >"$work/fourth.out" 2>&1 &
pid=$!
tree=$(probe tree) || fail "no main frame without a mail session"
grep -q '^2 .* id=65280 ' <<<"$tree" && fail "a console opened although automatic log-on is off"
probe post 32772 || fail "the options command could not be posted"
sheet=
for _ in $(seq 1 240); do sheet=$(probe toplevels | grep ' text=Properties$' || true); [ -n "$sheet" ] && break; sleep 0.5; done
[ -n "$sheet" ] || { probe toplevels; fail "the options command opened no sheet without a mail session"; }
echo "options sheet: $sheet"
# Centred on the main window, not at its or the screen's corner.
frame=$(probe toplevels | awk '/ text=.*Vindalex$/ { print; exit }')
echo "main window: $frame"
awk -v s="$sheet" -v f="$frame" 'BEGIN {
  split(s, a, " "); split(f, b, " ")
  dx = (a[2] + a[4]) / 2 - (b[2] + b[4]) / 2; dy = (a[3] + a[5]) / 2 - (b[3] + b[5]) / 2
  exit !(dx * dx <= 4 && dy * dy <= 4) }' || fail "the options sheet is not centred on the main window"
shot vindalex_options_from_frame.png
probe cancel Properties || fail "the sheet did not take Cancel"
for _ in $(seq 1 240); do probe toplevels | grep -q ' text=Properties$' || break; sleep 0.5; done
probe toplevels | grep -q ' text=Properties$' && fail "the sheet stayed open after Cancel"
kill -0 "$pid" 2>/dev/null || fail "the program ended with the sheet"
code=000
for _ in $(seq 1 240); do
  code=$(curl -s -o /dev/null -w '%{http_code}' --max-time 20 http://127.0.0.1:$port/ || true)
  [ "$code" != "000" ] && [ -n "$code" ] && break
  sleep 0.5
done
[ "$code" != "000" ] && [ -n "$code" ] || fail "the web server does not answer after the sheet closed"

# Switching the desktop toolbar on in the sheet and pressing OK: a notice
# asks the user to wait while the toolbar is made, and closes by itself
# once it is there.
probe has-toolbar && fail "a desktop toolbar before it was switched on"
probe post 32772 || fail "the options command could not be posted"
for _ in $(seq 1 240); do probe toplevels | grep -q ' text=Properties$' && break; sleep 0.5; done
notice=$(probe bar-on) || { echo "$notice"; probe toplevels; fail "no notice came and went while the toolbar was made"; }
echo "$notice"
grep -q '^notice visible=1 text=Please wait while I adjust to accommodate your new selections\.$' <<<"$notice" ||
  fail "the notice does not ask the user to wait: $notice"
r=$(probe toolbar) || fail "switched on in the sheet, no desktop toolbar was made"
echo "desktop toolbar: $r"
close_program
bar=$(timeout 60 wine reg query "$key\\Korvaneant1" /v kVCreateAppBar 2>/dev/null | tr -d '\r')
grep -q 'kVCreateAppBar.*0x1' <<<"$bar" || fail "the toolbar's switch was not saved: $bar"
echo "PASS"
