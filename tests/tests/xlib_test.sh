#!/usr/bin/env bash
# The drawn-window waits of tests/xlib.sh, with and without a window manager
# (without one a window keeps its border, which is not drawing): a window of
# one colour is not drawn, one with a picture is, a blank part of it is not,
# and the wait gives up with status 1 on a window that stays blank.
set -u
here=$(cd "$(dirname "$0")/.." && pwd)
source "$here/check.sh"
work=$(mktemp -d "${TMPDIR:-/tmp}/xlib-test.XXXXXX")
trap 'rm -rf "$work"' EXIT
export ZARN_TESTS_DIR=$here WORK=$work

got() { cat "$work/$1" 2>/dev/null; }
for wm in "" --wm; do
  rm -f "$work"/{logo,blank,margin,middle,blank.rc}
  timeout 60 "$here/xvfb-session.sh" $wm -- bash -c '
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
    kill $blank $logo; wait' >"$work/x.log" 2>&1
  expect_eq "${wm:-no wm}: a window with a picture is drawn" "$(got logo)" drawn
  expect_eq "${wm:-no wm}: a window of one colour is not" "$(got blank)" blank
  expect_eq "${wm:-no wm}: the blank margin of a drawn window is not" "$(got margin)" margin
  expect_eq "${wm:-no wm}: its middle is" "$(got middle)" middle
  expect_eq "${wm:-no wm}: x_wait_drawn gives up on a blank window" "$(got blank.rc)" 1
  ! checks_failed || cat "$work/x.log" >&2
done
finish
