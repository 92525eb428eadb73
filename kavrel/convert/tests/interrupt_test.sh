#!/usr/bin/env bash
# A long conversion (traced: the last of four frames repeated) interrupted
# while the engine encodes, by every ending signal (INT, TERM, HUP, QUIT)
# and the quit key, into each kind of output, MPEG with and without sound:
# the process ends cleanly with the signal's number, with no sanitizer
# report; what was written so far is closed and readable or gone; no
# private directory, no sound or video part and no outside program is left.
# usage: interrupt_test.sh KAVRELCONVERT MPEGTOOLS_DIR [RUNS]
CONVERT=$1 TOOLS=$2 RUNS=${3:-${KAVREL_INTERRUPT_RUNS:-3}}
set -u
source "$ZARN_TESTS_DIR/check.sh"
source "$ZARN_TESTS_DIR/wait-scale.sh"
T=$(mktemp -d)
trap 'rm -rf "$T"' EXIT
cd "$T" || exit 1
mkdir in bin tmp
export TMPDIR=$T/tmp
for p in mpeg2encode kavrelmusicin kavrelsystem_encode; do ln -s "$TOOLS/$p" "bin/$p"; done
export PATH=$T/bin:$PATH

python3 - <<'PY'
import struct
w, h = 320, 240
for n in range(4):
    row = bytes(((x * 3 + n * 7) % 256) for x in range(w * 3))
    open("in/p_%04d.raw24" % n, "wb").write(row * h)
rate, data = 22050, bytes(22050 * 2 * 4)
open("grab.wav", "wb").write(b"RIFF" + struct.pack("<I", 36 + len(data)) + b"WAVEfmt " +
                             struct.pack("<IHHIIHH", 16, 1, 1, rate, rate * 2, 2, 16) +
                             b"data" + struct.pack("<I", len(data)) + data)
PY
# a frame is done once the display counts the next one ("[0]" shows while
# the first is still being made, so an interrupt then finds nothing written)
started() { grep -qE ' (\[1\]|frame 1)$' "$T/run/out" 2>/dev/null; }
gone() { ! kill -0 "$pid" 2>/dev/null; }
# the converter, the MPEG tools and their encoder, by their working
# directory (this test's own): the test's shell is none of them
leftovers() {
  local p exe
  for p in /proc/[0-9]*; do
    [ "$(readlink "$p/cwd" 2>/dev/null)" = "$T" ] || continue
    exe=$(readlink "$p/exe" 2>/dev/null) || continue
    case ${exe##*/} in kavrelconvert | mpeg2encode | kavrelmusicin | kavrelsystem_encode | ffmpeg) echo "${p#/proc/} ${exe##*/}" ;; esac
  done
}
none_left() { [ -z "$(leftovers)" ]; }

# readable FORMAT: what the interrupted run left can be read back whole
readable() {
  case $1 in
  pmm-*)
    "$CONVERT" -d q -w 320 -i pmm -s run/out.pmm -o rawgrey -f "run/back%d" </dev/null >/dev/null 2>"$T/run/back.err" ||
      { echo "read back: $(cat "$T/run/back.err")"; return 1; }
    [ -e run/back0 ] || { echo "no frame in the file"; return 1; }
    ;;
  ppm)
    for f in run/f*.ppm; do
      [ "$(stat -c %s "$f")" = $((320 * 240 * 3 + 15)) ] || { echo "$f: $(stat -c %s "$f") bytes"; return 1; }
    done
    ;;
  jpg)
    ffmpeg -v error -i run/f%04d.jpg -f null - </dev/null >/dev/null 2>"$T/run/ffmpeg.err" && [ ! -s "$T/run/ffmpeg.err" ] ||
      { echo "jpg files: $(head -3 "$T/run/ffmpeg.err")"; return 1; }
    ;;
  mpeg-*)
    if [ -e run/out.mpg ]; then
      ffmpeg -v error -i run/out.mpg -f null - </dev/null >/dev/null 2>"$T/run/ffmpeg.err" && [ ! -s "$T/run/ffmpeg.err" ] ||
        { echo "out.mpg: $(head -3 "$T/run/ffmpeg.err")"; return 1; }
    fi
    ;;
  esac
  [ -z "$(ls tmp)" ] || { echo "left in TMPDIR: $(ls tmp)"; return 1; }
  [ -z "$(find run -mindepth 1 -maxdepth 1 -printf '%f\n' | grep -E -- '-(audio|video)$')" ] || { echo "parts left: $(ls run)"; return 1; }
}

while read -r how status; do
  for kind in pmm-good pmm-fast ppm jpg mpeg-1 mpeg-1+wav mpeg-2+wav; do
    fmt=${kind%+wav}
    more=()
    case $kind in
    pmm-*) out=run/out.pmm ;;
    ppm) out=run/f%04d.ppm ;;
    jpg) out=run/f%04d.jpg ;;
    *+wav) out=run/out.mpg more=(-F grab.wav) ;;
    *) out=run/out.mpg more=(-Q) ;;
    esac
    for ((k = 0; k < RUNS; k++)); do
      rm -rf run tmp/*
      mkdir run
      mkfifo run/keys
      "$CONVERT" -d d -t -l 100000 -w 320 -i raw24 -s 'in/p_%04d.raw24' -o "$fmt" -f "$out" "${more[@]}" \
        <run/keys >run/out 2>run/err &
      pid=$!
      exec 3>run/keys
      name="$how $kind run $k"
      zarn_wait_until 30 started || { fail "$name: no frame shown"; }
      case $how in
      q) printf q >&3 ;;
      *) kill -s "$how" "$pid" ;;
      esac
      zarn_wait_until 30 gone || { fail "$name: still running"; kill -KILL "$pid"; }
      wait "$pid"
      rc=$?
      exec 3>&-
      expect_eq "$name status" "$rc" "$status"
      if grep -qE 'Sanitizer|runtime error' run/err; then
        fail "$name: sanitizer report"
        head -20 run/err >&2
      fi
      zarn_wait_until 1 none_left || fail "$name: left running: $(leftovers)"
      why=$(readable "$fmt") || fail "$name: output not readable: $why"
    done
  done
done <<'EOF'
INT 2
TERM 15
HUP 1
QUIT 3
q 0
EOF

finish
