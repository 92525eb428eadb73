#!/usr/bin/env bash
# ravtel on the simulated card inside an X session: the construction
# requests, the overlay placed on the widget aligned to 4, a clip for a
# window above it, the overlay off while unmapped, the screen saver held
# off, the simulator's test picture in the overlay, the title picture with
# capture off, and a clean close.
# usage: screen_test.sh RAVTEL LIBDEVSIM XDELETE DEPTH
set -uo pipefail
source "$ZARN_TESTS_DIR/check.sh"
source "$ZARN_TESTS_DIR/xlib.sh"
ravtel=$1 devsim=$2 xdelete=$3 depth=$4
source "$ZARN_TESTS_DIR/devsim.sh"
devsim_preload "$devsim" || exit 1

dir=$(mktemp -d -t ravtel_screen.XXXXXX)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
  wait 2>/dev/null
  rm -rf "$dir"
}
trap cleanup EXIT
mkdir -m 700 "$dir/run"
export HOME=$dir XDG_CONFIG_HOME=$dir/config XDG_RUNTIME_DIR=$dir/run
export DEVSIM_MAP=/dev/video DEVSIM_TRACE=$dir/trace
# Qt unloads its platform plugins before the leak check runs, so what they
# keep cannot be told from the viewer's own; the unit tests check leaks.
export ASAN_OPTIONS=${ASAN_OPTIONS:-}:verify_asan_link_order=0:detect_leaks=0

traced() { grep -q -- "$1" "$dir/trace" 2>/dev/null; }
last_capture() { grep 'VIDIOCCAPTURE' "$dir/trace" | tail -n1 | grep -q "value=$1"; }
saver_timeout() { xset q | grep -q "timeout:  $1 "; }
pixel() { xwd -root -silent | convert xwd:- -crop "1x1+$1+$2" -depth 8 txt:- | tail -n1 | grep -o '#[0-9A-F]\{6\}'; }

# The picture alone fills the window: no bars, and no welcome question.
start() {
  : >"$dir/trace"
  mkdir -p "$dir/config"
  printf '[CONFIG__config]\nog_first_time=0\n[CONFIG__behaviour]\nol_menubar=0\nol_toolbar=0\nol_statusbar=0\n' \
    >"$dir/config/ravtelrc"
  LD_PRELOAD=$DEVSIM_PRELOAD "$ravtel" -geometry 400x300+5+7 "$@" >"$dir/out" 2>&1 &
  rpid=$!
  pids+=("$rpid")
  win=$(x_wait_window 'Ravtel - .*' 20) || { fail "no window"; cat "$dir/out" >&2; finish; }
}

close() {
  "$xdelete" "$win"
  local i
  for ((i = 0; i < 200; i++)); do kill -0 "$rpid" 2>/dev/null || break; sleep 0.05; done
  kill -0 "$rpid" 2>/dev/null && { fail "still running after the close request"; kill "$rpid"; }
  wait "$rpid"
  expect_eq "exit status after closing" "$?" 0
}

case $depth in
  8) palette=2 ;; 15) palette=6 ;; 16) palette=3 ;; *) palette=5 ;;
esac

# --- capture on
start
x_wait_until 10 last_capture 1 || fail "capture never switched on"
expect_eq "construction requests" \
  "$(head -n 14 "$dir/trace" | awk '{print $2}' | tr '\n' ' ')" \
  "VIDIOCCAPTURE VIDIOCGCAP VIDIOCGCHAN VIDIOCGCHAN VIDIOCSCHAN VIDIOCGAUDIO VIDIOCSAUDIO VIDIOCGTUNER VIDIOCGWIN VIDIOCGPICT VIDIOCGFBUF VIDIOCSPICT VIDIOCGMBUF VIDIOCCAPTURE "
expect_eq "overlay palette for depth $depth" \
  "$(sed -n 12p "$dir/trace" | grep -o 'palette=[0-9]*')" "palette=$palette"
# The widget sits at (5,7), 400x300: the overlay starts on the next
# multiple of 4 and loses what it moved by.
x_wait_until 10 traced 'VIDIOCSWIN x=8 y=8 width=396 height=296 .*clipcount=0' ||
  fail "overlay not placed at 8,8 396x296"
x_wait_until 5 saver_timeout 0 || fail "screen saver still on: $(xset q | grep timeout)"
# The simulator's overlay fills the rectangle with its moving test picture:
# the centre pixel has its colour for some frame (rows come in bands of 8).
test_picture() {
  python3 - "$(pixel 206 156)" "$1" <<'PY'
import sys
rgb, depth = sys.argv[1], int(sys.argv[2])
got = [int(rgb[i:i + 2], 16) for i in (1, 3, 5)] if rgb.startswith("#") else None
tol = 0 if depth == 24 else 8
x, y = 198, 144
sys.exit(0 if got and any(all(abs(g - w) <= tol for g, w in zip(got, (
    (x + 5 * n) % 256, (y + 3 * n) % 256, ((x + y) // 2 + 7 * n) % 256))) for n in range(256)) else 1)
PY
}
# (Looked for on the 16- and 24-bit screens; Xvfb's 15-bit one shows none.)
case $depth in
16 | 24)
  x_wait_until 10 test_picture "$depth" || fail "no test picture in the overlay: centre $(pixel 206 156)"
  [ -z "${ZARN_SCREENSHOT_DIR:-}" ] || x_screenshot "$ZARN_SCREENSHOT_DIR/ravtel_tv_screen_$depth.png"
  ;;
esac

# A window stacked above: moving the TV window to (9,11) puts the overlay
# at (12,12) with one clip for the window, in overlay coordinates and with
# its border.
xlogo -geometry 100x100+50+50 &
lpid=$!
pids+=("$lpid")
x_wait_window xlogo 10 >/dev/null || fail "no xlogo"
xdotool windowmove "$win" 9 11
x_wait_until 10 traced 'VIDIOCSWIN x=12 y=12 width=396 height=296 .*clipcount=1 clip=38,38,102,102$' ||
  fail "no clip for the window above"
kill "$lpid"
wait "$lpid" 2>/dev/null
x_wait_no_window xlogo 10 || fail "xlogo stays"
xdotool windowmove "$win" 5 7
x_wait_until 10 traced 'VIDIOCSWIN x=8 y=8 width=396 height=296 .*clipcount=0$' ||
  fail "clip stays after the window went"

xdotool windowunmap "$win"
x_wait_until 10 last_capture 0 || fail "overlay still on while unmapped"
xdotool windowmap "$win"
x_wait_until 10 last_capture 1 || fail "overlay not back on when mapped"

close
expect_eq "requests at the end" "$(tail -n 2 "$dir/trace" | awk '{print $2}' | tr '\n' ' ')" \
  "VIDIOCSAUDIO VIDIOCCAPTURE "
expect_eq "capture off at the end" "$(tail -n 1 "$dir/trace" | awk '{print $3}')" "value=0"
grep -q '^version=704' "$dir/config/ravtelrc" || fail "ravtelrc not written"
saver_timeout 600 || fail "screen saver not restored: $(xset q | grep timeout)"

# --- capture off: the title picture, centred on black, and no overlay
start --capture off
# Qt 5 paints nothing on 8-bit visuals, so the picture is looked for only
# on the deeper ones.
[ "$depth" = 8 ] || x_wait_until 10 bash -c "[ \"\$(xwd -root -silent | convert xwd:- -crop 1x1+205+157 -depth 8 txt:- | tail -n1 | grep -o '#[0-9A-F]\{6\}')\" != '#000000' ]" ||
  fail "no title picture in the middle"
[ "$depth" = 8 ] || expect_eq "black beside the title" "$(pixel 20 20)" "#000000"
x_screenshot "$dir/title.png"
traced 'VIDIOCSWIN' && fail "overlay window set with capture off"
traced 'VIDIOCCAPTURE value=1' && fail "capture switched on"
close

# --- a device that does not open is fatal
LD_PRELOAD=$DEVSIM_PRELOAD "$ravtel" --device /dev/no-such-card >"$dir/out" 2>&1
expect_eq "status for a missing device" "$?" 1
grep -qx 'Fatal: v4lx: Error opening v4lx device /dev/no-such-card: No such file or directory in ::v4lxif' \
  "$dir/out" || { fail "no fatal message"; cat "$dir/out" >&2; }

finish
