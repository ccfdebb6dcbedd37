# Sourced by the web server's benchmarks after $root and $work are set: a Wine
# session of its own under $work, and the site helper serving $work/site.
#   site_start <flags> [environment assignments...]   sets $port and $helper
#   site_stop                                          stops both (for traps)
# The helper's flags are its own (p public folder, a assistant's pages, ...).
. "$root/scripts/build-dirs.sh"
build=${VX_BUILD_DIR:-$VX_WIN_BUILD}
helper=$build/tests/websrv_site_helper.exe
[ -f "$helper" ] || { echo "build first: $helper missing"; exit 2; }
session=$work/wine
helper_pid=""

site_start() {
  local flags=$1; shift
  "$root/scripts/wine-session.sh" start "$session" >/dev/null
  export VX_WINE_ENV=$session/env
  mkdir -p "$work/site/PlaceWebsiteFilesHere"
  (cd "$work/site" && exec env "$@" "$root/scripts/wine-run.sh" "$helper" "Z:${work//\//\\}\\site" "$flags") \
    >/dev/null 2>&1 &
  helper_pid=$!
  for _ in $(seq 1 600); do [ -s "$work/site/port.txt" ] && break; sleep 0.1; done
  [ -s "$work/site/port.txt" ] || { echo "the site helper wrote no port within 60 s"; exit 1; }
  port=$(tr -d '\r\n' < "$work/site/port.txt")
}

site_stop() {
  if [ -n "$helper_pid" ]; then
    touch "$work/site/stop"
    # The helper ends within its stop's bound; one that does not is killed.
    for _ in $(seq 1 600); do kill -0 "$helper_pid" 2>/dev/null || break; sleep 0.1; done
    kill "$helper_pid" 2>/dev/null || true
    wait "$helper_pid" 2>/dev/null || true
    helper_pid=""
  fi
  "$root/scripts/wine-session.sh" stop "$session" >/dev/null 2>&1 || true
}
