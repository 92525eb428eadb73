#!/usr/bin/env bash
# tessick, lannet, tarnwick and kettler built with AddressSanitizer and
# UndefinedBehaviorSanitizer, and their tests run against that build.
set -euo pipefail
cd "$(dirname "$0")/../.."
b=build-utils18-sanitize
cmake -S . -B "$b" -DZARN_SANITIZE=ON -DZARN_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$b" -j"$(nproc)" --target tessick tessick-mkset tessick_rowcheck_test lannet tarnwick \
  tarnwick-recording kettler
# The running-set test hides /proc behind its fixture, and the sanitizers
# read their options and threads from there.
ctest --test-dir "$b" -L 'tessick|lannet|tarnwick|kettler' -E tessick_e2e_running --output-on-failure -j8 \
  --timeout 300
