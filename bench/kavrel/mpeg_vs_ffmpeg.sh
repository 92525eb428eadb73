#!/usr/bin/env bash
# MPEG-1 encoding on the path users take: kavrelconvert from raw24 frames on
# tmpfs to an MPEG-1 file without sound, side by side with ffmpeg coding the
# same frames at the same rate, size, group of pictures and B frames (one
# thread, and threads auto).
# usage: mpeg_vs_ffmpeg.sh [BUILD_DIR] [FRAMES] [WIDTH]
set -euo pipefail
build=$(cd "${1:-$(dirname "$0")/../../build}" && pwd)
frames=${2:-500}
width=${3:-640}
height=$((width * 3 / 4))
convert=$build/kavrel/convert/kavrelconvert
[ -x "$convert" ] || { echo "no kavrelconvert at $convert (build first)" >&2; exit 1; }
for tool in ffmpeg ffprobe hyperfine; do
  command -v $tool >/dev/null || { echo "$tool missing (./install.sh bench)" >&2; exit 1; }
done

work=$(mktemp -d /dev/shm/kavrel-bench-XXXXXX)
trap 'rm -rf "$work"' EXIT
cd "$work"
mkdir in out
ffmpeg -loglevel error -f lavfi -i "testsrc2=size=${width}x${height}:rate=25" -frames:v "$frames" \
  -c:v rawvideo -pix_fmt bgr24 -start_number 0 -f image2 in/p_%04d.raw24
# The rate kavrelconvert states in its stream, given to ffmpeg alike.
"$convert" -d q -w "$width" -l "$frames" -i raw24 -s in/p_%04d.raw24 -o mpeg-1 -Q -f out/probe.mpg </dev/null
rate=$(ffprobe -v error -select_streams v:0 -show_entries stream=bit_rate -of csv=p=0 out/probe.mpg)
ff() {
  echo "ffmpeg -loglevel error -y -threads $1 -f image2 -start_number 0 -c:v rawvideo -pix_fmt bgr24 -video_size ${width}x${height} -framerate 25 -i in/p_%04d.raw24 -c:v mpeg1video -b:v $rate -minrate $rate -maxrate $rate -bufsize 327680 -g 12 -bf 2 -threads $1 -f mpeg out/f.mpg"
}
hyperfine --warmup 1 --runs 5 --export-markdown mpeg.md \
  -n "kavrelconvert raw24 -> mpeg-1" "$convert -d q -w $width -l $frames -i raw24 -s in/p_%04d.raw24 -o mpeg-1 -Q -f out/k.mpg </dev/null" \
  -n "ffmpeg raw24 -> mpeg1video (1 thread)" "$(ff 1)" \
  -n "ffmpeg raw24 -> mpeg1video (threads auto)" "$(ff 0)"
cat mpeg.md
