#!/usr/bin/env bash
# Times the ordinary request with two builds of parser_bench (say one built
# from an earlier tree and the one built now), run in turn in one session so
# that the machine's load weighs on both alike; each run's figure is printed
# with the load average at its start, then each binary's range of medians.
#   compare_binaries.sh EARLIER NOW [rounds]
# (not a test: the figures mean something only on the Release build of
# scripts/bench.sh). Each binary reads the grammar its own tree packed.
set -euo pipefail
if [ $# -lt 2 ]; then
  echo "usage: $0 EARLIER NOW [rounds]" >&2
  exit 2
fi
earlier=$1 now=$2 rounds=${3:-3}
for b in "$earlier" "$now"; do
  [ -x "$b" ] || { echo "not a program: $b" >&2; exit 2; }
done
medians_earlier=() medians_now=()
# The median of the ordinary request's line: the first figure in it.
median_of() { sed -n 's/^20 words, an ordinary request[^:]*: median \([0-9.]*\) ms.*/\1/p' | head -1; }
for ((r = 1; r <= rounds; r++)); do
  for which in earlier now; do
    bin=$earlier
    [ "$which" = now ] && bin=$now
    load=$(cut -d' ' -f1 /proc/loadavg)
    # The ordinary request is the benchmark's first line; a run may take a
    # while on a busy machine, but never without end.
    out=$(timeout 600 "$bin" --only "ordinary request" 2>&1) || { echo "$which: run failed or timed out" >&2; exit 1; }
    line=$(printf '%s\n' "$out" | grep -m1 '^20 words, an ordinary request' || true)
    m=$(printf '%s\n' "$line" | median_of)
    [ -n "$m" ] || { echo "$which: no figure for the ordinary request in its output" >&2; exit 1; }
    if [ "$which" = earlier ]; then medians_earlier+=("$m"); else medians_now+=("$m"); fi
    printf 'round %d %-7s load %-5s %s\n' "$r" "$which" "$load" "$line"
  done
done
range() { printf '%s\n' "$@" | sort -n | sed -n '1p;$p' | paste -sd- -; }
echo "ordinary request, median per run: earlier $(range "${medians_earlier[@]}") ms, now $(range "${medians_now[@]}") ms" \
     "(load $(cut -d' ' -f1-3 /proc/loadavg))"
