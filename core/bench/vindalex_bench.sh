#!/usr/bin/env bash
# Benchmark (not a test): Vindalex.exe under Wine, and beside it in the same
# run its peer, a Python mailbox/email responder (core/engine/bench/
# forward_peer.py) answering the same mails at the same mail tick (10 ms),
# each with a Maildir that receives N requests from the mail profile's owner
# (default 1,000), requests that are carried out ("Please send me a summary of new messages."):
#  - start-up to a ready engine: from the program's start to its first answer
#    (start-up, grammar and plug-ins loaded, first mail tick);
#  - memory: the resident size of the running program after every request is
#    answered, and again 20 seconds later (it must not grow).
# Then the floor: an empty windowed Win32 program's start-up and memory
# under the same Wine (core/bench/empty_floor.c); last, the requests that
# Vindalex.exe sends Wine's server per second while idle.
# Every answer is checked: none may be a refusal or a "not understood" reply.
# With VX_BENCH_BOX=M both boxes hold M read mails from the start (default 0),
# so that the memory shows what a box of that size costs.
# usage: core/bench/vindalex_bench.sh [requests]   (build first: scripts/build.sh)
# VX_WIN_ARCH=i686 measures the 32-bit build (build/win32-i686, build/bin-i686);
# VX_BUILD_DIR and VX_BIN_DIR name other trees.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
n=${1:-1000}
. "$root/scripts/build-dirs.sh"
build=${VX_BUILD_DIR:-$VX_WIN_BUILD}
bin=$VX_BIN_DIR
[ -f "$bin/Vindalex.exe" ] || { echo "build first: $bin/Vindalex.exe missing"; exit 2; }
work=$build/vindalex_bench
rm -rf "$work"; mkdir -p "$work/prog" "$work/mail/Outbox"
"$root/scripts/wine-session.sh" start "$work/wine" >/dev/null
trap '"$root/scripts/wine-session.sh" stop "$work/wine"' EXIT
. "$work/wine/env"
cp "$bin"/Vindalex.exe "$bin"/Trellane.dll "$bin"/VxFx.dll "$bin"/lib*.dll "$bin"/*.kVX "$bin"/*.Vqt "$work/prog/"
mkdir -p "$work/mail/Maildir/new" "$work/mail/Maildir/cur" "$work/mail/Maildir/tmp"
winpath() { printf 'Z:%s' "$1" | sed 's#/#\\\\#g'; }
cat >"$work/profile.reg" <<REG
REGEDIT4

[HKEY_CURRENT_USER\\Software\\Vindalex\\VxMail\\Profiles\\VindalexBench]
"Password"=""
"Maildir"="$(winpath "$work/mail/Maildir")"
"From"="vindi@localhost"
"SmtpServer"=""
"Outbox"="$(winpath "$work/mail/Outbox")"
REG
timeout 120 wine regedit /S "$work/profile.reg" >/dev/null 2>&1
# The web server on a free port of its own: runs of several work trees may overlap.
port=$(/usr/bin/python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
"$root/scripts/vindalex-prefs.sh" Vindi "$port" VindalexBench
# The shortest mail tick (10 ms): the benchmark measures work, not waiting.
timeout 60 wine reg add 'HKCU\Software\Ostrel Software\Vindalex Personal Assistant\Korvaneant1' /v kVRefreshRate /t REG_DWORD /d 1 /f >/dev/null 2>&1
mkdir -p "$work/peer/Maildir/new" "$work/peer/Maildir/cur" "$work/peer/Maildir/tmp" \
  "$work/peer/Outbox/new" "$work/peer/Outbox/cur" "$work/peer/Outbox/tmp"
if [ "${VX_BENCH_BOX:-0}" -gt 0 ]; then
  /usr/bin/python3 - "$work/mail/Maildir/cur" "$VX_BENCH_BOX" <<'PY'
import os, sys
line = "The minutes of the meeting are attached below, with the figures we spoke of.\n"
for i in range(int(sys.argv[2])):
    t = 1600000000 + i * 60
    with open(os.path.join(sys.argv[1], "%d.M%dP2.bench:2,S" % (t, i)), "w") as f:
        f.write("From: Colleague <colleague%d@example.org>\nTo: vindi@localhost\nSubject: Old mail %d\n\n%s"
                % (i % 97, i, line * (3 + i % 40)))
    os.utime(f.name, (t, t))
PY
  cp -a "$work/mail/Maildir/cur/." "$work/peer/Maildir/cur/"
fi
# Requests arrive in batches of ten, each batch once the last is answered, so
# the mail box never holds many unread mails. They come from the owner (the
# profile's From) and are carried out.
drop() {  # drop <maildir> <first> <count>
  /usr/bin/python3 - "$1" "$2" "$3" <<'PY'
import mailbox, sys, email.message, email.utils
box = mailbox.Maildir(sys.argv[1], create=False)
for i in range(int(sys.argv[2]), int(sys.argv[2]) + int(sys.argv[3])):
    m = email.message.EmailMessage()
    m["From"] = "Owner <vindi@localhost>"
    m["To"] = "vindi@localhost"
    m["Subject"] = "Vindi, request %d" % i
    m["Date"] = email.utils.formatdate(localtime=True)
    m["Message-ID"] = email.utils.make_msgid()
    m.set_content("Please send me a summary of new messages.\n")
    box.add(mailbox.MaildirMessage(m))
PY
}
# An answer counts once it is delivered (new/ or cur/), not while it is written in tmp/.
count() { find "$1/new" "$1/cur" -type f 2>/dev/null | wc -l; }
# Refusals and "not understood" replies among the answers: none may be.
refusals() {
  /usr/bin/python3 - "$1" <<'PY'
import email, email.policy, mailbox, sys
box = mailbox.Maildir(sys.argv[1], factory=None, create=False)
bad = 0
for key in box.keys():
    with box.get_file(key) as f:
        m = email.message_from_binary_file(f, policy=email.policy.default)
    body = m.get_body(preferencelist=("plain",))
    text = body.get_content() if body is not None else ""
    if str(m["Subject"]) in ("Request refused.", "Regarding your last message.[Auto reply]") or \
            "refused" in text or "trouble understanding" in text:
        bad += 1
print(bad)
PY
}
export WINEPATH="Z:${bin//\//\\}" VINDALEX_NO_TIPS=1
# measure <label> <maildir> <outbox> <command...>: the figures of one responder.
measure() {
  local label=$1 box=$2 out=$3; shift 3
  drop "$box" 0 1
  local start first
  start=$(date +%s.%N)
  "$@" >"$work/$label.out" 2>&1 &
  pid=$!
  until [ "$(count "$out")" -ge 1 ]; do sleep 0.02; kill -0 $pid 2>/dev/null || { echo "$label ended"; exit 1; }; done
  first=$(date +%s.%N)
  startup[$label]=$(echo "$first - $start" | bc)
  echo "$label: start-up to first answer: ${startup[$label]} s"
  echo "$label: resident memory after the first answer: $(rss) KB"
  local deadline=$((SECONDS + 1800)) sent=1 batch
  while [ "$sent" -lt "$n" ] && [ $SECONDS -lt $deadline ]; do
    batch=$((n - sent < 10 ? n - sent : 10))
    drop "$box" "$sent" "$batch"
    sent=$((sent + batch))
    until [ "$(count "$out")" -ge "$sent" ] || [ $SECONDS -ge $deadline ]; do
      sleep 0.05
      kill -0 $pid 2>/dev/null || { echo "$label ended after $(count "$out") of $sent answers"; exit 1; }
    done
  done
  echo "$label: answers: $(count "$out") of $n in $(echo "$(date +%s.%N) - $start" | bc) s"
  mem[$label]=$(rss)
  echo "$label: resident memory after $n requests: ${mem[$label]} KB"
  if [ "$label" = vindalex ]; then idle_requests; sleep 15; else sleep 20; fi
  later[$label]=$(rss)
  echo "$label: resident memory 20 s later: ${later[$label]} KB"
  refused[$label]=$(refusals "$out")
  echo "$label: refusals or not-understood replies among the answers: ${refused[$label]}"
  [ "$(count "$out")" -ge "$n" ] || { echo "$label: not every request was answered"; exit 1; }
}
# Requests to Wine's server at idle, every answer sent (the idle pass after
# each 10 ms mail tick): the server's reads of its clients' requests over 5 s
# (strace), per second. Left out without strace or the right to trace.
idle_requests() {
  # A server left over by an earlier session on a removed prefix of the same
  # name may still run: the youngest one is this run's.
  local ws="" p age youngest=""
  for p in $(ps -eo pid=,comm= | awk '$2 ~ /^wineserver/ {print $1}'); do
    tr '\0' '\n' <"/proc/$p/environ" 2>/dev/null | grep -qx "WINEPREFIX=$WINEPREFIX" || continue
    age=$(ps -o etimes= -p "$p" | tr -d ' ')
    if [ -n "$age" ] && { [ -z "$youngest" ] || [ "$age" -lt "$youngest" ]; }; then
      ws=$p
      youngest=$age
    fi
  done
  idle="-"
  command -v strace >/dev/null && [ -n "$ws" ] || { sleep 5; return 0; }
  timeout -s INT 5 strace -c -f -p "$ws" -o "$work/idle.strace" >/dev/null 2>&1 || true
  local reads
  reads=$(awk '$NF == "read" {print $4}' "$work/idle.strace" 2>/dev/null)
  [ -n "$reads" ] && idle=$((reads / 5))
  echo "vindalex: requests to Wine's server per second at idle: $idle"
}
# The loader becomes the program: $pid is Vindalex.exe itself (not another
# Vindalex.exe that a test or a second run has started meanwhile).
rss() { ps -o rss= -p "$pid" | tr -d ' '; }
declare -A startup mem later refused
idle="-"
cd "$work/prog"
measure vindalex "$work/mail/Maildir" "$work/mail/Outbox" wine Vindalex.exe
timeout 60 wine taskkill /im Vindalex.exe >/dev/null 2>&1 || true
for _ in $(seq 1 120); do kill -0 $pid 2>/dev/null || break; sleep 0.5; done
measure peer "$work/peer/Maildir" "$work/peer/Outbox" \
  /usr/bin/python3 "$root/core/engine/bench/forward_peer.py" "$work/peer/Maildir" "$work/peer/Outbox" \
  vindi@localhost Vindi 10 "$work/peer/ready"
kill $pid 2>/dev/null || true
# The floor: an empty windowed Win32 program under the same Wine, from its
# start to the file it writes once its window exists, and its resident size.
floor() {
  local cc=$VX_WIN_ARCH-w64-mingw32-gcc start
  "$cc" -O2 -mwindows -o "$work/floor.exe" "$root/core/bench/empty_floor.c"
  # Its start-up varies more than its size: the median of three starts.
  local times=() i
  for i in 1 2 3; do
    rm -f "$work/floor.ready"
    start=$(date +%s.%N)
    wine "$work/floor.exe" "Z:$work/floor.ready" >"$work/floor.out" 2>&1 &
    pid=$!
    until [ -e "$work/floor.ready" ]; do sleep 0.02; kill -0 $pid 2>/dev/null || { echo "floor ended"; exit 1; }; done
    times+=("$(echo "$(date +%s.%N) - $start" | bc)")
    sleep 1
    mem[floor]=$(rss)
    kill $pid 2>/dev/null || true
    wait $pid 2>/dev/null || true
  done
  startup[floor]=$(printf '%s\n' "${times[@]}" | sort -g | sed -n 2p)
}
floor
echo
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
printf '%-34s %14s %14s %12s\n' "what" "Vindalex.exe" "Python peer" "ours / peer"
printf '%-34s %14s %14s %11.2fx\n' "start-up to first answer (s)" "${startup[vindalex]}" "${startup[peer]}" \
  "$(echo "${startup[vindalex]} / ${startup[peer]}" | bc -l)"
[ "${VX_BENCH_BOX:-0}" -gt 0 ] && printf '%-34s %14s\n' "read mails in each box" "$VX_BENCH_BOX"
printf '%-34s %14s %14s %11.2fx\n' "memory after $n requests (KB)" "${mem[vindalex]}" "${mem[peer]}" \
  "$(echo "${mem[vindalex]} / ${mem[peer]}" | bc -l)"
printf '%-34s %14s %14s\n' "memory 20 s later (KB)" "${later[vindalex]}" "${later[peer]}"
printf '%-34s %14s %14s\n' "empty Win32 program (s, KB)" "${startup[floor]}" "${mem[floor]}"
printf '%-34s %14s\n' "Wine requests/s at idle" "$idle"
limit=$((64 * 1024))
[ "${refused[vindalex]}" = 0 ] || { echo "Vindalex.exe refused or did not understand ${refused[vindalex]} requests"; exit 1; }
[ -n "${mem[vindalex]}" ] && [ -n "${later[vindalex]}" ] && [ "${mem[vindalex]}" -lt $limit ] &&
  [ "${later[vindalex]}" -lt $limit ] || { echo "over the memory limit of $limit KB (or the program ended)"; exit 1; }
