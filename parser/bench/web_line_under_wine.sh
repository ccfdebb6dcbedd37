#!/usr/bin/env bash
# A long request typed on the web form of the delivered program (Vindalex.exe
# under Wine), timed with curl from the post to the whole answer page: the web
# road's engine path (both passes of the line) as a user meets it.
#   parser/bench/web_line_under_wine.sh [OTHER_BIN_DIR] [ROUNDS]
# With OTHER_BIN_DIR (another build's runnable tree, e.g. main's build/bin),
# that program is timed first in the same run, beside this tree's.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
. "$root/scripts/build-dirs.sh"
other=${1:-}
rounds=${2:-7}
work=$(mktemp -d "${TMPDIR:-/tmp}/vxwebline.XXXXXX")
cleanup() { "$root/scripts/wine-session.sh" stop "$work/wine" >/dev/null 2>&1 || true; rm -rf "$work"; }
trap cleanup EXIT
"$root/scripts/wine-session.sh" start "$work/wine" >/dev/null
export VX_WINE_ENV=$work/wine/env VX_SOURCE_ROOT=$root VX_TEST_BIN_DIR=$VX_WIN_BUILD/tests
for bin in $other "$VX_BIN_DIR"; do
  VX_BIN_DIR=$bin python3 "$root/parser/bench/web_line_timing.py" "$work" "$rounds"
done
