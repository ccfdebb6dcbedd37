#!/usr/bin/env bash
# Ending a test session ends only its own display: a noted display pid that now
# names another process (after a reboot, or once pids wrap) is left alone, and
# the session's notes of it are cleared.
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
dir=$(mktemp -d)
trap 'kill "$other" 2>/dev/null; rm -rf "$dir"' EXIT
sleep 300 &
other=$!
echo "$other" >"$dir/xvfb.pid"
echo ":987" >"$dir/xvfb.display"   # no lock of that display names the process
timeout 60 "$root/scripts/wine-session.sh" stop "$dir" || { echo "stop failed"; exit 1; }
kill -0 "$other" 2>/dev/null || { echo "stop killed a process that was not its display"; exit 1; }
[ ! -e "$dir/xvfb.pid" ] || { echo "stop left the note of a display that is gone"; exit 1; }
echo "ok"
