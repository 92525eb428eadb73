#!/usr/bin/env bash
# dimvane on a private X display with the simulated DAC (no real port I/O):
# both ends of the scale, entry 255 untouched, restore on Quit only (a kill
# by the window manager or a signal leaves the last level); refused port
# permissions.
DIMVANE=$1
XSTUB=$2
if [ "${DIMVANE_IN_X:-}" != 1 ]; then
  DIMVANE_IN_X=1 exec bash "$ZARN_TESTS_DIR/xvfb-session.sh" -- bash "$0" "$@"
fi
set -u
source "$ZARN_TESTS_DIR/xlib.sh"
source "$ZARN_TESTS_DIR/check.sh"
T=$(mktemp -d)
dpid=""
cleanup() { [ -n "$dpid" ] && kill "$dpid" 2>/dev/null; rm -rf "$T"; }
trap cleanup EXIT

# Entry 1 is full white, so its red value shows the level written last.
for i in $(seq 0 255); do
  case $i in
    1) echo "63 63 63" ;;
    255) echo "10 20 30" ;;
    *) echo "$((i % 64)) $(((i * 7) % 64)) $((63 - i % 64))" ;;
  esac
done >"$T/saved"
export DIMVANE_SIM_PALETTE=$T/palette

scaled() { awk -v L="$1" 'NR <= 255 { print int($1*L/63), int($2*L/63), int($3*L/63); next } { print }' "$T/saved"; }
level() { sed -n 2p "$T/palette" | cut -d' ' -f1; }
wait_level() { for _ in $(seq 1 100); do [ "$(level)" = "$1" ] && return 0; sleep 0.05; done; return 1; }
wait_gone() {
  drc=timeout
  for _ in $(seq 1 100); do
    if ! kill -0 "$dpid" 2>/dev/null; then drc=0; wait "$dpid" || drc=$?; dpid=""; return 0; fi
    sleep 0.05
  done
  return 1
}

# start: sets win, sb_x sb_y sb_w (scrollbar), q_x q_y (Quit button)
start() {
  [ -n "$dpid" ] && { kill "$dpid"; wait "$dpid"; dpid=""; }
  cp "$T/saved" "$T/palette"
  "$DIMVANE" 2>"$T/err" &
  dpid=$!
  win=$(x_wait_window dimvane 10) || { fail "no dimvane window"; return 1; }
  # Each child line ends in "WxH+x+y  +absx+absy".  The form's 200x20 child
  # is the scrollbar; the one lowest down is Quit.
  xwininfo -tree -id "$win" | grep -oE '[0-9]+x[0-9]+\+[0-9]+\+[0-9]+ +\+[0-9]+\+[0-9]+$' |
    tr 'x+' '  ' >"$T/geom"
  read -r sb_w _ _ _ sb_x sb_y < <(awk '$1 == 200 && $2 == 20' "$T/geom")
  read -r q_x q_y < <(awk '$3 == 4 && $6 > y { y = $6; x = $5 } END { print x, y }' "$T/geom")
  # The value label: second from the left in the top row.
  value_win=$(xwininfo -tree -id "$win" | awk '/\(has no name\)/ && $0 ~ /\+[0-9]+\+4  / {
      split($4, g, "+"); print g[2], $1 }' | sort -n | sed -n 2p | cut -d' ' -f2)
}
# label_pixels: a digest of what the value label shows
label_pixels() { xwd -id "$value_win" -silent | convert xwd:- rgb:- | md5sum; }
jump_to() { # FRACTION-PIXEL: middle click at that pixel of the scrollbar
  xdotool mousemove $((sb_x + $1)) $((sb_y + 10)) click 2
}

# --- both ends of the scale
start
expect_eq "palette untouched at start" "$(cat "$T/palette")" "$(cat "$T/saved")"
at_start=$(label_pixels)
jump_to 0
wait_level 1 || fail "far left did not set level 1 (level $(level))"
[ "$(label_pixels)" != "$at_start" ] || fail "the value label did not change at level 1"
expect_eq "level 1 palette" "$(cat "$T/palette")" "$(scaled 1)"
expect_eq "entry 255 at level 1" "$(sed -n 256p "$T/palette")" "10 20 30"
jump_to $((sb_w - 1))
wait_level 63 || fail "far right did not set level 63 (level $(level))"
expect_eq "level 63 palette is the saved one" "$(cat "$T/palette")" "$(cat "$T/saved")"
# The start shows the same "063" that level 63 shows.
expect_eq "start level label" "$(label_pixels)" "$at_start"
jump_to $((sb_w / 2))
wait_level 32 || fail "middle did not set level 32 (level $(level))"
# --- Quit restores
jump_to 0
wait_level 1
xdotool mousemove $((q_x + 5)) $((q_y + 5)) click 1
wait_gone || fail "Quit did not end dimvane"
expect_eq "Quit status" "$drc" 0
expect_eq "Quit restores" "$(cat "$T/palette")" "$(cat "$T/saved")"

# --- ended by the window manager or by a signal: the screen stays at its
# last level.  The window manager sends the close request to a client that
# takes it, and kills the others.
start
jump_to 0
wait_level 1
if xprop -id "$win" WM_PROTOCOLS | grep -q WM_DELETE_WINDOW; then
  "$XSTUB" delete "$win"
else
  xdotool windowkill "$win"
fi
wait_gone || fail "the window manager's kill did not end dimvane"
expect_eq "killed by the window manager keeps level 1" "$(cat "$T/palette")" "$(scaled 1)"
# (A job started with "&" ignores SIGINT, so that one is left out.)
for sig in TERM HUP; do
  start
  jump_to 0
  wait_level 1
  kill -"$sig" "$dpid"
  wait_gone || fail "SIG$sig did not end dimvane"
  expect_eq "SIG$sig keeps level 1" "$(cat "$T/palette")" "$(scaled 1)"
  expect_eq "SIG$sig status" "$drc" $((128 + $(kill -l "$sig")))
done

# --- refused port permissions, for each of the three ports
for port in 3c7 3c8 3c9; do
  rc=0; err=$(DIMVANE_SIM_DENY=$port "$DIMVANE" 2>&1) || rc=$?
  expect_eq "port $port refused: status" "$rc" 1
  expect_eq "port $port refused: message" "$err" "Error: can't set i/o permissions"
done

# --- installed set-user-id root and started by another user: the rights are
# given up once the ports are open.  Runs in a private root (the copy with the
# set-user-id bit lands in its throw-away /usr/local/bin).
if [ "$(id -u)" = 0 ] && command -v setpriv >/dev/null; then
  chmod 755 "$T"
  cat >"$T/suid.sh" <<SUID
set -u
source "$ZARN_TESTS_DIR/xlib.sh"
install -m 4755 -o root -g root "$DIMVANE" /usr/local/bin/dimvane
setpriv --reuid=65534 --regid=65534 --clear-groups /usr/local/bin/dimvane 2>"$T/suid.err" &
pid=\$!
x_wait_window dimvane 10 >/dev/null || cat "$T/suid.err" >&2
grep -E '^(Uid|Gid):' /proc/\$pid/status | tr -s '\t ' ' '
kill \$pid
SUID
  ids=$(bash "$ZARN_TESTS_DIR/private-root.sh" -b /tmp/.X11-unix -b "$T" -- bash "$T/suid.sh")
  expect_eq "set-user-id rights given up" "$ids" "Uid: 65534 65534 65534 65534
Gid: 65534 65534 65534 65534"
fi

finish
