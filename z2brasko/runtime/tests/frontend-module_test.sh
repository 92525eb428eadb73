#!/usr/bin/env bash
# A front-end that is a module beside the program ("qt", "ncurses"): the
# program finds it there, a script run on "cat" maps none of the libraries
# under it, and a program whose module is missing or broken does not find
# the front-end and logs the loader's reason, while its other components
# work without it.
# usage: frontend-module_test.sh Z2BRASKO SERVER TITLE LIBRARIES
#   TITLE: the front-end as the log names it; LIBRARIES: an extended regular
#   expression matching the file names of the libraries under the module
set -uo pipefail
source "$ZARN_TESTS_DIR/check.sh"
z2=$1 server=$2 title=$3 libraries=$4
module=z2brasko-$server.so
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf '{ return 1; }\n' >"$work/one.zsl"

expect_status "$server beside the program" 0 timeout 60 "$z2" "$server" "$work/one.zsl" -f "$work/log"
LD_DEBUG=files timeout 60 "$z2" "$work/one.zsl" -f "$work/log" </dev/null >/dev/null 2>"$work/loaded"
expect_grep "the loader's report" "file=libc\.so" "$work/loaded"
expect_no_grep "a script on cat" "file=($libraries)" "$work/loaded"
expect_no_grep "a script on cat" "file=.*$module" "$work/loaded"

cp "$z2" "$work/z2brasko"
for kind in missing broken; do
  rm -f "$work/$module" "$work/log"
  [ "$kind" = broken ] && echo "not a module" >"$work/$module"
  err=$(timeout 60 "$work/z2brasko" "$server" stdio -f "$work/log" </dev/null 2>&1 >/dev/null)
  expect_eq "$kind: $server not found" "$(head -1 <<<"$err")" "Can't find Zarn2 component $server!"
  grep -qF "Can't load the $title front-end $work/$module: $work/$module: " "$work/log" ||
    fail "$kind: no loader message in the log: $(cat "$work/log")"
done
expect_eq "cat without $title" "$(printf '(result(1))\n' | timeout 60 "$work/z2brasko" logger stdio -f "$work/log")" '(`stdio())'
finish
