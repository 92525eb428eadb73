#!/usr/bin/env bash
# zpel-wire benchmark: a canned server sends 001, 376, N PRIVMSG lines of 80
# characters and "PING :end"; zpel-wire connect -q (framing, parsing,
# translation and an offscreen text window of 300 rows) reads it all and
# answers, beside weechat-headless on the same stream.  Time from the first
# byte to the PONG, lines per second, CPU and peak RSS; then zpel-wire's
# peak RSS at 100,000 and 1,000,000 lines.  Needs the build tree (BUILD,
# default ./build) and weechat-headless (install.sh bench).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${BUILD:-$root/build}
wire=$build/zpel/irc/tests/zpel-wire
here=$root/bench/zpel-wire
work=$(mktemp -d)
pids=()
# shellcheck disable=SC2154 # the loop variable is the trap's own
trap 'for p in "${pids[@]+"${pids[@]}"}"; do kill "$p" 2>/dev/null || true; done; rm -rf "$work"' EXIT
export HOME=$work XDG_RUNTIME_DIR=$work QT_QPA_PLATFORM=offscreen
fmt='%U s user, %S s sys, %M KiB peak RSS'

# serve LINES NAME: starts the canned server, leaves its port in $port.
serve() {
  rm -f "$work/port"
  python3 "$here/canned_server.py" "$work/port" "$1" >"$work/$2.server" &
  server=$!
  pids+=("$server")
  for _ in $(seq 200); do [ -s "$work/port" ] && break; sleep 0.02; done
  port=$(cat "$work/port")
}
report() {
  awk -v name="$1" '{printf "%-16s %d lines in %.3f s: %.0f lines/s\n", name, $2, $1, $2 / $1}' "$work/$1.server"
}

run_wire() {
  serve "$1" "zpel-wire-$1"
  /usr/bin/time -f "zpel-wire $1: $fmt" -o "$work/wire-$1.time" "$wire" connect -q 127.0.0.1 "$port" bench >/dev/null
  wait "$server"
  report "zpel-wire-$1"
  cat "$work/wire-$1.time"
}

echo "== 200,000 lines"
run_wire 200000
if command -v weechat-headless >/dev/null; then
  serve 200000 weechat
  /usr/bin/time -f "weechat-headless: $fmt" -o "$work/weechat.time" \
    weechat-headless -t -d "$work/weechat" -r "/set irc.server_default.tls off;/server add bench 127.0.0.1/$port;/set irc.server.bench.nicks bench;/set irc.server.bench.capabilities \"\";/connect bench" \
    >/dev/null 2>&1 &
  wc=$!
  pids+=("$wc")
  wait "$server"
  # Ends weechat itself (the child of time), so that time still reports.
  for child in $(pgrep -P "$wc"); do kill "$child" 2>/dev/null || true; done
  wait "$wc" 2>/dev/null || true
  report weechat
  grep -v 'terminated by signal' "$work/weechat.time" || true
else
  echo "weechat-headless missing (install.sh bench): no side-by-side figures"
fi

echo "== peak RSS of zpel-wire by stream length"
run_wire 100000
run_wire 1000000
