#!/usr/bin/env bash
# Bounded fuzzing of pelko's listing parser and site-list reader (clang and
# libFuzzer; 30 seconds each).
set -euo pipefail
cd "$(dirname "$0")/../.."
command -v clang++ >/dev/null || { echo "pelko-fuzz: clang++ missing, skipped"; exit 0; }
dir=build-fuzz-pelko
CC=clang CXX=clang++ cmake -S . -B "$dir" -DZARN_FUZZ=ON -DZARN_SANITIZE=ON -DZARN_BENCH=OFF \
  -DCMAKE_BUILD_TYPE=Debug >/dev/null
cmake --build "$dir" -j"$(nproc)" --target pelko_listing_fuzz pelko_sitelist_fuzz
for t in pelko_listing_fuzz pelko_sitelist_fuzz; do
  "$dir/pelko/fuzz/$t" -max_total_time=30 -max_len=4096 -print_final_stats=0 2>&1 | tail -3
done
