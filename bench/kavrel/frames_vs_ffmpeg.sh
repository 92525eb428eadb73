#!/usr/bin/env bash
# Converts 500 raw24 frames of 640x480 on tmpfs to PPM and to JPEG, with the
# engine (through its test driver) and with ffmpeg doing the same, timed side
# by side by hyperfine.
# usage: frames_vs_ffmpeg.sh [BUILD_DIR] [FRAMES]
set -euo pipefail
build=${1:-$(cd "$(dirname "$0")/../.." && pwd)/build}
frames=${2:-500}
driver=$build/kavrel/engine/kavrel_engine_driver
[ -x "$driver" ] || { echo "no driver at $driver (build first)" >&2; exit 1; }
for tool in ffmpeg hyperfine; do
  command -v $tool >/dev/null || { echo "$tool missing (./install.sh bench)" >&2; exit 1; }
done

work=$(mktemp -d /dev/shm/kavrel-bench-XXXXXX)
trap 'rm -rf "$work"' EXIT
cd "$work"
mkdir in out ff
# A moving test picture, stored as the engine's raw24 frames (blue, green, red).
ffmpeg -loglevel error -f lavfi -i testsrc=size=640x480:rate=25 -frames:v "$frames" \
  -c:v rawvideo -pix_fmt bgr24 -start_number 0 -f image2 in/p_%04d.raw24

engine() { # output format
  echo "$driver set width 640 set height 480 set input_file_fmt raw24 set inputname in/p_%04d.raw24 set conv_file_fmt $1 set convname out/ ctl s wait >/dev/null"
}
ff() { # extra output options, extension, threads
  echo "ffmpeg -loglevel error -y -threads $3 -f image2 -start_number 0 -c:v rawvideo -pix_fmt bgr24 -video_size 640x480 -i in/p_%04d.raw24 $1 -threads $3 -start_number 0 -f image2 ff/p_%04d.$2"
}

hyperfine --warmup 1 --runs 5 --export-markdown "$work/ppm.md" \
  -n "engine raw24->ppm" "$(engine ppm)" \
  -n "ffmpeg raw24->ppm" "$(ff "" ppm 1)"
hyperfine --warmup 1 --runs 5 --export-markdown "$work/jpg.md" \
  -n "engine raw24->jpg (quality 75)" "$(engine jpg)" \
  -n "ffmpeg raw24->jpg (1 thread)" "$(ff "-pix_fmt yuvj420p -q:v 5" jpg 1)" \
  -n "ffmpeg raw24->jpg (threads auto)" "$(ff "-pix_fmt yuvj420p -q:v 5" jpg 0)"
cat "$work/ppm.md" "$work/jpg.md"
