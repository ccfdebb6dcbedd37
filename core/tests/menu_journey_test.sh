#!/usr/bin/env bash
# Every command of the program's three menus, through the delivered program
# under Wine and Xvfb: the desktop toolbar's menu and the tray icon's menu are
# opened as a click opens them and driven with keys; the main window's menu
# commands are sent to the frame as its menu sends them. Each runs once with
# the console open (mail interface active) and once with it closed, and must
# leave its mark: a window, a restored frame, a console opened or closed, the
# program ended. A Deactivate holds although automatic log-on is on, and so
# do the console's close box and a "mail off" typed into the toolbar. The tray menu and the toolbar's are kept as
# screenshots. The tray icon's double click restores the window; the frame's
# toolbar shows tips; a greyed Options says why in the status bar and in its
# toolbar button's tip; the
# console keeps its place and its text across a Deactivate and Activate, also
# when made while the window was minimised (screenshots kept too); Previous
# Log opens a viewer with no program registered for ".log" files, and says so
# when there is no previous log.
. "$(dirname "$0")/journey_setup.sh"
journey_setup vindalex_menu_test VindalexMenuTest </dev/null
# No program is registered for ".log" files, as in a new Wine prefix: the
# Previous Log commands still open the file in a viewer.
timeout 60 wine reg delete 'HKEY_CLASSES_ROOT\.log' /f >/dev/null 2>&1 || true
setting kVCreateAppBar 1
setting kVAutoHideAppBar 0
# The update site out of reach: a port of this machine that nobody listens on.
closed=$(/usr/bin/python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
timeout 60 wine reg add "$key\\Korvaneant1" /v kVUpdateHost /t REG_SZ /d "127.0.0.1:$closed" /f >/dev/null 2>&1

pid=
# A failed run closes the program as a user would first: killed, it would
# leave its desktop toolbar's screen edge reserved for the tests after it.
fail() {
  echo "FAIL: $*"
  if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then
    probe close >/dev/null 2>&1 || true
    for _ in $(seq 1 120); do kill -0 "$pid" 2>/dev/null || break; sleep 0.5; done
    kill "$pid" 2>/dev/null
  fi
  exit 1
}
say() { echo "ok ($(date +%T)): $*"; }

# Polls a condition (a shell command) for up to two minutes.
until_true() { for _ in $(seq 1 240); do eval "$1" && return 0; sleep 0.5; done; return 1; }
console_open() { probe console >/dev/null; }
window_shows() { probe toplevels | grep -q " text=$1\$"; }

# Starts the program; the automatic log-on opens the console.
start() {
  # The previous log file the Previous Log commands open.
  echo "the log of the run before" >Vindalex.log
  wine Vindalex.exe >"$work/$1.out" 2>&1 &
  pid=$!
  until_true console_open || fail "$1: the automatic log-on opened no console"
  probe toolbar >/dev/null || fail "$1: no desktop toolbar"
}
ended() { ! kill -0 "$pid" 2>/dev/null; }
expect_end() {
  until_true ended || fail "$1 did not end the program"
  wait "$pid" || true
  pid=
  say "$1 ended the program"
}
# A menu: opens it as a click does, presses the keys as a user does (each
# once the menu takes the keyboard), checks it closed.
in_menu() {
  local which=$1
  shift
  probe menu "$which" || fail "the $which menu did not open"
  probe keys "$@" || fail "keys $* in the $which menu"
  kill -0 "$pid" 2>/dev/null || return 0
  # A greyed item leaves the menu open: Escape closes it (unless the
  # command ended the program). Not typed: it would reach a window that the
  # chosen command opens as the menu closes.
  probe close-menus || fail "the $which menu stayed open after keys $*"
}
# A Deactivate by the user, then several mail ticks: the console stays closed.
deactivated_stays() {
  until_true '! console_open' || fail "$1 did not close the console"
  sleep 3
  console_open && fail "after $1 the automatic log-on opened the console again"
  say "$1 closed the console, and it stayed closed"
}
opens_window() {
  local what=$1 title=$2
  until_true "window_shows '$title'" || { probe toplevels; fail "$what opened no \"$title\" window"; }
  probe cancel "$title" || fail "the \"$title\" window did not take Cancel"
  until_true "! window_shows '$title'" || fail "the \"$title\" window stayed"
  say "$what opened \"$title\""
}
# Minimised, the frame leaves the taskbar for the tray (a tool window) and
# comes back with its button when restored; it has its button from the start.
on_taskbar() { [ "$(probe taskbar)" = "$1" ]; }
restores_frame() {
  on_taskbar "button shown" || fail "before minimising, the frame shows as: $(probe taskbar)"
  probe minimize || fail "the frame could not be minimised"
  until_true 'probe iconic' || fail "the frame did not minimise"
  until_true 'on_taskbar "tool shown"' || fail "minimised, the frame shows as: $(probe taskbar), not in the tray only"
  "$@"
  until_true '! probe iconic' || fail "$* did not restore the main window"
  until_true 'on_taskbar "button shown"' || fail "restored by $*, the frame shows as: $(probe taskbar)"
  say "$* restored the main window"
}
opens_previous_log() {
  "$@"
  until_true 'probe other VindalexB' || fail "$* opened no viewer on the previous log file"
  say "$* opened the previous log file"
}
options_ask_no() {
  "$@"
  local text
  text=$(probe answer 7) || fail "$* asked nothing while the mail interface is active"
  grep -q "Deactivate it now" <<<"$text" || fail "$* asked: $text"
  sleep 1
  console_open || fail "answered No, $* still closed the console"
  say "$* offered to deactivate (answered No)"
}
options_sheet() {
  "$@"
  opens_window "$*" Properties
}
stays_open() {
  "$@"
  sleep 2
  console_open || fail "$* (greyed while the console is open) closed the console"
  say "$* did nothing while the console is open"
}
opens_console() {
  "$@"
  until_true console_open || fail "$* opened no console"
  say "$* opened the console"
}
tb() { in_menu toolbar "$@"; }
tray() { in_menu tray "$@"; }
main() { probe post "$1" || fail "the frame did not take command $1"; }

# ---- Desktop toolbar menu, console open (its view is the command target).
start first
probe menu toolbar || fail "the toolbar menu did not open"
probe keys v || fail "View in the toolbar menu"
shot vindalex_toolbar_menu.png
probe keys esc || fail "Escape in the toolbar menu"
until_true '[ "$(probe menus)" = 0 ]' || fail "the toolbar menu stayed open after Escape"
tb f a && opens_window "toolbar File > About" "About Vindalex Personal Assistant"
tb h a && opens_window "toolbar Help > About" "About Vindalex Personal Assistant"
restores_frame tb v c
opens_previous_log tb v p
options_ask_no tb v o
stays_open tb a a
# Options, answered Yes: the mail interface is deactivated and the sheet opens.
tb v o
text=$(probe answer 6) || fail "the toolbar's Options asked nothing"
echo "asked: $text"
opens_window "toolbar View > Options, answered Yes" Properties
deactivated_stays "Options' deactivation"
opens_console tb a a
# The console's close box ends the session as a Deactivate does: the next
# ticks' automatic log-on leaves it closed until the user activates.
probe close-console || fail "the console did not take its close box"
deactivated_stays "the console's close box"
# Typed into the toolbar's request line, "mail off" is the user's own
# Deactivate too, and holds as the menus' does.
opens_console tb a a
probe request "mail off" || fail "the request \"mail off\" could not be typed into the toolbar"
deactivated_stays 'the request "mail off" typed into the toolbar'
opens_console tb a a
tb a d && deactivated_stays "toolbar Actions > Deactivate"

# ---- Desktop toolbar menu, console closed (the toolbar is the target).
tb f a && opens_window "toolbar File > About (no console)" "About Vindalex Personal Assistant"
restores_frame tb v c
opens_previous_log tb v p
options_sheet tb v o
tb a d
sleep 1
console_open && fail "Deactivate without a console opened one"
opens_console tb a a
tb a d && deactivated_stays "toolbar Deactivate"
tb f x && expect_end "toolbar File > Exit (no console)"

start second
tb f x && expect_end "toolbar File > Exit (console open)"

# ---- Tray menu, console open (its view is the owner), then closed.
start third
probe menu tray || fail "the tray menu did not open"
shot vindalex_tray_menu.png
probe keys esc || fail "Escape in the tray menu"
until_true '[ "$(probe menus)" = 0 ]' || fail "the tray menu stayed open after Escape"
restores_frame tray c
stays_open tray a
tray d && deactivated_stays "tray Deactivate"
restores_frame tray c
tray d
sleep 1
console_open && fail "the tray's greyed Deactivate opened a console"
opens_console tray a
tray x && expect_end "tray Exit (console open)"

start fourth
tray d && deactivated_stays "tray Deactivate"
tray x && expect_end "tray Exit (no console)"

# ---- The frame's own controls: the tray icon's double click, the
# toolbar's tips, why a greyed command is greyed, the console kept across a
# Deactivate and Activate (also one made while the window is minimised).
start controls
restores_frame probe tray-double
text=$(probe greyed 32772) || fail "the status bar could not be read"
grep -q "Deactivate it first" <<<"$text" || fail "greyed Options, the status bar says: $text"
say "greyed Options says why: $text"
probe hover-toolbar >/dev/null || fail "the toolbar showed no tool tip"
shot vindalex_toolbar_tooltip.png
say "the toolbar's button shows its tip"
# The greyed Options button's tip says why, as the status bar does.
tip=$(probe hover-toolbar 32772) || fail "the greyed Options button showed no tool tip: $tip"
grep -q "Deactivate it first" <<<"$tip" || fail "the greyed Options button's tip says: $tip"
shot vindalex_toolbar_greyed_tip.png
say "the greyed Options button's tip says why: $(tail -1 <<<"$tip")"
# The caption strip's status icons say what they show, and where to change it.
for icon in "0:Mail:page Mail" "1:Desktop toolbar:page Keyboard" "2:Web pages:page WWW Server"; do
  IFS=: read -r slot what where <<<"$icon"
  tip=$(probe hover-caption "$slot") || fail "the $what icon showed no tool tip: $tip"
  grep -q "^$what" <<<"$(tail -1 <<<"$tip")" || fail "the $what icon's tip says: $tip"
  grep -q "$where" <<<"$tip" || fail "the $what icon's tip does not say where to change it: $tip"
  say "the $what icon's tip: $(tail -1 <<<"$tip")"
done
# Something for the console to show: a request mail, answered and logged.
/usr/bin/python3 - "$work/mail/Maildir" <<'PY'
import mailbox, sys, email.message
m = email.message.EmailMessage()
m["From"] = "You <vindi@localhost>"
m["To"] = "vindalex@localhost"
m["Subject"] = "Vindi, a request"
m.set_content("Send me my new mail.\n")
mailbox.Maildir(sys.argv[1], create=False).add(mailbox.MaildirMessage(m))
PY
ink() { probe console-ink; }
inked() { [ "$(ink 2>/dev/null || echo 0)" -gt 200 ]; }
until_true inked || fail "the console shows no text ($(ink))"
before=$(probe console-place)
main 32771 && until_true '! console_open' || fail "Activate (a toggle) did not close the console"
opens_console main 32771
sleep 1
after=$(probe console-place)
[ "$after" = "$before" ] || fail "after Deactivate and Activate the console is $after, it was $before"
until_true inked || fail "after Deactivate and Activate the console shows no text ($(ink))"
shot vindalex_console_reactivated.png
say "after Deactivate and Activate the console keeps its place ($after) and its text"
# Deactivated and activated while the window is minimised, then restored
# from the tray: the console is as large as before and shows its text.
probe minimize || fail "the frame could not be minimised"
until_true 'probe iconic' || fail "the frame did not minimise"
main 32771 && until_true '! console_open' || fail "Activate (minimised) did not close the console"
main 32771 && until_true console_open || fail "Activate (minimised) opened no console"
probe tray-double || fail "the tray's double click could not be sent"
until_true '! probe iconic' || fail "the tray's double click did not restore the window"
until_true '[ "$(probe console-place)" = "$before" ]' ||
  fail "a console made while minimised came back as $(probe console-place), not $before"
until_true inked || fail "a console made while minimised shows no text ($(ink))"
shot vindalex_console_after_minimised.png
say "a console made while minimised comes back as it was, with its text"
rm -f VindalexB.log
main 32784
text=$(probe box) || fail "Previous Log without a previous log said nothing"
grep -q "no log of an earlier run" <<<"$text" || fail "Previous Log without a previous log said: $text"
say "Previous Log without a previous log says so"
main 57665 && expect_end "main File > Exit (controls)"

# ---- Main menu: File, View, Actions, Help, with the console open and closed.
start fifth
main 57664 && opens_window "main Help > About" "About Vindalex Personal Assistant"
main 104 && opens_window "main Help > Tip of the Day" "Tip of the Day"
opens_previous_log main 32784
# Actions > Check web for program update, the site out of reach: the program
# says so rather than nothing (or that it is up to date).
main 32797
text=$(probe answer 1) || fail "Check web for program update said nothing"
grep -q "could not check our website" <<<"$text" || fail "Check web for program update, the site out of reach, said: $text"
say "main Actions > Check web for program update said it could not check"
options_ask_no main 32772
main 32771 && deactivated_stays "main Actions > Activate (a toggle, while active)"
options_sheet main 32772
opens_console main 32771
main 57665 && expect_end "main File > Exit (console open)"

start sixth
main 32771 && deactivated_stays "main Actions > Activate (while active)"
main 57664 && opens_window "main Help > About (no console)" "About Vindalex Personal Assistant"
opens_previous_log main 32784
main 57665 && expect_end "main File > Exit (no console)"
echo "PASS"
