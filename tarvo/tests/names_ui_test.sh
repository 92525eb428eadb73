#!/usr/bin/env bash
# Runs the name cases of the menus and the log window on a private Xvfb display.
set -uo pipefail
source "${ZARN_TESTS_DIR:?}/check.sh"
bin=$1
export TARVO_PRIVATE_DISPLAY=1
bash "$ZARN_TESTS_DIR/xvfb-session.sh" -- "$bin" --gtest_filter='Names.*' 2>&1 | tee /dev/stderr |
  grep -q '^\[  PASSED  \] 2 tests' || fail "the name cases did not all run and pass"
finish
