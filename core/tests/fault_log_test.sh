#!/usr/bin/env bash
# Vindalex.exe under Wine made to fault on purpose (the test-only variable
# VINDALEX_TEST_FAULT), on its main thread and on a thread of its own: it ends
# at once, and its log Vindalex.log holds one line that names the access
# violation, the address read, the faulting module and offset, and the stack.
set -euo pipefail
root=${VX_SOURCE_ROOT:?}
build=${VX_BUILD_DIR:?}
bin=${VX_BIN_DIR:?}
. "${VX_WINE_ENV:-$build/wine/env}"
work=$build/vindalex_fault_log_test
rm -rf "$work"
mkdir -p "$work/prog"
cp "$bin"/Vindalex.exe "$bin"/Trellane.dll "$bin"/VxFx.dll "$bin"/vndHook.dll "$bin"/lib*.dll "$bin"/*.kVX \
  "$bin"/*.Vqt "$work/prog/"
pid=
fail() { echo "FAIL: $*"; [ -n "$pid" ] && kill "$pid" 2>/dev/null; exit 1; }

for where in main thread; do
  echo "the run before" >"$work/prog/Vindalex.log"
  (cd "$work/prog" && VINDALEX_NO_TIPS=1 VINDALEX_TEST_FAULT=$where exec wine Vindalex.exe) >"$work/$where.out" 2>&1 &
  pid=$!
  for _ in $(seq 1 240); do kill -0 "$pid" 2>/dev/null || break; sleep 0.5; done
  kill -0 "$pid" 2>/dev/null && fail "$where: the faulting program did not end within two minutes"
  rc=0
  wait "$pid" || rc=$?
  pid=
  [ "$rc" != 0 ] || fail "$where: a program that faulted ended with exit code 0"
  line=$(tr -d '\r' <"$work/prog/Vindalex.log")
  echo "$where (exit code $rc): $line"
  grep -q "the run before" "$work/prog/VindalexB.log" || fail "$where: the last run's log was not kept"
  grep -q "the run before" <<<"$line" && fail "$where: the fault was written into the last run's log"
  for part in "Vindalex stopped on an unhandled access violation (code C0000005, reading 0000000000000018)" \
    " at Vindalex.exe+0x" "; stack: Vindalex.exe+0x"; do
    grep -qF "$part" <<<"$line" || fail "$where: the log line lacks \"$part\": $line"
  done
  [ "$(wc -l <<<"$line")" = 1 ] || fail "$where: the report is not one line"
done
echo "PASS"
