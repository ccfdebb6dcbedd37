# Sourced by the scripts that look at the delivered program's windows.
# `probe <command> ...` runs the window probe (vindalex_window_tree.exe) in
# the current Wine session and prints what it found.
#
# The probe's own answers are 0 (done) and 1 (not found, or not taken). Any
# other end is Wine's, not the program's: a probe that Wine lost or that ran
# past its bound under a loaded machine. Such a failure is said on standard
# error with what Wine printed, so that a script stopped by `set -e` never
# ends without a word; a question that changes nothing (what windows, boxes,
# texts are showing) is asked once more, a command that acts never is.
probe() {
  local err rc=0 try
  err=$(mktemp)
  for try in 1 2; do
    rc=0
    timeout 300 wine "$VX_TEST_BIN_DIR/vindalex_window_tree.exe" "$@" 2>"$err" | tr -d '\r' || rc=$?
    [ "$rc" -le 1 ] && break
    echo "window probe '$*' ended with $rc (try $try); Wine said:" >&2
    tail -n 5 "$err" | sed 's/^/  /' >&2
    case $1 in
      toplevels | boxes | console | text | tree | menus) ;;
      *) break ;;
    esac
    sleep 1
  done
  rm -f "$err"
  return "$rc"
}
