#!/usr/bin/env bash
# Whole kavrelconvert runs beside the peers the engine's codecs are measured
# against, on the same 640x480 frames in tmpfs, timed by hyperfine:
# RTjpeg (pmm-good) encode and decode beside ffmpeg's MJPEG, pmm-fast beside
# lzop -1 on the same PAL8 frames, and a pmm-best stream over loopback TCP
# beside socat moving the same bytes.
# usage: codecs_vs_peers.sh [BUILD_DIR] [FRAMES]
set -euo pipefail
build=${1:-$(cd "$(dirname "$0")/../.." && pwd)/build}
build=$(cd "$build" && pwd)
frames=${2:-200}
convert=$build/kavrel/convert/kavrelconvert
[ -x "$convert" ] || { echo "no kavrelconvert at $convert (build first)" >&2; exit 1; }
for tool in ffmpeg hyperfine lzop socat; do
  command -v $tool >/dev/null || { echo "$tool missing (./install.sh bench)" >&2; exit 1; }
done

work=$(mktemp -d /dev/shm/kavrel-bench-XXXXXX)
trap 'rm -rf "$work"' EXIT
cd "$work"
mkdir in pal out
ffmpeg -loglevel error -f lavfi -i testsrc2=size=640x480:rate=25 -frames:v "$frames" \
  -c:v rawvideo -pix_fmt bgr24 -start_number 0 -f image2 in/p_%04d.raw24
cat in/p_*.raw24 >all.rgb
kc="$convert -d q -w 640"
$kc -i raw24 -s in/p_%04d.raw24 -o raw8 -f pal/p_%04d.pal8 </dev/null
cat pal/p_*.pal8 >all.pal8
$kc -i raw24 -s in/p_%04d.raw24 -o pmm-good -f good.pmm </dev/null
$kc -i raw24 -s in/p_%04d.raw24 -o pmm-best -f best.pmm </dev/null
ffmpeg -loglevel error -y -f rawvideo -pix_fmt bgr24 -s 640x480 -i all.rgb -c:v mjpeg \
  -pix_fmt yuvj420p -q:v 5 -f mjpeg all.mjpeg

hyperfine --warmup 1 --runs 5 --export-markdown rtjpeg.md \
  -n "kavrelconvert raw24 -> pmm-good (RTjpeg)" "$kc -i raw24 -s in/p_%04d.raw24 -o pmm-good -f out/g.pmm </dev/null" \
  -n "ffmpeg rawvideo -> mjpeg (1 thread)" "ffmpeg -loglevel error -y -threads 1 -f rawvideo -pix_fmt bgr24 -s 640x480 -i all.rgb -c:v mjpeg -pix_fmt yuvj420p -q:v 5 -threads 1 -f mjpeg out/a.mjpeg" \
  -n "kavrelconvert pmm-good -> rawyuv (RTjpeg decode)" "$kc -i pmm -s good.pmm -o rawyuv -f out/d_%04d.yuv -l $frames </dev/null" \
  -n "ffmpeg mjpeg -> yuv420p (1 thread)" "ffmpeg -loglevel error -y -threads 1 -f mjpeg -i all.mjpeg -f rawvideo -pix_fmt yuv420p out/d.yuv"
hyperfine --warmup 1 --runs 5 --export-markdown lzo.md \
  -n "kavrelconvert raw8 -> pmm-fast (LZO1X-1)" "$kc -i raw8 -s pal/p_%04d.pal8 -o pmm-fast -f out/f.pmm </dev/null" \
  -n "lzop -1 on the same PAL8 bytes" "lzop -1 -c all.pal8 >out/f.lzo"

# One side listens, the other connects, both end with the stream.
port=47113
cat >net.sh <<NET
"$convert" -d q -i pmm -s best.pmm -o pmm-best -f "net:127.0.0.1:$port" -l $frames </dev/null &
until "$convert" -d q -i pmm -s "net:127.0.0.1:$port" -o pmm-best -f out/n.pmm -l $frames </dev/null 2>/dev/null; do :; done
wait
NET
cat >peer.sh <<PEER
socat -u FILE:best.pmm "TCP-LISTEN:$port,bind=127.0.0.1,reuseaddr" &
until socat -u "TCP:127.0.0.1:$port" CREATE:out/s.bin 2>/dev/null; do :; done
wait
PEER
hyperfine --warmup 1 --runs 5 --export-markdown net.md \
  -n "kavrelconvert pmm-best over net: (both ends)" "bash net.sh" \
  -n "socat the same bytes over TCP (both ends)" "bash peer.sh"
cat rtjpeg.md lzo.md net.md
echo "pmm-best stream: $(stat -c %s best.pmm) bytes; pmm-fast: $(stat -c %s out/f.pmm) bytes; lzop: $(stat -c %s out/f.lzo) bytes"
