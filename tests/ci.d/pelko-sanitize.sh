#!/usr/bin/env bash
# pelko's engine, children, parser and files once more under AddressSanitizer
# and UndefinedBehaviorSanitizer (only pelko's targets are built).
set -euo pipefail
cd "$(dirname "$0")/../.."
dir=build-asan-pelko
cmake -S . -B "$dir" -DZARN_SANITIZE=ON -DZARN_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug >/dev/null
cmake --build "$dir" -j"$(nproc)" --target pelko_unit_tests pelko_scripted_tests pelko-driver
ctest --test-dir "$dir" -L pelko -j"$(nproc)" --output-on-failure
