#!/usr/bin/env bash
# kavrelgrab as a user drives it, inside tests/xvfb-session.sh with the
# simulated card preloaded: captions, Run! from restored settings, a run
# without a device, Convert, Pause/Continue/Abort, the information window,
# the timer hiding the main window, Convert into MPEG with a recording
# encoder, and a restored session.
# usage: kavrelgrab_test.sh KAVRELGRAB LIBDEVSIM SCREENSHOT-DIR XDELETE
GRAB=$1
DEVSIM=$2
SHOTS=$3
XDELETE=$4
set -u
source "$ZARN_TESTS_DIR/check.sh"
source "$ZARN_TESTS_DIR/xlib.sh"
source "$ZARN_TESTS_DIR/devsim.sh"
devsim_preload "$DEVSIM" || exit 1
T=$(mktemp -d)
pid=""
# stop: ends the running kavrelgrab and waits until its windows are gone, so
# that no search finds a window of the ended process.
stop() {
  [ -n "$pid" ] || return 0
  kill "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  pid=""
  x_wait_no_window "$MAIN" 10 || fail "the main window outlived its process"
}
trap 'stop; rm -rf "$T"' EXIT
mkdir -p "$SHOTS" "$T/config" "$T/run"
cd "$T/run" || exit 1
export HOME=$T XDG_CONFIG_HOME=$T/config XDG_RUNTIME_DIR=$T
export ASAN_OPTIONS=${ASAN_OPTIONS:-}:verify_asan_link_order=0:detect_leaks=0
printf 'fps 200\n' >"$T/fast.card"
export DEVSIM_MAP="/dev/bttv=$T/fast.card"
MAIN="kavrelgrab 0.15.2"

# settings KEY=VALUE...: the configuration the next start restores.
settings() {
  {
    printf '%s\n' grabdevice=/dev/bttv do_sound=0 width=64 height=48 grab_file_fmt=raw24 \
      grabname=f%d.raw limit=10 conv_file_fmt=
    printf '%s\n' "$@"
  } >"$T/config/kavrelgrabrc"
}

# start [ARGS...]: runs kavrelgrab and waits for its main window.
start() {
  LD_PRELOAD=$DEVSIM_PRELOAD "$GRAB" "$@" >"$T/out" 2>&1 &
  pid=$!
  win=$(x_wait_window "$MAIN" 20) || { fail "no main window: $(cat "$T/out")"; return 1; }
}

# close_errors [SHOT]: waits for an error box and closes every one that is
# open (each engine error has its own box).
close_errors() {
  local e i
  e=$(x_wait_window "kavrelgrab error..." 10) || { fail "no error box"; return 1; }
  [ -n "${1:-}" ] && x_screenshot "$SHOTS/$1" "$e"
  for i in $(seq 10); do
    x_wait_no_window "kavrelgrab error..." 1 2>/dev/null && return 0
    xdotool key Return
  done
  fail "error boxes stay open"
}

# press BUTTON: the main window's bottom row and preset row.
press() {
  local x
  case $1 in
  run) x=54 ;; convert) x=146 ;; info) x=238 ;; timer) x=330 ;; exit) x=422 ;;
  esac
  x_click "$win" "$x" 353
}

# done_and_close: waits for the end of the run, clicks Done and waits for
# the progress window to go.
done_and_close() {
  local p
  p=$(x_wait_window "kavrelgrab done" 20) || { fail "the run did not end"; return 1; }
  [ -n "${1:-}" ] && x_screenshot "$SHOTS/$1" "$p"
  x_click "$p" 120 177
  x_wait_no_window "kavrelgrab done" 10 || fail "Done did not close the progress window"
}

# Run! from restored settings: ten raw frames of 64x48.
settings
start || finish
x_screenshot "$SHOTS/kavrelgrab-main.png" "$win"
press run
done_and_close kavrelgrab-done.png
expect_eq "frames written" "$(ls f*.raw 2>/dev/null | wc -l)" 10
expect_eq "frame size" "$(stat -c %s f9.raw 2>/dev/null)" $((64 * 48 * 3))

# Convert of those frames without a conversion format: the run ends before a
# frame, and the window still reaches its end.
press convert
done_and_close
expect_eq "Convert wrote no grab" "$(ls f*.raw | wc -l)" 10

# Convert into MPEG-1 of a 30-frame grab, with a recording encoder first on
# PATH: it gets the parameter file and the output name, and reads every
# frame the conversion hands it.
mkdir -p "$T/bin" "$T/rec"
cat >"$T/bin/mpeg2encode" <<'PY'
#!/usr/bin/env python3
import os, sys, time
rec = os.environ["FAKE_REC"]
open(os.path.join(rec, "args"), "w").write("\n".join(sys.argv[1:]) + "\n")
par = open(sys.argv[1]).read().split("\n")
pattern, count, first = par[1] + ".yuv", int(par[7]), int(par[8])
seen = 0
for k in range(count):
    name = pattern.replace("%04d", "%04d" % (first + k))
    deadline = time.time() + 10
    while not os.path.exists(name) and time.time() < deadline:
        time.sleep(0.002)
    if os.path.exists(name):
        seen += 1
    print("Encoding frame %d ." % k, flush=True)
open(os.path.join(rec, "seen"), "w").write("%d\n" % seen)
open(sys.argv[2], "w").write("mpeg")
PY
chmod +x "$T/bin/mpeg2encode"
stop
rm -f f*.raw
settings limit=30
start || finish
press run
done_and_close
stop
settings limit=30 conv_file_fmt=mpeg-1 convname=clip.mpg
PATH=$T/bin:$PATH FAKE_REC=$T/rec start || finish
press convert
done_and_close kavrelgrab-converted.png
expect_eq "encoder output name" "$(sed -n 2p "$T/rec/args" 2>/dev/null)" clip.mpg
expect_eq "frames the encoder read" "$(cat "$T/rec/seen" 2>/dev/null)" 30
expect_eq "MPEG file" "$(cat clip.mpg 2>/dev/null)" mpeg
expect_eq "Convert kept the grab" "$(ls f*.raw | wc -l)" 30
stop
rm -f f*.raw
settings
start || finish

# Pause, Continue and Abort on a long run.
rm -f f*.raw
stop
settings limit=100000
start || finish
press run
p=$(x_wait_window "kavrelgrab working..." 10)
x_wait_until 10 test -e f5.raw || fail "the long run wrote no frames"
x_click "$p" 280 177
sleep 0.3
x_screenshot "$SHOTS/kavrelgrab-paused.png" "$p"
n1=$(ls f*.raw | wc -l)
sleep 0.3
n2=$(ls f*.raw | wc -l)
[ "$((n2 - n1))" -le 1 ] || fail "paused run went on: $n1 then $n2 frames"
x_click "$p" 280 177
x_wait_until 10 test "$(ls f*.raw | wc -l)" -gt "$((n2 + 3))" || fail "Continue did not go on"
t0=$(date +%s%N)
x_click "$p" 120 177
x_wait_window "kavrelgrab done" 10 >/dev/null || fail "Abort did not end the run"
t1=$(date +%s%N)
echo "Abort to done: $(((t1 - t0) / 1000000)) ms"
[ -e f99999.raw ] && fail "Abort: the run went to its end"
done_and_close
# Exit saves nothing.
before=$(cat "$T/config/kavrelgrabrc")
press exit
rc=0
x_wait_until 20 sh -c "! kill -0 $pid 2>/dev/null" || fail "still running after Exit"
kill "$pid" 2>/dev/null
wait "$pid" || rc=$?
pid=""
expect_eq "Exit status" "$rc" 0
x_wait_no_window "$MAIN" 10 || fail "Exit left the main window"
expect_eq "Exit keeps the configuration" "$(cat "$T/config/kavrelgrabrc")" "$before"
# Closing the main window from the window manager ends the program as Exit.
start || finish
"$XDELETE" "$win"
rc=0
x_wait_until 20 sh -c "! kill -0 $pid 2>/dev/null" || fail "still running after the window was closed"
kill "$pid" 2>/dev/null
wait "$pid" || rc=$?
pid=""
expect_eq "window close status" "$rc" 0
expect_eq "window close keeps the configuration" "$(cat "$T/config/kavrelgrabrc")" "$before"

# A run without a device: the engine's errors in boxes, then the end.
rm -f f*.raw
settings grabdevice=/dev/kg-none
start || finish
press run
x_wait_window "kavrelgrab done" 20 >/dev/null || fail "the run without a device did not end"
close_errors kavrelgrab-error.png
done_and_close
expect_eq "no frames without a device" "$(ls f*.raw 2>/dev/null | wc -l)" 0

# The information window for the null device, a missing path and the card;
# the null device's source list already fails at the start.
for dev in /dev/null /no/such/card /dev/bttv; do
  stop
  settings "grabdevice=$dev"
  start || finish
  [ "$dev" = /dev/null ] && close_errors
  press info
  i=$(x_wait_window "kavrelgrab info" 10) || { fail "no information window for $dev"; continue; }
  x_screenshot "$SHOTS/kavrelgrab-info-$(basename "$dev").png" "$i"
  xdotool key Return
  x_wait_no_window "kavrelgrab info" 10 || fail "OK did not close the information window"
done

# The about box.
x_click "$win" 240 28
a=$(x_wait_window "About kavrelgrab..." 10) && x_screenshot "$SHOTS/kavrelgrab-about.png" "$a"
xdotool key Return
x_wait_no_window "About kavrelgrab..." 10 || fail "OK did not close the about box"

# The timer: the main window hides while the status window waits, the grab
# runs at the start time and the main window comes back.
now=$(date +%s)
if [ "$(date -d "@$((now + 3))" +%H)" = "$(date -d "@$now" +%H)" ] || [ "$(date +%H)" != 23 ]; then
  rm -f f*.raw
  press timer
  t=$(x_wait_window "kavrelgrab timer" 10) || fail "no timer window"
  x_screenshot "$SHOTS/kavrelgrab-timer.png" "$t"
  at=$((now + 3))
  xdotool type "$(date -d "@$at" +%H)"
  xdotool key Tab
  xdotool type "$(date -d "@$at" +%M)"
  xdotool key Tab
  xdotool type "$(date -d "@$at" +%S)"
  xdotool key Return
  x_wait_no_window "$MAIN" 10 || fail "the main window stayed while the timer waits"
  s=$(x_wait_window "kavrelgrab timer" 10) && x_screenshot "$SHOTS/kavrelgrab-timer-status.png" "$s"
  done_and_close
  x_wait_window "$MAIN" 10 >/dev/null || fail "the main window did not come back"
  expect_eq "timed grab frames" "$(ls f*.raw 2>/dev/null | wc -l)" 10
fi
stop

# A restored session: its settings, not the configuration's.
mkdir -p "$T/config/session"
cat >"$T/config/session/kavrelgrab_s1_k1" <<'CFG'
grabdevice=/dev/bttv
do_sound=0
width=96
grab_file_fmt=raw24
grabname=s%d.raw
limit=3

[Number]
NumberOfWindows=1

[WindowProperties1]
ClassName=KMainWindow
ObjectName=
CFG
settings
start -session s1_k1 || finish
press run
done_and_close
expect_eq "session frames" "$(ls s*.raw 2>/dev/null | wc -l)" 3
expect_eq "session frame size" "$(stat -c %s s2.raw 2>/dev/null)" $((96 * 72 * 3))
stop
finish
