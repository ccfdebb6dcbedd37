#!/usr/bin/env bash
# Static-file benchmark of the web server under Wine beside nginx and the
# socket floor, same run: a 10 KB file, at each count of connections in
# VX_BENCH_CONNECTIONS (default "1 16"), with clients that send
# "Connection: close" and with keep-alive clients (the server answers as
# HTTP/1.0 and closes either way; such a client connects again).
# The socket floor is a Win32 program under the same Wine doing only accept,
# recv, one send of a ready answer and closesocket per request (the least any
# Win32 server pays there), listening with SOMAXCONN. The three run back to
# back for each mode and count; rounds repeat them, and the table takes the
# median of each figure over the rounds. Prints each run's latency percentiles
# and requests per second (wrk --latency), then a table: requests per second,
# p50 and p99 of each, ours as a share of the floor's.
# Usage: websrv/bench/http_bench.sh [seconds] [rounds]   (after scripts/build.sh)
# VX_WIN_ARCH=i686 measures the 32-bit build (build/win32-i686, build/bin-i686);
# VX_BUILD_DIR and VX_BIN_DIR name other trees.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
secs=${1:-10}
rounds=${2:-1}
need=()
command -v wrk >/dev/null || need+=(wrk)
[ -x /usr/sbin/nginx ] || need+=(nginx-light)
if [ ${#need[@]} -gt 0 ]; then
  apt-get install -y -qq "${need[@]}" >/dev/null ||
    { apt-get update -qq && apt-get install -y -qq "${need[@]}" >/dev/null; }
fi

work=$(mktemp -d /tmp/vxbench.XXXXXX)
. "$root/websrv/bench/site_under_wine.sh"
floor=$build/tests/websrv_socket_floor.exe
nginx_pid=""
floor_pid=""
cleanup() {
  [ -n "$floor_pid" ] && kill "$floor_pid" 2>/dev/null || true
  [ -n "$nginx_pid" ] && kill "$nginx_pid" 2>/dev/null || true
  site_stop
  rm -rf "$work"
}
trap cleanup EXIT

mkdir -p "$work/site/PlaceWebsiteFilesHere" "$work/nginx"
chmod 755 "$work" "$work/nginx"
head -c 10240 /dev/urandom | base64 -w 76 | head -c 10240 > "$work/site/PlaceWebsiteFilesHere/file10k.txt"
cp "$work/site/PlaceWebsiteFilesHere/file10k.txt" "$work/nginx/file10k.txt"
chmod 644 "$work/nginx/file10k.txt"

site_start p
fport=""
if [ -f "$floor" ]; then
  "$root/scripts/wine-run.sh" "$floor" "Z:${work//\//\\}\\floor.txt" >/dev/null 2>&1 &
  floor_pid=$!
  for _ in $(seq 1 600); do [ -s "$work/floor.txt" ] && break; sleep 0.1; done
  fport=$(tr -d '\r\n' < "$work/floor.txt")
fi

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
      nginx) url="http://127.0.0.1:$nport/file10k.txt" ;;
    esac
    local out="$work/runs/$name.$mode.$c.$round"
    echo "== $name (port ${url#http://127.0.0.1:}), $mode, $c connection(s)"
    if [ "$mode" = close ]; then
      wrk -t1 -c"$c" -d"${secs}s" --latency -H "Connection: close" "$url" >"$out" 2>&1 || true
    else
      wrk -t1 -c"$c" -d"${secs}s" --latency "$url" >"$out" 2>&1 || true
    fi
    sed -n '/Latency Distribution/,/Requests\/sec/p' "$out"
  done
}
curl -sf -o /dev/null "http://127.0.0.1:$port/file10k.txt" || { echo "web server not answering"; exit 1; }
servers="vindalex nginx"
[ -n "$fport" ] && servers="vindalex floor nginx"
for round in $(seq 1 "$rounds"); do
  if [ "$rounds" -gt 1 ]; then echo "---- round $round"; fi
  for mode in close keep-alive; do
    for c in $conns; do run "$mode" "$c" "$round"; done
  done
done

# The table: each figure's median over the rounds.
python3 - "$work/runs" "$rounds" "$conns" "$servers" <<'PY'
import os, re, statistics, sys
runs, rounds, conns, servers = sys.argv[1], int(sys.argv[2]), sys.argv[3].split(), sys.argv[4].split()

def ms(text):
    m = re.match(r"([\d.]+)(us|ms|s)$", text)
    if not m:
        return float("nan")
    return float(m.group(1)) * {"us": 0.001, "ms": 1.0, "s": 1000.0}[m.group(2)]

def figures(name, mode, c):
    rps, p50, p99 = [], [], []
    for r in range(1, rounds + 1):
        try:
            text = open(os.path.join(runs, "%s.%s.%s.%d" % (name, mode, c, r))).read()
        except OSError:
            continue
        a = re.search(r"Requests/sec:\s+([\d.]+)", text)
        m = re.search(r"^\s+50%\s+(\S+)", text, re.M)
        b = re.search(r"^\s+99%\s+(\S+)", text, re.M)
        if a and m and b:
            rps.append(float(a.group(1)))
            p50.append(ms(m.group(1)))
            p99.append(ms(b.group(1)))
    if not rps:
        return None
    # Each figure's median over the rounds: a round's p99 is mostly the
    # machine's own hiccups (nginx shows them too), which one round's pick
    # would pass on whole.
    return statistics.median(rps), statistics.median(p50), statistics.median(p99)

print()
print("%-11s %5s  %-33s %-33s %-33s %s" % ("mode", "conns", "vindalex req/s (p50/p99 ms)",
                                           "floor req/s (p50/p99 ms)", "nginx req/s (p50/p99 ms)",
                                           "vindalex / floor"))
for mode in ("close", "keep-alive"):
    for c in conns:
        row = {s: figures(s, mode, c) for s in ("vindalex", "floor", "nginx")}
        cell = lambda f: "%8.0f (%7.2f/%8.2f)" % f if f else "%27s" % "-"
        share = "%5.1f%%" % (100.0 * row["vindalex"][0] / row["floor"][0]) if row["vindalex"] and row["floor"] else "-"
        print("%-11s %5s  %-33s %-33s %-33s %s" % (mode, c, cell(row["vindalex"]), cell(row["floor"]),
                                                    cell(row["nginx"]), share))
PY
