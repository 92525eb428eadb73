#!/usr/bin/env bash
# Installs what the project needs, builds everything and runs every test.
# Extra checks (sanitizer builds, fuzzing) live in tests/ci.d/, run in order.
# The last line counts the tests that passed, failed and were skipped; the
# script exits non-zero when a test or a check failed.
# ZARN_WERROR=ON (as CI sets it) turns compiler warnings into errors.
set -euo pipefail
cd "$(dirname "$0")"
./install.sh
jobs=$(nproc)
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZARN_WERROR="${ZARN_WERROR:-OFF}"
cmake --build build -j"$jobs"

# counts LOG: "P passed, F failed, S skipped" from a ctest log; a test that
# neither passed nor was skipped (failed, timed out, not run) failed.
counts() {
  local total passed skipped
  total=$(sed -n 's/.*tests failed out of \([0-9]*\).*/\1/p' "$1" | tail -n1)
  passed=$(grep -cE '^ *[0-9]+/[0-9]+ Test +#[0-9]+: .* Passed ' "$1" || true)
  skipped=$(grep -cE '^ *[0-9]+/[0-9]+ Test +#[0-9]+: .*\*\*\*Skipped ' "$1" || true)
  echo "$passed passed, $((${total:-0} - passed - skipped)) failed, $skipped skipped$(failed_names "$1")"
}

# failed_names LOG: " (NAME, NAME)" for the tests ctest lists as failed, so
# that the last line says which ones even when the log above it is cut.
failed_names() {
  local names
  names=$(sed -n '/^The following tests FAILED:/,/^$/s/^[[:space:]]*[0-9]* - \([^ ]*\).*/\1/p' "$1" |
    paste -sd, - | sed 's/,/, /g')
  if [ -n "$names" ]; then echo " ($names)"; fi
}

# failure_tails LOG: for each test that failed in LOG, its result line and
# the last lines of the output ctest printed after it.
failure_tails() {
  awk '
    function flush() { if (name != "") { print "--- " name; k = n > 25 ? n - 25 : 0; for (i = k + 1; i <= n; i++) print buf[i] } name = ""; n = 0 }
    /^ *[0-9]+\/[0-9]+ Test +#[0-9]+: / || /^ *Start +[0-9]+: / || /^[0-9]+% tests passed/ {
      flush()
      if ($0 ~ /\*\*\*(Failed|Timeout|Exception)|Exit code|Child aborted|SEGFAULT/ && $0 ~ / Test +#/) name = $0
      next
    }
    name != "" { buf[++n] = $0 }
    END { flush() }' "$1"
}

# The tests and checks run with a home directory of their own, which they
# must leave as they found it: a test writes only into its own directory,
# never into the user's.
test_home=$(mktemp -d "${TMPDIR:-/tmp}/zarn-home.XXXXXX")
export HOME=$test_home

status=0
log=build/ctest-summary.log
ctest --test-dir build --output-on-failure -j"$jobs" --timeout 900 2>&1 | tee "$log" || status=1
checks=""
for step in tests/ci.d/*.sh; do
  [ -e "$step" ] || continue
  echo "=== $step"
  if bash "$step"; then
    checks="$checks, $(basename "$step" .sh) ok"
  else
    checks="$checks, $(basename "$step" .sh) FAILED"
    status=1
  fi
done
# The failed tests once more, at the end where a cut log still shows them:
# the end of what each printed when it failed (a failure under load may not
# come again), then whether they fail again on a quiet machine.
for l in "$log" build-asan/ctest-summary.log; do
  if [ ! -f "$l" ] || ! grep -q "^The following tests FAILED:" "$l"; then continue; fi
  echo "=== the end of each failed test's output in $l"
  failure_tails "$l"
done
if grep -q '^The following tests FAILED:' "$log"; then
  echo "=== the failed tests again, one at a time"
  ctest --test-dir build --rerun-failed --output-on-failure --timeout 900 2>&1 | tail -n 120 || true
fi
written=$(cd "$test_home" && find . -mindepth 1 | head -n 20)
if [ -n "$written" ]; then
  echo "=== written into the home directory by the tests:"
  echo "$written"
  checks="$checks, home FAILED"
  status=1
else
  checks="$checks, home ok"
fi
rm -rf "$test_home"
sanitized=""
[ -f build-asan/ctest-summary.log ] && sanitized="; sanitizer run: $(counts build-asan/ctest-summary.log)"
echo "tests: $(counts "$log")$sanitized; checks:${checks#,}"
exit $status
