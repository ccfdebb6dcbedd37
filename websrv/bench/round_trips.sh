#!/usr/bin/env bash
# Where a static request's time goes under Wine: for the web server and the
# socket floor (see http_bench.sh), the calls to the Wine server per request
# (each is one write or writev of a request to it, then a read of the reply),
# recvmsg calls (the request's bytes, and each file descriptor the Wine server
# passes: a socket's is passed anew for every call on it), all system calls
# (under a hypervisor each costs several microseconds), context switches,
# the CPU time of the program and of its Wine server, and each one's time per
# call (the program's per system call, the Wine server's per call to it),
# counted by perf over
# a wrk run of "Connection: close" requests for the same 10 KB file. "peer" is
# the floor that also takes each client's address with its connection, as a
# server that logs its clients must (see http_bench.sh); "acceptex" takes the
# connection, its first data and the address in one AcceptEx: under Wine the
# socket made beforehand and the completion's delivery cost two calls to its
# server more than the recv and the address it saves, though no descriptor is
# passed for either, so it makes fewer system calls in all.
# Usage: websrv/bench/round_trips.sh [seconds]   (after scripts/build.sh; needs perf)
# VX_BENCH_CONNECTIONS as for http_bench.sh (default "1 16").
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
secs=${1:-3}
command -v perf >/dev/null || { echo "perf is not installed (package linux-perf)"; exit 2; }
command -v wrk >/dev/null || { echo "wrk is not installed (package wrk)"; exit 2; }
work=$(mktemp -d /tmp/vxtrips.XXXXXX)
. "$root/websrv/bench/site_under_wine.sh"
floor_pid="" peer_pid="" acceptex_pid=""
trap 'for p in $floor_pid $peer_pid $acceptex_pid; do kill "$p" 2>/dev/null; done; site_stop; rm -rf "$work"' EXIT

head -c 10240 /dev/urandom | base64 -w 76 | head -c 10240 > "$work/file10k.txt"
mkdir -p "$work/site/PlaceWebsiteFilesHere"
# Old enough to be served from memory at once.
touch -d '1 hour ago' "$work/file10k.txt"
cp -p "$work/file10k.txt" "$work/site/PlaceWebsiteFilesHere/"
site_start p
"$root/scripts/wine-run.sh" "$build/tests/websrv_socket_floor.exe" "Z:${work//\//\\}\\floor.txt" >/dev/null 2>&1 &
floor_pid=$!
"$root/scripts/wine-run.sh" "$build/tests/websrv_socket_floor.exe" "Z:${work//\//\\}\\peer.txt" 4 >/dev/null 2>&1 &
peer_pid=$!
"$root/scripts/wine-run.sh" "$build/tests/websrv_socket_floor.exe" "Z:${work//\//\\}\\acceptex.txt" 5 >/dev/null 2>&1 &
acceptex_pid=$!
for _ in $(seq 1 600); do
  [ -s "$work/floor.txt" ] && [ -s "$work/peer.txt" ] && [ -s "$work/acceptex.txt" ] && break
  sleep 0.1
done
fport=$(tr -d '\r\n' < "$work/floor.txt")
pport=$(tr -d '\r\n' < "$work/peer.txt")
aport=$(tr -d '\r\n' < "$work/acceptex.txt")

# The Windows processes and the session's Wine server, by their command lines
# and the server's folder (named for the prefix's device and inode).
pid_of() {
  local p
  for p in $(pgrep -f "$1.exe Z:${work//\//.}.${2:-}"); do
    [ "$(cat "/proc/$p/comm" 2>/dev/null)" = "${1:0:15}" ] && { echo "$p"; return; }
  done
}
ours=$(pid_of websrv_site_helper)
floor=$(pid_of websrv_socket_floor floor)
peer=$(pid_of websrv_socket_floor peer)
acceptex=$(pid_of websrv_socket_floor acceptex)
. "$session/env"
tag=$(printf 'server-%x-%x' "$(stat -c %d "$WINEPREFIX")" "$(stat -c %i "$WINEPREFIX")")
server=""
for p in $(pgrep -f wineserver); do
  case "$(readlink "/proc/$p/cwd" 2>/dev/null)" in */"$tag") server=$p ;; esac
done
[ -n "$ours" ] && [ -n "$floor" ] && [ -n "$peer" ] && [ -n "$acceptex" ] && [ -n "$server" ] || { echo "processes not found"; exit 1; }
curl -sf -o /dev/null "http://127.0.0.1:$port/file10k.txt" || { echo "web server not answering"; exit 1; }

events=task-clock,context-switches,raw_syscalls:sys_enter,syscalls:sys_enter_write,syscalls:sys_enter_writev
events=$events,syscalls:sys_enter_recvmsg
printf '%-9s %5s %9s %14s %12s %14s %14s %13s %13s %9s %9s\n' server conns "req/s" "server calls" "recvmsg" "system calls" \
       "ctx switches" "program us" "wineserver us" "us/call" "us/server"
for c in ${VX_BENCH_CONNECTIONS:-1 16}; do
  for name in vindalex floor peer acceptex; do
    case $name in
      vindalex) pid=$ours; url="http://127.0.0.1:$port/file10k.txt" ;;
      floor) pid=$floor; url="http://127.0.0.1:$fport/file10k.txt" ;;
      peer) pid=$peer; url="http://127.0.0.1:$pport/file10k.txt" ;;
      acceptex) pid=$acceptex; url="http://127.0.0.1:$aport/file10k.txt" ;;
    esac
    perf stat -x, -e "$events" -p "$pid" -o "$work/program.csv" -- \
      perf stat -x, -e task-clock -p "$server" -o "$work/server.csv" -- \
      wrk -t1 -c"$c" -d"${secs}s" -H "Connection: close" "$url" >"$work/wrk.txt"
    python3 - "$name" "$c" "$work/wrk.txt" "$work/program.csv" "$work/server.csv" <<'PY'
import re, sys
name, c, wrk, program, server = sys.argv[1:]
text = open(wrk).read()
n = int(re.search(r"(\d+) requests in", text).group(1))
rps = float(re.search(r"Requests/sec:\s+([\d.]+)", text).group(1))
def counts(path):
    out = {}
    for line in open(path):
        f = line.strip().split(",")
        if len(f) > 2 and f[0].replace(".", "").isdigit():
            out[f[2]] = float(f[0])
    return out
p, s = counts(program), counts(server)
calls = p.get("syscalls:sys_enter_write", 0) + p.get("syscalls:sys_enter_writev", 0)
program_us, server_us = 1000 * p.get("task-clock", 0) / n, 1000 * s.get("task-clock", 0) / n
syscalls = p.get("raw_syscalls:sys_enter", 0) / n
print("%-9s %5s %9.0f %14.2f %12.2f %14.2f %14.2f %13.0f %13.0f %9.2f %9.2f" % (
    name, c, rps, calls / n, p.get("syscalls:sys_enter_recvmsg", 0) / n, syscalls,
    p.get("context-switches", 0) / n, program_us, server_us,
    program_us / syscalls if syscalls else 0, server_us * n / calls if calls else 0))
PY
  done
done
