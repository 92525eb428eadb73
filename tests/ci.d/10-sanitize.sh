#!/usr/bin/env bash
# The whole test suite once more, built with AddressSanitizer and
# UndefinedBehaviorSanitizer in build-asan/.
set -euo pipefail
cd "$(dirname "$0")/../.."
jobs=$(nproc)
b=build-asan
cmake -S . -B "$b" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZARN_SANITIZE=ON -DZARN_BENCH=OFF >/dev/null
rm -f "$b/ctest-summary.log"
cmake --build "$b" -j"$jobs"
# Sanitized frames are several times larger; the interpreter measures its
# recursion guard against the stack limit, so give the programs the room a
# plain build has.
ulimit -s 65536 2>/dev/null || true
# Sanitized programs run several times slower: every wait limit grows.
export ZARN_WAIT_SCALE=${ZARN_WAIT_SCALE:-3}
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# The X toolkits keep their resources until exit: their leaks are not ours
# to judge (tests/lsan.supp).
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export LSAN_OPTIONS=suppressions=$PWD/tests/lsan.supp:print_suppressions=0
# The running-set test hides /proc behind a fixture, and the sanitizers read
# their options and threads from there.
# run-tests.sh counts the results from the log.
log=$b/ctest-summary.log
ctest --test-dir "$b" --output-on-failure -j"$jobs" --timeout 900 -E 'tessick_e2e_running' 2>&1 | tee "$log"
