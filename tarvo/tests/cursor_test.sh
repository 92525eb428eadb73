#!/usr/bin/env bash
# Runs the busy-cursor cases on a private Xvfb display.
set -uo pipefail
source "${ZARN_TESTS_DIR:?}/check.sh"
bin=$1
export TARVO_PRIVATE_DISPLAY=1
# Core cursors: the theme's watch is animated, and the server then reports
# one of its frames or the 1x1 cursor holding them, by when it is asked.
export XCURSOR_CORE=1
bash "$ZARN_TESTS_DIR/xvfb-session.sh" -- "$bin" --gtest_filter='Cursors.*' 2>&1 | tee /dev/stderr |
  grep -q '^\[  PASSED  \] 4 tests' || fail "the busy-cursor cases did not all run and pass"
finish
