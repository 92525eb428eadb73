#!/usr/bin/env bash
# tarvo under AddressSanitizer and UndefinedBehaviorSanitizer: builds only
# tarvo's targets in a separate tree and runs its tests there.
set -euo pipefail
cd "$(dirname "$0")/../.."
cmake -S . -B build-sanitize-tarvo -DZARN_SANITIZE=ON -DZARN_BENCH=OFF >/dev/null
cmake --build build-sanitize-tarvo -j"$(nproc)" --target tarvo tarvo_core_test tarvo_ui_test
ctest --test-dir build-sanitize-tarvo -L tarvo --output-on-failure -j8
