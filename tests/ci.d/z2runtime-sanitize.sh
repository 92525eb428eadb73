#!/usr/bin/env bash
# The z2brasko runtime, its program and its tests (unit, end-to-end, levels
# and demo) once more under AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/../.."
b=build-z2runtime-sanitize
jobs=$(nproc)
[ "$jobs" -le 8 ] || jobs=8
cmake -S . -B "$b" -DCMAKE_BUILD_TYPE=Debug -DZARN_SANITIZE=ON -DZARN_BENCH=OFF >/dev/null
cmake --build "$b" -j"$jobs" --target z2brasko z2runtime_tests
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir "$b" -L z2brasko --output-on-failure -j8 --timeout 300
