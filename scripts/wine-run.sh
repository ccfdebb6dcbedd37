#!/usr/bin/env bash
# Runs one Win32 program of the build under the session's Wine prefix, with the
# runtime DLLs of its bin folder on the search path. Exit code is the program's.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/scripts/build-dirs.sh"
envfile=${VX_WINE_ENV:-${VX_BUILD_DIR:-$VX_WIN_BUILD}/wine/env}
[ -f "$envfile" ] || { echo "no Wine session: $envfile (run: scripts/wine-session.sh start <dir>)"; exit 2; }
. "$envfile"
# A caller may ask for Wine's own diagnostics (heap checking: wine-heap-run.sh).
if [ -n "${VX_WINEDEBUG:-}" ]; then
  export WINEDEBUG=$VX_WINEDEBUG
fi
# A test may take DLLs of its own in place of Wine's (VX_DLL_OVERRIDES, same syntax).
if [ -n "${VX_DLL_OVERRIDES:-}" ]; then
  export WINEDLLOVERRIDES="$VX_DLL_OVERRIDES;$WINEDLLOVERRIDES"
fi
bindir=$VX_BIN_DIR
export WINEPATH="Z:${bindir//\//\\}"
# Not exec: when a program ends badly before it could print anything (a crash in
# start-up, a loader failure), its exit code is the only trace, so say it.
# A failure within a few tens of milliseconds came before the program ran
# (the quickest real run takes over 100 ms; Wine on a busy machine now and
# then fails a start without a word): such a start is tried again, twice.
# Wine's own failed start ends with 1, and on a loaded machine takes longer
# (130 ms seen): an end with 1 within 300 ms is taken as one too.
for attempt in 1 2 3; do
  started=$(date +%s%N)
  rc=0
  wine "$@" || rc=$?
  [ "$rc" = 0 ] && break
  ms=$(( ($(date +%s%N) - started) / 1000000 ))
  echo "wine-run: $1 ended with exit code $rc after $ms ms" >&2
  { [ "$ms" -lt 60 ] || { [ "$rc" = 1 ] && [ "$ms" -lt 300 ]; }; } && [ "$attempt" -lt 3 ] || break
  echo "wine-run: too quick for the program to have run: starting it again" >&2
done
exit "$rc"
