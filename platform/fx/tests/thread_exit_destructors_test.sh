#!/usr/bin/env bash
# No delivered module leaves per-thread objects with destructors to the C++
# runtime. With MinGW a thread_local variable lives in emulated storage that
# is freed at the thread's end before the runtime runs its destructor, which
# then frees what it reads from freed memory (a heap corruption that shows
# later, anywhere). Such a variable makes its module import
# __cxa_thread_atexit; per-thread state with a destructor goes in
# fx::PerThread (fx/per_thread.h) instead.
# Usage: thread_exit_destructors_test.sh <objdump>; the modules are VX_BIN_DIR's.
set -euo pipefail
objdump=${1:?usage: $0 <objdump>}
bin=${VX_BIN_DIR:?}
for module in Vindalex.exe Trellane.dll VxFx.dll; do
  [ -f "$bin/$module" ] || { echo "FAIL: no $module in $bin"; exit 1; }
done
bad=0
for f in "$bin"/*.exe "$bin"/*.dll "$bin"/*.kVX; do
  [ -f "$f" ] || continue
  case ${f##*/} in lib*.dll) continue ;; esac # the GCC runtime itself
  imports=$("$objdump" -p "$f") || { echo "FAIL: $objdump cannot read ${f##*/}"; exit 1; }
  if grep -q '__cxa_thread_atexit' <<<"$imports"; then
    echo "FAIL: ${f##*/} has a thread_local variable with a destructor"
    bad=1
  fi
done
[ "$bad" = 0 ] && echo "PASS"
exit "$bad"
