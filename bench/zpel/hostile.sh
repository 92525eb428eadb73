#!/usr/bin/env bash
# A big channel and a hostile line through the whole zpel program (under
# Xvfb, driven with xdotool), beside a plain line: the server sends a
# NAMES reply of 10,000 nicks in 512-byte lines, or one PRIVMSG of 1 MiB,
# with the channel window open, and a PING behind it; the server times the
# PONG from the moment the last byte is out, the time after which a line the
# user types goes out too.  Target on an idle machine: within 50 ms of the
# line's arrival, as for the plain line.  Medians of ROUNDS (default 5).
# Needs the build tree (BUILD, default ./build), Xvfb and xdotool.
# TRACE=1 runs zpel under strace -tt and adds the program's own part: from
# the case's first bytes read off the socket to the PONG's send (strace
# slows the reads, so these figures are upper bounds).
set -euo pipefail
source "$(dirname "$0")/program_work.sh"
rounds=${ROUNDS:-5}

cat >"$work/one.sh" <<'R'
set -euo pipefail
. "$ZARN_TESTS_DIR/xlib.sh"
. "$root/zpel/irc/tests/zpel_x_steps.sh"
python3 "$root/bench/zpel/hostile_server.py" "$work/port" "$rounds" >"$work/result" 2>"$work/server.log" &
srv=$!
x_wait_until 20 test -s "$work/port"
printf 'Bench:Land::Town:127.0.0.1:%s\n' "$(cat "$work/port")" >"$work/.servers"
wrap=()
[ -n "${TRACE:-}" ] && wrap=(strace -tt -e trace=read,sendto -o "$work/trace")
(cd "$work" && exec "${wrap[@]}" "$zpel" >"$work/zpel.out" 2>&1) &
pid=$!
zpel_register zpelbench
m=$(x_wait_window "zPel- zpelbench" 5)
xdotool windowraise "$m"
x_menu_pick "$m" 27 11 40 59 "Channels & People"
d=$(x_wait_window "Channels & People" 5)
xdotool windowraise "$d"
x_click "$d" 474 40; xdotool key ctrl+a BackSpace; xdotool type --delay 10 "#bench"; xdotool key Return
x_wait_window "#bench" 10 >/dev/null
wait "$srv" || true
# Under strace the job is strace: its end would leave zpel running.
pkill -P "$pid" 2>/dev/null || true
kill "$pid" 2>/dev/null || true
wait "$pid" 2>/dev/null || true
R
export work root zpel rounds TRACE
"$ZARN_TESTS_DIR/xvfb-session.sh" -- bash "$work/one.sh" || { tail -5 "$work/server.log" >&2; exit 1; }
# report FILE WHAT: the median, minimum and maximum of each case.
report() {
  local c
  for c in plain names mib; do
    awk -v c="$c" '$1 == c {print $2}' "$1" | sort -n |
      awk -v c="$c" -v what="$2" '{v[NR] = $1} END {if (NR) printf "%-6s %s %6.1f ms (median of %d; min %.1f, max %.1f)\n", c, what, v[int((NR + 1) / 2)], NR, v[1], v[NR]; else print c ": no result"}'
  done
}
report "$work/result" "answered after"
if [ -n "${TRACE:-}" ]; then
  awk -f "$root/bench/zpel/pongs.awk" "$work/trace" >"$work/own"
  report "$work/own" "zpel's part"
fi
