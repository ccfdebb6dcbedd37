#!/usr/bin/env bash
# The web server under attack, live: the program's site under Wine (its own
# request deadlines, not the tests' short ones) and, beside a normal client,
# each attack of attack_table.py in turn; prints the normal client's table.
# Usage: websrv/bench/attack_table.sh [seconds per run]   (after scripts/build.sh)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
secs=${1:-10}
work=$(mktemp -d /tmp/vxattack.XXXXXX)
. "$root/websrv/bench/site_under_wine.sh"
trap 'site_stop; rm -rf "$work"' EXIT

mkdir -p "$work/site/PlaceWebsiteFilesHere"
head -c 10240 /dev/urandom | base64 -w 76 | head -c 10240 > "$work/site/PlaceWebsiteFilesHere/file10k.txt"
head -c $((8 * 1024 * 1024)) /dev/urandom > "$work/site/PlaceWebsiteFilesHere/big8m.bin"
site_start ap VX_SITE_REQUEST_TIMEOUT_MS=30000
/usr/bin/python3 "$root/websrv/bench/attack_table.py" "$port" "$secs"
