#!/usr/bin/env bash
# The Qt front-end is a module beside the program: a program whose module
# is missing or broken does not find "qt" and logs the loader's reason,
# while its other components work without Qt.
# usage: qt-module_test.sh Z2BRASKO
set -uo pipefail
source "$ZARN_TESTS_DIR/check.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$1" "$work/z2brasko"

for module in missing broken; do
  rm -f "$work/z2brasko-qt.so" "$work/log"
  [ "$module" = broken ] && echo "not a module" >"$work/z2brasko-qt.so"
  err=$(timeout 60 "$work/z2brasko" qt stdio -f "$work/log" </dev/null 2>&1 >/dev/null)
  expect_eq "$module: qt not found" "$(head -1 <<<"$err")" "Can't find Zarn2 component qt!"
  grep -q "Can't load the Qt front-end $work/z2brasko-qt.so: $work/z2brasko-qt.so: " "$work/log" ||
    fail "$module: no loader message in the log: $(cat "$work/log")"
done
expect_eq "cat without Qt" "$(printf '(result(1))\n' | timeout 60 "$work/z2brasko" logger stdio -f "$work/log")" '(`stdio())'
finish
