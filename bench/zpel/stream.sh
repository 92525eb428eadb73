#!/usr/bin/env bash
# The wire benchmark's stream through the whole zpel program (under Xvfb,
# driven with xdotool) with 1 and with 5 channel windows open, the stream's
# channel last in the chain, beside weechat-headless and irssi (in tmux) with
# as many channels:
# a canned server sends N PRIVMSG lines of 80 characters to #bench and
# "PING :end" once the client has joined; time from the first byte to the
# PONG, lines per second, the client's CPU during the stream and its peak
# RSS.  Needs the build tree (BUILD, default ./build), Xvfb and xdotool
# (install.sh test), weechat-headless, irssi and tmux (install.sh bench).
set -euo pipefail
source "$(dirname "$0")/program_work.sh"
server=$root/bench/zpel-wire/canned_server.py
lines=${STREAM_LINES:-200000}

cat >"$work/one.sh" <<'R'
# one.sh CLIENT CHANNELS: one run; prints "name lines seconds lines/s cpu rss".
set -euo pipefail
client=$1 channels=$2
. "$ZARN_TESTS_DIR/xlib.sh"
. "$root/zpel/irc/tests/zpel_x_steps.sh"
rm -f "$work/port" "$work/go"
python3 "$server" "$work/port" "$lines" "$channels" "$work/go" >"$work/result" &
srv=$!
x_wait_until 20 test -s "$work/port"
port=$(cat "$work/port")
ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
if [ "$client" = zpel ]; then
  printf 'Bench:Land::Town:127.0.0.1:%s\n' "$port" >"$work/.servers"
  (cd "$work" && exec "$zpel" >"$work/zpel.out" 2>&1) &
  pid=$!
  zpel_register zpelbench
  m=$(x_wait_window "zPel- zpelbench" 5)
  for ch in ${channels//,/ }; do
    # Over the channel windows, whose menus are not the main window's.
    xdotool windowraise "$m"
    x_menu_pick "$m" 27 11 40 59 "Channels & People"
    d=$(x_wait_window "Channels & People" 5)
    xdotool windowraise "$d"
    x_click "$d" 474 40; xdotool key ctrl+a BackSpace; xdotool type --delay 10 "$ch"; xdotool key Return
    x_wait_window "$ch" 10 >/dev/null
  done
elif [ "$client" = irssi ]; then
  # A fresh home whose one server connects at start and joins the channels.
  rm -rf "$work/irssi"
  mkdir -p "$work/irssi"
  joins=$(for ch in ${channels//,/ }; do printf '{ name = "%s"; chatnet = "bench"; autojoin = "yes"; },' "$ch"; done)
  cat >"$work/irssi/config" <<C
servers = ( { address = "127.0.0.1"; chatnet = "bench"; port = "$port"; use_tls = "no"; no_cap = "yes"; autoconnect = "yes"; } );
chatnets = { bench = { type = "IRC"; }; };
channels = ( ${joins%,} );
settings = { core = { real_name = "bench"; user_name = "bench"; nick = "bench"; }; };
C
  TMUX_DIR=$work
  . "$ZARN_TESTS_DIR/tmux.sh"
  tmux_start 120 40 "irssi --home=$work/irssi"
  x_wait_until 20 pgrep -f "^irssi --home=$work/irssi" >/dev/null
  pid=$(pgrep -f "^irssi --home=$work/irssi" | head -1)
else
  list=${channels}
  # A fresh home: a saved configuration would keep the last run's port.
  rm -rf "$work/weechat"
  weechat-headless -t -d "$work/weechat" -r "/set irc.server_default.tls off;/server add bench 127.0.0.1/$port;/set irc.server.bench.nicks bench;/set irc.server.bench.capabilities \"\";/set irc.server.bench.autojoin \"$list\";/connect bench" \
    >/dev/null 2>&1 &
  pid=$!
fi
# The CPU of the stream alone: counted from when the server may start.
before=$(ticks "$pid")
touch "$work/go"
wait "$srv"
after=$(ticks "$pid")
rss=$(awk '/VmHWM/ {print $2}' "/proc/$pid/status")
kill "$pid" 2>/dev/null || true
wait "$pid" 2>/dev/null || true
[ "$client" != irssi ] || tmux_kill
hz=$(getconf CLK_TCK)
read -r secs n _ <"$work/result"
awk -v name="$client" -v c="$channels" -v s="$secs" -v n="$n" -v t=$((after - before)) -v hz="$hz" -v rss="$rss" \
  'BEGIN {printf "%-8s %-24s %d lines in %.3f s: %8.0f lines/s, CPU %.2f s, peak RSS %d KiB\n", name, c, n, s, n / s, t / hz, rss}'
R

export work server lines zpel root
run() { "$ZARN_TESTS_DIR/xvfb-session.sh" -- bash "$work/one.sh" "$@"; }
echo "== $lines lines to #bench"
for channels in ${BENCH_CHANNELS:-"#bench" "#b1,#b2,#b3,#b4,#bench"}; do
  run zpel "$channels"
  if command -v weechat-headless >/dev/null; then
    run weechat "$channels"
  fi
  if command -v irssi >/dev/null && command -v tmux >/dev/null; then
    run irssi "$channels"
  fi
done
command -v weechat-headless >/dev/null || echo "weechat-headless missing (install.sh bench): no weechat figures"
command -v irssi >/dev/null && command -v tmux >/dev/null || echo "irssi or tmux missing (install.sh bench): no irssi figures"
