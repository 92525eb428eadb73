#!/usr/bin/env bash
# A long conversion (traced: the last of four frames repeated) interrupted
# while the engine encodes, by SIGINT, SIGTERM and the quit key, into each
# kind of output: the process ends cleanly, with no sanitizer report, and
# what was written so far is closed and readable.
# usage: interrupt_test.sh KAVRELCONVERT MPEGTOOLS_DIR [RUNS]
CONVERT=$1 TOOLS=$2 RUNS=${3:-${KAVREL_INTERRUPT_RUNS:-3}}
set -u
source "$ZARN_TESTS_DIR/check.sh"
T=$(mktemp -d)
trap 'rm -rf "$T"' EXIT
cd "$T" || exit 1
mkdir in bin tmp
export TMPDIR=$T/tmp
for p in mpeg2encode kavrelmusicin kavrelsystem_encode; do ln -s "$TOOLS/$p" "bin/$p"; done
export PATH=$T/bin:$PATH
limit=$((30 * ${ZARN_WAIT_SCALE:-1}))

python3 - <<'PY'
w, h = 320, 240
for n in range(4):
    row = bytes(((x * 3 + n * 7) % 256) for x in range(w * 3))
    open("in/p_%04d.raw24" % n, "wb").write(row * h)
PY

# wait_until SECONDS COMMAND...: polls the command until it succeeds
wait_until() {
  local end=$((SECONDS + $1))
  shift
  until "$@"; do
    [ "$SECONDS" -lt "$end" ] || return 1
    sleep 0.02
  done
}
# a frame is done once the display counts the next one ("[0]" shows while
# the first is still being made, so an interrupt then finds nothing written)
started() { grep -qE ' (\[1\]|frame 1)$' "$T/run/out" 2>/dev/null; }
gone() { ! kill -0 "$pid" 2>/dev/null; }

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
    for f in run/f*.jpg; do
      djpeg "$f" >/dev/null 2>"$T/run/djpeg.err" && [ ! -s "$T/run/djpeg.err" ] ||
        { echo "$f: $(cat "$T/run/djpeg.err")"; return 1; }
    done
    ;;
  mpeg-1)
    [ -z "$(ls tmp)" ] || { echo "frame directory left: $(ls tmp)"; return 1; }
    ;;
  esac
}

while read -r how status; do
  for fmt in pmm-good pmm-fast ppm jpg mpeg-1; do
    more=()
    case $fmt in pmm-*) out=run/out.pmm ;; ppm) out=run/f%04d.ppm ;; jpg) out=run/f%04d.jpg ;; *) out=run/out.mpg more=(-Q) ;; esac
    for ((k = 0; k < RUNS; k++)); do
      rm -rf run tmp/*
      mkdir run
      mkfifo run/keys
      "$CONVERT" -d d -t -l 100000 -w 320 -i raw24 -s 'in/p_%04d.raw24' -o "$fmt" -f "$out" "${more[@]}" \
        <run/keys >run/out 2>run/err &
      pid=$!
      exec 3>run/keys
      name="$how $fmt run $k"
      wait_until "$limit" started || { fail "$name: no frame shown"; }
      case $how in
      q) printf q >&3 ;;
      *) kill -s "$how" "$pid" ;;
      esac
      wait_until "$limit" gone || { fail "$name: still running"; kill -KILL "$pid"; }
      wait "$pid"
      rc=$?
      exec 3>&-
      expect_eq "$name status" "$rc" "$status"
      if grep -qE 'Sanitizer|runtime error' run/err; then
        fail "$name: sanitizer report"
        head -20 run/err >&2
      fi
      why=$(readable "$fmt") || fail "$name: output not readable: $why"
    done
  done
done <<'EOF'
INT 2
TERM 15
q 0
EOF

finish
