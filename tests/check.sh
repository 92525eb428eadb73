# Checks for shell-script tests: source it, make checks, end with finish.
#   fail TEXT                   count a failed check and say which
#   expect_eq NAME GOT WANT     equal texts
#   expect_file_eq NAME F WANT  equal files (shows a diff)
#   expect_grep NAME RE FILE    a line of FILE matches the extended regex RE
#   expect_no_grep NAME RE FILE no line of FILE matches RE
#   expect_mode NAME FILE MODE  FILE's permission bits are MODE (octal, 644)
#   expect_status NAME WANT CMD...
#                               CMD ends with exit status WANT (its output
#                               is shown when it does not)
#   checks_failed               true when a check has failed so far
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

# A file's last lines, for a failed check on its content.
show_tail() {
  if [ -r "$1" ]; then
    echo "  last lines of $1:" >&2
    tail -n 15 "$1" | sed 's/^/    /' >&2
  else
    echo "  $1 cannot be read" >&2
  fi
}

expect_grep() {
  if ! grep -qE -- "$2" "$3" 2>/dev/null; then
    fail "$1: no line of $3 matches /$2/"
    show_tail "$3"
  fi
}

expect_no_grep() {
  local hit
  if hit=$(grep -nE -m 3 -- "$2" "$3" 2>/dev/null); then
    fail "$1: $3 has lines matching /$2/"
    printf '    %s\n' "$hit" >&2
  fi
}

expect_mode() {
  local got
  got=$(stat -c %a -- "$2" 2>/dev/null) || { fail "$1: $2 does not exist"; return; }
  expect_eq "$1: mode of $2" "$got" "$3"
}

expect_status() {
  local name=$1 want=$2 out rc=0
  shift 2
  out=$("$@" 2>&1) || rc=$?
  if [ "$rc" != "$want" ]; then
    fail "$name: $* ended with status $rc, wanted $want"
    printf '%s\n' "$out" | tail -n 15 | sed 's/^/    /' >&2
  fi
}

checks_failed() { [ "$failures" -ne 0 ]; }

finish() {
  if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed" >&2
    exit 1
  fi
  echo "all checks passed"
  exit 0
}
