#!/usr/bin/env bash
# kavrelconvert on the path users take, side by side with ffmpeg (one thread):
# 500 raw24 frames of 640x480 on tmpfs to JPEG, then 20,000 tiny frames to
# raw24 (the per-frame hand-shake and file cost), with peak memory.
# usage: convert_vs_ffmpeg.sh [BUILD_DIR] [FRAMES] [TINY_FRAMES]
set -euo pipefail
build=$(cd "${1:-$(dirname "$0")/../../build}" && pwd)
frames=${2:-500}
tiny=${3:-20000}
convert=$build/kavrel/convert/kavrelconvert
[ -x "$convert" ] || { echo "no kavrelconvert at $convert (build first)" >&2; exit 1; }
for tool in ffmpeg hyperfine; do
  command -v $tool >/dev/null || { echo "$tool missing (./install.sh bench)" >&2; exit 1; }
done

work=$(mktemp -d /dev/shm/kavrelconvert-bench-XXXXXX)
trap 'rm -rf "$work"' EXIT
cd "$work"
mkdir in out ff tin tout tff
ffmpeg -loglevel error -f lavfi -i testsrc=size=640x480:rate=25 -frames:v "$frames" \
  -c:v rawvideo -pix_fmt bgr24 -start_number 0 -f image2 in/p_%04d.raw24
# The engine's smallest frame is 32x32.
ffmpeg -loglevel error -f lavfi -i testsrc=size=32x32:rate=25 -frames:v "$tiny" \
  -c:v rawvideo -pix_fmt bgr24 -start_number 0 -f image2 tin/p_%05d.raw24

kc_jpg="$convert -d q -w 640 -i raw24 -s in/p_%04d.raw24 -o jpg -q 75 -f out/%04d.jpg </dev/null"
ff_jpg="ffmpeg -loglevel error -y -threads 1 -f image2 -start_number 0 -c:v rawvideo -pix_fmt bgr24 -video_size 640x480 -i in/p_%04d.raw24 -pix_fmt yuvj420p -q:v 5 -threads 1 -start_number 0 -f image2 ff/%04d.jpg"
kc_tiny="$convert -d q -w 32 -W 32 -i raw24 -s tin/p_%05d.raw24 -o raw24 -f tout/%05d </dev/null"
ff_tiny="ffmpeg -loglevel error -y -threads 1 -f image2 -start_number 0 -c:v rawvideo -pix_fmt bgr24 -video_size 32x32 -i tin/p_%05d.raw24 -c:v rawvideo -threads 1 -start_number 0 -f image2 tff/%05d.raw"

hyperfine --warmup 1 --runs 5 --export-markdown jpg.md \
  -n "kavrelconvert raw24->jpg" "$kc_jpg" -n "ffmpeg raw24->jpg (1 thread)" "$ff_jpg"
hyperfine --warmup 1 --runs 3 --export-markdown tiny.md \
  -n "kavrelconvert $tiny tiny frames" "$kc_tiny" -n "ffmpeg $tiny tiny frames" "$ff_tiny"
peak() { /usr/bin/time -f '%M KiB peak, %U s user, %S s system' sh -c "$1" 2>&1 >/dev/null | tail -n1; }
cat jpg.md tiny.md
echo
echo "kavrelconvert jpg: $(peak "$kc_jpg")"
echo "ffmpeg jpg:        $(peak "$ff_jpg")"
echo "kavrelconvert tiny: $(peak "$kc_tiny")"
echo "ffmpeg tiny:        $(peak "$ff_tiny")"
