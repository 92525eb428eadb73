#!/usr/bin/env bash
# A 640x480 24-bit AVI recorded from the simulated card at 25 fps for 60 s,
# beside ffmpeg writing the same number of frames from devsim-frames into
# an uncompressed AVI; lost frames and CPU time per recorded frame.
# usage: avi_vs_ffmpeg.sh [BUILD_DIR] [SECONDS]
set -euo pipefail
build=${1:-$(cd "$(dirname "$0")/../.." && pwd)/build}
seconds=${2:-60}
fps=25
driver=$build/bench/ravtel/ravtel_avi_bench
sim=$build/devices/sim/libdevsim.so
frames=$build/devices/sim/devsim-frames
for f in "$driver" "$sim" "$frames"; do
  [ -e "$f" ] || { echo "missing $f (build first)" >&2; exit 1; }
done
source "$(dirname "$0")/../../tests/devsim.sh"
devsim_preload "$sim"
command -v ffmpeg >/dev/null || { echo "ffmpeg missing (./install.sh bench)" >&2; exit 1; }
work=$(mktemp -d -t ravtel-avi-bench.XXXXXX)
trap 'rm -rf "$work"' EXIT
mkdir "$work/home"
printf 'fps %d\n' "$fps" >"$work/card"
read -r written lost cpu < <(env HOME="$work/home" LD_PRELOAD="$DEVSIM_PRELOAD" DEVSIM_MAP=/dev/video="$work/card" \
  "$driver" "$seconds" "$fps" "$work/ravtel.avi")
# ffmpeg's own CPU time, the frame source's excluded.
"$frames" "$written" 640x480 >"$work/frames.raw"
/usr/bin/time -f '%U %S' -o "$work/ffmpeg.time" ffmpeg -loglevel error -f rawvideo -pix_fmt bgr24 \
  -s 640x480 -r "$fps" -i "$work/frames.raw" -c:v rawvideo -f avi -y "$work/ffmpeg.avi"
read -r fu fs <"$work/ffmpeg.time"
python3 - "$written" "$lost" "$cpu" "$fu" "$fs" <<'PY'
import sys
n, lost, cpu, fu, fs = int(sys.argv[1]), int(sys.argv[2]), float(sys.argv[3]), float(sys.argv[4]), float(sys.argv[5])
ff = fu + fs
print("| writer | frames | lost | CPU ms per frame |\n|---|---|---|---|")
print(f"| ravtel AVI (grab + write, paced at 25 fps) | {n} | {lost} | {1000 * cpu / n:.3f} |")
print(f"| ffmpeg -f rawvideo ... -c:v rawvideo -f avi | {n} | - | {1000 * ff / n:.3f} |")
print(f"ratio ravtel / ffmpeg: {cpu / ff if ff else float('inf'):.2f}")
PY
