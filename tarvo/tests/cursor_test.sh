#!/usr/bin/env bash
# Runs the busy-cursor cases on a private Xvfb display.
set -uo pipefail
source "${ZARN_TESTS_DIR:?}/check.sh"
bin=$1
export TARVO_PRIVATE_DISPLAY=1
bash "$ZARN_TESTS_DIR/xvfb-session.sh" -- "$bin" --gtest_filter='Cursors.*' 2>&1 | tee /dev/stderr |
  grep -q '^\[  PASSED  \] 4 tests' || fail "the busy-cursor cases did not all run and pass"
finish
