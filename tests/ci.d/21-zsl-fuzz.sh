#!/usr/bin/env bash
# A bounded libFuzzer run (about a minute) of the ZSL scanner and parser
# under ASan and UBSan, starting from the corpus kept in the repository.
set -euo pipefail
cd "$(dirname "$0")/../.."
command -v clang++ >/dev/null || { echo "clang++ missing: fuzzing skipped"; exit 0; }
jobs=$(nproc)
[ "$jobs" -le 8 ] || jobs=8
CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DZARN_FUZZ=ON -DZARN_SANITIZE=ON -DZARN_BENCH=OFF -DBUILD_TESTING=OFF >/dev/null
cmake --build build-fuzz -j"$jobs" --target zsl_fuzz
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
src=z2brasko/lang/fuzz
export ASAN_OPTIONS=detect_leaks=1
build-fuzz/z2brasko/lang/fuzz/zsl_fuzz -max_total_time="${ZSL_FUZZ_SECONDS:-60}" -timeout=10 \
  -rss_limit_mb=2048 -max_len=4096 -dict="$src/zsl.dict" -print_final_stats=1 \
  -artifact_prefix="$work/" "$work" "$src/corpus"
