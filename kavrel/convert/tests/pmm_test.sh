#!/usr/bin/env bash
# pmm frame-sequence files through kavrelconvert: every subtype written and
# read back, the file layouts, refusals of foreign files, gaps with -t.
CONVERT=$1
set -u
source "$ZARN_TESTS_DIR/check.sh"
T=$(mktemp -d)
trap 'rm -rf "$T"' EXIT
cd "$T" || exit 1

# frames W H COUNT PREFIX KIND: raw24 frames, KIND "ramp" (smooth, moving),
# "same" (one picture repeated) or "noise"
frames() {
  python3 - "$@" <<'PY'
import random, sys
w, h, count = map(int, sys.argv[1:4])
prefix, kind = sys.argv[4], sys.argv[5]
rnd = random.Random(5)
for n in range(count):
    if kind == "noise":
        data = bytes(rnd.randrange(256) for _ in range(w * h * 3))
    else:
        k = 0 if kind == "same" else n
        data = bytes(((x * 3 + y * 2 + k * 5) % 200 + c * 20) for y in range(h) for x in range(w) for c in range(3))
    open("%s_%04d.raw" % (prefix, n), "wb").write(data)
PY
}

expect_true() { local name=$1; shift; "$@" || fail "$name"; }
run() { rc=0; "$CONVERT" -d q "$@" >"$T/out" 2>"$T/err" </dev/null || rc=$?; err=$(cat "$T/err"); }

# mean absolute difference of two files of equal size
mad() {
  python3 - "$1" "$2" <<'PY'
import sys
a, b = open(sys.argv[1], "rb").read(), open(sys.argv[2], "rb").read()
print("size" if len(a) != len(b) else "%d" % (sum(abs(x - y) for x, y in zip(a, b)) / len(a)))
PY
}

frames 64 48 3 in ramp
# Layouts: the raw subtypes' records start at 20, the RTjpeg ones after the
# 512-byte table block at 532; the LZO and RTjpeg records carry a length.
while read -r fmt size; do
  run -w 64 -i raw24 -s in_%04d.raw -o "$fmt" -f "$fmt.pmm"
  expect_eq "$fmt written" "$rc" 0
  expect_eq "$fmt magic" "$(head -c 4 "$fmt.pmm")" "PMM1"
  [ "$size" = - ] || expect_eq "$fmt size" "$(stat -c %s "$fmt.pmm")" "$size"
done <<'EOF2'
pmm-fastest 9248
pmm-best 18464
pmm-bestgrey 9248
pmm-fast -
pmm-grey -
pmm-good -
EOF2
expect_eq "header fields" "$(od -An -tu4 -j4 -N16 pmm-good.pmm | tr -s ' ')" " 420003 64 48 4"
expect_eq "first record after the tables" "$(od -An -tu4 -j532 -N4 pmm-good.pmm | tr -d ' ')" 0
expect_eq "raw record numbers" "$(od -An -tu4 -j$((20 + 4 + 3072)) -N4 pmm-bestgrey.pmm | tr -d ' ')" 1

# Read back: the raw and LZO subtypes give the very frames that a direct
# conversion makes; the RTjpeg ones come close.
while read -r fmt out; do
  run -w 64 -i raw24 -s in_%04d.raw -o "$out" -f "direct-$fmt-%d"
  expect_eq "$fmt direct" "$rc" 0
  run -w 64 -i pmm -s "$fmt.pmm" -o "$out" -f "back-$fmt-%d" -l 3
  expect_eq "$fmt read back" "$rc" 0
  for n in 0 2; do
    d=$(mad "direct-$fmt-$n" "back-$fmt-$n")
    case $fmt in
    pmm-grey | pmm-good) expect_true "$fmt frame $n close ($d)" test "$d" != size -a "$d" -le 3 ;;
    *) expect_eq "$fmt frame $n equal" "$d" 0 ;;
    esac
  done
done <<'EOF2'
pmm-fastest raw8
pmm-fast raw8
pmm-best rawyuv422
pmm-bestgrey rawgrey
pmm-grey rawgrey
pmm-good rawyuv
EOF2

# A repeated picture costs one byte 255 a block after the first record.
frames 64 48 2 same same
run -w 64 -i raw24 -s same_%04d.raw -o pmm-good -f same.pmm
first=$(od -An -tu4 -j536 -N4 same.pmm | tr -d ' ')
expect_eq "second record length" "$(od -An -tu4 -j$((540 + first + 4)) -N4 same.pmm | tr -d ' ')" 72
expect_eq "second record unchanged blocks" \
  "$(tail -c 72 same.pmm | od -An -tu1 -v | tr -s ' \n' '\n' | sort -u | tr -d '\n')" 255

# A detailed colour picture at the best quality needs more than a byte a
# pixel; the reader takes what the writer wrote.
frames 64 48 1 noise noise
run -w 64 -q 200 -i raw24 -s noise_%04d.raw -o pmm-good -f noise.pmm
expect_eq "noise written" "$rc" 0
expect_true "noise record over a byte a pixel" test "$(od -An -tu4 -j536 -N4 noise.pmm | tr -d ' ')" -gt 3072
run -w 64 -i pmm -s noise.pmm -o ppm -f noise%d.ppm -l 1
expect_eq "noise read back" "$rc" 0

# Refusals of what another program or a damaged file holds.
python3 - <<'PY'
import struct
good = open("pmm-bestgrey.pmm", "rb").read()
def put(name, data): open(name, "wb").write(data)
put("magic.pmm", b"PMMX" + good[4:])
for v in (420002, 420000, 421000):
    put("v%d.pmm" % v, good[:4] + struct.pack("<i", v) + good[8:])
put("sub7.pmm", good[:16] + struct.pack("<i", 7) + good[20:])
fast = open("pmm-fast.pmm", "rb").read()
put("long.pmm", fast[:24] + struct.pack("<i", 64 * 48 * 2) + fast[28:])
put("negative.pmm", fast[:24] + struct.pack("<i", -5) + fast[28:])
PY
while IFS='|' read -r file status message; do
  run -w 64 -i pmm -s "$file" -o rawgrey -f "x%d" -l 1
  expect_eq "$file status" "$rc" "$status"
  expect_true "$file message" grep -qF "error: $message" "$T/err"
done <<'EOF2'
magic.pmm|1|wrong file format
v420002.pmm|1|wrong pmm version: 2
v420000.pmm|1|wrong file format
v421000.pmm|1|wrong file format
sub7.pmm|1|unknown pmm subformat
long.pmm|1|pmm record too long (6144 bytes)
negative.pmm|1|pmm record too long (-5 bytes)
EOF2

# Sizes that are no multiple of the block: the edge blocks are coded too
# (352 wide with the 3/4 height of 264 is kavrelgrab's, its chroma 132 high).
while read -r fmt w out; do
  frames "$w" $((w * 3 / 4)) 2 "edge$w" ramp
  run -w "$w" -i raw24 -s "edge${w}_%04d.raw" -o "$fmt" -f "edge$w.pmm"
  expect_eq "$fmt $w written" "$rc" 0
  run -w "$w" -i raw24 -s "edge${w}_%04d.raw" -o "$out" -f "edge-direct$w-%d"
  run -w "$w" -i pmm -s "edge$w.pmm" -o "$out" -f "edge-back$w-%d"
  expect_eq "$fmt $w read to its end" "$rc" 0
  d=$(mad "edge-direct$w-1" "edge-back$w-1")
  expect_true "$fmt $w close ($d)" test "$d" != size -a "$d" -le 6
done <<'EOF2'
pmm-grey 44 rawgrey
pmm-good 72 rawyuv
pmm-good 352 rawyuv
EOF2

# Every subtype into every other: the reader and the writer of one pass
# each keep their own state. The frames are those of the source read
# directly, exactly for the raw and LZO writers, close for the RTjpeg ones
# (whose unchanged blocks let a moving picture drift a little).
frames 64 48 6 six ramp
subtypes="pmm-fastest:raw8 pmm-fast:raw8 pmm-grey:rawgrey pmm-good:rawyuv pmm-best:rawyuv422 pmm-bestgrey:rawgrey"
for s in $subtypes; do
  run -w 64 -i raw24 -s six_%04d.raw -o "${s%%:*}" -f "six-${s%%:*}.pmm"
done
for s in $subtypes; do
  src=six-${s%%:*}.pmm
  for d in $subtypes; do
    to=${d%%:*} out=${d##*:} pair="${s%%:*} to $to"
    run -w 64 -i pmm -s "$src" -o "$to" -f "pair.pmm"
    expect_eq "$pair status ($err)" "$rc" 0
    rm -f pair-back-* pair-direct-*
    run -w 64 -i pmm -s pair.pmm -o "$out" -f "pair-back-%d"
    expect_eq "$pair read back status ($err)" "$rc" 0
    expect_eq "$pair frames" "$(ls pair-back-* 2>/dev/null | wc -l)" 6
    run -w 64 -i pmm -s "$src" -o "$out" -f "pair-direct-%d"
    for n in 0 5; do
      m=$(mad "pair-direct-$n" "pair-back-$n" 2>/dev/null || echo missing)
      case $to in
      pmm-grey | pmm-good) expect_true "$pair frame $n close ($m)" test "$m" != size -a "$m" != missing -a "$m" -le 6 ;;
      *) expect_eq "$pair frame $n equal" "$m" 0 ;;
      esac
    done
  done
done

# Gaps as a traced grab leaves them: records 0, 1, 2, 7. With -t a missing
# frame repeats the last one read and frame 7 is still found; without, the
# pass ends at the first gap.
python3 - <<'PY'
import struct
out = b"PMM1" + struct.pack("<iiii", 420003, 64, 48, 6)
for n in (0, 1, 2, 7):
    out += struct.pack("<i", n) + bytes([n * 10 + 20]) * (64 * 48)
open("gaps.pmm", "wb").write(out)
PY
run -t -w 64 -i pmm -s gaps.pmm -o rawgrey -f "gap%d" -l 8
expect_eq "gaps status" "$rc" 0
firsts=$(for n in 0 1 2 3 4 5 6 7; do od -An -tu1 -N1 "gap$n" | tr -d ' \n'; echo -n ' '; done)
expect_eq "gaps frames" "$firsts" "20 30 40 40 40 40 40 90 "
run -w 64 -i pmm -s gaps.pmm -o rawgrey -f "nogap%d" -l 8
expect_eq "untraced gaps status" "$rc" 0
expect_eq "untraced gaps frames" "$(ls nogap* | tr '\n' ' ')" "nogap0 nogap1 nogap2 "

finish
