#!/usr/bin/env bash
# Builds what the assistant needs (no tests) and starts it under Wine on the
# embedded default set-up: a Maildir under var/mail (registered through
# VxMail.dll as the default mail profile "Vindalex"), the assistant named
# "Vindi", its web pages at http://127.0.0.1:8088/~Vindi/.
# Its windows go to your display when there is one, else to a private Xvfb
# (the script then says how to take a screenshot of it).
# Send it a request from another shell: scripts/demo-request.sh "Send me my new mail."
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
say() { echo "run: $*" >&2; }
. "$root/scripts/build-dirs.sh"

var="$root/var"; mkdir -p "$var/mail"

# The build's own output goes to a log; the terminal shows one line of progress.
buildlog=$var/build.log
[ -f "$VX_WIN_BUILD/build.ninja" ] ||
  say "first build: this takes a while (about a quarter of an hour on 8 cores, longer on fewer); its log is $buildlog"
if ! VX_WIN_TARGETS=vx_runnable "$root/scripts/build.sh" 2>&1 | "$root/scripts/build-progress.sh" "$buildlog"; then
  say "the build failed; its errors:"
  grep -E -A5 "error|FAILED" "$buildlog" | head -40 >&2
  say "the whole log is $buildlog; nothing was started"; exit 1
fi
# The mail box: var/mail, unless the set-up's own variable names another.
mail_given=${VX_MAIL_DIR:-}
export VX_MAIL_DIR="${VX_MAIL_DIR:-$var/mail}"
# A display of the user's own when one answers; a virtual one otherwise.
want=virtual
if [ -n "${DISPLAY:-}" ] && command -v xdpyinfo >/dev/null && xdpyinfo >/dev/null 2>&1; then
  want=user
fi
session=$var/wine-$VX_WIN_ARCH
mkdir -p "$session"

# One copy runs per prefix. The pid file names this script while it starts
# the program, then the program's runner; whoever finds either alive hands
# its command line over and touches neither the prefix nor the display.
pidfile=$session/vindalex.pid
alive() { # pid, what its command line must name
  local pid=$1
  [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null && { tr '\0' ' ' <"/proc/$pid/cmdline"; } 2>/dev/null | grep -qF "$2"
}
running() {
  local pid what
  [ -f "$pidfile" ] || return 1
  { read -r pid what <"$pidfile"; } 2>/dev/null || return 1
  [ "$what" = starting ] && { alive "$pid" run.sh; return; }
  alive "$pid" wine-run.sh
}
exec 9>"$session/run.lock"
flock -w 120 9 || { say "another scripts/run.sh holds $session/run.lock for over two minutes"; exit 1; }
if running; then
  exec 9>&-
  say "Vindalex is already running (started by another scripts/run.sh, pid $(cut -d' ' -f1 "$pidfile")):"
  say "this start only hands its command line over to it; stop it with Ctrl+C there or File > Exit"
  # The other run may still be starting it: its runner is named once it has.
  for _ in $(seq 1 600); do
    what=starting; { read -r _ what <"$pidfile"; } 2>/dev/null || true
    [ "${what:-}" != starting ] && break
    sleep 0.5
  done
  running || { say "the other run ended before its program started: nothing was handed over"; exit 1; }
  . "$session/env"
  export VX_WINE_ENV="$session/env"
  progdir=$WINEPREFIX/drive_c/Vindalex
  cd "$progdir"
  "$root/scripts/wine-run.sh" Vindalex.exe "$@" || true
  exit 0
fi
echo "$$ starting" >"$pidfile"
exec 9>&-

# The prefix (the user's settings, the program's log and alerts) is kept from
# run to run; a display or Wine server that is gone is started again. A new
# prefix is made only when there is none (remove $session to start afresh).
fresh=1
if [ -f "$session/prefix/system.reg" ] && { [ -f "$session/made" ] || [ -f "$session/ready" ]; }; then fresh=0; fi
[ $fresh = 1 ] && say "making a new Wine prefix in $session (the first start: about a minute)"
VX_USE_DISPLAY=$([ $want = user ] && echo 1 || echo 0) VX_MAIL_DIR=$([ $fresh = 1 ] && echo "$VX_MAIL_DIR" || echo "$mail_given") \
  "$root/scripts/wine-session.sh" open "$session" 9>&- >"$session/open.out" 2>&1 ||
  { cat "$session/open.out" >&2; rm -f "$pidfile"; say "Wine could not be started (reason above)"; exit 1; }
. "$session/env"
export VX_WINE_ENV="$session/env"
# The demo set-up goes into a new prefix only: what the user changed since
# (in Options, or the tip's check box) stays as the user left it.
# It switches on every plug-in that acts for the owner alone (while the
# accepted-sender list is empty, only mail from the profile's own address may
# ask for files, listings, the address book and alerts); running programs,
# pictures and sound stay off until the user turns them on.
if [ $fresh = 1 ]; then
  VX_PLUGINS_ON="Listavo Parcavo Tulavo Chimavo" "$root/scripts/vindalex-prefs.sh" Vindi 8088 || { rm -f "$pidfile"; say "could not write the assistant's settings into $WINEPREFIX"; exit 1; }
fi

# The program runs from a folder on the prefix's own C: drive, so that its
# current drive is C: and a path such as "\" (the directory listing's default
# start folder) means C:\, not the root of this computer (Wine's Z:).
progdir=$("$root/scripts/prog-folder.sh" "$WINEPREFIX" "$VX_BIN_DIR") ||
  { rm -f "$pidfile"; say "could not prepare the program folder in $WINEPREFIX/drive_c"; exit 1; }

# What the web pages are as the settings stand now (the user may have changed
# the name, the port or the site password in Options since the first run).
settings=$(timeout 60 wine reg query 'HKCU\Software\Ostrel Software\Vindalex Personal Assistant\Korvaneant1' 2>/dev/null |
  tr -d '\r' || true)
value() { awk -v n="$1" '$1 == n { $1 = ""; $2 = ""; sub(/^ +/, ""); print; exit }' <<<"$settings"; }
name=$(value kVMyName); name=${name:-Vindi}
port=$(value kVWPort); port=$((${port:-0x1f98}))
web=$(value kVUseWWWServer); web=$((${web:-1}))
if [ "$web" = 0 ]; then
  pages="its web pages are switched off (Options > WWW Server)"
elif [ -n "$(value kVWSPW)" ]; then
  pages="web pages at http://127.0.0.1:$port/~${name// /-}/ (a site password is set: the page asks for it)"
else
  pages="web pages at http://127.0.0.1:$port/~${name// /-}/ (no site password is set: the page opens at once)"
fi
echo "Starting Vindalex: $pages"
# The mail box as the prefix's mail profile names it (a kept prefix keeps
# the one it had unless VX_MAIL_DIR names another).
unix_path() { sed -e 's#^[Zz]:##' -e 's#\\#/#g'; }
profile=$(timeout 60 wine reg query 'HKCU\Software\Vindalex\VxMail\Profiles\Vindalex' 2>/dev/null | tr -d '\r' || true)
maildir=$(awk '$1 == "Maildir" { $1 = ""; $2 = ""; sub(/^ +/, ""); print; exit }' <<<"$profile" | unix_path)
outbox=$(awk '$1 == "Outbox" { $1 = ""; $2 = ""; sub(/^ +/, ""); print; exit }' <<<"$profile" | unix_path)
echo "  mail box ${maildir:-$VX_MAIL_DIR/Maildir}, answers in ${outbox:-$VX_MAIL_DIR/Outbox}, Wine prefix $WINEPREFIX"
echo "  program folder C:\\Vindalex ($progdir), its log Vindalex.log there"
# Which kinds of request it takes, as the plug-ins' switches stand (Options,
# page Plug-ins): a request for a plug-in that is off is not understood.
plugins=$(timeout 60 wine reg query 'HKCU\Korvaneant1' 2>/dev/null | tr -d '\r' || true)
on=() off=()
for entry in "Horolux:1:the time and a calendar" "Relvane:1:your mail sent to you" "Sumvane:1:summaries of your mail" \
             "Listavo:0:folder listings" "Parcavo:0:files sent to you" "Tulavo:0:address book look-ups" \
             "Chimavo:0:alerts for new mail" "Skrivo:0:programs run" "Ocavio:0:camera pictures" "Ruvelo:0:sound recordings"; do
  IFS=: read -r plugin default what <<<"$entry"
  state=$(awk -v n="$plugin-Active" '$1 == n { print $3; exit }' <<<"$plugins")
  if [ $((${state:-$default})) != 0 ]; then on+=("$what"); else off+=("$what"); fi
done
list() { local IFS=,; echo "$*" | sed 's/,/, /g'; }
echo "  it takes requests for: $(list "${on[@]}")"
[ ${#off[@]} = 0 ] || echo "  switched off (Options, page Plug-ins, turns them on): $(list "${off[@]}")"
echo "  write to it with its name ($name) in the subject, one request a line; \"$name HELP\" lists what it takes"
if [ "$VX_SESSION_DISPLAY" = virtual ]; then
  echo "  no display of yours was found, so its windows are on the virtual display $DISPLAY;"
  echo "  to look at them: import -display $DISPLAY -window root vindalex.png"
fi
echo "  stop it with Ctrl+C here (or File > Exit in its window)"
cd "$progdir"
# Started in the background so that Ctrl+C reaches this script, which closes
# the program the way its window would (a Windows program takes no SIGINT).
"$root/scripts/wine-run.sh" Vindalex.exe "$@" &
pid=$!
echo "$pid" >"$pidfile"
stopping=0
stop() {
  [ $stopping = 1 ] && return
  stopping=1
  say "stopping Vindalex..."
  timeout 60 wine taskkill /im Vindalex.exe >/dev/null 2>&1 || true
  for _ in $(seq 1 120); do kill -0 "$pid" 2>/dev/null || return 0; sleep 0.5; done
  say "it did not close within a minute: ending its Wine session"
  timeout 30 wineserver -k 2>/dev/null || true
}
trap stop INT TERM HUP
rc=0
while :; do
  wait "$pid" && rc=0 || rc=$?
  # A signal interrupts the wait (status above 128) while the program runs on.
  kill -0 "$pid" 2>/dev/null || break
done
rm -f "$pidfile"
# The Wine session is kept for a quick next start: say what runs on and how
# to end it.
left() {
  local xpid
  xpid=$(cat "$session/xvfb.pid" 2>/dev/null || true)
  if [ -n "$xpid" ] && kill -0 "$xpid" 2>/dev/null &&
     [ "$({ tr -d ' \n' <"/tmp/.X${DISPLAY#:}-lock"; } 2>/dev/null)" = "$xpid" ]; then
    say "left running for the next start: the virtual display $DISPLAY (Xvfb, pid $(cat "$session/xvfb.pid")), Wine's server and its service processes for $WINEPREFIX"
  else
    say "left running for the next start: Wine's server and its service processes for $WINEPREFIX"
  fi
  say "to end them: $root/scripts/wine-session.sh stop $session"
}
[ $stopping = 1 ] && { say "Vindalex stopped"; left; exit 0; }
[ $rc -eq 0 ] || say "Vindalex ended with exit code $rc"
left
exit $rc
