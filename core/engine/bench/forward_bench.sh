#!/usr/bin/env bash
# Benchmark (not a test): request -> answer and the forward of ten new mails
# through Vindalex.exe under Wine, beside a Python mailbox/email responder
# (forward_peer.py) doing the same work on a copy of the same box, same run;
# boxes of 1,000 and 10,000 read mails. See forward_bench.py.
# usage: core/engine/bench/forward_bench.sh [--rounds R] [box sizes...]   (build first: scripts/build.sh)
set -euo pipefail
root=$(cd "$(dirname "$0")/../../.." && pwd)
. "$root/scripts/build-dirs.sh"
build=${VX_BUILD_DIR:-$VX_WIN_BUILD}
[ -f "$VX_BIN_DIR/Vindalex.exe" ] || { echo "build first: $VX_BIN_DIR/Vindalex.exe missing"; exit 2; }
[ -f "$build/tests/vindalex_window_tree.exe" ] || { echo "build first: $build/tests/vindalex_window_tree.exe missing"; exit 2; }
work=$(mktemp -d /tmp/vxforward.XXXXXX)
"$root/scripts/wine-session.sh" start "$work/wine" >/dev/null
trap '"$root/scripts/wine-session.sh" stop "$work/wine"; rm -rf "$work"' EXIT
VX_WINE_ENV=$work/wine/env VX_SOURCE_ROOT=$root VX_BIN_DIR=$VX_BIN_DIR VX_TEST_BIN_DIR=$build/tests \
  timeout 3600 /usr/bin/python3 "$root/core/engine/bench/forward_bench.py" "$@"
