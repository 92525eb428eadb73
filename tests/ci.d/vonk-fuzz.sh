#!/usr/bin/env bash
# Bounded fuzzing of the news reader's regex engine and date parser, the
# parts that read article text (30 seconds each, with the sanitizers).
set -euo pipefail
cd "$(dirname "$0")/../.."
command -v clang++ >/dev/null || { echo "vonk fuzz: no clang, skipped"; exit 0; }
dir=build-vonk-fuzz
CC=clang CXX=clang++ cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DZARN_FUZZ=ON -DZARN_SANITIZE=ON -DZARN_BENCH=OFF -DBUILD_TESTING=OFF >/dev/null
cmake --build "$dir" -j"$(nproc)" --target vonk_fuzz_regex vonk_fuzz_date
for f in regex date; do
    corpus=$(mktemp -d)
    cp vonk/fuzz/seeds/$f/* "$corpus/"
    (cd "$corpus" && "$OLDPWD/$dir/vonk/fuzz/vonk_fuzz_$f" -max_total_time=30 -timeout=10 \
        -max_len=300 "$corpus" >"$corpus.log" 2>&1) ||
        { tail -40 "$corpus.log"; exit 1; }
    rm -rf "$corpus" "$corpus.log"
done
echo "vonk fuzz: no faults"
