# Sourced by the scripts that drive the delivered program under Wine and Xvfb
# in the test prefix. `journey_setup <folder> <profile>` gives the run
#   work    the build tree's <folder>: the program and its files copied into
#           work/prog (its logs and temporary files stay there), a Maildir in
#           work/mail/Maildir and an outbox in work/mail/Outbox;
#   art     the build tree's artifacts folder (screenshots);
#   port    a free port of its own for the web server (runs of several work
#           trees may overlap);
# a mail profile <profile> on that Maildir, the program's settings cleared and
# set up as scripts/run.sh sets them (automatic log-on, no active hours, a
# mail tick of half a second), and a shell in work/prog whose environment
# points the probe at this copy of the program (other test programs on the
# display may run a Vindalex of their own). Registry lines given on standard
# input are written with the profile. The caller defines `fail` and keeps the
# program it starts in `pid`.
set -euo pipefail
root=${VX_SOURCE_ROOT:?}
build=${VX_BUILD_DIR:?}
bin=${VX_BIN_DIR:?}
. "${VX_WINE_ENV:-$build/wine/env}"
art=$build/artifacts
key='HKCU\Software\Ostrel Software\Vindalex Personal Assistant'

# A Unix path as drive Z: sees it, its backslashes doubled as .reg strings want them.
winpath() { printf 'Z:%s' "$1" | sed 's#/#\\\\#g'; }
. "$root/core/tests/window_probe.sh"
# A number setting of the program.
setting() { timeout 60 wine reg add "$key\\Korvaneant1" /v "$1" /t REG_DWORD /d "$2" /f >/dev/null 2>&1; }
shot() {
  sleep 1
  timeout 60 import -display "$DISPLAY" -window root "$art/$1" || fail "no screenshot $1"
  echo "screenshot: $art/$1"
}

# Closes this copy's main window (WM_CLOSE) and waits, bounded, for the
# program started as $pid to end.
close_program() {
  probe close || true
  for _ in $(seq 1 240); do kill -0 "$pid" 2>/dev/null || break; sleep 0.5; done
  if kill -0 "$pid" 2>/dev/null; then
    # What stands in its way: a box left open, or a frame that no longer answers.
    probe toplevels || true
    probe tree || true
    fail "the program did not end after WM_CLOSE"
  fi
  wait "$pid" || true
  pid=
}

journey_setup() {
  local folder=$1 profile=$2 extra
  extra=$(cat)
  work=$build/$folder
  rm -rf "$work"
  mkdir -p "$work/prog" "$work/mail/Maildir/new" "$work/mail/Maildir/cur" "$work/mail/Maildir/tmp" \
    "$work/mail/Outbox" "$art"
  cp "$bin"/Vindalex.exe "$bin"/Trellane.dll "$bin"/VxFx.dll "$bin"/vndHook.dll "$bin"/lib*.dll "$bin"/*.kVX \
    "$bin"/*.Vqt "$work/prog/"
  cat >"$work/profile.reg" <<REG
REGEDIT4

[HKEY_CURRENT_USER\\Software\\Vindalex\\VxMail\\Profiles\\$profile]
"Password"=""
"Maildir"="$(winpath "$work/mail/Maildir")"
"From"="vindi@localhost"
"SmtpServer"=""
"Outbox"="$(winpath "$work/mail/Outbox")"

$extra
REG
  timeout 120 wine regedit /S "$work/profile.reg" >/dev/null 2>&1
  timeout 60 wine reg delete "$key" /f >/dev/null 2>&1 || true
  port=$(/usr/bin/python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
  "$root/scripts/vindalex-prefs.sh" Vindi "$port" "$profile"
  cd "$work/prog"
  export WINEPATH="Z:${bin//\//\\}" VINDALEX_NO_TIPS=1
  VX_PROGRAM_PATH=$(printf 'Z:%s' "$work/prog/Vindalex.exe" | sed 's#/#\\#g')
  export VX_PROGRAM_PATH
}
