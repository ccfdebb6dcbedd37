#!/usr/bin/env bash
# Runs one Win32 program of the build as wine-run.sh does, with Wine's heap
# checking on: freed memory is filled and every heap call checks its block,
# so memory freed that is not (or no longer) the caller's is reported where
# it happens, not as a crash far away. Fails when the program fails or when
# Wine reported anything about the heap.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
log=$(mktemp)
trap 'rm -f "$log"' EXIT
VX_WINEDEBUG=warn+heap "$root/scripts/wine-run.sh" "$@" 2>"$log"
rc=$?
cat "$log" >&2
if grep -q ':heap:' "$log"; then
  echo "FAIL: Wine's heap checking reported $(grep -c ':heap:' "$log") fault(s) in $(basename "$1"), first:" >&2
  grep -m 3 ':heap:' "$log" >&2
  exit 1
fi
exit "$rc"
