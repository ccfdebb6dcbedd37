#!/usr/bin/env bash
# Writes the assistant's settings for a demo or test run into the current Wine
# prefix (WINEPREFIX etc. exported): assistant name, mail profile, automatic
# log-on, a short mail tick, no tip of the day, the web server on 127.0.0.1.
# usage: vindalex-prefs.sh [name] [port] [mail profile]
# VX_PLUGINS_ON: plug-ins to switch on besides those on by default (names, blank-separated).
set -euo pipefail
name=${1:-Vindi}
port=${2:-8088}
profile=${3:-Vindalex}
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
# Profile names are stored scrambled: per byte 255 - (byte rotated left by 5),
# as two upper-case hex digits and a blank.
unm=$(/usr/bin/python3 -c '
import sys
print("".join("%02X " % (255 - (((b << 5) | (b >> 3)) & 255)) for b in sys.argv[1].encode()), end="")
' "$profile")
key='HKEY_CURRENT_USER\Software\Ostrel Software\Vindalex Personal Assistant'
cat >"$dir/prefs.reg" <<REG
REGEDIT4

[$key\\Korvaneant1]
"kVMyName"="$name"
"kVUNM"="$unm"
"kVUPM"=""
"kVRWO"=dword:00000001
"kVAutoLogin"=dword:00000001
"kVCheckMAPI"=dword:00000001
"kVCheckFIFO"=dword:00000001
"kVRefreshRate"=dword:00000032
"kVCreateAppBar"=dword:00000000
"kVNoUpdates"=dword:00000001
"kVUseWWWServer"=dword:00000001
"kVWPort"=dword:$(printf '%08x' "$port")

[$key\\TipOfTheDay]
"StartUp"=dword:00000001
REG
if [ -n "${VX_PLUGINS_ON:-}" ]; then
  printf '\n[HKEY_CURRENT_USER\\Korvaneant1]\n' >>"$dir/prefs.reg"
  for plugin in $VX_PLUGINS_ON; do printf '"%s-Active"=dword:00000001\n' "$plugin" >>"$dir/prefs.reg"; done
fi
# Wine on a busy machine now and then fails a start without a word; the
# import is idempotent, so a failed one is tried again, twice.
for attempt in 1 2 3; do
  rc=0
  timeout 120 wine regedit /S "$dir/prefs.reg" >"$dir/regedit.out" 2>&1 || rc=$?
  [ "$rc" = 0 ] && exit 0
done
echo "vindalex-prefs: regedit ended with exit code $rc, three times: $(tail -c 400 "$dir/regedit.out")" >&2
exit 1
