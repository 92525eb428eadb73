#!/usr/bin/env bash
# The engine's MPEG hand-off through kavrelconvert, with recording fakes of
# the three outside programs first on PATH: the parameter file, the command
# lines, the frames kept ahead, the progress parsing, failures and clean-up.
CONVERT=$1
set -u
source "$ZARN_TESTS_DIR/check.sh"
T=$(mktemp -d)
trap 'rm -rf "$T"' EXIT
cd "$T" || exit 1
mkdir bin rec tmp
export TMPDIR=$T/tmp

# One fake answers to all three names; FAKE_MODE picks a misbehaviour.
cat >bin/fake <<'PY'
#!/usr/bin/env python3
import os, sys, time
me = os.path.basename(sys.argv[0])
rec = os.environ["FAKE_REC"]
mode = os.environ.get("FAKE_MODE", "")
open(os.path.join(rec, me + ".args"), "w").write("\n".join(sys.argv[1:]) + "\n")
out = sys.stdout
if me == "mpeg2encode":
    lines = open(sys.argv[1]).read().split("\n")
    open(os.path.join(rec, "par"), "w").write("\n".join(lines))
    pattern, frames, first = lines[1] + ".yuv", int(lines[7]), int(lines[8])
    folder = os.path.dirname(pattern)
    st = os.stat(folder)
    most = 0
    print("fake encoder")
    for k in range(frames):
        name = pattern.replace("%04d", "%04d" % (first + k))
        end = time.time() + 10
        while not os.path.exists(name) and time.time() < end:
            time.sleep(0.002)
        if not os.path.exists(name):
            break
        most = max(most, len([f for f in os.listdir(folder) if f.endswith(".yuv")]))
        if mode == "early" and k == 5:
            sys.exit(0)
        print("noise line")
        print("Encoding frame %d ." % k, flush=True)
    open(os.path.join(rec, "ahead"), "w").write("%d %o\n" % (most, st.st_mode & 0o777))
    open(sys.argv[2], "w").write("video")
    sys.exit(3 if mode == "fail" else 0)
elif me == "kavrelmusicin":
    if mode == "silent":
        sys.exit(0)
    open(sys.argv[-1], "w").write("audio")
    out.write("start ")
    for c in range(1, 160):
        out.write("{%d}" % c)
    out.write("\nend\n")
else:
    open(sys.argv[2], "w").write(open(sys.argv[3]).read() + open(sys.argv[5]).read())
    out.write("one\rtwo\r")
PY
chmod +x bin/fake
for p in mpeg2encode kavrelmusicin kavrelsystem_encode; do ln -s fake "bin/$p"; done
export FAKE_REC=$T/rec PATH=$T/bin:$PATH

python3 - <<'PY'
import struct
for n in range(110):
    open("in_%04d.raw" % n, "wb").write(bytes((x + n) % 256 for x in range(64 * 48 * 3)))
rate, ch = 44100, 2
data = bytes(4 * rate * 5)
hdr = b"RIFF" + struct.pack("<I", 36 + len(data)) + b"WAVEfmt " + struct.pack(
    "<IHHIIHH", 16, 1, ch, rate, rate * ch * 2, ch * 2, 16) + b"data" + struct.pack("<I", len(data))
open("grab.wav", "wb").write(hdr + data)
open("nofmt.wav", "wb").write(b"RIFF\0\0\0\0WAVEdata\0\0\0\0" + bytes(100))
PY

run() {
  rc=0
  rm -f rec/*
  "$CONVERT" -d d -w 64 -i raw24 -s in_%04d.raw "$@" >"$T/out" 2>"$T/err" </dev/null || rc=$?
  err=$(cat "$T/err")
}
line() { sed -n "${1}p" rec/par; }
left_behind() { ls -A tmp; }

# With sound into a directory name: the default file name, the three
# command lines, the encoder's progress in the log, the parts removed.
mkdir outdir
run -o mpeg-1 -f outdir/ -l 100 -F grab.wav -c conv.log
expect_eq "status with sound" "$rc" 0
o=outdir/output.mpg
expect_eq "encoder arguments" "$(sed -n 2p rec/mpeg2encode.args)" "$o-video"
expect_eq "audio arguments" "$(tr '\n' ' ' <rec/kavrelmusicin.args)" "-x 0 -n 176400 -b 128 grab.wav $o-audio "
expect_eq "multiplexer arguments" "$(tr '\n' ' ' <rec/kavrelsystem_encode.args)" "-o $o $o-video 0 $o-audio 0 "
expect_eq "multiplexed output" "$(cat $o)" "videoaudio"
expect_eq "partial streams removed" "$(ls outdir)" "output.mpg"
expect_eq "nothing left in TMPDIR" "$(left_behind)" ""
read -r most mode <rec/ahead
[ "$most" -ge 10 ] && [ "$most" -le 12 ] || fail "frames kept ahead: $most"
expect_eq "frame directory mode" "$mode" 700
grep -qxF "Encoding frame 99(99) ." conv.log || fail "encoder report logged: $(grep -c Encoding conv.log)"
grep -qxF "noise line" conv.log || fail "other encoder output logged"
grep -qF "start {   1}{   2}" conv.log || fail "audio items logged"
grep -qxF "154}{155}{156}{157}{158}{159}" conv.log || fail "after the last item a line feed, then the rest"
grep -qF "output.mpg-audio (100 %)" out || fail "audio progress: $(grep -m1 audio out)"
grep -qF "output.mpg-video frame 89" out || fail "video progress"
grep -qF "output.mpg /" out || fail "multiplex progress"

# The parameter file: its 55 lines for the defaults, then the values each
# option changes.
expect_eq "parameter lines" "$(wc -l <rec/par)" 55
case "$(line 1)" in "Created by kavrelgrab 0.15.2 [1999-03-16] on "*) ;; *) fail "title: $(line 1)" ;; esac
case "$(line 2)" in "$T/tmp/kavrel"*/frame%04d) ;; *) fail "name pattern: $(line 2)" ;; esac
expect_eq "lines 3-55" "$(sed -n '3,55p' rec/par | tr '\n' ,)" \
  "-,-,-,/dev/null,1,100,0,00:00:00:00,12,3,1,1,64,48,1,3,1152000.0,112,0,0,4,8,0,1,1,5,5,5,64,48,0,0,0 0 0,0 0 0,1 1 1,0 0 0,1 1 1,0,0,0,0,0,0,0,0,0,0,0,2 2 11 11,1 1 3 3,1 1 7 7,1 1 7 7,1 1 3 3,"
while IFS='|' read -r args want; do
  # shellcheck disable=SC2086
  run $args -F grab.wav
  expect_eq "$args status" "$rc" 0
  for pair in $want; do
    v=${pair#*=}
    expect_eq "$args line ${pair%%=*}" "$(line "${pair%%=*}")" "${v//_/ }"
  done
done <<'TABLE'
-o mpeg-1 -f a.mpg -l 100 -N NTSC|11=15 18=5 27=2
-o mpeg-2 -f a.mpg -l 100 -b 2000|13=0 19=2000000.0 38=1_0_0
-o mpeg-1 -f a.mpg -l 25|8=25
-o mpeg-1 -f a.mpg -l 100 -x 50|8=50 9=50
TABLE
expect_eq "the skip follows the first frame" "$(sed -n 2p rec/kavrelmusicin.args)" 88200

# Without sound the encoder writes the output name itself; no other program.
run -o mpeg-1 -f plain.mpg -l 30 -Q
expect_eq "no sound status" "$rc" 0
expect_eq "no sound encoder output" "$(sed -n 2p rec/mpeg2encode.args)" plain.mpg
expect_eq "no sound programs" "$(ls rec | tr '\n' ' ')" "ahead mpeg2encode.args par "
grep -qF "plain.mpg frame 19" out || fail "progress without sound"

# Refusals and failures: the message (a failed tool's with the last line it
# printed, its reason), status 1, nothing left behind.
while IFS='|' read -r mode args text; do
  # shellcheck disable=SC2086
  FAKE_MODE=$mode run -o mpeg-1 -f bad.mpg $args
  expect_eq "$mode $args status" "$rc" 1
  grep -qxF "$CONVERT $text" "$T/err" || fail "$mode $args: wanted '$text' in: $err"
  expect_eq "$mode $args leaves nothing" "$(left_behind)$(ls bad.mpg-* 2>/dev/null)" ""
done <<'TABLE'
|-l 24 -Q|error: frame total must be > 24
|-Q|error: mpeg output needs -l option
|-l 50 -B 0 -F grab.wav|error: audio bitrate must be > 0 with sound
|-l 50 -F nofmt.wav|error: Input/output error (read nofmt.wav)
|-l 50 -F absent.wav|error: No such file or directory (open absent.wav)
early|-l 50 -Q|internal error: mpeg encoding (noise line)
fail|-l 50 -Q|internal error: mpeg encoding (noise line)
silent|-l 50 -F grab.wav|internal error: mpeg audio encoding
TABLE

# An encoder that cannot be started is named.
rm bin/mpeg2encode
printf '#!/no/such/interpreter\n' >bin/mpeg2encode
chmod +x bin/mpeg2encode
run -o mpeg-1 -f bad.mpg -l 50 -Q
expect_eq "encoder not started status" "$rc" 1
grep -qxF "$CONVERT error: No such file or directory (popen mpeg2encode)" "$T/err" ||
  fail "the encoder not named: $err"

finish
