#!/usr/bin/env bash
# Benchmark (not a test): the owner's wait for an answer behind 10, 100 and
# 1,000 unread mails, fresh and sitting, through Vindalex.exe under Wine at
# its default mail tick (600 ms), beside the Python mailbox/email responder
# (forward_peer.py) at the same tick on a copy of the same box, same run;
# first, the second request after a cold start (it lands as the first answer
# is out, while the program still builds its window and web server).
# Every round is printed, the first timed one too. See wait_bench.py.
# usage: core/engine/bench/wait_bench.sh [--rounds R] [--cold R] [--sit S] [unread counts...]   (build first: scripts/build.sh)
set -euo pipefail
root=$(cd "$(dirname "$0")/../../.." && pwd)
exec "$root/scripts/wine-bench.sh" vxwait "$root/core/engine/bench/wait_bench.py" "$@"
