#!/usr/bin/env bash
# Long and deep input through z2brasko itself, as script files and from a
# pipe peer: each gives its result or void and a log line, and the process
# lives.  Also modules calling themselves, in-place builders keeping value
# semantics, and Write on a full file system as root.
# Runs only inside the private root of tests/private-root.sh.
set -u
Z2=$(readlink -f "${1:?z2brasko binary}")
[ "${ZARN_PRIVATE_ROOT:-}" = 1 ] || { echo "must run under private-root.sh"; exit 2; }
source "$ZARN_TESTS_DIR/check.sh"
T=$(mktemp -d)
trap 'umount "$T/full" 2>/dev/null; rm -rf "$T"' EXIT
mkdir -p /lib/Zarn2/clients
run() { timeout 60 "$@"; }
# One log file however long the runaway runs grow it.
export Z2MAXLOGSIZE=1000000

# long N: "1 + 1 + ... + 1" with N operands
long() { python3 -c "import sys; print(' + '.join(['1'] * int(sys.argv[1])))" "$1"; }
chain=$(long 200000)

# script NAME TEXT RESULT LOG: the script's result, and a log line matching
# LOG (a grep pattern; "-" for no log line of level 3)
script() {
  local name=$1 text=$2 want=$3 log=$4
  printf '%s\n' "$text" >"$T/$name.zsl"
  : >"$T/log"
  local out rc
  # The last line: the "cat" front-end also prints what the script sends it.
  out=$(run "$Z2" "$T/$name.zsl" -f "$T/log" </dev/null 2>&1 | tail -1; exit "${PIPESTATUS[0]}")
  rc=$?
  expect_eq "$name: status" "$rc" 0
  expect_eq "$name: result" "$out" "(result($want))"
  if [ "$log" = - ]; then
    grep -q '<3>' "$T/log" && fail "$name: unexpected log line: $(grep '<3>' "$T/log" | cut -c1-200)"
  else
    grep -q -- "$log" "$T/log" || fail "$name: no log line $log: $(cut -c1-200 "$T/log")"
  fi
}

deep='Recursion too deep, the stack is used up'
script chain "{ return $chain; }" 200000 -
script chain-text "{ return size(sformat(\"%1\", \`\`($chain))); }" 1199995 -
script chain-strings "{ return size($(python3 -c "print(' + '.join(['\"ab\"'] * 50000))")); }" 100000 -
script nested-values "{ list l = []; list k = []; integer i = 0; while (i < 200000) { l = [l]; k = [k]; i = i + 1; }
  return [l == k, size(sformat(\"%1\", l)), l == [k]]; }" "[true, 400002, false]" -
script nested-declaration "{ declaration d = integer; integer i = 0; while (i < 200000) { d = list(d); i = i + 1; }
  return [is([[1]], d), size(sformat(\"%1\", d)) > 0]; }" "[false, true]" "$deep"
script eval-itself '{ block b = ``{ return eval(b); }; return eval(b); }' nil "$deep"
script foreach-itself '{ list l = [1]; block e = ``{ return foreach(`x, l, e); }; return eval(e); }' nil "$deep"
script definition-itself '{ define r(integer n) ``r(n + 1); return r(0); }' nil "$deep"
script recursion-5000 '{ define count(list l, integer i) ``{ if (i == size(l)) return 0; return 1 + count(l, i + 1); };
  list l = []; integer i = 0; while (i < 5000) { l = add(l, i); i = i + 1; } return count(l, 0); }' 5000 -
script tostring-precision '{ return [size(tostring(1.5, 2147483647)), tostring(1.5, 2)]; }' '[1076, "1.50"]' -
# A module that calls itself stops at the guard too.
printf '{ return CallModule(`selfcall()); }\n' >/lib/Zarn2/clients/selfcall.zsl
script deep-read-back "{ list l = []; integer i = 0; while (i < 1000000) { l = [l]; i = i + 1; }
  return [Write(\"$T/deep\", l), Read(\"$T/deep\") == l]; }" '[true, true]' -
script module-itself '{ return [CallModule(`selfcall()), "after"]; }' '[nil, "after"]' "$deep"

# The same inputs from a pipe peer: one line each.
: >"$T/log"
out=$(printf '(%s)\n(``(%s))\n({ block b = ``{ return eval(b); }; return eval(b); })\n(result(nil))\n' \
        "$chain" "$chain" | run "$Z2" logger stdio -f "$T/log")
expect_eq "pipe: status" "$?" 0
expect_eq "pipe: answers" "$(printf '%s\n' "$out" | sed -n '2p;4p')" "(200000)
(nil)"
expect_eq "pipe: chain written back" "$(printf '%s\n' "$out" | sed -n 3p | wc -c)" 1199998
grep -q "$deep" "$T/log" || fail "pipe: no log line for eval"

# An @file word holding the chain: the client's greeting writes it back.
printf '(%s)\n' "$chain" >"$T/chain.at"
out=$(printf '(result(nil))\n' | run "$Z2" logger stdio "@$T/chain.at" -f "$T/log")
expect_eq "@file: status" "$?" 0
expect_eq "@file: greeting written" "$(printf '%s\n' "$out" | head -1 | wc -c)" 1200006

# In-place builders: another reference never sees the change, also one
# taken while the new element is evaluated; a typed list still refuses.
script value-semantics '{ map m = $[1: 1]; map n = m; m = add(m, 2, 2); list l = [1]; list k = l; l = add(l, 2);
  map p = $[]; map q = $[]; p = add(p, 1, { q = p; return 1; });
  list(integer) t = [1]; t = add(t, "x"); term f = `f(); f = add(f, 1);
  list u = [1, 1]; u = union(u, [2]); list w = u; u = union(u, [3]); u = union(u, [3, 4]);
  return [m, n, l, k, p, q, t, f, u, w]; }' \
  '[$[1:1, 2:2], $[1:1], [1, 2], [1], $[1:1], $[], [1], `f(1), [1, 2, 3, 4], [1, 2]]' \
  'Assignment not possible: invalid value \[1, "x"\] for variable t'
script map-by-add '{ map m = $[]; integer i = 0; while (i < 100000) { m = add(m, i, i * 2); i = i + 1; }
  list l = []; i = 0; while (i < 100000) { l = add(l, i); i = i + 1; }
  list u = []; i = 0; while (i < 100000) { u = union(u, [i % 50000]); i = i + 1; }
  return [size(m), lookup(m, 99999), size(l), size(u)]; }' '[100000, 199998, 100000, 50000]' -

# Write on a full file system fails for root as well and keeps the old file.
mkdir "$T/full"
mount -t tmpfs -o size=64k zsl-full "$T/full"
echo '"old"' >"$T/full/keep"
dd if=/dev/zero of="$T/full/filler" bs=4k 2>/dev/null
script write-full "{ string s = \"x\"; integer i = 0; while (i < 17) { s = s + s; i = i + 1; }
  return [Write(\"$T/full/keep\", s), Read(\"$T/full/keep\")]; }" '[false, "old"]' -
expect_eq "write-full: no temporary file left" "$(ls "$T/full")" "filler
keep"
finish
