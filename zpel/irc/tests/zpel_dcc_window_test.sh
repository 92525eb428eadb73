#!/usr/bin/env bash
# The cases of the GoogleTest program that need a real X display, run on
# one (Xvfb with mwm, xcb): the DCC file window's layout (as wide as its
# widest line, the progress bar whole inside it, the window on the screen)
# and the keyboard focus staying in the input line when an error box comes.
set -euo pipefail
tests=$1

if [ -z "${DISPLAY:-}" ] || [ "${ZARN_IN_XVFB:-}" != 1 ]; then
  export ZARN_IN_XVFB=1
  exec bash "$ZARN_TESTS_DIR/xvfb-session.sh" --wm -- bash "$0" "$@"
fi
source "$ZARN_TESTS_DIR/check.sh"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME=$work XDG_RUNTIME_DIR=$work QT_QPA_PLATFORM=xcb

"$tests" --gtest_brief=1 --gtest_filter='DccFile.Layout*:*.OnDisplay*' >"$work/gtest" 2>&1 ||
  { cat "$work/gtest" >&2; fail "cases on xcb"; }
grep -q '2 tests' "$work/gtest" || { cat "$work/gtest" >&2; fail "not every display case ran"; }
grep -q SKIPPED "$work/gtest" && { cat "$work/gtest" >&2; fail "a display case skipped"; }
finish
