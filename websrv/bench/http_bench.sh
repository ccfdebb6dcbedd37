#!/usr/bin/env bash
# Static-file benchmark of Vindalex.exe's web server under Wine (the delivered
# program, serving its public folder) beside the socket floors and nginx, same
# run: a 10 KB file, at each count of connections in VX_BENCH_CONNECTIONS
# (default "1 16"), with clients that send "Connection: close" and with
# keep-alive clients (the server answers as HTTP/1.0 and closes either way;
# such a client connects again).
# The socket floors are Win32 programs under the same Wine doing only accept,
# recv, one send of a ready answer and closesocket per request (the least any
# Win32 server pays there), listening with SOMAXCONN: "threads" is a pool of
# VX_FLOOR_THREADS (default 8) threads each blocking in accept on the one
# listener, "floor" a single thread. Which floor is the stronger one changes
# with the mode and the load (under Wine a single thread often serves one
# client faster than the pool), so each round measures ours against the
# faster of the two in that same round. Beside them, "peer" is the single-thread
# floor that also takes each client's address with its connection, as a server
# that logs its clients must (under Wine one more call to its server per
# request); it shows how much of the distance to the floor is that address,
# and does not count as a floor. The servers run back to back for each
# mode and count, in an order that turns by one every round (so no server
# always follows another); at least three rounds. wrk drives one connection
# with one thread and more with two. Prints each run's latency percentiles and
# requests per second (wrk --latency), then a table: each server's median
# requests per second, p50 and p99 over the rounds, and ours as a share of the
# strongest floor, round by round (the median and the lowest of the rounds).
# Usage: websrv/bench/http_bench.sh [seconds] [rounds]   (after scripts/build.sh)
# VX_WIN_ARCH=i686 measures the 32-bit build (build/win32-i686, build/bin-i686);
# VX_BUILD_DIR and VX_BIN_DIR name other trees.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
secs=${1:-10}
rounds=${2:-3}
[ "$rounds" -ge 3 ] || { echo "at least three rounds: one round's figure is the machine's mood"; exit 2; }
need=()
command -v wrk >/dev/null || need+=(wrk)
[ -x /usr/sbin/nginx ] || need+=(nginx-light)
if [ ${#need[@]} -gt 0 ]; then
  apt-get install -y -qq "${need[@]}" >/dev/null ||
    { apt-get update -qq && apt-get install -y -qq "${need[@]}" >/dev/null; }
fi

work=$(mktemp -d /tmp/vxbench.XXXXXX)
. "$root/scripts/build-dirs.sh"
build=${VX_BUILD_DIR:-$VX_WIN_BUILD}
floor=$build/tests/websrv_socket_floor.exe
[ -f "$VX_BIN_DIR/Vindalex.exe" ] || { echo "build first: $VX_BIN_DIR/Vindalex.exe missing"; exit 2; }
[ -f "$floor" ] || { echo "build first: $floor missing"; exit 2; }
session=$work/wine
nginx_pid="" floor_pid="" threads_pid="" peer_pid="" program_pid=""
cleanup() {
  for p in $floor_pid $threads_pid $peer_pid $nginx_pid; do kill "$p" 2>/dev/null || true; done
  if [ -n "$program_pid" ]; then
    touch "$work/program/stop"
    for _ in $(seq 1 1200); do kill -0 "$program_pid" 2>/dev/null || break; sleep 0.1; done
    kill "$program_pid" 2>/dev/null || true
  fi
  "$root/scripts/wine-session.sh" stop "$session" >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT

mkdir -p "$work/pages" "$work/nginx"
chmod 755 "$work" "$work/nginx"
head -c 10240 /dev/urandom | base64 -w 76 | head -c 10240 > "$work/pages/file10k.txt"
cp "$work/pages/file10k.txt" "$work/nginx/file10k.txt"
chmod 644 "$work/nginx/file10k.txt"

"$root/scripts/wine-session.sh" start "$session" >/dev/null
export VX_WINE_ENV=$session/env
VX_SOURCE_ROOT=$root VX_TEST_BIN_DIR=$build/tests \
  /usr/bin/python3 "$root/websrv/bench/program_under_wine.py" "$work/program" "$work/pages" &
program_pid=$!
# floor_start <port file> <args...>: a floor under the same Wine; its pid in $started.
floor_start() {
  local file=$1; shift
  "$root/scripts/wine-run.sh" "$floor" "Z:${work//\//\\}\\$file" "$@" >/dev/null 2>&1 &
  started=$!
  for _ in $(seq 1 600); do [ -s "$work/$file" ] && break; sleep 0.1; done
  [ -s "$work/$file" ] || { echo "the socket floor wrote no port within 60 s"; exit 1; }
}
floor_start floor.txt 0
floor_pid=$started
fport=$(tr -d '\r\n' < "$work/floor.txt")
floor_threads=${VX_FLOOR_THREADS:-8}
floor_start threads.txt 3 "$floor_threads"
threads_pid=$started
tport=$(tr -d '\r\n' < "$work/threads.txt")
floor_start peer.txt 4
peer_pid=$started
pport=$(tr -d '\r\n' < "$work/peer.txt")
for _ in $(seq 1 2400); do [ -s "$work/program/port.txt" ] && break; sleep 0.1; kill -0 $program_pid 2>/dev/null || break; done
[ -s "$work/program/port.txt" ] || { echo "Vindalex.exe did not serve its public folder within 240 s"; exit 1; }
port=$(tr -d '\r\n' < "$work/program/port.txt")

nport=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
cat > "$work/nginx/nginx.conf" <<CONF
worker_processes 1;
daemon off;
pid $work/nginx/nginx.pid;
error_log $work/nginx/error.log;
events { worker_connections 64; }
http {
  access_log off;
  server {
    listen 127.0.0.1:$nport;
    root $work/nginx;
  }
}
CONF
/usr/sbin/nginx -c "$work/nginx/nginx.conf" -p "$work/nginx" &
nginx_pid=$!
sleep 0.5

conns=${VX_BENCH_CONNECTIONS:-1 16}
mkdir -p "$work/runs"
# run <mode> <connections> <round>: one wrk run of each server, back to back,
# so that a change in the machine's load meets all of them alike.
run() {
  local mode=$1 c=$2 round=$3 name url
  for name in $servers; do
    case $name in
      vindalex) url="http://127.0.0.1:$port/file10k.txt" ;;
      floor) url="http://127.0.0.1:$fport/file10k.txt" ;;
      threads) url="http://127.0.0.1:$tport/file10k.txt" ;;
      peer) url="http://127.0.0.1:$pport/file10k.txt" ;;
      nginx) url="http://127.0.0.1:$nport/file10k.txt" ;;
    esac
    local out="$work/runs/$name.$mode.$c.$round"
    echo "== $name (port ${url#http://127.0.0.1:}), $mode, $c connection(s)"
    # One wrk thread cannot keep 16 connections busy on a fast server: two.
    local t=$((c > 1 ? 2 : 1))
    if [ "$mode" = close ]; then
      wrk -t"$t" -c"$c" -d"${secs}s" --latency -H "Connection: close" "$url" >"$out" 2>&1 || true
    else
      wrk -t"$t" -c"$c" -d"${secs}s" --latency "$url" >"$out" 2>&1 || true
    fi
    sed -n '/Latency Distribution/,/Requests\/sec/p' "$out"
  done
}
curl -sf -o /dev/null "http://127.0.0.1:$port/file10k.txt" || { echo "web server not answering"; exit 1; }
all_servers=(vindalex threads floor peer nginx)
echo "Vindalex.exe on $port, the threaded floor ($floor_threads threads) on $tport, the single-thread floor on $fport, the same with each peer's address on $pport, nginx on $nport"
for round in $(seq 1 "$rounds"); do
  k=$(((round - 1) % ${#all_servers[@]}))
  servers="${all_servers[*]:$k} ${all_servers[*]:0:$k}"
  echo "---- round $round: $servers"
  for mode in close keep-alive; do
    for c in $conns; do run "$mode" "$c" "$round"; done
  done
done

# The table: each figure's median over the rounds.
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
python3 - "$work/runs" "$rounds" "$conns" <<'PY'
import os, re, statistics, sys
runs, rounds, conns = sys.argv[1], int(sys.argv[2]), sys.argv[3].split()

def ms(text):
    m = re.match(r"([\d.]+)(us|ms|s)$", text)
    if not m:
        return float("nan")
    return float(m.group(1)) * {"us": 0.001, "ms": 1.0, "s": 1000.0}[m.group(2)]

def one(name, mode, c, r):
    """(requests per second, p50 ms, p99 ms) of one run, or None."""
    try:
        text = open(os.path.join(runs, "%s.%s.%s.%d" % (name, mode, c, r))).read()
    except OSError:
        return None
    a = re.search(r"Requests/sec:\s+([\d.]+)", text)
    m = re.search(r"^\s+50%\s+(\S+)", text, re.M)
    b = re.search(r"^\s+99%\s+(\S+)", text, re.M)
    return (float(a.group(1)), ms(m.group(1)), ms(b.group(1))) if a and m and b else None

def figures(name, mode, c):
    got = [f for f in (one(name, mode, c, r) for r in range(1, rounds + 1)) if f]
    if not got:
        return None
    rps, p50, p99 = zip(*got)
    # Each figure's median over the rounds: a round's p99 is mostly the
    # machine's own hiccups (nginx shows them too), which one round's pick
    # would pass on whole.
    return statistics.median(rps), statistics.median(p50), statistics.median(p99)

def strongest(mode, c, against=("threads", "floor")):
    """Ours against the faster floor of each round: the shares, and our p99
    against that floor's."""
    shares, p99s = [], []
    for r in range(1, rounds + 1):
        ours = one("vindalex", mode, c, r)
        floors = [f for f in (one(name, mode, c, r) for name in against) if f]
        if not ours or not floors:
            continue
        best = max(floors, key=lambda f: f[0])
        shares.append(100.0 * ours[0] / best[0])
        p99s.append((ours[2], best[2]))
    return shares, p99s

print()
cols = ("vindalex", "threads", "floor", "peer", "nginx")
print("%-11s %5s  " % ("mode", "conns") + " ".join("%-27s" % ("%s req/s (p50/p99 ms)" % c) for c in cols) +
      "  vs strongest floor, median (lowest); p99 ours/floor's; vs peer, median")
for mode in ("close", "keep-alive"):
    for c in conns:
        row = {s: figures(s, mode, c) for s in cols}
        cell = lambda f: "%6.0f (%6.2f/%7.2f)" % f if f else "%22s" % "-"
        shares, p99s = strongest(mode, c)
        verdict = ("%5.1f%% (%5.1f%%); %s" % (statistics.median(shares), min(shares),
                                              " ".join("%.2f/%.2f" % p for p in p99s)) if shares else "-")
        peer_shares, _ = strongest(mode, c, ("peer",))
        verdict += "; %5.1f%%" % statistics.median(peer_shares) if peer_shares else "; -"
        print("%-11s %5s  " % (mode, c) + " ".join("%-27s" % cell(row[s]) for s in cols) + "  " + verdict)
PY
