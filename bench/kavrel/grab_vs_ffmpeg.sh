#!/usr/bin/env bash
# Grabs 1000 unpaced 640x480 frames from the simulated card to raw24 and to
# JPEG on tmpfs with the engine (through its test driver), beside ffmpeg
# storing the same frames fed by devsim-frames, and reports frames per
# second and CPU time per frame. Then a 60 s grab at 25 frames a second of
# 768x576 JPEG pictures, counting the frames lost.
# usage: grab_vs_ffmpeg.sh [BUILD_DIR] [FRAMES] [SECONDS]
set -euo pipefail
build=${1:-$(cd "$(dirname "$0")/../.." && pwd)/build}
frames=${2:-1000}
seconds=${3:-60}
driver=$build/kavrel/engine/kavrel_engine_driver
sim=$build/devices/sim/libdevsim.so
printer=$build/devices/sim/devsim-frames
for f in "$driver" "$sim" "$printer"; do
  [ -e "$f" ] || { echo "missing $f (build first)" >&2; exit 1; }
done
source "$(dirname "$0")/../../tests/devsim.sh"
devsim_preload "$sim"
for tool in ffmpeg hyperfine python3; do
  command -v $tool >/dev/null || { echo "$tool missing (./install.sh bench)" >&2; exit 1; }
done

work=$(mktemp -d /dev/shm/kavrel-grab-bench-XXXXXX)
trap 'rm -rf "$work"' EXIT
cd "$work"
mkdir out ff
printf 'fps 0\n' >fast.card
printf 'fps 25\n' >paced.card

# hyperfine runs each command through a shell: the build's paths go in quoted,
# so a clone whose path holds a blank still runs.
qdriver=$(printf %q "$driver")
qprinter=$(printf %q "$printer")
engine() { # card file, output format, frames, extra settings
  echo "env LD_PRELOAD=$DEVSIM_PRELOAD DEVSIM_MAP=/dev/bttv=$work/$1 $qdriver set do_sound 0 set width 640 set height 480 set limit $3 set grab_file_fmt $2 set grabname out/p_%04d.$2 $4 ctl s wait >/dev/null"
}
ff() { # output options, extension
  echo "$qprinter $frames 640x480 | ffmpeg -loglevel error -y -threads 1 -f rawvideo -pix_fmt bgr24 -s 640x480 -i pipe:0 $1 -threads 1 -start_number 0 -f image2 ff/p_%04d.$2"
}

hyperfine --warmup 1 --runs 5 --export-json "$work/grab.json" \
  -n "engine grab -> raw24" "$(engine fast.card raw24 "$frames" "")" \
  -n "ffmpeg -> raw (rgb24)" "$(ff "-c:v rawvideo -pix_fmt rgb24" rgb)" \
  -n "engine grab -> jpg (quality 75)" "$(engine fast.card jpg "$frames" "")" \
  -n "ffmpeg -> jpg (1 thread)" "$(ff "-pix_fmt yuvj420p -q:v 5" jpg)" >/dev/null
python3 - "$work/grab.json" "$frames" <<'PY'
import json, sys
runs = json.load(open(sys.argv[1]))["results"]
n = int(sys.argv[2])
print(f"| command | fps | CPU ms/frame |\n|---|---|---|")
for r in runs:
    print(f"| {r['command']} | {n / r['mean']:.0f} | {1000 * (r['user'] + r['system']) / n:.2f} |")
PY

# Real time: 25 frames a second, full PAL size, written as JPEG.
limit=$((seconds * 25))
eval "$(engine paced.card jpg $limit "set width 768 set height 576 set grablog $work/grab.log")"
lost=$(grep -c ' lost$' "$work/grab.log" || true)
echo "real-time grab: $limit frames of 768x576 jpg at 25 fps, $lost lost"
