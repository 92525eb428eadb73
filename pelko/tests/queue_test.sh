#!/usr/bin/env bash
# Runs the Download and Upload walk cases on a private Xvfb display.
set -uo pipefail
source "${ZARN_TESTS_DIR:?}/check.sh"
bin=$1
export PELKO_PRIVATE_DISPLAY=1
out=$(bash "$ZARN_TESTS_DIR/xvfb-session.sh" -- "$bin" --gtest_filter='Queue.*' 2>&1)
printf '%s\n' "$out" >&2
grep -q '^\[  PASSED  \]' <<<"$out" && ! grep -q '^\[  \(FAILED\|SKIPPED\)  \]' <<<"$out" ||
  fail "the walk cases did not all run and pass"
finish
