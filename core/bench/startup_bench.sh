#!/usr/bin/env bash
# Benchmark (not a test): start-up to the first answer of Vindalex.exe under
# Wine, beside the empty Win32 program under the same Wine and the Python
# mailbox/email responder, in one run, order rotated. See startup_bench.py.
# usage: core/bench/startup_bench.sh [--rounds R] [--tick-ms T]   (build first: scripts/build.sh)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
. "$root/scripts/build-dirs.sh"
build=${VX_BUILD_DIR:-$VX_WIN_BUILD}
[ -f "$VX_BIN_DIR/Vindalex.exe" ] || { echo "build first: $VX_BIN_DIR/Vindalex.exe missing"; exit 2; }
[ -f "$build/tests/vindalex_window_tree.exe" ] || { echo "build first: $build/tests/vindalex_window_tree.exe missing"; exit 2; }
work=$(mktemp -d /tmp/vxstartup.XXXXXX)
"$root/scripts/wine-session.sh" start "$work/wine" >/dev/null
trap '"$root/scripts/wine-session.sh" stop "$work/wine"; rm -rf "$work"' EXIT
VX_WINE_ENV=$work/wine/env VX_SOURCE_ROOT=$root VX_BIN_DIR=$VX_BIN_DIR VX_TEST_BIN_DIR=$build/tests \
  timeout 3600 /usr/bin/python3 "$root/core/bench/startup_bench.py" "$@"
