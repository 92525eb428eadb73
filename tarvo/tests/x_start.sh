# The start of tarvo's X tests, sourced first with the kind of server and the
# test's own arguments:
#   source "$(dirname "$0")/x_start.sh" ftp|scripted "$@"
# The test runs again inside an X session of its own with mwm; then it has
# the shared helpers ($tests, $here), a work directory $work, and for "ftp"
# a real FTP server below it.  At the end tarvo ($tpid) and a scripted server
# ($spid) still running are stopped (the test's own x_test_cleanup runs
# while they end, when it has one), then the FTP server and $work go.
here=$(cd "$(dirname "$0")" && pwd)
tests=${ZARN_TESTS_DIR:-$here/../../tests}
tarvo_x_server=$1
shift
if [ -z "${DISPLAY_SESSION:-}" ]; then
  export DISPLAY_SESSION=1
  exec bash "$tests/xvfb-session.sh" --wm -- bash "$0" "$@"
fi
source "$tests/xlib.sh"
source "$tests/check.sh"
source "$tests/ftp-server.sh"
source "$here/x_tarvo.sh"
# Under a sanitizer build the toolkit's own allocations at exit are no finding.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
work=$(mktemp -d "${TMPDIR:-/tmp}/tarvo-x.XXXXXX")
chmod 755 "$work" # the FTP server runs as nobody below it
tpid="" spid=""
cleanup() {
  local p
  for p in "$tpid" "$spid"; do
    [ -z "$p" ] || kill "$p" 2>/dev/null || true
  done
  if declare -F x_test_cleanup >/dev/null; then x_test_cleanup || true; fi
  for p in "$tpid" "$spid"; do
    [ -z "$p" ] || wait "$p" 2>/dev/null || true
  done
  if [ "$tarvo_x_server" = ftp ]; then ftp_server_stop; fi
  rm -rf "$work"
}
if [ "$tarvo_x_server" = ftp ]; then ftp_server_start "$work/ftp"; fi
trap cleanup EXIT
