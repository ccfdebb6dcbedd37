#!/usr/bin/env bash
# The desktop toolbar in the delivered program under Wine and Xvfb: every hook
# of the frame is installed at start; the toolbar docks at the top by default
# and at the bottom from a stored state; a request typed into it and sent
# with Enter is answered in a message window; its history keeps the six
# newest requests, letter case ignored, across a restart; a file pasted
# from the clipboard shows on it, and Select File opens on it; auto-hidden
# it slides out at the screen's edge and on the hot key. The dictionary test, run from the console, writes its blocks to the log
# file. Screenshots of each state are kept in the build's artifacts folder.
. "$(dirname "$0")/journey_setup.sh"
journey_setup vindalex_toolbar_test VindalexToolbarTest </dev/null
setting kVCreateAppBar 1
setting kVAutoHideAppBar 0
setting kVAlwaysOnTopAppBar 1

pid=
fail() { echo "FAIL: $*"; [ -n "$pid" ] && kill "$pid" 2>/dev/null; exit 1; }
screen_h=$(xdpyinfo -display "$DISPLAY" 2>/dev/null | awk '/dimensions:/ { split($2, d, "x"); print d[2] }')
[ -n "$screen_h" ] || screen_h=$(xwininfo -root -display "$DISPLAY" | awk '/Height:/ { print $2 }')

start() { wine Vindalex.exe >"$work/$1.out" 2>&1 & pid=$!; }
# Waits until the toolbar's rectangle satisfies an awk condition on $1..$4
# (left top right bottom); prints the last rectangle.
toolbar_until() {
  local cond=$1 r=
  for _ in $(seq 1 240); do
    r=$(probe toolbar || true)
    [ -n "$r" ] && awk -v h="$screen_h" "{ exit !($cond) }" <<<"$r" && { echo "$r"; return 0; }
    sleep 0.5
  done
  echo "$r"
  return 1
}

# Without a window manager the frame's X window may lie over the toolbar's:
# the frame is moved below the strip the toolbar takes.
frame_out_of_the_way() { probe move 0 "$1" || fail "the frame could not be moved"; }
# The program's main window, clicked, takes the keyboard; the hot key then
# hands it to the toolbar's request line (a registered hot key reaches a Wine
# program only while one of its windows has the focus).
focus_request_line() {
  local f fl ft fr fb
  f=$(probe toplevels | awk '/text=.*Vindalex/ { print; exit }')
  read -r _ fl ft fr fb _ <<<"$f"
  for _ in $(seq 1 10); do
    xdotool mousemove $(( (fl + fr) / 2 )) $(( (ft + fb) / 2 )) click 1
    sleep 0.5
    xdotool key ctrl+alt+e
    for _ in $(seq 1 10); do probe foreground && return 0; sleep 0.5; done
  done
  fail "the hot key did not hand the keyboard to the toolbar"
}

# ---- First start: no stored state, the toolbar docks at the top.
start first
r=$(toolbar_until '$2 == 0 && $3 > 1000') || fail "the toolbar is not docked at the top: $r"
echo "toolbar at the top: $r"
frame_out_of_the_way 200
shot toolbar_top.png

# Every hook of the frame is installed; the ones whose modules have not
# landed yet are named here, and leave this list when they do.
awaited=""
for _ in $(seq 1 240); do [ -s Vindalex.log ] && break; sleep 0.5; done
missing=$(grep -o "The frame's hook [A-Za-z]* is not installed" Vindalex.log | awk '{ print $4 }' || true)
for h in $missing; do
  grep -qw "$h" <<<"$awaited" || fail "the frame's hook $h is not installed in the delivered program"
done
for h in $awaited; do
  grep -qw "$h" <<<"$missing" || fail "the hook $h is installed now: take it off the awaited list"
done

# A request typed into the request line and sent with Enter: the help
# listing comes back in a message window on the desktop.
focus_request_line
xdotool type --delay 50 "help me"
xdotool key Return
answer=
for _ in $(seq 1 240); do answer=$(probe toplevels | grep "text=.*Vindi" || true); [ -n "$answer" ] && break; sleep 0.5; done
[ -n "$answer" ] || { probe toplevels; fail "no message window answered the request"; }
echo "answer window: $answer"
shot toolbar_answer.png

# A file pasted from the clipboard (a drop block, as the shell's Copy puts
# it there) is attached: the toolbar shows its name.
echo "numbers" >"$work/report.txt"
probe paste "$(printf 'Z:%s' "$work/report.txt" | sed 's#/#\\#g')" || fail "the file could not be pasted"
shot toolbar_attached_file.png
# Choosing another file opens the dialog on the file attached now.
probe post 32798 || fail "the frame did not take Select File"
chosen=
for _ in $(seq 1 240); do chosen=$(probe text "Select File" 1148 || true); [ -n "$chosen" ] && break; sleep 0.5; done
echo "Select File opened on: $chosen"
grep -q 'report\.txt' <<<"$chosen" || { probe toplevels; fail "Select File did not open on the attached file: $chosen"; }
probe cancel "Select File" || fail "Select File did not take Cancel"
for _ in $(seq 1 240); do probe toplevels | grep -q ' text=Select File$' || break; sleep 0.5; done
probe toplevels | grep -q ' text=Select File$' && fail "Select File stayed open after Cancel"

# The dictionary test, the console document's command: every plug-in's
# test sentences, one block per plug-in, written to the log file at once.
probe command 32780 || fail "the dictionary test command was not taken"
plugins=$(ls ./*.kVX | wc -l)
blocks=0
for _ in $(seq 1 240); do
  blocks=$(grep -a -c "^Name : .* | Ver: " Vindalex.log || true)
  [ "$blocks" -ge "$plugins" ] && break
  sleep 0.5
done
[ "$blocks" -eq "$plugins" ] || { tail -20 Vindalex.log; fail "$blocks dictionary test blocks in the log file for $plugins plug-ins"; }
bad=$(grep -a "Dictionary Test Failed" Vindalex.log | grep -a -v -E '^[^!]+!Dictionary Test Failed: ".*" \(-[0-9]+\)' || true)
[ -z "$bad" ] || fail "a failure line of another form: $bad"
echo "dictionary test:"
awk '/^----------/ { show = 1 } show' Vindalex.log | tr -d '\r' | head -30

# Seven more requests, one of them again in other letters: the six newest
# stay, without the duplicate, and closing keeps them. (Typing completes from
# the list, so the listed spelling is the one that comes back.)
for t in "console one" "console two" "console three" "console four" "console five" "console six" "CONSOLE TWO"; do
  focus_request_line
  xdotool type --delay 30 "$t"
  xdotool key Return
  # Sent once it heads the history (in the listed spelling, whatever the letters typed).
  newest=
  for _ in $(seq 1 240); do
    newest=$(probe history || true)
    newest=${newest%%|*}
    [ "${newest,,}" = "${t,,}" ] && break
    sleep 0.5
  done
  [ "${newest,,}" = "${t,,}" ] || fail "the request \"$t\" did not reach the history (newest: $newest)"
done
echo "toolbar and its history: $(probe toolbar)"
shot toolbar_history.png
close_program
history=$(timeout 60 wine reg query "$key\\History" /v DesktopToolbarHistory 2>/dev/null | tr -d '\r' | awk -F'REG_SZ' '/DesktopToolbarHistory/ { sub(/^[ \t]+/, "", $2); print $2 }' || true)
[ -n "$history" ] || timeout 60 wine reg query "$key" /s 2>/dev/null | tr -d '\r' | grep -i -B2 -A3 "history\|kVAppBar" || true
echo "stored history: $history"
[ "$history" = "console two|console six|console five|console four|console three|console one" ] ||
  fail "the history is not the six newest requests: $history"

# ---- A stored state at the bottom edge.
/usr/bin/python3 - "$work/state.reg" "$key" <<'PY'
import struct, sys
record = struct.pack("<Iiii4i4i", 48, 3, 0, 1, 0, 60, 0, 60, 0, 0, 0, 0)
hexed = ",".join("%02x" % b for b in record)
key = sys.argv[2].replace("HKCU", "HKEY_CURRENT_USER")
open(sys.argv[1], "w").write('REGEDIT4\n\n[%s\\Korvaneant1]\n"kVAppBar"=hex:%s\n' % (key, hexed))
PY
timeout 60 wine regedit /S "$work/state.reg" >/dev/null 2>&1
start second
r=$(toolbar_until '$4 == h && $2 > 0 && $3 > 1000') || fail "the stored state did not dock the toolbar at the bottom: $r (screen $screen_h)"
echo "toolbar at the bottom: $r"
[ "$(awk '{ print $7 }' <<<"$r")" = 6 ] || fail "the restarted toolbar did not load the six stored requests: $r"
frame_out_of_the_way 200
shot toolbar_bottom.png
close_program

# ---- Auto-hide: hidden against the top edge, out when the pointer reaches
# the edge, back when it leaves, out again on the hot key (Ctrl+Alt+E).
timeout 60 wine reg delete "$key\\Korvaneant1" /v kVAppBar /f >/dev/null 2>&1 || true
setting kVAutoHideAppBar 1
start third
xdotool mousemove 400 400
r=$(toolbar_until '$2 < 0') || fail "the auto-hide toolbar did not hide: $r"
echo "hidden: $r"
frame_out_of_the_way 200
shot toolbar_hidden.png
xdotool mousemove 300 0
r=$(toolbar_until '$2 == 0') || fail "the toolbar did not slide out at the edge: $r"
echo "slid out: $r"
shot toolbar_slid_out.png
xdotool mousemove 400 500
r=$(toolbar_until '$2 < 0') || fail "the toolbar did not slide back: $r"
# A registered hot key reaches a Wine program while one of its windows has
# the focus: the main window, clicked.
frame=$(probe toplevels | awk '/text=.*Vindalex/ { print; exit }')
read -r _ fl ft fr fb _ <<<"$frame"
# Tried again while the click had not yet given the program the focus.
out=
for _ in $(seq 1 10); do
  xdotool mousemove $(( (fl + fr) / 2 )) $(( (ft + fb) / 2 )) click 1
  sleep 0.5
  xdotool mousemove $(( (fl + fr) / 2 )) $(( (ft + fb) / 2 + 40 ))
  xdotool key ctrl+alt+e
  for _ in $(seq 1 20); do
    r=$(probe toolbar || true)
    [ -n "$r" ] && awk '{ exit !($2 == 0) }' <<<"$r" && { out=$r; break 2; }
    sleep 0.5
  done
done
[ -n "$out" ] || fail "the hot key did not bring the toolbar out: $r"
echo "out on the hot key: $out"
shot toolbar_hot_key.png
close_program
echo "PASS"
