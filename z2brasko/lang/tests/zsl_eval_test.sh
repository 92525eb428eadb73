#!/usr/bin/env bash
# End to end through the test driver: values written one by one into a pipe
# are answered one by one (the driver must not wait for more input), and a
# script file is evaluated with its log lines.
set -euo pipefail
source "$ZARN_TESTS_DIR/check.sh"
driver=${1:?usage: zsl_eval_test.sh ZSL-EVAL}
work=$(mktemp -d)
trap 'exec 3>&- 4<&- 2>/dev/null; kill "$pid" 2>/dev/null || true; rm -rf "$work"' EXIT
mkfifo "$work/in" "$work/out"
"$driver" <"$work/in" >"$work/out" &
pid=$!
exec 3>"$work/in" 4<"$work/out"
ask() {
    printf '%s' "$1" >&3
    local line
    read -r -t 10 line <&4 || { fail "no answer to $1"; finish; }
    expect_eq "answer to $1" "$line" "$2"
}
ask '(1 + 2 * 3)' '7'
ask '[1, "a"]' '[1, "a"]'
ask '{ integer s = 0; integer i = 0; while (i < 5) { s = s + i; i = i + 1; } return s; }' '10'
ask 'sformat("%1-%2", 1, `x)' '"1-`x"'
exec 3>&-
wait "$pid"

cat >"$work/script.zsl" <<'ZSL'
#!/usr/bin/z2brasko
// definitions and a log line
{ define twice(integer a) ``(a * 2); return twice(21); }
(7 / 0)
ZSL
"$driver" "$work/script.zsl" >"$work/result"
expected='42
log <3> libzsl[39] Division by zero in (7 / 0)
nil'
expect_eq "script output" "$(cat "$work/result")" "$expected"
# Runaway recursion stops before the stack runs out, however small it is.
cat >"$work/deep.zsl" <<'ZSL'
{ define d(integer n) ``{ if (n == 0) return 0; if (true) { while (true) { return d(n - 1) + 1; } } }; return d(900); }
ZSL
(ulimit -s 512 && "$driver" "$work/deep.zsl") >"$work/deep" || fail "deep recursion crashed"
grep -q 'libzsl\[38\] Recursion too deep' "$work/deep" || fail "no recursion message"
finish
