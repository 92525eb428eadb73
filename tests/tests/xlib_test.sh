#!/usr/bin/env bash
# The waits of tests/xlib.sh: a window of one colour is not drawn, one with
# a picture is (a blank part of it is not); the focus moves to a window
# mapped under mwm; the waits give up with status 1 when nothing happens.
set -u
here=$(cd "$(dirname "$0")/.." && pwd)
source "$here/check.sh"
work=$(mktemp -d "${TMPDIR:-/tmp}/xlib-test.XXXXXX")
trap 'rm -rf "$work"' EXIT
export ZARN_TESTS_DIR=$here WORK=$work

timeout 60 "$here/xvfb-session.sh" --wm -- bash -c '
  source "$ZARN_TESTS_DIR/xlib.sh"
  xlogo -name blank -geometry 100x100+0+0 -fg grey -bg grey 2>/dev/null & blank=$!
  b=$(x_wait_window blank 10) || exit 1
  xlogo -name logo -geometry 200x100+300+0 -fg black -bg white 2>/dev/null & logo=$!
  l=$(x_wait_window logo 10) || exit 1
  x_wait_drawn "$l" 5 && echo drawn >"$WORK/logo"
  x_drawn "$b" || echo blank >"$WORK/blank"
  # The logo is a square in the middle: the left fifth stays white.
  x_drawn "$l" 40x100+0+0 || echo margin >"$WORK/margin"
  x_drawn "$l" 60x60+70+20 && echo middle >"$WORK/middle"
  x_wait_drawn "$b" 1 2>"$WORK/blank.err" || echo $? >"$WORK/blank.rc"
  x_wait_focus "$l" 5 && echo focus >"$WORK/focus"
  x_wait_focus_moves "$l" 1 2>"$WORK/stays.err" || echo $? >"$WORK/stays.rc"
  xlogo -name third -geometry 100x100+0+300 2>/dev/null & third=$!
  t=$(x_wait_window third 10) || exit 1
  x_wait_focus_moves "$l" 5 && [ "$(x_focus)" = "$t" ] && echo moved >"$WORK/moved"
  kill $blank $logo $third; wait' >"$work/x.log" 2>&1
got() { cat "$work/$1" 2>/dev/null; }
expect_eq "a window with a picture is drawn" "$(got logo)" drawn
expect_eq "a window of one colour is not" "$(got blank)" blank
expect_eq "the blank margin of a drawn window is not" "$(got margin)" margin
expect_eq "its middle is" "$(got middle)" middle
expect_eq "x_wait_drawn gives up on a blank window" "$(got blank.rc)" 1
expect_eq "the new window has the focus" "$(got focus)" focus
expect_eq "x_wait_focus_moves gives up when the focus stays" "$(got stays.rc)" 1
expect_eq "the focus moves to the window mapped next" "$(got moved)" moved
timeout 30 "$here/xvfb-session.sh" -- bash -c 'source "$ZARN_TESTS_DIR/xlib.sh"; x_focus' >"$work/none" 2>&1
expect_eq "without a window manager the focus follows the pointer" "$(cat "$work/none")" none
[ "$failures" = 0 ] || cat "$work/x.log" >&2
finish
