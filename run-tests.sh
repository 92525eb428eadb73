#!/usr/bin/env bash
# Installs what the project needs, builds everything and runs every test.
# Extra checks (sanitizer builds, fuzzing) live in tests/ci.d/, run in order.
set -euo pipefail
cd "$(dirname "$0")"
./install.sh
jobs=$(nproc)
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$jobs"
ctest --test-dir build --output-on-failure -j"$jobs" --timeout 900
for step in tests/ci.d/*.sh; do
  [ -e "$step" ] || continue
  echo "=== $step"
  bash "$step"
done
