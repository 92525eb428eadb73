#!/usr/bin/env bash
# ravtel's overlay under a window manager never paints over other
# programs' windows: at start it is placed only inside the window where the
# manager put it; every move of another window into, within and half out of
# the picture reaches the clip list, brings the window ravtel's repaint and
# its own pixels come back;
# a shrunk window leaves no picture on the desktop;
# with no settings file, while the first-start "Welcome" box is open, every
# window mapped or moved over the picture is in the one clip list; and full screen
# and back, again and again, leaves the window where it was.
# usage: overlay_stacking_test.sh RAVTEL LIBDEVSIM
set -uo pipefail
source "$ZARN_TESTS_DIR/check.sh"
source "$ZARN_TESTS_DIR/xlib.sh"
ravtel=$1 devsim=$2
source "$ZARN_TESTS_DIR/devsim.sh"
devsim_preload "$devsim" || exit 1

dir=$(mktemp -d)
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
export ASAN_OPTIONS=${ASAN_OPTIONS:-}:verify_asan_link_order=0:detect_leaks=0

pixel() { xwd -root -silent | convert xwd:- -crop "1x1+$1+$2" -depth 8 txt:- | tail -n1 | grep -o '#[0-9A-F]\{6\}'; }
last_capture() { grep 'VIDIOCCAPTURE' "$dir/trace" 2>/dev/null | tail -n1 | grep -q "value=$1"; }
# geometry ID: "x y w h" of a window's inside, in root coordinates
geometry() {
  xwininfo -id "$1" | awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF}
    /^ *Width:/ {w=$NF} /^ *Height:/ {h=$NF} END {print x, y, w, h}'
}
# a solid red window named NAME with this geometry; its id in rid
red_window() {
  xlogo -name "$1" -bg '#ff0000' -fg '#ff0000' -geometry "$2" &
  pids+=("$!")
  rid=$(x_wait_window "$1" 10)
}
is_red() { [ "$(pixel "$1" "$2")" = "#FF0000" ]; }
# clipped X Y [X Y]...: the last overlay window has a clip over each of these root points
clipped() {
  grep 'VIDIOCSWIN' "$dir/trace" | tail -n1 | python3 -c '
import re, sys
line, pts = sys.stdin.read(), list(map(int, sys.argv[1:]))
f = dict(re.findall(r"(\w+)=(\S+)", line))
ox, oy = int(f["x"]), int(f["y"])
clips = [tuple(map(int, c.split(","))) for c in re.findall(r"clip=(\S+)", line)]
inside = lambda px, py: any(c[0] <= px - ox < c[0] + c[2] and c[1] <= py - oy < c[1] + c[3] for c in clips)
sys.exit(0 if all(inside(pts[i], pts[i + 1]) for i in range(0, len(pts), 2)) else 1)' "$@"
}
# centres ID...: the root points at the middle of each window ID
centres() {
  local w g
  for w in "$@"; do
    read -r -a g <<<"$(geometry "$w")"
    echo $((g[0] + g[2] / 2)) $((g[1] + g[3] / 2))
  done
}
# clips_hold ID...: the one last clip list covers the centre of every window ID
clips_hold() {
  local pts
  read -r -a pts <<<"$(centres "$@" | tr '\n' ' ')"
  clipped "${pts[@]}"
}
# shows_own ID: the centre of window ID both clipped and its own red again
shows_own() {
  local c
  read -r -a c <<<"$(centres "$1")"
  clipped "${c[@]}" && is_red "${c[@]}"
}
# last_overlay_inside X Y W H: the last overlay window lies inside this rectangle
last_overlay_inside() {
  grep 'VIDIOCSWIN' "$dir/trace" | tail -n1 | python3 -c '
import re, sys
f = dict(re.findall(r"(\w+)=(\S+)", sys.stdin.read()))
ax, ay, aw, ah = map(int, sys.argv[1:5])
x, y, w, h = (int(f[k]) for k in ("x", "y", "width", "height"))
sys.exit(0 if ax <= x and ay <= y and x + w <= ax + aw and y + h <= ay + ah else 1)' "$@"
}

start_ravtel() { # CONFIG-LINES (none: no settings file at all)
  : >"$dir/trace"
  rm -rf "$dir/config"
  mkdir -p "$dir/config"
  [ $# -eq 0 ] || printf '%s\n' "$@" >"$dir/config/ravtelrc"
  LD_PRELOAD=$DEVSIM_PRELOAD "$ravtel" -geometry 400x300+300+200 >"$dir/out" 2>&1 &
  rpid=$!
  pids+=("$rpid")
  win=$(x_wait_window 'Ravtel - .*' 20) || { fail "no window"; cat "$dir/out" >&2; finish; }
  x_wait_until 10 last_capture 1 || fail "capture never switched on"
}
plain='[CONFIG__config]
og_first_time=0
[CONFIG__behaviour]
ol_menubar=0
ol_toolbar=0
ol_statusbar=0'

# --- start: the overlay stays inside the window the manager placed
red_window below 200x150+0+0 || fail "no plain window"
desktop=$(pixel 1000 700) # far from every window the test makes
below=$rid
start_ravtel "$plain"
read -r -a g <<<"$(geometry "$win")"
python3 - "$dir/trace" "${g[@]}" <<'PY' || fail "overlay outside ravtel's window (${g[*]}): $(grep VIDIOCSWIN "$dir/trace" | head -3)"
import re, sys
ax, ay, aw, ah = map(int, sys.argv[2:6])
bad = []
for line in open(sys.argv[1]):
    if "VIDIOCSWIN" not in line: continue
    f = dict(re.findall(r"(\w+)=(\S+)", line))
    x, y, w, h = (int(f[k]) for k in ("x", "y", "width", "height"))
    if x < ax or y < ay or x + w > ax + aw or y + h > ay + ah: bad.append(line.strip())
sys.exit(1 if bad else 0)
PY
read -r -a b <<<"$(geometry "$below")"
sleep "$(zarn_wait 1)"
is_red $((b[0] + b[2] / 2)) $((b[1] + b[3] / 2)) || fail "the plain window is painted over after 1 s"

# --- moves of a window above: into, within and half out of the picture.
# A moved window keeps its pixels (the server copies them along), so
# whatever the picture painted on it before its clip came moves with it and
# only ravtel's repaint mends it: each move must bring the window an expose.
red_window above 80x60+20+500 || fail "no moving window"
above=$rid
# (the logo fills the shell window: the exposes are its own)
logo=$(xwininfo -children -id "$above" | awk '/^ +0x/ {print $1; exit}')
stdbuf -oL xev -id "$logo" -event expose >"$dir/exposes" 2>/dev/null &
pids+=("$!")
exposes() { grep -c '^Expose event' "$dir/exposes"; }
exposed_since() { [ "$(exposes)" -gt "$1" ]; }
# the watcher is listening once a repaint of our own reaches it
watching() {
  local a
  read -r -a a <<<"$(geometry "$above")"
  xrefresh -geometry "${a[2]}x${a[3]}+${a[0]}+${a[1]}" && exposed_since 0
}
x_wait_until 10 watching || fail "no expose watcher"
while read -r name dx dy; do
  seen=$(exposes)
  xdotool windowmove --sync "$above" $((g[0] + dx)) $((g[1] + dy)) 2>/dev/null ||
    xdotool windowmove "$above" $((g[0] + dx)) $((g[1] + dy))
  x_wait_until 10 shows_own "$above" || fail "$name: no clip or painted over: $(grep VIDIOCSWIN "$dir/trace" | tail -n1)"
  x_wait_until 10 exposed_since "$seen" || fail "$name: the moved window was never repainted"
done <<'EOF'
into 60 60
within 200 150
half-out 330 100
within-again 120 40
EOF
# --- full screen and back three times: the window stays where it was
framed() { xwininfo -id "$win" -frame | awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF} END {print x, y}'; }
at_start=$(framed)
back_at() { [ "$(geometry "$win")" = "${g[*]}" ]; }
for round in 1 2 3; do
  xdotool windowactivate --sync "$win" 2>/dev/null || xdotool windowfocus "$win"
  xdotool key --window "$win" f
  x_wait_until 10 bash -c "[ \"\$(xwininfo -id $win | awk '/^ *Width:/ {print \$NF}')\" != ${g[2]} ]" ||
    fail "round $round: no full screen"
  xdotool key --window "$win" f
  x_wait_until 10 back_at || fail "round $round: back at $(geometry "$win") for ${g[*]}"
done
expect_eq "frame after three full-screen round trips" "$(framed)" "$at_start"
# --- shrunk, the window leaves desktop where the picture was: whatever the
# picture painted there before the overlay shrank is repainted
shown_desktop() { [ "$(pixel "$1" "$2")" = "$desktop" ]; }
xdotool windowsize --sync "$win" 200 150 2>/dev/null || xdotool windowsize "$win" 200 150
x_wait_until 10 shown_desktop $((g[0] + g[2] - 20)) $((g[1] + g[3] - 20)) ||
  fail "shrunk: the picture stays on the desktop: $(pixel $((g[0] + g[2] - 20)) $((g[1] + g[3] - 20)))"

kill "$rpid"
wait "$rpid" 2>/dev/null
kill "${pids[@]}" 2>/dev/null
wait 2>/dev/null
pids=()

# --- the first-start box, with no settings file at all: while it is open,
# each window mapped over the picture (below the box, which sits over the
# picture's upper part) and a move of one of them reach the one clip list
# the device holds
start_ravtel
x_wait_window 'Ravtel' 10 >/dev/null || fail "no welcome box"
read -r -a g <<<"$(geometry "$win")"
# the picture's place once the window is laid out: the last overlay window
x_wait_until 10 last_overlay_inside "${g[@]}" || fail "overlay outside the window: $(grep VIDIOCSWIN "$dir/trace" | tail -n1)"
read -r -a o <<<"$(grep VIDIOCSWIN "$dir/trace" | tail -n1 | sed 's/.* x=\([0-9]*\) y=\([0-9]*\) width=\([0-9]*\) height=\([0-9]*\).*/\1 \2 \3 \4/')"
red_window one 60x50+$((o[0] + 20))+$((o[1] + o[3] - 70)) || fail "no first window"
one=$rid
x_wait_until 10 clips_hold "$one" ||
  fail "under the box, one window: no clip: $(grep VIDIOCSWIN "$dir/trace" | tail -n1)"
red_window two 60x50+$((o[0] + o[2] - 90))+$((o[1] + o[3] - 70)) || fail "no second window"
two=$rid
x_wait_until 10 clips_hold "$one" "$two" ||
  fail "under the box, two windows: not both clipped: $(grep VIDIOCSWIN "$dir/trace" | tail -n1)"
xdotool windowmove --sync "$one" $((o[0] + o[2] / 2 - 30)) $((o[1] + o[3] - 80)) 2>/dev/null ||
  xdotool windowmove "$one" $((o[0] + o[2] / 2 - 30)) $((o[1] + o[3] - 80))
x_wait_until 10 clips_hold "$one" "$two" ||
  fail "under the box, one moved: not both clipped: $(grep VIDIOCSWIN "$dir/trace" | tail -n1)"

finish
