#!/usr/bin/env bash
# kelmo and the small X utilities once more, built with AddressSanitizer and
# UndefinedBehaviorSanitizer.  Only their own targets are built.
set -euo pipefail
cd "$(dirname "$0")/../.."
dir=build-sanitize-utils19kelmo
cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Debug -DZARN_SANITIZE=ON -DZARN_BENCH=OFF >/dev/null
cmake --build "$dir" -j"$(nproc)" --target kelmo kelmo_unit_tests polezeld polezeld_unit_tests \
  zeld_server_stub morvane xstub dimvane dimvane_sim dimvane_unit_tests wendle
ASAN_OPTIONS=detect_leaks=1 ctest --test-dir "$dir" --output-on-failure -j8 -L 'kelmo|wendle'
# The X toolkit keeps its resources until exit; leaks there are not ours to judge.
ASAN_OPTIONS=detect_leaks=0 ctest --test-dir "$dir" --output-on-failure -j8 -L 'polezeld|morvane|dimvane'
