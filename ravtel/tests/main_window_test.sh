#!/usr/bin/env bash
# The whole viewer on the simulated card and mixer in an X session, with a
# recording tvprep first on PATH: the set-up program's words and warnings,
# the start-up tuning of the stored program, the rewrite of an old programs
# file, the start volume, typed program numbers, snapshots beside existing
# ones, full screen there and back, the mixer window and the program box
# shown from the settings, and quitting saving settings and programs.
# usage: main_window_test.sh RAVTEL LIBDEVSIM
set -uo pipefail
source "$ZARN_TESTS_DIR/check.sh"
source "$ZARN_TESTS_DIR/xlib.sh"
ravtel=$1 devsim=$2
source "$ZARN_TESTS_DIR/devsim.sh"
devsim_preload "$devsim" || exit 1

dir=$(mktemp -d -t ravtel_main.XXXXXX)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
  wait 2>/dev/null
  rm -rf "$dir"
}
trap cleanup EXIT
mkdir -m 700 "$dir/run"
mkdir "$dir/bin" "$dir/config" "$dir/data" "$dir/snaps"
export HOME=$dir XDG_CONFIG_HOME=$dir/config XDG_RUNTIME_DIR=$dir/run
export DEVSIM_MAP=/dev/video=$dir/card,/dev/mixer=$dir/mixer DEVSIM_TRACE=$dir/trace
export ASAN_OPTIONS=${ASAN_OPTIONS:-}:verify_asan_link_order=0:detect_leaks=0
printf 'fbuf 1024x768x24\n' >"$dir/card"
: >"$dir/mixer"

# The set-up program writes its words one a line and ends with the status
# in tvprep.status.
cat >"$dir/bin/tvprep" <<EOF
#!/bin/sh
printf '%s\n' "\$@" >"$dir/tvprep.args"
exit \$(cat "$dir/tvprep.status" 2>/dev/null || echo 0)
EOF
chmod +x "$dir/bin/tvprep"
path_with_tvprep=$dir/bin:$PATH

traced() { grep -q -- "$1" "$dir/trace" 2>/dev/null; }
geometry() { xwininfo -id "$win" | awk '/Absolute upper-left X/{x=$NF} /Absolute upper-left Y/{y=$NF} /Width/{w=$NF} /Height/{h=$NF} END{print x","y" "w"x"h}'; }
is_geometry() { [ "$(geometry)" = "$1" ]; }

# settings KEY=VALUE...: a ravtelrc holding these snapshot, mixer and
# behaviour entries.
settings() {
  local snap=() mix=() beh=() kv
  for kv; do
    case $kv in ss_*) snap+=("$kv") ;; vol_* | mix_*) mix+=("$kv") ;; *) beh+=("$kv") ;; esac
  done
  {
    printf '[CONFIG__config]\nog_first_time=0\n'
    printf '[CONFIG__path_to_somewhere]\ndataDir=%s\n' "$dir/data"
    printf '[CONFIG__snap_shot]\nss_prefix=%s\n' "$dir/snaps/"
    printf '%s\n' "${snap[@]}"
    printf '[CONFIG__mixer]\n'
    printf '%s\n' "${mix[@]}"
    printf '[CONFIG__behaviour]\n'
    printf '%s\n' "${beh[@]}"
  } >"$dir/config/ravtelrc"
}

start() {
  : >"$dir/trace"
  rm -f "$dir/tvprep.args"
  PATH=${RUN_PATH:-$path_with_tvprep} LD_PRELOAD=$DEVSIM_PRELOAD "$ravtel" "$@" >"$dir/out" 2>&1 &
  rpid=$!
  pids+=("$rpid")
  win=$(x_wait_window 'Ravtel - .*' 20) || { fail "no window"; cat "$dir/out" >&2; finish; }
  xdotool windowfocus --sync "$win" 2>/dev/null || xdotool windowfocus "$win"
}

# Keys reach the focused main window.
key() { xdotool key --delay 30 "$@"; }

quit() {
  key q
  local i
  for ((i = 0; i < 200; i++)); do kill -0 "$rpid" 2>/dev/null || break; sleep 0.05; done
  kill -0 "$rpid" 2>/dev/null && { fail "still running after Q"; kill "$rpid"; }
  wait "$rpid"
  expect_eq "exit status after Q" "$?" 0
}

# A programs file of format 2 with thirteen programs, numbers 0 to 12 at
# frequencies 1000 + 16 n.
{
  printf '### 2\n# old\n#\n'
  for n in $(seq 0 12); do
    printf '*\nChnl: Program %d\nFrq: %d\nCBHC: 254 0 0 216\nNIS: 0 0\nCntry: 7\n' "$n" $((1000 + 16 * n))
  done
} >"$dir/data/default.ch"
: >"$dir/snaps/image000.jpg"

# --- options given: their words reach tvprep; the stored program is tuned
settings ol_channel=3 ol_mix_wasvis=1 ol_ch_wasvis=1 vol_left=30 vol_right=70 mix_vol_split=1 ss_format=1 ss_quality=75 ss_fixed=1 ss_width=320 ss_height=240
start -b 16 -s 4096 -l /dev/video
expect_eq "tvprep words" "$(tr '\n' ' ' <"$dir/tvprep.args")" "-q -l /dev/video -b 16 -s 4096 "
x_wait_until 10 traced 'VIDIOCSFREQ value=1048$' || fail "program 3 (1048) not tuned at start"
expect_eq "first tuning" "$(grep -m1 VIDIOCSFREQ "$dir/trace" | awk '{print $3}')" "value=1048"
expect_eq "old file rewritten at once" "$(head -n1 "$dir/data/default.ch")" "### 3"
expect_eq "countries of the old format dropped" "$(grep -c '^Cntry: -1$' "$dir/data/default.ch")" 13
expect_eq "title" "$(xdotool getwindowname "$win")" "Ravtel - Program 3 - stereo"
# The left channel first, then the right, on the channel the mixer chose.
expect_eq "start volume" "$(grep 'SOUND_MIXER_WRITE' "$dir/trace" | head -n2 | awk '{print $4, $5}' | tr '\n' ' ')" \
  "left=30 right=50 left=30 right=70 "
x_screenshot "$dir/window.png" "$win"
[ -n "${ZARN_SCREENSHOT_DIR:-}" ] && cp "$dir/window.png" "$ZARN_SCREENSHOT_DIR/ravtel_main_window.png"

x_wait_window Mixer 10 >/dev/null || fail "mixer window not shown from the settings"
x_wait_window 'program box' 10 >/dev/null || fail "program box not shown from the settings"
xdotool windowfocus --sync "$win"
key b
x_wait_no_window 'program box' 10 || fail "B did not hide the program box"

key Right
x_wait_until 5 traced 'SOUND_MIXER_WRITE .*left=35 right=75' || fail "volume up did not reach the mixer"

: >"$dir/trace"
key asciicircum 1 2
x_wait_until 5 traced 'VIDIOCSFREQ value=1192$' || fail "^ 1 2 did not tune program 12"
key 5
x_wait_until 5 traced 'VIDIOCSFREQ value=1080$' || fail "5 did not tune program 5"
key Up
x_wait_until 5 traced 'VIDIOCSFREQ value=1096$' || fail "Up did not step to program 6"

key s
x_wait_until 5 test -s "$dir/snaps/image001.jpg" || fail "no JPEG snapshot beside the existing one"
[ -s "$dir/snaps/image000.jpg" ] && fail "the existing snapshot was overwritten"
djpeg "$dir/snaps/image001.jpg" >"$dir/snap.ppm" 2>"$dir/djpeg.err" || fail "djpeg: $(cat "$dir/djpeg.err")"
expect_eq "snapshot size" "$(head -c 20 "$dir/snap.ppm" | tr '\n' ' ' | awk '{print $2"x"$3}')" "320x240"

before=$(geometry)
key f
x_wait_until 5 is_geometry "0,0 1024x768" || fail "full screen: $(geometry)"
key f
x_wait_until 5 is_geometry "$before" || fail "geometry after full screen: $(geometry), was $before"

quit
grep -q '^ol_channel=6$' "$dir/config/ravtelrc" || fail "ol_channel not stored: $(grep ol_channel "$dir/config/ravtelrc")"
grep -q '^vol_right=75$' "$dir/config/ravtelrc" || fail "volume not stored"
grep -q '^mixerDevice=8$' "$dir/config/ravtelrc" || fail "the mixer's channel choice not stored"
grep -q '^ol_mix_wasvis=1$' "$dir/config/ravtelrc" || fail "the mixer window's visibility not stored"
grep -q '^ol_ch_wasvis=0$' "$dir/config/ravtelrc" || fail "the program box's visibility not stored"
expect_eq "programs saved at the end" "$(grep -c '^\*$' "$dir/data/default.ch")" 13

# --- a failing tvprep is warned about; PPM snapshots of the picture's size
echo 3 >"$dir/tvprep.status"
settings ol_channel=0 ss_format=0
start
grep -qxF 'Warning: ravtel: tvprep had some trouble, trying to continue anyway.' "$dir/out" ||
  fail "no warning for tvprep's status: $(cat "$dir/out")"
expect_eq "tvprep words without options" "$(tr '\n' ' ' <"$dir/tvprep.args")" "-q -l /dev/video "
key s
x_wait_until 5 test -s "$dir/snaps/image000.pnm" || fail "no PPM snapshot"
expect_eq "PPM header" "$(head -c 15 "$dir/snaps/image000.pnm" | tr '\n' ' ')" "P6 400 296 255 "
quit
rm -f "$dir/tvprep.status"

# --- no tvprep at all: warned, the viewer comes up all the same; a cut
# program is gone from the file saved at the end
RUN_PATH=/usr/bin:/bin start
grep -qxF "Warning: ravtel: could'nt start tvprep!" "$dir/out" || fail "no warning for a missing tvprep"
key ctrl+d
quit
expect_eq "programs after a cut" "$(grep -c '^\*$' "$dir/data/default.ch")" 12
grep -q '^Chnl: Program 0$' "$dir/data/default.ch" && fail "the cut program was saved"

finish
