#!/usr/bin/env bash
# The shared FTP server and X session write nothing under the machine's /run
# and /var/lib/xkb: a watcher on both sees no file of theirs while a client
# lists the FTP server and another asks the X server about itself.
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

python3 "$(dirname "$0")/watch.py" /run /var/lib/xkb >"$T/events" &
watcher=$!
for _ in $(seq 1 100); do [ -s "$T/events" ] && break; sleep 0.05; done
expect_eq "watcher ready" "$(head -1 "$T/events")" ready

source "$ZARN_TESTS_DIR/ftp-server.sh"
ftp_server_start "$T/ftp"
echo hello >"$FTP_ANON/greeting"
expect_eq "FTP server reached" "$(curl -s "ftp://127.0.0.1:$FTP_PORT/greeting")" hello
ftp_server_stop

display=$(bash "$ZARN_TESTS_DIR/xvfb-session.sh" -- sh -c 'xdpyinfo >/dev/null && echo "$DISPLAY"')
case $display in :[0-9]*) ;; *) fail "X session reached (got '$display')" ;; esac
stop_watcher

# Other programs on the machine may write there too; these names are the
# servers' own (the X server's keymap carries its display number).
seen=$(grep -E "^/run/test\.sock|^/var/lib/xkb/server-${display#:}\.xkm" "$T/events" || true)
expect_eq "files the servers wrote outside" "$seen" ""
finish
