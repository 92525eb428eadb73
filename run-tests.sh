#!/usr/bin/env bash
# Installs what the project needs, builds everything and runs every test.
# Extra checks (sanitizer builds, fuzzing) live in tests/ci.d/, run in order.
set -euo pipefail
cd "$(dirname "$0")"
./install.sh
jobs=$(nproc)
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$jobs"
log=build/ctest-summary.log
ctest --test-dir build --output-on-failure -j"$jobs" --timeout 900 | tee "$log"
for step in tests/ci.d/*.sh; do
  [ -e "$step" ] || continue
  echo "=== $step"
  bash "$step"
done
# The suite's count, once more as the last line.
total=$(sed -n 's/.*tests failed out of \([0-9]*\).*/\1/p' "$log" | tail -n1)
failed=$(sed -n 's/.*tests passed, \([0-9]*\) tests failed out of.*/\1/p' "$log" | tail -n1)
echo "tests: $((total - failed)) passed, $failed failed"
