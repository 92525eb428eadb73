#!/usr/bin/env bash
# The shared checks of tests/check.sh: each one passes on a case that holds
# and counts exactly one failure, with a word on what differed, on one that
# does not.
set -u
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
source "$ZARN_TESTS_DIR/check.sh"

printf 'alpha\nbeta 42\n' >text
printf 'x\n' >mode600 && chmod 600 mode600

# row WANT-FAILURES WANT-WORD CHECK ARGS...: runs the check in a subshell of
# its own with a fresh count and compares the count and what it printed.
row() {
  local want=$1 word=$2 got msg
  shift 2
  msg=$( (failures=0; "$@" >/dev/null; echo "count=$failures" >&2) 2>&1)
  got=$(sed -n 's/^count=//p' <<<"$msg")
  expect_eq "$* failures" "$got" "$want"
  if [ -n "$word" ] && ! grep -qF -- "$word" <<<"$msg"; then
    fail "$*: the message does not say \"$word\": $msg"
  fi
}

row 0 "" expect_grep "line" '^beta [0-9]+$' text
row 1 "no line of text matches" expect_grep "line" '^gamma' text
row 1 "missing cannot be read" expect_grep "absent file" 'x' missing
row 0 "" expect_no_grep "no gamma" 'gamma' text
row 1 "2:beta 42" expect_no_grep "no beta" 'beta' text
row 0 "" expect_no_grep "absent file" 'x' missing
row 0 "" expect_mode "mode" mode600 600
row 1 "want: 644" expect_mode "mode" mode600 644
row 1 "does not exist" expect_mode "mode" missing 644
row 0 "" expect_status "true" 0 true
row 0 "" expect_status "status 3" 3 sh -c 'exit 3'
row 1 "ended with status 3, wanted 0" expect_status "status 3" 0 sh -c 'echo said-this; exit 3'
row 1 "said-this" expect_status "output shown" 0 sh -c 'echo said-this; exit 3'
row 1 "ended with status 0, wanted 1" expect_status "a success that should fail" 1 true
finish
