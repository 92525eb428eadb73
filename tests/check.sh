# Checks for shell-script tests: source it, make checks, end with finish.
#   fail TEXT                   count a failed check and say which
#   expect_eq NAME GOT WANT     equal texts
#   expect_file_eq NAME F WANT  equal files (shows a diff)
#   finish                      exit 1 when a check failed, else 0
failures=0

fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

expect_eq() {
  if [ "$2" != "$3" ]; then
    fail "$1"
    printf '  got:  %q\n  want: %q\n' "$2" "$3" >&2
  fi
}

expect_file_eq() {
  if ! cmp -s "$2" "$3"; then
    fail "$1"
    diff -u "$3" "$2" | head -40 >&2 || true
  fi
}

finish() {
  if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed" >&2
    exit 1
  fi
  echo "all checks passed"
  exit 0
}
