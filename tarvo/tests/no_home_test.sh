#!/usr/bin/env bash
# Without HOME tarvo ends at once with its fatal-error line and status 255,
# before it opens a display.
set -u
source "${ZARN_TESTS_DIR:?}/check.sh"
bin=$1
err=$(env -u HOME DISPLAY=:none "$bin" 2>&1 >/dev/null)
rc=$?
expect_eq "exit status" "$rc" 255
expect_eq "message" "$err" "*** FATAL ERROR: Environment variable HOME not set"
finish
