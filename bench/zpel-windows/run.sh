#!/usr/bin/env bash
# Key-to-wire latency of a conversation window: 100 lines typed by xdotool
# into a zpel-window-harness window under Xvfb (connected to a local timing
# server), each timed from its Return key to the PRIVMSG at the server; the
# same with irssi in tmux (send-keys) against the same server.  Needs the
# build tree (BUILD, default ./build), Xvfb, xdotool, tmux and irssi
# (install.sh bench).  irssi runs with its flood queue off (cmd_queue_speed
# 0), as the window sends every line at once.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${BUILD:-$root/build}
harness=$build/zpel/irc/tests/zpel-window-harness
here=$root/bench/zpel-windows
lines=${LINES_TYPED:-100}
work=$(mktemp -d)
pids=()
# shellcheck disable=SC2154 # the loop variable is the trap's own
trap 'for p in "${pids[@]+"${pids[@]}"}"; do kill "$p" 2>/dev/null || true; done; tmux -S "$work/tmux.sock" kill-server 2>/dev/null || true; rm -rf "$work"' EXIT
export HOME=$work XDG_RUNTIME_DIR=$work

wait_port() {
  for _ in $(seq 400); do [ -s "$work/port" ] && return 0; sleep 0.05; done
  echo "no port" >&2
  exit 1
}

# The harness under its own Xvfb: the window is found by its caption and
# given the input focus before typing starts.
cat >"$work/zpel.sh" <<'Z'
set -euo pipefail
work=$1 harness=$2 here=$3 lines=$4
python3 "$here/keylatency.py" "$work/port" "$lines" bench "xdotool type --delay 0" \
  "xdotool key --delay 0 Return" \
  "for i in \$(seq 100); do w=\$(xdotool search --name '^bench\$' | head -1); [ -n \"\$w\" ] && break; sleep 0.05; done; xdotool windowfocus --sync \$w" \
  >"$work/zpel.result" &
server=$!
for _ in $(seq 400); do [ -s "$work/port" ] && break; sleep 0.05; done
QT_QPA_PLATFORM=xcb "$harness" -n bench -s "127.0.0.1:$(cat "$work/port")" bench wait:600000 \
  >/dev/null 2>&1 &
client=$!
wait $server
kill $client 2>/dev/null || true
wait $client 2>/dev/null || true
Z
bash "$root/tests/xvfb-session.sh" -- bash "$work/zpel.sh" "$work" "$harness" "$here" "$lines"
echo "zpel-window-harness: $(cat "$work/zpel.result")"

if ! command -v irssi >/dev/null; then
  echo "irssi missing (install.sh bench): no side-by-side figures"
  exit 0
fi
rm -f "$work/port"
T="tmux -S $work/tmux.sock"
python3 "$here/keylatency.py" "$work/port" "$lines" bench "$T send-keys -t b -l" \
  "$T send-keys -t b Enter" "$T send-keys -t b -l '/query bench'; $T send-keys -t b Enter; sleep 0.5" \
  >"$work/irssi.result" &
server=$!
pids+=("$server")
wait_port
mkdir -p "$work/irssi"
printf 'settings = { core = { real_name = "bench"; user_name = "bench"; nick = "bench"; }; "irc/core" = { cmd_queue_speed = "0msec"; cmds_max_at_once = "1000"; }; };\n' \
  >"$work/irssi/config"
$T -f /dev/null new-session -d -s b -x 120 -y 40 \
  "irssi --home=$work/irssi -n bench -c 127.0.0.1 -p $(cat "$work/port")"
wait "$server"
echo "irssi:               $(cat "$work/irssi.result")"
