#!/usr/bin/env bash
# The web server under attack, live: the delivered program (Vindalex.exe under
# Wine, its web server on 127.0.0.1, on an empty Maildir) and, beside a normal
# client, each attack of attack_table.py in turn; prints the normal client's
# table. With --stand-in the site helper serves the same pages instead (its
# own request deadlines set to the program's), its requests answered by a
# stand-in rather than the assistant's engine.
# Usage: websrv/bench/attack_table.sh [--stand-in] [seconds per run]   (after scripts/build.sh)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
stand_in=0
[ "${1:-}" = --stand-in ] && { stand_in=1; shift; }
secs=${1:-10}
work=$(mktemp -d /tmp/vxattack.XXXXXX)
. "$root/websrv/bench/site_under_wine.sh"
trap 'site_stop; rm -rf "$work"' EXIT

if [ "$stand_in" = 1 ]; then
  site_start ap VX_SITE_REQUEST_TIMEOUT_MS=30000
  /usr/bin/python3 "$root/websrv/bench/attack_table.py" --port "$port" --site "/~Ann-Lee/" \
    --public "$work/site/PlaceWebsiteFilesHere" "$secs"
else
  [ -f "$VX_BIN_DIR/Vindalex.exe" ] || { echo "build first: $VX_BIN_DIR/Vindalex.exe missing"; exit 2; }
  "$root/scripts/wine-session.sh" start "$session" >/dev/null
  VX_WINE_ENV=$session/env VX_SOURCE_ROOT=$root VX_TEST_BIN_DIR=$build/tests \
    /usr/bin/python3 "$root/websrv/bench/attack_table.py" --program "$work/program" "$secs"
fi
