#!/usr/bin/env bash
# The ZSL language tests once more, built with AddressSanitizer and
# UndefinedBehaviorSanitizer (only the language's targets, in build-asan/).
set -euo pipefail
cd "$(dirname "$0")/../.."
jobs=$(nproc)
[ "$jobs" -le 8 ] || jobs=8
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DZARN_SANITIZE=ON -DZARN_BENCH=OFF >/dev/null
cmake --build build-asan -j"$jobs" --target zsl_tests zsl-eval
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
build-asan/z2brasko/lang/tests/zsl_tests --gtest_brief=1
