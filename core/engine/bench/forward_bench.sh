#!/usr/bin/env bash
# Benchmark (not a test): the engine benchmark under Wine (requests per second,
# mail in to answer out, the forward of ten new mails among 10,000 with its
# folder listings) and, in the same run, its peer: a Python mailbox/email
# responder forwarding the same on a box of the same shape.
# usage: core/engine/bench/forward_bench.sh   (build first: VX_BENCH_WIN32=1 scripts/bench.sh)
set -euo pipefail
root=$(cd "$(dirname "$0")/../../.." && pwd)
. "$root/scripts/build-dirs.sh"
exe=$VX_WIN_BUILD/bench/core_engine_bench.exe
[ -f "$exe" ] || { echo "build first: $exe missing (VX_BENCH_WIN32=1 scripts/bench.sh)"; exit 2; }
work=$VX_WIN_BUILD/engine_bench
"$root/scripts/wine-session.sh" start "$work/wine" >/dev/null
trap '"$root/scripts/wine-session.sh" stop "$work/wine"' EXIT
VX_WINE_ENV=$work/wine/env timeout 1800 "$root/scripts/wine-run.sh" "$exe"
timeout 600 /usr/bin/python3 "$root/core/engine/bench/forward_peer.py"
