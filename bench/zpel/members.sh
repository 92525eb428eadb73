#!/usr/bin/env bash
# Memory of a large channel: the whole zpel program (under Xvfb, logged in
# with xdotool) beside irssi (in tmux), each put into #big by a canned
# server with a NAMES reply of MEMBERS nicks (default 10,003), then, once
# the size after the join is taken, REFRESHES more full NAMES replies
# (default 60, the refreshes of 5 hours at zpel's pace, or of 10 minutes at
# the old one); the resident set (VmRSS) before the join, after it and after
# the refreshes (with SMAPS=1 also the largest mappings after the join), and
# each after-join figure over irssi's.  Beside them the floor: zpel_qt_floor, a Qt
# program that shows only windows of the sizes zpel shows after the join,
# filled with text, on the same X server.  Needs the build tree (BUILD,
# default ./build), Xvfb, xdotool, tmux and irssi (install.sh bench).
set -euo pipefail
source "$(dirname "$0")/program_work.sh"
server=$root/bench/zpel/members_server.py
floor=$build/bench/zpel/zpel_qt_floor
members=${MEMBERS:-10003}
refreshes=${REFRESHES:-60}

cat >"$work/one.sh" <<'R'
# one.sh CLIENT: one run; prints the three resident sizes.
set -euo pipefail
client=$1
. "$ZARN_TESTS_DIR/xlib.sh"
. "$root/zpel/irc/tests/zpel_x_steps.sh"
c=$work/control.$client
rm -rf "$c" "$work/port"
mkdir "$c"
python3 "$server" "$work/port" "$members" "$refreshes" "$c" &
srv=$!
x_wait_until 20 test -s "$work/port"
port=$(cat "$work/port")
rss() { awk '/VmRSS/ {print $2}' "/proc/$1/status"; }
if [ "$client" = zpel ]; then
  printf 'Bench:Land::Town:127.0.0.1:%s\n' "$port" >"$work/.servers"
  (cd "$work" && exec "$zpel" >"$work/zpel.out" 2>&1) &
  pid=$!
  zpel_register bench
else
  mkdir -p "$work/irssi"
  printf 'settings = { core = { real_name = "bench"; user_name = "bench"; nick = "bench"; }; };\n' \
    >"$work/irssi/config"
  TMUX_DIR=$work
  . "$ZARN_TESTS_DIR/tmux.sh"
  tmux_start 120 40 "irssi --home=$work/irssi -n bench -c 127.0.0.1 -p $port"
  x_wait_until 20 pgrep -f "^irssi --home=$work/irssi" >/dev/null
  pid=$(pgrep -f "^irssi --home=$work/irssi" | head -1)
fi
x_wait_until 60 test -e "$c/registered"
# Settled after registration: the windows drawn, the first replies read.
sleep 2
before=$(rss "$pid")
touch "$c/join"
x_wait_until 120 test -e "$c/joined"
sleep 2
joined=$(rss "$pid")
# SMAPS=1: where the resident set after the join lies, the largest mappings
# first (libraries, heap, the X server's shared images, fonts).
if [ -n "${SMAPS:-}" ]; then
  grep -E '^(Rss|Anonymous|Shared_Clean|Private_Dirty):' "/proc/$pid/smaps_rollup" | tr -s ' ' | paste -sd' ' | sed "s/^/$client after join: /"
  awk '/^[0-9a-f]+-[0-9a-f]+ / {name = NF > 5 ? $6 : "[anon]"} /^Rss:/ {rss[name] += $2}
    END {for (n in rss) if (rss[n] >= 400) printf "  %7d KiB %s\n", rss[n], n}' "/proc/$pid/smaps" | sort -rn
fi
if [ "$client" = zpel ]; then
  sizes=()
  for w in $(xdotool search --onlyvisible --class zpel); do
    eval "$(xdotool getwindowgeometry --shell "$w")"
    sizes+=("${WIDTH}x$HEIGHT")
  done
fi
touch "$c/refresh"
x_wait_until 600 test -e "$c/refreshed"
sleep 2
after=$(rss "$pid")
kill "$pid" 2>/dev/null || true
[ "$client" = zpel ] || { tmux_capture >"$work/irssi.screen"; tmux_kill; }
wait "$srv" 2>/dev/null || true
printf '%-6s before join %7d KiB, after join %7d KiB (+%d), after %d refreshes %7d KiB (+%d)\n' \
  "$client" "$before" "$joined" $((joined - before)) "$refreshes" "$after" $((after - joined))
echo "$joined" >"$work/joined.$client"
if [ "$client" = zpel ]; then
  least=$("$floor" "${sizes[@]}")
  echo "$least" >"$work/joined.floor"
  printf 'Qt floor, %d windows (%s): %7d KiB; zpel after join is %d KiB over it\n' \
    "${#sizes[@]}" "${sizes[*]}" "$least" $((joined - least))
fi
R
export work server members refreshes zpel root floor
echo "== #big with $members members"
"$ZARN_TESTS_DIR/xvfb-session.sh" -- bash "$work/one.sh" zpel
if command -v irssi >/dev/null && command -v tmux >/dev/null; then
  bash "$work/one.sh" irssi
else
  echo "irssi or tmux missing (install.sh bench): no side-by-side figures"
fi
if [ -s "$work/joined.irssi" ]; then
  irssi=$(cat "$work/joined.irssi")
  for who in zpel floor; do
    [ -s "$work/joined.$who" ] || continue
    awk -v a="$(cat "$work/joined.$who")" -v b="$irssi" -v w="$who" \
      'BEGIN {printf "after the join, %s / irssi: %.2fx\n", w, a / b}'
  done
fi
