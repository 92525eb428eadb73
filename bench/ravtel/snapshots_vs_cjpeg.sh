#!/usr/bin/env bash
# 100 JPEG snapshots of the simulated card's 640x480 picture, grab
# included, beside cjpeg -quality 75 compressing the same frame 100 times;
# per snapshot.
# usage: snapshots_vs_cjpeg.sh [BUILD_DIR] [COUNT]
set -euo pipefail
build=${1:-$(cd "$(dirname "$0")/../.." && pwd)/build}
count=${2:-100}
driver=$build/bench/ravtel/ravtel_snapshot_bench
sim=$build/devices/sim/libdevsim.so
frames=$build/devices/sim/devsim-frames
for f in "$driver" "$sim" "$frames"; do
  [ -e "$f" ] || { echo "missing $f (build first)" >&2; exit 1; }
done
source "$(dirname "$0")/../../tests/devsim.sh"
devsim_preload "$sim"
for tool in cjpeg hyperfine python3; do
  command -v $tool >/dev/null || { echo "$tool missing (./install.sh bench)" >&2; exit 1; }
done
work=$(mktemp -d /dev/shm/ravtel-snap-bench-XXXXXX)
trap 'rm -rf "$work"' EXIT
mkdir "$work/snaps" "$work/home"
# An unpaced card: the grab costs what the copy costs, not a frame time.
printf 'fps 0\n' >"$work/card"
# The card's frame as a PPM picture for cjpeg (its BGR bytes turned to RGB).
"$frames" 1 640x480 | python3 -c '
import sys
b = bytearray(sys.stdin.buffer.read())
b[0::3], b[2::3] = b[2::3], b[0::3]
sys.stdout.buffer.write(b"P6\n640\n480\n255\n" + b)' >"$work/frame.ppm"
# hyperfine runs each command through a shell: the driver's path goes in
# quoted, so a clone whose path holds a blank still runs.
qdriver=$(printf %q "$driver")
hyperfine --warmup 1 --runs 5 --export-json "$work/snap.json" \
  --prepare "rm -f $work/snaps/*" \
  -n "ravtel snapshots (grab + JPEG)" \
  "env HOME=$work/home LD_PRELOAD=$DEVSIM_PRELOAD DEVSIM_MAP=/dev/video=$work/card $qdriver $count $work/snaps 1" \
  -n "cjpeg -quality 75" \
  "for i in \$(seq $count); do cjpeg -quality 75 $work/frame.ppm >$work/snaps/c\$i.jpg; done" >/dev/null
python3 - "$work/snap.json" "$count" <<'PY'
import json, sys
n = int(sys.argv[2])
print("| command | ms per snapshot |\n|---|---|")
for r in json.load(open(sys.argv[1]))["results"]:
    print(f"| {r['command']} | {1000 * r['mean'] / n:.2f} |")
PY
