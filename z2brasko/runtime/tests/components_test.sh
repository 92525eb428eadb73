#!/usr/bin/env bash
# Which component files z2brasko runs: one level directory that stands
# under two names is searched once, so the built-ins keep their place, and
# files or directories that others could change are refused.  Runs only
# inside the private root of tests/private-root.sh.
set -u
Z2=$(readlink -f "${1:?z2brasko binary}")
[ "${ZARN_PRIVATE_ROOT:-}" = 1 ] || { echo "must run under private-root.sh"; exit 2; }
source "$ZARN_TESTS_DIR/check.sh"
T=$(mktemp -d)
trap 'rm -rf "$T"' EXIT
run() { timeout $((30 * ${ZARN_WAIT_SCALE:-1})) "$@"; }

# As with a merged /usr (where /lib is usr/lib): /lib/Zarn2 and
# /usr/lib/Zarn2 are one directory.
[ /lib/Zarn2 -ef /usr/lib/Zarn2 ] || mount --bind /usr/lib/Zarn2 /lib/Zarn2
mkdir -p /lib/Zarn2/clients /lib/Zarn2/servers

# Stand-ins under /lib/Zarn2 for four built-ins; each leaves a mark.
echo "{ Write(\"$T/ran.wfm\", 1); return \"stand-in\"; }" >/lib/Zarn2/clients/wfm.zsl
for name in scr logger cat; do
  printf '#!/bin/bash\ntouch %s/ran.%s\necho "(hi)"\nwhile read -r l; do echo "(\\"stand-in\\")"; done\n' \
    "$T" "$name" >/lib/Zarn2/servers/$name
  chmod 755 /lib/Zarn2/servers/$name
done
echo '{ return [SCR(`Read(.x)), CallModule(`nosuch())]; }' >"$T/ask.zsl"
# name | the run's standard output | the log line the built-in logger wrote
cases=(
  "wfm|(result([nil, nil]))|"
  "scr|(result([nil, nil]))|scr\[3\] Couldn't find an agent to handle .x"
  "logger|(result([nil, nil]))|Can't find module nosuch"
  "cat|(result([nil, nil]))|"
)
for c in "${cases[@]}"; do
  IFS='|' read -r name want logline <<<"$c"
  : >"$T/log"
  out=$(run "$Z2" "$T/ask.zsl" -f "$T/log" </dev/null 2>&1)
  expect_eq "built-in $name: output" "$out" "$want"
  [ -e "$T/ran.$name" ] && fail "built-in $name: the stand-in under /lib/Zarn2 ran"
  [ -z "$logline" ] || grep -q -- "$logline" "$T/log" || fail "built-in $name: no log line $logline"
done
rm /lib/Zarn2/clients/wfm.zsl /lib/Zarn2/servers/{scr,logger,cat}
# A program there is found at the current level, 4, after the built-ins.
printf '#!/bin/bash\necho "(result(\\"$Z2LEVEL\\"))"\n' >/lib/Zarn2/clients/lvl
chmod 755 /lib/Zarn2/clients/lvl
expect_eq "level of /lib/Zarn2" "$(run "$Z2" lvl -f "$T/log" </dev/null)" '(result("4"))'

# Component files that others could change are not run, and say so.
mkdir -p /floppy/servers /floppy/clients /z2update/servers
program() { # path mode: a server that answers "ran"
  printf '#!/bin/bash\necho "(hi)"\nread -r l; echo "(\\"ran\\")"\nread -r l\n' >"$1"
  chmod "$2" "$1"
}
program /floppy/servers/trusted 755
program /floppy/servers/everyone 777
program /floppy/servers/group 775
program /floppy/servers/foreign 755
chown 65534 /floppy/servers/foreign
chmod 777 /z2update/servers
program /z2update/servers/indir 755
echo '{ return "ran"; }' >/floppy/clients/script.zsl
chmod 666 /floppy/clients/script.zsl
# name | expected result | the refused path in the log line
cases=(
  "trusted|ran|"
  "everyone|nil|/floppy/servers/everyone can be written by others"
  "group|nil|/floppy/servers/group can be written by others"
  "foreign|nil|/floppy/servers/foreign belongs to user 65534"
  "indir|nil|/z2update/servers can be written by others"
)
for c in "${cases[@]}"; do
  IFS='|' read -r name want logline <<<"$c"
  : >"$T/log"
  echo "{ return SCR(\`Read(.p)); }" >"$T/scr.zsl"
  mkdir -p /lib/Zarn2/scrconf
  echo "{ MountAgent(\`$name(), .p); }" >/lib/Zarn2/scrconf/p.zsl
  out=$(run "$Z2" "$T/scr.zsl" -f "$T/log" </dev/null 2>&1)
  [ "$want" = ran ] && want='"ran"'
  expect_eq "$name: result" "$out" "(result($want))"
  [ -z "$logline" ] || grep -q "<3> .*libz2\[[0-9]*\] Refused component .*: $logline" "$T/log" ||
    fail "$name: no refusal in the log: $(cat "$T/log")"
done
: >"$T/log"
expect_eq "world-writable script" "$(run "$Z2" script -f "$T/log" </dev/null 2>&1 | head -1)" \
  "Can't find Zarn2 component script!"
grep -q "Refused component /floppy/clients/script.zsl: .* can be written by others" "$T/log" ||
  fail "world-writable script: no refusal in the log"
finish
