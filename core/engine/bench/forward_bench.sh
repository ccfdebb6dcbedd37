#!/usr/bin/env bash
# Benchmark (not a test): request -> answer and the forward of ten new mails
# through Vindalex.exe under Wine, beside a Python mailbox/email responder
# (forward_peer.py) doing the same work on a copy of the same box, same run;
# boxes of 1,000 and 10,000 read mails. See forward_bench.py.
# usage: core/engine/bench/forward_bench.sh [--rounds R] [box sizes...]   (build first: scripts/build.sh)
set -euo pipefail
root=$(cd "$(dirname "$0")/../../.." && pwd)
exec "$root/scripts/wine-bench.sh" vxforward "$root/core/engine/bench/forward_bench.py" "$@"
