#!/usr/bin/env bash
# kavrelgrab's window on the user's path: an unpaced 640x480 raw24 grab of
# FRAMES frames from the simulated card to tmpfs, started with Run! and timed
# to the caption "kavrelgrab done", beside ffmpeg writing the same frames
# from devsim-frames; then Abort to "kavrelgrab done". Runs in its own Xvfb.
# usage: grabgui_vs_ffmpeg.sh [BUILD_DIR] [FRAMES] [RUNS]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build}
frames=${2:-500}
runs=${3:-5}
if [ -z "${GRABGUI_BENCH_INNER:-}" ]; then
  export GRABGUI_BENCH_INNER=1 ZARN_TESTS_DIR=$root/tests
  exec bash "$root/tests/xvfb-session.sh" --wm -- bash "$0" "$build" "$frames" "$runs"
fi
grab=$build/kavrel/grabgui/kavrelgrab
sim=$build/devices/sim/libdevsim.so
printer=$build/devices/sim/devsim-frames
for f in "$grab" "$sim" "$printer"; do
  [ -e "$f" ] || { echo "missing $f (build first)" >&2; exit 1; }
done
command -v ffmpeg >/dev/null || { echo "ffmpeg missing (./install.sh bench)" >&2; exit 1; }
source "$ZARN_TESTS_DIR/xlib.sh"
source "$ZARN_TESTS_DIR/devsim.sh"
devsim_preload "$sim"

work=$(mktemp -d /dev/shm/kavrelgrab-bench-XXXXXX)
pid=""
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; rm -rf "$work"' EXIT
cd "$work"
mkdir config out ff
printf 'fps 0\n' >fast.card
export HOME=$work XDG_CONFIG_HOME=$work/config XDG_RUNTIME_DIR=$work DEVSIM_MAP=/dev/bttv=$work/fast.card
now() { date +%s%N; }
# wait_title NAME: polls every 5 ms for a visible window called NAME.
wait_title() {
  until xdotool search --onlyvisible --name "^$1\$" >/dev/null 2>&1; do sleep 0.005; done
}

printf '%s\n' grabdevice=/dev/bttv do_sound=0 width=640 height=480 grab_file_fmt=raw24 \
  "grabname=out/p_%04d.raw" "limit=$frames" conv_file_fmt= >config/kavrelgrabrc
LD_PRELOAD=$DEVSIM_PRELOAD "$grab" 2>>"$work/kavrelgrab.log" &
pid=$!
win=$(x_wait_window "kavrelgrab 0.15.2" 20)

best_gui=""
for _ in $(seq "$runs"); do
  rm -f out/*
  t0=$(now)
  x_click "$win" 54 353
  wait_title "kavrelgrab done"
  t1=$(now)
  [ -e "out/p_$(printf %04d $((frames - 1))).raw" ] || { echo "grab incomplete" >&2; exit 1; }
  ms=$(((t1 - t0) / 1000000))
  [ -z "$best_gui" ] || [ "$ms" -lt "$best_gui" ] && best_gui=$ms
  p=$(x_wait_window "kavrelgrab done" 5)
  x_click "$p" 120 177
  x_wait_no_window "kavrelgrab done" 5
done

best_ff=""
for _ in $(seq "$runs"); do
  rm -f ff/*
  t0=$(now)
  "$printer" "$frames" 640x480 | ffmpeg -loglevel error -y -threads 1 -f rawvideo -pix_fmt bgr24 \
    -s 640x480 -i pipe:0 -c:v rawvideo -pix_fmt rgb24 -start_number 0 -f image2 ff/p_%04d.rgb
  t1=$(now)
  ms=$(((t1 - t0) / 1000000))
  [ -z "$best_ff" ] || [ "$ms" -lt "$best_ff" ] && best_ff=$ms
done

# Abort: a long run, Abort pressed, the time until the caption changes.
rm -f out/*
printf '%s\n' "limit=1000000" >>config/kavrelgrabrc
kill "$pid"
wait "$pid" 2>/dev/null || true
x_wait_no_window "kavrelgrab 0.15.2" 10
LD_PRELOAD=$DEVSIM_PRELOAD "$grab" 2>>"$work/kavrelgrab.log" &
pid=$!
win=$(x_wait_window "kavrelgrab 0.15.2" 20)
worst_abort=0
for _ in $(seq "$runs"); do
  x_click "$win" 54 353
  p=$(x_wait_window "kavrelgrab working..." 10)
  x_wait_until 10 test -e out/p_0050.raw
  # The pointer is on Abort first: only the click is timed.
  xdotool mousemove --window "$p" 120 177
  t0=$(now)
  xdotool click --delay 0 1
  wait_title "kavrelgrab done"
  t1=$(now)
  ms=$(((t1 - t0) / 1000000))
  [ "$ms" -gt "$worst_abort" ] && worst_abort=$ms
  x_click "$p" 120 177
  x_wait_no_window "kavrelgrab done" 5
  rm -f out/*
done

awk -v n="$frames" -v g="$best_gui" -v f="$best_ff" -v a="$worst_abort" -v r="$runs" 'BEGIN {
  printf "| command (%d frames 640x480 raw24, best of %d) | ms | fps |\n|---|---|---|\n", n, r
  printf "| kavrelgrab Run! to \"kavrelgrab done\" | %d | %.0f |\n", g, n * 1000 / g
  printf "| devsim-frames into ffmpeg -f rawvideo -i pipe:0 | %d | %.0f |\n", f, n * 1000 / f
  printf "ratio kavrelgrab/ffmpeg frame rate: %.2f\n", f / g
  printf "Abort click to \"kavrelgrab done\" seen by xdotool, worst of %d: %d ms\n", r, a
}'
