#!/usr/bin/env bash
# The DCC file window's layout cases of the GoogleTest program again on a
# real X display (Xvfb with mwm, xcb): the window as wide as its widest
# line, the progress bar whole inside it, the window on the screen.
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

"$tests" --gtest_brief=1 --gtest_filter='DccFile.Layout*' >"$work/gtest" 2>&1 ||
  { cat "$work/gtest" >&2; fail "file window layout on xcb"; }
grep -q '1 test' "$work/gtest" || { cat "$work/gtest" >&2; fail "no layout case ran"; }
finish
