#!/usr/bin/env bash
# start <dir>:  an Xvfb display (or the user's, with VX_USE_DISPLAY=1) and a fresh
#               Wine prefix under <dir> for VX_WIN_ARCH (x86_64: a win64 prefix run by
#               the 64-bit loader; i686: a win32 prefix run by the 32-bit one);
#               writes <dir>/env, which puts a `wine` for that loader first on PATH.
#               For tests and benchmarks: whatever <dir> held goes, unless it is
#               a user's session (made by `open`), which start never throws away.
# open <dir>:   the same for a user's session (scripts/run.sh): a prefix made
#               before is kept whole (registry, program folder, logs), whatever
#               became of its display and Wine server since (a stop, a reboot, a
#               display that died); only the display and the server are started
#               again. A new prefix is made only when <dir> holds none.
# stop <dir>:   ends the prefix's wineserver and the display; the prefix stays.
# A prefix created without a display hangs for minutes, so the display comes first.
# <dir>/made is written once the prefix is whole; <dir>/ready once this
# session's display and server run: a session without it is half made.
# VX_USE_DISPLAY=1 with DISPLAY set: Wine's windows go to that display, managed by
# its window manager; otherwise to a private Xvfb with unmanaged windows (tests).
set -euo pipefail
cmd=$1; dir=$2
root=$(cd "$(dirname "$0")/.." && pwd)
arch=${VX_WIN_ARCH:-x86_64}
fail() { echo "wine-session: $*" >&2; exit 1; }

check_loader() {
  case "$arch" in
    x86_64) loader=/usr/lib/wine/wine64; winearch=win64 ;;
    i686)   loader=/usr/lib/wine/wine;   winearch=win32 ;;
    *) fail "VX_WIN_ARCH must be x86_64 or i686, not '$arch'" ;;
  esac
  # Say at once, in one line, when this machine cannot run the loader (32-bit
  # programs refused by the kernel, Wine not installed...).
  [ -x "$loader" ] || fail "no Wine loader for $arch Windows programs ($loader): install $([ "$arch" = i686 ] && echo wine32:i386 || echo wine64)"
  if ! timeout 20 "$loader" --version 2>/dev/null | grep -q '^wine-'; then
    hint=""; [ "$arch" = i686 ] && hint=" (does its kernel refuse 32-bit programs? build and test the default x86_64)"
    fail "this machine cannot start $loader, so $arch Windows programs cannot run here$hint"
  fi
  mkdir -p "$dir/bin"
  printf '#!/bin/sh\nexec %s "$@"\n' "$loader" >"$dir/bin/wine"; chmod +x "$dir/bin/wine"
}

# The Xvfb this session started is still ours and alive: its pid lives and the
# display's lock names it.
own_xvfb_alive() {
  local pid n
  pid=$(cat "$dir/xvfb.pid" 2>/dev/null) || return 1
  # (A session of an older version of this script names its display in env only.)
  n=$(cat "$dir/xvfb.display" 2>/dev/null || sed -n 's/^export DISPLAY=//p' "$dir/env" 2>/dev/null)
  [ -n "$n" ] || return 1
  kill -0 "$pid" 2>/dev/null || return 1
  [ "$({ tr -d ' \n' <"/tmp/.X${n#:}-lock"; } 2>/dev/null)" = "$pid" ]
}

pick_display() {
  if [ "${VX_USE_DISPLAY:-0}" = 1 ] && [ -n "${DISPLAY:-}" ] && [ "$DISPLAY" != "$(cat "$dir/xvfb.display" 2>/dev/null)" ]; then
    display=$DISPLAY
    # The user's display now: a virtual one this session left is ours to end.
    if own_xvfb_alive; then kill "$(cat "$dir/xvfb.pid")" 2>/dev/null || true; fi
    rm -f "$dir/xvfb.pid" "$dir/xvfb.display"
    return
  fi
  if own_xvfb_alive; then
    display=$(cat "$dir/xvfb.display" 2>/dev/null || sed -n 's/^export DISPLAY=//p' "$dir/env")
    echo "$display" >"$dir/xvfb.display"; return
  fi
  rm -f "$dir/xvfb.pid" "$dir/xvfb.display"
  # Take the first display number whose Xvfb actually comes up (several runs may race).
  command -v Xvfb >/dev/null || fail "Xvfb is not installed (package xvfb)"
  display=""
  local n pid i
  for n in $(seq 90 190); do
    [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] && continue
    # In a session of its own: Ctrl+C on the terminal that started the run
    # goes to the run's whole process group, and the display must outlive
    # it for the program to close in order (and for the next run to reuse
    # its prefix). Not a process group leader here, setsid runs Xvfb itself.
    setsid Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >"$dir/xvfb.log" 2>&1 </dev/null &
    pid=$!
    # Ours only when its lock names our Xvfb: one that lost the race for
    # the number is still alive for a moment while the winner's socket
    # is already there. (The lock does not exist until Xvfb has written it.)
    ours() { [ "$({ tr -d ' \n' <"/tmp/.X$n-lock"; } 2>/dev/null)" = "$pid" ] && [ -e "/tmp/.X11-unix/X$n" ]; }
    for i in $(seq 1 100); do ours && break; kill -0 $pid 2>/dev/null || break; sleep 0.1; done
    if kill -0 $pid 2>/dev/null && ours; then
      display=":$n"; echo $pid >"$dir/xvfb.pid"; echo ":$n" >"$dir/xvfb.display"; break
    fi
    kill $pid 2>/dev/null || true
  done
  [ -n "$display" ] || fail "no free X display for Xvfb"
}

write_env() {
  cat >"$dir/env" <<ENV
export DISPLAY=$display
export VX_SESSION_DISPLAY=$([ -f "$dir/xvfb.pid" ] && echo virtual || echo user)
export WINEPREFIX=$dir/prefix
export WINEARCH=$winearch
export WINELOADER=$loader
export PATH=$dir/bin:\$PATH
export WINEDEBUG=-all
# A crashing test ends at once instead of waiting in the crash debugger.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d;winedbg.exe=d"
ENV
}

# Keep the wineserver, and with it Wine's service processes and the desktop
# window's explorer, running for the whole session, started here with their
# output going nowhere. Started by the first test instead, they would inherit
# that test's output pipe and hold it open long after the test has ended.
# (So nothing may wait for the server to end: `wineserver -w` would hang.)
serve_and_check() {
  setsid wineserver -p </dev/null >/dev/null 2>&1 &
  # Session-wide settings every test relies on (mail provider registration, ...).
  local hook
  for hook in "$root"/scripts/wine-setup.d/*.sh; do
    [ -f "$hook" ] && . "$hook"
  done
  timeout 60 wine rundll32.exe user32.dll,GetDesktopWindow </dev/null >/dev/null 2>&1 ||
    fail "Wine could not start a program with a window in $WINEPREFIX on $display"
}

case "$cmd" in
start|open)
  made=0
  # A prefix made whole before (`ready` alone: by an older version of this script).
  if [ -f "$dir/prefix/system.reg" ] && { [ -f "$dir/made" ] || [ -f "$dir/ready" ]; }; then made=1; fi
  if [ "$cmd" = start ] && [ -f "$dir/user-session" ] && [ $made = 1 ]; then
    fail "$dir holds a user's Wine prefix (settings, log, alerts): start makes a new one and will not throw it away; use open, or remove $dir yourself"
  fi
  check_loader
  if [ "$cmd" = open ] && [ $made = 1 ]; then
    touch "$dir/made" "$dir/user-session"
    rm -f "$dir/ready"
    old_display=$( (. "$dir/env" 2>/dev/null; echo "${DISPLAY:-}") || true)
    old_xvfb=$(cat "$dir/xvfb.pid" 2>/dev/null || true)
    pick_display
    # The server of another display (or of one that died and was started
    # again) would show the windows there: it ends, with whatever it kept running.
    # The caller has made sure no program of its own runs in this prefix.
    if [ "$old_display" != "$display" ] || [ "$old_xvfb" != "$(cat "$dir/xvfb.pid" 2>/dev/null || true)" ]; then
      (export WINEPREFIX=$dir/prefix WINEARCH=$winearch WINELOADER=$loader PATH=$dir/bin:$PATH
       timeout 30 wineserver -k 2>/dev/null) || true
    fi
    write_env
    . "$dir/env"
    export VX_SESSION_RESUMED=1
    serve_and_check
    touch "$dir/ready"
    echo "Wine prefix ($arch) kept in $WINEPREFIX, now on $display"
    exit 0
  fi
  [ -f "$dir/env" ] && "$0" stop "$dir" || true
  if [ "$cmd" = open ]; then
    # A half-made prefix goes; what the caller keeps in the folder stays.
    rm -rf "$dir/prefix" "$dir/env" "$dir/made" "$dir/ready"
  else
    rm -rf "$dir"
  fi
  mkdir -p "$dir"
  check_loader
  pick_display
  write_env
  . "$dir/env"
  if ! timeout 240 wine wineboot -i >"$dir/wineboot.log" 2>&1; then
    fail "Wine could not make its prefix in $WINEPREFIX ($(tail -n 1 "$dir/wineboot.log"))"
  fi
  timeout 60 wineserver -w || true
  serve_and_check
  # Tests: a program that holds the desktop open for the whole session. Wine
  # closes a desktop a few seconds after its last window program ends and
  # makes it again for the next, and a program starting meanwhile can fail.
  keeper=${VX_TEST_BIN_DIR:-}/vx_desktop_keeper.exe
  if [ -n "${VX_TEST_BIN_DIR:-}" ] && [ -f "$keeper" ]; then
    setsid wine "$keeper" </dev/null >/dev/null 2>&1 &
  fi
  touch "$dir/made"
  [ "$cmd" = open ] && touch "$dir/user-session"
  touch "$dir/ready"
  echo "Wine prefix ($arch) ready in $WINEPREFIX on $display"
  ;;
stop)
  if [ -f "$dir/env" ]; then ( . "$dir/env"; timeout 30 wineserver -k 2>/dev/null ) || true; fi
  if [ -f "$dir/xvfb.pid" ]; then
    # Only a display that is still this session's own: after a reboot or a long
    # time the noted pid may name some other process.
    if own_xvfb_alive; then
      xpid=$(cat "$dir/xvfb.pid")
      kill "$xpid" 2>/dev/null || true
      # Gone before this returns (for up to ten seconds): what is said to be
      # ended is ended, and the next start finds its display number free.
      for _ in $(seq 1 50); do kill -0 "$xpid" 2>/dev/null || break; sleep 0.2; done
    fi
    rm -f "$dir/xvfb.pid" "$dir/xvfb.display"
  fi
  # The prefix stays made for the next open (an older session knew only `ready`).
  if [ -f "$dir/ready" ] && [ -f "$dir/prefix/system.reg" ]; then touch "$dir/made"; fi
  rm -f "$dir/ready"
  ;;
*) echo "usage: $0 start|open|stop <dir>"; exit 2;;
esac
