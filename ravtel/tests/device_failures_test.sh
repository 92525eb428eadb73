#!/usr/bin/env bash
# ravtel on a node that is no capture card, and on the simulated card with
# each of its requests failing in turn: the viewer comes up, warns about the
# failing request, and Q closes it with status 0.
# usage: device_failures_test.sh RAVTEL LIBDEVSIM
set -uo pipefail
source "$ZARN_TESTS_DIR/check.sh"
source "$ZARN_TESTS_DIR/xlib.sh"
ravtel=$1 devsim=$2
source "$ZARN_TESTS_DIR/devsim.sh"
devsim_preload "$devsim" || exit 1

dir=$(mktemp -d)
rpid=""
cleanup() {
  [ -n "$rpid" ] && kill "$rpid" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$dir"
}
trap cleanup EXIT
mkdir -m 700 "$dir/run"
mkdir "$dir/config" "$dir/data"
export HOME=$dir XDG_CONFIG_HOME=$dir/config XDG_RUNTIME_DIR=$dir/run
export ASAN_OPTIONS=${ASAN_OPTIONS:-}:verify_asan_link_order=0:detect_leaks=0
export DEVSIM_MAP=/dev/video=$dir/card,/dev/mixer=$dir/mixer
: >"$dir/mixer"
: >"$dir/plain"
limit=$((20 * ${ZARN_WAIT_SCALE:-1}))

# case DEVICE WARNING [CARD LINE]: the viewer on DEVICE, with the simulated
# card set up by the line, warns with WARNING and closes cleanly.
case_run() {
  local device=$1 warning=$2 line=${3:-}
  printf 'fbuf 1024x768x24\n%s\n' "$line" >"$dir/card"
  printf '[CONFIG__config]\nog_first_time=0\n[CONFIG__path_to_somewhere]\ndataDir=%s\n' \
    "$dir/data" >"$dir/config/ravtelrc"
  PATH=/usr/bin:/bin LD_PRELOAD=$DEVSIM_PRELOAD "$ravtel" -l "$device" >"$dir/out" 2>&1 &
  rpid=$!
  local win
  win=$(x_wait_window 'Ravtel.*' "$limit") || {
    fail "$device $line: no window: $(tail -5 "$dir/out")"
    kill "$rpid" 2>/dev/null
    wait "$rpid"
    rpid=""
    return
  }
  grep -qF -- "$warning" "$dir/out" || fail "$device $line: no warning '$warning': $(cat "$dir/out")"
  xdotool windowfocus --sync "$win" 2>/dev/null || xdotool windowfocus "$win"
  xdotool key --delay 30 q
  local i
  for ((i = 0; i < limit * 20; i++)); do kill -0 "$rpid" 2>/dev/null || break; sleep 0.05; done
  kill -0 "$rpid" 2>/dev/null && { fail "$device $line: still running after Q"; kill "$rpid"; }
  wait "$rpid"
  expect_eq "$device $line: status after Q" "$?" 0
  rpid=""
}

case_run "$dir/plain" "v4l1: VIDIOC_G_CAP in ::v4l1if"
while read -r request warning; do
  case_run /dev/video "$warning" "fail $request EIO"
done <<'TABLE'
VIDIOCGCAP v4l1: VIDIOC_G_CAP in ::v4l1if
VIDIOCGCHAN v4l1: VIDIOC_G_CHAN in ::v4l1if
VIDIOCSCHAN v4l1: you need a newer bttv version
VIDIOCGAUDIO v4l1: VIDIOC_G_AUDIO in ::v4l1if
VIDIOCGTUNER VIDIOC_G_TUNER
VIDIOCGWIN v4l1: VIDIOC_G_WIN in ::v4l1if
VIDIOCGPICT v4l1: VIDIOC_G_PICT in ::v4l1if
VIDIOCGFBUF v4l1: ioctl VIDIOC_G_FBUF in ::v4l1if
VIDIOCCAPTURE v4l1: VIDIOCCAPTURE in ::v4l1if
TABLE

finish
