#!/usr/bin/env bash
# The shared FTP server and X session write nothing under the machine's /run
# and /var/lib/xkb: the FTP server (started under a path with a blank, which
# its configuration must quote) has a /run of its own and stops with the
# shell that started it, keeping that shell's own EXIT trap, and a
# watcher on /var/lib/xkb sees no keymap of the session's X server.
set -euo pipefail
source "$ZARN_TESTS_DIR/check.sh"
T=$(mktemp -d)
chmod 755 "$T" # the server runs as nobody
watcher=""
stop_watcher() {
  [ -n "$watcher" ] && { kill "$watcher" 2>/dev/null; wait "$watcher" 2>/dev/null || true; }
  watcher=""
}
trap 'ftp_server_stop 2>/dev/null; stop_watcher; rm -rf "$T"' EXIT

python3 "$(dirname "$0")/watch.py" /var/lib/xkb >"$T/events" &
watcher=$!
for _ in $(seq 1 100); do [ -s "$T/events" ] && break; sleep 0.05; done
expect_eq "watcher ready" "$(head -1 "$T/events")" ready

source "$ZARN_TESTS_DIR/ftp-server.sh"
# under a directory with a blank, as a checkout or TMPDIR may be
ftp_server_start "$T/a b.c/ftp"
echo hello >"$FTP_ANON/greeting"
expect_eq "FTP server reached" "$(curl -s "ftp://127.0.0.1:$FTP_PORT/greeting")" hello
# The server makes its socket under /run for a moment at start, and other
# FTP servers on the machine may use the same name: what shows it is that the
# server's /run is not the machine's.
expect_eq "the FTP server runs proftpd" "$(cat "/proc/$FTP_PID/comm")" proftpd
[ "$(stat -c %d "/proc/$FTP_PID/root/run")" != "$(stat -c %d /run)" ] ||
  fail "the FTP server sees the machine's /run"
ftp_server_stop

# The server's start adds its stop to the EXIT trap: the caller's own
# clean-up, set before, still runs, and the server goes with the shell.
bash -c 'source "$ZARN_TESTS_DIR/ftp-server.sh"; trap "touch \"$1/cleaned\"" EXIT
  ftp_server_start "$1/trap" && echo "$FTP_PID" >"$1/trap.pid"' _ "$T"
[ -e "$T/cleaned" ] || fail "the caller's EXIT trap did not run after the server's start"
kill -0 "$(cat "$T/trap.pid")" 2>/dev/null && fail "the server outlived the shell that started it"

display=$(bash "$ZARN_TESTS_DIR/xvfb-session.sh" -- sh -c 'xdpyinfo >/dev/null && echo "$DISPLAY"')
case $display in :[0-9]*) ;; *) fail "X session reached (got '$display')" ;; esac
stop_watcher

# Other X servers on the machine may write there too; the keymap file
# carries the display number, which was this session's alone.
seen=$(grep -E "^/var/lib/xkb/server-${display#:}\.xkm" "$T/events" || true)
expect_eq "files the X server wrote outside" "$seen" ""
finish
