#!/usr/bin/env bash
# Reads a build's output on stdin, keeps all of it in the log named by $1 and
# shows one line of progress ("step n of m") on the terminal instead.
# The build runs in stages (the host's tools, then the Windows programs), each
# counting its own steps: the line counts them together, so it never goes
# back. A build that had nothing to do leaves the log of the last real one.
# Its exit code is the build's, taken from the pipeline by the caller.
set -uo pipefail
log=$1
new="$log.new.$$"
: >"$new"
tty=0; [ -t 2 ] && tty=1
last=""
done_before=0  # steps of the stages already ended
stage_total=0 stage_step=0
steps=0 idle=0
while IFS= read -r line; do
  printf '%s\n' "$line" >>"$new"
  # Packages being installed can take minutes: say so as it happens.
  [[ $line == Installing:* ]] && printf '%s\n' "$line" >&2
  [[ $line == *"no work to do"* ]] && idle=1
  # "[0/2] Re-checking globbed directories..." comes before every build,
  # one with nothing to do too: only a step numbered from 1 is work.
  if [[ $line =~ ^\[([1-9][0-9]*)/([0-9]+)\] ]]; then
    n=${BASH_REMATCH[1]} m=${BASH_REMATCH[2]}
    steps=1
    # A step that counts from the start again is the next stage's.
    if [ "$n" -lt "$stage_step" ] || { [ "$stage_step" = "$stage_total" ] && [ "$stage_total" -gt 0 ]; }; then
      done_before=$((done_before + stage_total))
    fi
    stage_step=$n stage_total=$m
    now="building: step $((done_before + n)) of $((done_before + m)) (log: $log)"
    if [ $tty = 1 ]; then
      printf '\r\033[K%s' "$now" >&2
    elif [ "$n" = "$m" ]; then
      echo "$now" >&2  # without a terminal, only each stage's last step
    fi
    last=$now
  fi
done
[ $tty = 1 ] && [ -n "$last" ] && printf '\n' >&2
if [ $steps = 0 ] && [ $idle = 1 ] && [ -s "$log" ]; then
  rm -f "$new"  # nothing was built: the last build's log stays
else
  mv -f "$new" "$log"
fi
exit 0
