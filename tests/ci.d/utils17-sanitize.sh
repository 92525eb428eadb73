#!/usr/bin/env bash
# install, test and skarvel once more under AddressSanitizer and
# UndefinedBehaviorSanitizer; only their own targets are built.
set -euo pipefail
cd "$(dirname "$0")/../.."
dir=build-sanitize-utils17
cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Debug -DZARN_SANITIZE=ON -DZARN_BENCH=OFF >/dev/null
cmake --build "$dir" -j8 --target install-program test-program skarvel install_support_test
ctest --test-dir "$dir" -L utils17 --output-on-failure -j8
