#!/usr/bin/env bash
# Benchmark (not a test): start-up to the first answer of Vindalex.exe under
# Wine, beside the empty Win32 program under the same Wine and the Python
# mailbox/email responder, in one run, order rotated. See startup_bench.py.
# usage: core/bench/startup_bench.sh [--rounds R] [--tick-ms T]   (build first: scripts/build.sh)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
exec "$root/scripts/wine-bench.sh" vxstartup "$root/core/bench/startup_bench.py" "$@"
