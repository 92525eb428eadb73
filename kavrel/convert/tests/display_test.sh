#!/usr/bin/env bash
# The window writers X8, X16 and X24 under Xvfb at depths 8, 16 and 24 (also
# without MIT-SHM), ended by q, Q or the window manager's close; the
# text-art writer through aalib's stdout driver.
#   display_test.sh KAVRELCONVERT                (the test)
#   display_test.sh KAVRELCONVERT inner CASE     (inside an X session)
CONVERT=$1
set -u
source "$ZARN_TESTS_DIR/check.sh"
TITLE='kavrelgrab 0\.15\.2 \[1999-03-16\]'
me=$(cd "$(dirname "$0")" && pwd)/$(basename "$0")

# frame FILE W H LEFT RIGHT: one raw frame, its left half pixels of the
# bytes LEFT (comma-separated), its right half of RIGHT
frame() {
  python3 - "$@" <<'PY'
import sys
name, w, h = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
left = bytes(int(b, 0) for b in sys.argv[4].split(","))
right = bytes(int(b, 0) for b in sys.argv[5].split(","))
row = left * (w // 2) + right * (w - w // 2)
open(name, "wb").write(row * h)
PY
}

# pixel PNG X Y: "#RRGGBB" of one pixel of a screenshot
pixel() { convert "$1" -crop "1x1+$2+$3" -depth 8 txt:- | tail -1 | grep -o '#[0-9A-F]\{6\}'; }

# Inside the session: start the writer, check the picture, end it by CASE's way.
inner() {
  source "$ZARN_TESTS_DIR/xlib.sh"
  local fmt=$1 in=$2 left=$3 right=$4 how=$5
  "$CONVERT" -d d -w 64 -i "$in" -s in_%04d.raw -o "$fmt" -t -l 2000 -m 20 \
    >"$T/out" 2>"$T/err" </dev/null &
  local pid=$!
  local win
  win=$(x_wait_window "$TITLE" 10) || { fail "$fmt: no window"; kill "$pid"; return; }
  [ "$how" = wm ] || expect_eq "$fmt window size" "$(xwininfo -id "$win" | awk '/Width:|Height:/ {printf "%s ", $2}')" "64 48 "
  shot_ok() {
    x_screenshot "$T/shot.png" "$win" && [ "$(pixel "$T/shot.png" 5 20)" = "$left" ] &&
      [ "$(pixel "$T/shot.png" 60 20)" = "$right" ]
  }
  x_wait_until 10 shot_ok || fail "$fmt picture: $(pixel "$T/shot.png" 5 20) $(pixel "$T/shot.png" 60 20)"
  case $how in
    keys)
      xdotool windowfocus --sync "$win"
      xdotool key x space
      kill -0 "$pid" 2>/dev/null || fail "$fmt: other keys end the run"
      xdotool key "$KEY"
      ;;
    wm) xdotool windowfocus --sync "$win" key alt+F4 ;;
  esac
  local rc=0 i
  for ((i = 0; i < 100; i++)); do kill -0 "$pid" 2>/dev/null || break; sleep 0.05; done
  kill -0 "$pid" 2>/dev/null && { fail "$fmt: $how did not end the run"; kill "$pid"; }
  wait "$pid" || rc=$?
  expect_eq "$fmt ended by $how: status" "$rc" 0
  grep -qxF "displaying frame [-1]" "$T/out" || fail "$fmt first progress: $(head -2 "$T/out")"
}

if [ "${2:-}" = inner ]; then
  T=$PWD
  shift 2
  inner "$@"
  finish
fi

T=$(mktemp -d)
trap 'rm -rf "$T"' EXIT
cd "$T" || exit 1
SESSION="$ZARN_TESTS_DIR/xvfb-session.sh"

# Depth 8: cube entries 16 and 240 are black and white; depth 16: RGB16
# words for red and blue; depth 24: Xvfb keeps 4 bytes a pixel, which the
# 3-byte frame is spread into.  Keys: x and space are ignored, q or Q ends; mwm's close ends.
while read -r depth fmt in left right l r how key extra; do
  frame in_0000.raw 64 48 "$l" "$r"
  rc=0
  # shellcheck disable=SC2086
  KEY=$key bash "$SESSION" --size "320x240x$depth" $extra -- bash "$me" "$CONVERT" inner "$fmt" "$in" "$left" "$right" "$how" \
    >"$T/session" 2>&1 || rc=$?
  expect_eq "depth $depth $fmt $how" "$rc" 0
  [ "$rc" = 0 ] || cat "$T/session" >&2
  notices=$(grep -c "^Shared memory unavailable, using regular images$" "$T/err")
  case $extra in
    *MIT-SHM*) expect_eq "depth $depth without MIT-SHM: one notice" "$notices" 1 ;;
    *) expect_eq "depth $depth shared memory used" "$notices" 0 ;;
  esac
done <<'TABLE'
8 X8 raw8 #000000 #FFFFFF 16 240 keys q
16 X16 raw16 #FF0000 #0000FF 0x00,0xF8 0x1F,0x00 keys Q
24 X24 raw24 #FF0000 #0000FF 0x00,0x00,0xFF 0xFF,0x00,0x00 keys q
24 X24 raw24 #FF0000 #0000FF 0x00,0x00,0xFF 0xFF,0x00,0x00 keys q --xvfb -extension --xvfb MIT-SHM
16 X16 raw16 #FF0000 #0000FF 0x00,0xF8 0x1F,0x00 wm - --wm
TABLE

# No display: the open fails before the first frame.
frame in_0000.raw 64 48 16 16
rc=0
env -u DISPLAY "$CONVERT" -d d -w 64 -i raw8 -s in_%04d.raw -o X8 -t -l 5 >"$T/out" 2>"$T/err" </dev/null || rc=$?
expect_eq "no display status" "$rc" 1
grep -qF "$CONVERT error: open display failed" "$T/err" || fail "no display: $(cat "$T/err")"
grep -q "displaying" "$T/out" && fail "no display: a frame was shown"

# Text art: aalib's stdout driver prints each frame as a text screen; a
# frame wider than aalib's image is cropped to it, not overrun.
while read -r w l r want; do
  h=$((w * 3 / 4))
  frame body "$w" "$h" "$l" "$r"
  { printf 'P5\n%d %d\n255\n' "$w" "$h"; cat body; } >in_0000.raw
  rc=0
  AAOPTS="-driver stdout" "$CONVERT" -d q -w "$w" -i pgm -s in_%04d.raw -o term -t -l 2 \
    >"$T/art" 2>"$T/err" </dev/null || rc=$?
  expect_eq "term $w status" "$rc" 0
  line=$(grep -m1 -v '^ *$' "$T/art" || true)
  # shellcheck disable=SC2254
  case "$line" in $want) ;; *) fail "term $w art: '$line'" ;; esac
done <<'TABLE'
64 0 255 [[:space:]]*[![:space:]]*
768 255 0 [![:space:]]*
TABLE

finish
