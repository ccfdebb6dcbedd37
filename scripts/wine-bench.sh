#!/usr/bin/env bash
# Runs one Python benchmark of the delivered program in a Wine session of its
# own, made for the run and removed after it, with the paths the benchmark
# reads from its environment.
# usage: scripts/wine-bench.sh NAME BENCH.py [arguments...]   (build first: scripts/build.sh)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/scripts/build-dirs.sh"
name=$1 bench=$2
shift 2
build=${VX_BUILD_DIR:-$VX_WIN_BUILD}
[ -f "$VX_BIN_DIR/Vindalex.exe" ] || { echo "build first: $VX_BIN_DIR/Vindalex.exe missing"; exit 2; }
[ -f "$build/tests/vindalex_window_tree.exe" ] || { echo "build first: $build/tests/vindalex_window_tree.exe missing"; exit 2; }
work=$(mktemp -d "/tmp/$name.XXXXXX")
"$root/scripts/wine-session.sh" start "$work/wine" >/dev/null
trap '"$root/scripts/wine-session.sh" stop "$work/wine"; rm -rf "$work"' EXIT
VX_WINE_ENV=$work/wine/env VX_SOURCE_ROOT=$root VX_BIN_DIR=$VX_BIN_DIR VX_TEST_BIN_DIR=$build/tests \
  timeout 3600 /usr/bin/python3 "$bench" "$@"
