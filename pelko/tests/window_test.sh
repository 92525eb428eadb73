#!/usr/bin/env bash
# pelko's start under Xvfb: window size per screen, first start, the icon
# directory, bad command-line URLs and the local pane's directory field.
set -u
bin=$(realpath "$1")
here=$(cd "$(dirname "$0")/../../tests" && pwd)
source "$here/check.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/home" "$work/wd" "$work/wd/docs" "$work/icons"
export HOME=$work/home PELKO_BIN=$bin WORK=$work ZARN_TESTS_DIR=$here

# Window size and the options file a first start writes.
for size in 1024x768:900x600 800x600:720x600 640x480:576x432; do
  screen=${size%%:*}
  got=$("$here/xvfb-session.sh" --size "${screen}x24" -- bash -c '
    source "$ZARN_TESTS_DIR/xlib.sh"
    cd "$WORK/wd" || exit 1; "$PELKO_BIN" & pid=$!
    w=$(x_wait_window pelko 20) || exit 1
    xdotool getwindowgeometry "$w" | sed -n "s/.*Geometry: //p"
    kill $pid; wait $pid')
  expect_eq "window on $screen" "$got" "${size#*:}"
done
expect_eq "options written at first start" "$(stat -c %s "$HOME/.pelko/options" 2>&1)" 12

# An icon directory without quit.xpm names the file it missed.
for icon in connect disconnect download logo reconnect site_mgr upload view; do
  printf '/* XPM */\nstatic char *i[] = {"1 1 1 1", "a c red", "a"};\n' >"$work/icons/$icon.xpm"
done
out=$("$here/xvfb-session.sh" -- env PELKO_ICON_DIR="$work/icons" "$bin" 2>&1)
expect_eq "icon dir status" "$?" 1
expect_eq "icon dir message" "$out" "$(printf '\nusing your setting of PELKO_ICON_DIR\n\ncould not open %s\n\nAn icon could not be loaded.' "$work/icons/quit.xpm")"

# URLs the command line refuses: format message and status 2.
format=$(printf '\nWrong format for URL. URL format is:\n\nftp://[<user>:<password>@]<host>:<port>/<cwd1>/<cwd2>/.../<cwdN>/<name>')
for url in ftp:// http://host/ ftp://host:123456/ ftp://user@host/; do
  out=$("$here/xvfb-session.sh" -- "$bin" "$url" 2>&1 >/dev/null)
  expect_eq "status for $url" "$?" 2
  expect_eq "message for $url" "$out" "$format"
done

# The local field: leaving it changes directory, a missing one is refused
# and the field goes back to the working directory.
timeout 90 "$here/xvfb-session.sh" --wm -- bash -c '
  source "$ZARN_TESTS_DIR/xlib.sh"
  cd "$WORK/wd" || exit 1; "$PELKO_BIN" & pid=$!
  w=$(x_wait_window pelko 20) && x_wait_focus pelko >/dev/null || exit 1
  x_click "$w" 200 171
  xdotool key End key --repeat 120 BackSpace type "$WORK/wd/docs"
  xdotool key Tab
  for _ in $(seq 100); do [ "$(readlink /proc/$pid/cwd)" = "$WORK/wd/docs" ] && break; sleep 0.05; done
  readlink /proc/$pid/cwd >"$WORK/cwd1"
  x_click "$w" 200 171
  xdotool key End key --repeat 120 BackSpace type "$WORK/nothere"
  xdotool key Return
  x_wait_window error_popup 10 >"$WORK/error" || xdotool search --name . getwindowname %@ >"$WORK/names"
  readlink /proc/$pid/cwd >"$WORK/cwd2"
  # The box goes first: a window manager killed under an open modal box
  # can hang on its way out.
  xdotool key Return
  x_wait_no_window error_popup 10
  kill $pid; wait $pid' >"$work/wm.log" 2>&1
expect_eq "cwd after leaving the field" "$(cat "$work/cwd1" 2>&1)" "$work/wd/docs"
expect_eq "cwd after a missing directory" "$(cat "$work/cwd2" 2>&1)" "$work/wd/docs"
[ -s "$work/error" ] || fail "no error box for a missing directory: $(cat "$work/names" "$work/wm.log" 2>&1)"
finish
