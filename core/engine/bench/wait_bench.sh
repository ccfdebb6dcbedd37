#!/usr/bin/env bash
# Benchmark (not a test): the owner's wait for an answer behind 10, 100 and
# 1,000 unread mails, fresh and sitting, through Vindalex.exe under Wine at
# its default mail tick (600 ms), beside the Python mailbox/email responder
# (forward_peer.py) at the same tick on a copy of the same box, same run.
# See wait_bench.py.
# usage: core/engine/bench/wait_bench.sh [--rounds R] [--sit S] [unread counts...]   (build first: scripts/build.sh)
set -euo pipefail
root=$(cd "$(dirname "$0")/../../.." && pwd)
. "$root/scripts/build-dirs.sh"
build=${VX_BUILD_DIR:-$VX_WIN_BUILD}
[ -f "$VX_BIN_DIR/Vindalex.exe" ] || { echo "build first: $VX_BIN_DIR/Vindalex.exe missing"; exit 2; }
work=$(mktemp -d /tmp/vxwait.XXXXXX)
"$root/scripts/wine-session.sh" start "$work/wine" >/dev/null
trap '"$root/scripts/wine-session.sh" stop "$work/wine"; rm -rf "$work"' EXIT
VX_WINE_ENV=$work/wine/env VX_SOURCE_ROOT=$root VX_BIN_DIR=$VX_BIN_DIR VX_TEST_BIN_DIR=$build/tests \
  timeout 3600 /usr/bin/python3 "$root/core/engine/bench/wait_bench.py" "$@"
