#!/usr/bin/env bash
# The news reader's foundation tests once more under AddressSanitizer and
# UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/../.."
dir=build-vonk-sanitize
cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZARN_SANITIZE=ON -DZARN_BENCH=OFF >/dev/null
cmake --build "$dir" -j"$(nproc)" --target vonk_unit vonkdrv
export ZARN_TESTS_DIR=$PWD/tests ZARN_BINARY_DIR=$PWD/$dir ZARN_SOURCE_DIR=$PWD
"$dir/vonk/tests/vonk_unit"
for t in driver term signals; do
    (cd "$dir/vonk/tests" && bash "$ZARN_SOURCE_DIR/vonk/tests/${t}_test.sh" "$PWD/vonkdrv")
done
echo "vonk sanitizer run: passed"
