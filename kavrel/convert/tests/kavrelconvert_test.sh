#!/usr/bin/env bash
# kavrelconvert end to end with the plain and quiet displays: options, help,
# statuses, pause and quit from standard input, frames made here.
CONVERT=$1
HERE=$(cd "$(dirname "$0")" && pwd)
set -u
source "$ZARN_TESTS_DIR/check.sh"
T=$(mktemp -d)
trap 'rm -rf "$T"' EXIT
cd "$T" || exit 1

# frames W H COUNT [PREFIX]: raw24 frames PREFIX_0000.raw ... with varied bytes
frames() {
  python3 - "$@" <<'PY'
import sys
w, h, count = map(int, sys.argv[1:4])
prefix = sys.argv[4] if len(sys.argv) > 4 else "in"
for n in range(count):
    with open("%s_%04d.raw" % (prefix, n), "wb") as f:
        f.write(bytes((n * 7 + i) % 256 for i in range(w * h * 3)))
PY
}

# run ARGS... < input: status in rc, outputs in out and err
run() { rc=0; "$CONVERT" "$@" >"$T/out" 2>"$T/err" || rc=$?; out=$(cat "$T/out"); err=$(cat "$T/err"); }

# Help: -h on standard output, status 0, the engine's format lists in place.
run -h </dev/null
expect_eq "-h status" "$rc" 0
outputs=$(sed -n 14p "$T/out")
inputs=$(sed -n 16p "$T/out")
case "$outputs" in *jpg*ppm*|*ppm*jpg*) ;; *) fail "output formats listed: $outputs" ;; esac
case "$inputs" in *ppm*raw24*|*raw24*ppm*) ;; *) fail "input formats listed: $inputs" ;; esac
sed -e "14s|.*|@OUTPUT-FORMATS@|" -e "16s|.*|@INPUT-FORMATS@|" "$T/out" >"$T/help"
expect_file_eq "help text" "$T/help" "$HERE/help.txt"
expect_eq "-h standard error" "$err" ""
expect_eq "-h leaves one empty line on standard error" "$(wc -l <"$T/err")" 1

# An unknown option or a missing argument: the help on standard error, status 1.
for args in "-Z" "-w"; do
  # shellcheck disable=SC2086
  run $args </dev/null
  expect_eq "$args status" "$rc" 1
  expect_eq "$args standard output" "$out" ""
  grep -q '^MPEG options:$' "$T/err" || fail "$args: help on standard error"
done

# A display type other than c, d or q.
for d in x cd ""; do
  run -d "$d" </dev/null
  expect_eq "-d '$d' status" "$rc" 1
  grep -qxF "$CONVERT error: invalid argument \"-d $d\" - display type must be one of c,d,q" "$T/err" ||
    fail "-d '$d' message: $err"
done

# Each option reaches its engine option: a value out of range is the engine's error.
while IFS='|' read -r args text; do
  # shellcheck disable=SC2086
  run -d q $args </dev/null
  expect_eq "$args status" "$rc" 1
  grep -qF "$text" "$T/err" || fail "$args: wanted '$text' in: $err"
done <<'TABLE'
-w 5|width out of range (5)
-W 5000|height out of range (5000)
-N foo|Unknown video norm 'foo'
-m -3|msleep out of range (-3)
-x -1|first_conv out of range (-1)
-b -1|bitrate out of range (-1)
-q 900|quality out of range (900)
-l -2|limit out of range (-2)
-i bogus|unknown input format 'bogus'
-s zz:foo|unknown transport format 'zz'
TABLE

# A conversion with the plain display: one line per frame written, "done.",
# and one empty line on standard error.  -w alone makes the height 3/4 of it.
frames 64 48 5
run -d d -w 64 -i raw24 -s in_%04d.raw -o ppm -f out%d.ppm </dev/null
expect_eq "conversion status" "$rc" 0
expect_eq "conversion lines" "$out" "out0.ppm [0]
out1.ppm [1]
out2.ppm [2]
out3.ppm [3]
out4.ppm [4]
done."
expect_eq "conversion standard error" "$(cat -A "$T/err")" '$'
expect_eq "a frame's header" "$(head -c 13 out4.ppm | tr '\n' ' ')" "P6 64 48 255 "
expect_eq "a frame's size" "$(stat -c %s out4.ppm)" $((13 + 64 * 48 * 3))

# -W keeps its height whatever -w says; the frames then are 64x32.
frames 64 32 2 low
run -d q -W 32 -w 64 -i raw24 -s low_%04d.raw -o ppm -f low%d.ppm </dev/null
expect_eq "-W status" "$rc" 0
expect_eq "-W frame header" "$(head -c 13 low1.ppm | tr '\n' ' ')" "P6 64 32 255 "

# -f DIR/ appends the default name; -x and -l choose the frames; -r removes
# what was read.
mkdir sub
run -d q -w 64 -i raw24 -s file:in_%04d.raw -o ppm -f sub/ -x 2 -l 4 </dev/null
expect_eq "-f dir status" "$rc" 0
expect_eq "frames 2 and 3 only" "$(ls sub)" "p_0002.ppm
p_0003.ppm"
run -d q -w 64 -i raw24 -s in_%04d.raw -o raw24 -f copy%d -r -x 3 </dev/null
expect_eq "-r status" "$rc" 0
expect_eq "-r removed the converted inputs" "$(ls in_*)" "in_0000.raw
in_0001.raw
in_0002.raw"

# Many pauses and continues typed ahead must never lock the two threads.
frames 64 48 200 many
for _ in $(seq 100); do printf '\n\n'; done >"$T/keys"
rc=0
timeout 60 "$CONVERT" -d d -w 64 -i raw24 -s many_%04d.raw -o raw24 -f m%d \
  <"$T/keys" >"$T/out" 2>"$T/err" || rc=$?
expect_eq "pause cycles status" "$rc" 0
expect_eq "pause cycles paused" "$(grep -c '^paused$' "$T/out")" 100
expect_eq "pause cycles frames" "$(grep -c '^m[0-9]* \[' "$T/out")" 200
expect_eq "pause cycles end" "$(tail -n1 "$T/out")" "done."

# q quits at once: status 0, "done.", an empty error line.
run -d d -w 64 -i raw24 -s many_%04d.raw -o raw24 -f q%d -m 50 <<<"q"
expect_eq "quit status" "$rc" 0
expect_eq "quit ends with done." "$(tail -n1 "$T/out")" "done."
expect_eq "quit standard error" "$(cat -A "$T/err")" '$'
[ -e q199 ] && fail "quit: the run went on to the end"

# At the end of its input the plain display no longer watches it: a slowed
# run costs next to no processor time.
/usr/bin/time -f '%U %S' -o "$T/cpu" "$CONVERT" -d d -w 64 -i raw24 -s many_%04d.raw -o raw24 \
  -f s%d -m 10 -l 60 </dev/null >/dev/null 2>&1
cpu=$(awk '{ printf "%d", ($1 + $2) * 1000 }' "$T/cpu")
[ "$cpu" -lt 300 ] || fail "a slowed run with no input used $cpu ms of processor time"

# SIGINT ends the process with the signal's number.
# The file is emptied first: the background job's own redirection may come
# after the wait below has already seen the previous run's lines.
rc=0
: >"$T/out"
"$CONVERT" -d d -w 64 -i raw24 -s many_%04d.raw -o raw24 -f i%d -m 100 </dev/null \
  >"$T/out" 2>/dev/null &
pid=$!
for _ in $(seq 100); do [ -s "$T/out" ] && break; sleep 0.05; done
kill -INT "$pid"
wait "$pid" || rc=$?
expect_eq "SIGINT status" "$rc" 2

finish
