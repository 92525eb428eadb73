#!/usr/bin/env bash
# Runs the busy-cursor cases on a private Xvfb display.
set -euo pipefail
bin=$1
export TARVO_PRIVATE_DISPLAY=1
exec bash "${ZARN_TESTS_DIR:?}/xvfb-session.sh" -- "$bin" --gtest_filter='Cursors.*'
