#!/usr/bin/env bash
# Runs the z2brasko runtime benchmarks: start-up of the whole program with
# empty input beside lua5.4 -e "", then the Google Benchmark program.
# usage: run.sh [BUILD-DIR]   (configured with -DZARN_BENCH=ON)
set -euo pipefail
build=${1:-build-bench}
z2=$build/z2brasko/runtime/z2brasko
log=$(mktemp)
trap 'rm -f "$log"' EXIT
hyperfine -N --warmup 20 --runs 300 \
  "$z2 logger stdio -f $log" 'lua5.4 -e ""' --input /dev/null 2>/dev/null ||
  hyperfine --warmup 20 --runs 300 "$z2 logger stdio -f $log </dev/null" 'lua5.4 -e ""'
"$build/bench/z2runtime/z2runtime_bench" --benchmark_min_time=1
