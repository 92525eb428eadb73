#!/usr/bin/env bash
# The video engine's tests once more under AddressSanitizer and UBSan: the
# engine parses frame files and sizes buffers from what it reads.
set -euo pipefail
cd "$(dirname "$0")/../.."
cmake -S . -B build-kavrel-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZARN_SANITIZE=ON -DZARN_BENCH=OFF
cmake --build build-kavrel-asan -j"$(nproc)" --target kavrel_engine_colour_test kavrel_engine_run_test kavrel_engine_driver
ctest --test-dir build-kavrel-asan --output-on-failure -j"$(nproc)" -L kavrel --timeout 600
