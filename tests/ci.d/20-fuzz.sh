#!/usr/bin/env bash
# Bounded libFuzzer runs (with ASan and UBSan) of every parser that reads
# outside input, in one clang build in build-fuzz/.  Each fuzzer is named
# once, by its zarn_fuzzer call in CMake, which also gives its seconds,
# seeds and options; the build writes them all to build-fuzz/fuzzers.list,
# and this step builds and runs what that list holds.
set -euo pipefail
cd "$(dirname "$0")/../.."
command -v clang++ >/dev/null || { echo "fuzz: clang++ missing, skipped"; exit 0; }
b=build-fuzz
CC=clang CXX=clang++ cmake -S . -B "$b" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DZARN_FUZZ=ON -DZARN_SANITIZE=ON -DZARN_BENCH=OFF -DBUILD_TESTING=OFF >/dev/null
list=$b/fuzzers.list
[ -s "$list" ] || { echo "fuzz: $list is empty: no zarn_fuzzer call recorded" >&2; exit 1; }
# Fields are split by the ASCII unit separator, list members by the record
# separator (see zarn_fuzzer in cmake/Zarn.cmake).
US=$'\x1f'
RS=$'\x1e'
mapfile -t targets < <(cut -d"$US" -f1 "$list")
cmake --build "$b" -j"$(nproc)" --target "${targets[@]}"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Whatever a target writes goes to the step's own directory.
export TMPDIR=$work
export ASAN_OPTIONS=detect_leaks=1

# fuzz NAME PROGRAM SECONDS SEEDS SEED-SCRIPT SETTINGS OPTIONS (one line of
# the list).  The corpus grows in a scratch copy; the seeds in the tree stay
# as they are.  Runs go on in the background, a few at a time (each is one
# process), and the end of the step collects their results.
parallel=$(( $(nproc) / 2 ))
[ "$parallel" -ge 1 ] || parallel=1
fuzz() {
  local name=$1 bin=$2 secs=$3 seed
  local -a seedlist envlist optlist
  IFS="$RS" read -ra seedlist <<<"$4"
  IFS="$RS" read -ra envlist <<<"$6"
  IFS="$RS" read -ra optlist <<<"$7"
  mkdir -p "$work/$name"
  for seed in "${seedlist[@]}"; do
    if [ -d "$seed" ]; then cp -r "$seed"/. "$work/$name/"; else cp "$seed" "$work/$name/"; fi
  done
  [ -z "$5" ] || "$5" "$work/$name" </dev/null
  while [ "$(jobs -rp | wc -l)" -ge "$parallel" ]; do wait -n || true; done
  echo "--- $name (${secs}s)"
  (
    if env "${envlist[@]}" "$bin" -max_total_time="$secs" -timeout=10 -rss_limit_mb=2048 \
         -artifact_prefix="$work/$name-" "${optlist[@]}" "$work/$name" </dev/null >"$work/$name.log" 2>&1; then
      echo ok >"$work/$name.status"
    else
      echo failed >"$work/$name.status"
    fi
  ) &
  names+=("$name")
}
names=()
while IFS="$US" read -r name bin secs seeds script settings options; do
  fuzz "$name" "$bin" "$secs" "$seeds" "$script" "$settings" "$options"
done <"$list"
wait || true
failed=0
for name in "${names[@]}"; do
  if [ "$(cat "$work/$name.status" 2>/dev/null)" = ok ]; then
    echo "$name: $(grep -E '^Done [0-9]+ runs' "$work/$name.log" || tail -1 "$work/$name.log")"
  else
    tail -60 "$work/$name.log"
    echo "fuzz: $name failed" >&2
    failed=1
  fi
done
[ "$failed" = 0 ] || exit 1
echo "fuzz: no faults"
