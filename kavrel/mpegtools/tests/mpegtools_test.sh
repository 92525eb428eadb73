#!/usr/bin/env bash
# The MPEG tool adapters behind kavrelconvert: real MPEG-1 and MPEG-2
# files that ffprobe reads, with and without sound, a short input, a
# failing encoder.
CONVERT=$1
TOOLS=$2
set -u
source "$ZARN_TESTS_DIR/check.sh"
command -v ffmpeg >/dev/null && command -v ffprobe >/dev/null || { echo "no ffmpeg"; exit 77; }
T=$(mktemp -d)
trap 'rm -rf "$T"' EXIT
cd "$T" || exit 1
mkdir tmp
export TMPDIR=$T/tmp PATH=$TOOLS:$PATH

python3 - <<'PY'
import math, struct
for n in range(40):
    open("in_%04d.raw" % n, "wb").write(bytes(((x * 3 + y * 2 + n * 5) % 200 + c * 20)
        for y in range(48) for x in range(64) for c in range(3)))
def wav(name, rate, ch, bits, seconds):
    width = bits // 8
    frames = []
    for i in range(rate * seconds):
        v = math.sin(i / 10.0)
        s = struct.pack("<h", int(8000 * v)) if width == 2 else bytes([int(128 + 60 * v)])
        frames.append(s * ch)
    data = b"".join(frames)
    hdr = b"RIFF" + struct.pack("<I", 36 + len(data)) + b"WAVEfmt " + struct.pack(
        "<IHHIIHH", 16, 1, ch, rate, rate * ch * width, ch * width, bits)
    open(name, "wb").write(hdr + b"data" + struct.pack("<I", len(data)) + data)
wav("cd.wav", 44100, 2, 16, 2)
wav("dsp.wav", 8000, 3, 8, 2)
PY

run() {
  rc=0
  "$CONVERT" -d q -w 64 -i raw24 -s in_%04d.raw "$@" >"$T/out" 2>"$T/err" </dev/null || rc=$?
  err=$(cat "$T/err")
}
probe() { ffprobe -v error -count_frames ${3:+-select_streams "$3"} -show_entries "$2" -of csv=p=0 "$1" | tr ',\n' '  ' | tr -s ' '; }

# No sound: the encoder's own output is the elementary video stream.
run -o mpeg-1 -f video.m1v -l 30 -Q
expect_eq "MPEG-1 status" "$rc" 0
expect_eq "MPEG-1 stream" "$(probe video.m1v stream=codec_name,width,height,nb_read_frames)" \
  "mpeg1video 64 48 30 "

# Sound: audio converted, both joined in a program stream, parts removed.
while read -r type wav rate; do
  run -o "mpeg-$type" -f "s$type.mpg" -l 30 -F "$wav"
  expect_eq "MPEG-$type with $wav status" "$rc" 0
  expect_eq "MPEG-$type with $wav container" "$(probe "s$type.mpg" format=format_name)" "mpeg "
  expect_eq "MPEG-$type with $wav streams" "$(probe "s$type.mpg" stream=codec_name)" "mpeg${type}video mp2 "
  expect_eq "MPEG-$type with $wav rate" "$(probe "s$type.mpg" stream=sample_rate a)" "$rate "
done <<'EOF'
1 cd.wav 44100
2 dsp.wav 16000
EOF
expect_eq "partial streams removed" "$(ls s1.mpg-* s2.mpg-* 2>/dev/null)" ""
expect_eq "nothing left in TMPDIR" "$(ls -A tmp)" ""

# What other programs read, at the issue's picture size: exactly the frames
# given, each where it was (decoded frame k nearer to input frame k than to
# its neighbours), one frame time apart, the clip as long as its frames,
# and the stated rate in the stream's header.  With sound the multiplexer
# keeps the encoder's timestamps.  A bare stream has none: its decoder
# guesses, so there only the decoded frames themselves are counted.
python3 - <<'PY'
w, h = 320, 240
rows = [bytes(((x * 3 + k) % 200 + c * 20) for x in range(w) for c in range(3)) for k in range(200)]
for n in range(30):
    open("big_%04d.raw" % n, "wb").write(b"".join(rows[(y * 2 + n * 5) % 200] for y in range(h)))
PY
check_clip() { # NAME FILE es|ps
  python3 - "$2" "$3" <<'PY' || fail "$1: $(cat "$T/clip.err")"
import json, subprocess, sys
f, container = sys.argv[1], sys.argv[2] == "ps"
w, h, n, fps = 320, 240, 30, 25
def run(*a):
    return subprocess.run(a, check=True, capture_output=True).stdout
err = []
mode = [] if container else ["-fps_mode", "passthrough"]
raw = run("ffmpeg", "-v", "error", "-i", f, "-map", "0:v", *mode, "-f", "rawvideo", "-pix_fmt", "gray", "-")
frames = [raw[i:i + w * h] for i in range(0, len(raw), w * h)]
if len(frames) != n: err.append("%d frames decoded for %d" % (len(frames), n))
pick = range(0, w * h, 7)
def grey(k):
    b = open("big_%04d.raw" % k, "rb").read()
    return [(b[3 * i] + b[3 * i + 1] + b[3 * i + 2]) / 3 for i in pick]
src = [grey(k) for k in range(n)]
for k, fr in enumerate(frames[:n]):
    near = [j for j in (k - 1, k, k + 1) if 0 <= j < n]
    d = {j: sum(abs(fr[i] - s) for i, s in zip(pick, src[j])) for j in near}
    best = min(d, key=d.get)
    if best != k: err.append("frame %d looks like input %d" % (k, best))
if container:
    info = json.loads(run("ffprobe", "-v", "error", "-select_streams", "v", "-show_frames",
                          "-show_entries", "frame=best_effort_timestamp_time:format=duration",
                          "-of", "json", f))
    ts = [float(x.get("best_effort_timestamp_time", "nan")) for x in info["frames"]]
    steps = {round(b - a, 3) for a, b in zip(ts, ts[1:])}
    if steps != {1 / fps}: err.append("frame steps %s" % sorted(steps))
    dur = float(info["format"].get("duration", 0))
    if abs(dur - n / fps) > 1 / fps / 2: err.append("duration %.3f for %.3f" % (dur, n / fps))
data = open(f, "rb").read(1 << 16)
at = data.find(b"\0\0\1\xb3")
q = data[at + 4:at + 12]
rate = ((q[4] << 10) | (q[5] << 2) | (q[6] >> 6)) * 400
if rate != 1152000: err.append("header rate %d" % rate)
open("clip.err", "w").write("; ".join(err))
sys.exit(1 if err else 0)
PY
}
for type in 1 2; do
  run -o "mpeg-$type" -w 320 -s big_%04d.raw -f "c$type.mpg" -l 30 -Q
  expect_eq "MPEG-$type clip status" "$rc" 0
  check_clip "MPEG-$type clip" "c$type.mpg" es
  run -o "mpeg-$type" -w 320 -s big_%04d.raw -f "c${type}s.mpg" -l 30 -F cd.wav
  expect_eq "MPEG-$type clip with sound status" "$rc" 0
  check_clip "MPEG-$type clip with sound" "c${type}s.mpg" ps
done

# An input shorter than the limit: the encoder gives up waiting for the
# frame that never comes and finishes what it has.
mkdir short
cp in_000* in_001* in_002* short/
run -o mpeg-1 -s short/in_%04d.raw -f short.m1v -l 40 -Q
expect_eq "short input status" "$rc" 0
expect_eq "short input frames" "$(probe short.m1v stream=nb_read_frames)" "30 "

# ffmpeg failing (no such directory) is the encoder failing.
run -o mpeg-1 -f nodir/x.m1v -l 30 -Q
expect_eq "failing encoder status" "$rc" 1
# The reason, in the encoder's own words, comes with the error.
grep -qxF "$CONVERT internal error: mpeg encoding (nodir/x.m1v: No such file or directory)" "$T/err" ||
  fail "failing encoder: $err"
expect_eq "nothing left after the failure" "$(ls -A tmp)" ""

finish
