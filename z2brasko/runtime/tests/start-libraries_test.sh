#!/usr/bin/env bash
# A script run on "cat" starts without the shared libraries that only a
# part of the program needs: the C++ run-time is in the program (except in
# a sanitized build, whose run-time wants the shared one), and the
# front-ends' libraries come with their modules (frontend-module_test.sh).
# Every library the loader maps is start-up time the script waits for.
# usage: start-libraries_test.sh Z2BRASKO
set -uo pipefail
source "$ZARN_TESTS_DIR/check.sh"
z2=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf '{ return 1; }\n' >"$work/one.zsl"

LD_DEBUG=files timeout 60 "$z2" "$work/one.zsl" -f "$work/log" </dev/null >"$work/out" 2>"$work/loaded"
expect_eq "the script's result" "$(cat "$work/out")" "(result(1))"
expect_grep "the loader's report" "file=libc\.so" "$work/loaded"
if grep -q "file=libasan" "$work/loaded"; then
  echo "start-libraries: a sanitized build takes the shared C++ run-time" >&2
  exit 77
fi
expect_no_grep "a script on cat" "file=lib(stdc\+\+|gcc_s)\.so" "$work/loaded"
finish
