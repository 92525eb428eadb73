#!/usr/bin/env bash
# z2brasko and the processes it starts: a server program that does not
# answer is named in the log while z2brasko waits, and a signal that ends
# z2brasko ends its children and what they started, also those that ignore
# SIGTERM.  Runs only inside the private root of tests/private-root.sh.
set -u
Z2=$(readlink -f "${1:?z2brasko binary}")
[ "${ZARN_PRIVATE_ROOT:-}" = 1 ] || { echo "must run under private-root.sh"; exit 2; }
source "$ZARN_TESTS_DIR/check.sh"
source "$ZARN_TESTS_DIR/xlib.sh" # x_wait_until
T=$(mktemp -d)
pids=()
trap 'for p in "${pids[@]}"; do kill -KILL "$p" 2>/dev/null; done; rm -rf "$T"' EXIT
limit=$((60 * ${ZARN_WAIT_SCALE:-1}))
mkdir -p /lib/Zarn2/servers

# gone PID: the process has ended (a zombie waiting for init counts).
gone() { ! kill -0 "$1" 2>/dev/null || [ "$(awk '{print $3}' "/proc/$1/stat" 2>/dev/null)" = Z ]; }

# Two servers that never answer: one greets, then ignores SIGTERM and waits
# on a child; the other never greets.  Each notes its own and its child's
# process id.
server() { # name greeting-lines
  printf '#!/bin/bash\n%s\necho $$ >%s/%s.pid\nsleep 1000 &\necho $! >%s/%s.child\nwait\n' \
    "$2" "$T" "$1" "$T" "$1" >/lib/Zarn2/servers/$1
  chmod 755 /lib/Zarn2/servers/$1
}
server greets "trap '' TERM; echo '(hi)'"
server silent ""
echo '{ return UI(`Q()); }' >"$T/ask.zsl"
declare -A z2
for name in greets silent; do
  "$Z2" "$name" "$T/ask.zsl" -f "$T/$name.log" </dev/null >/dev/null 2>&1 &
  z2[$name]=$!
  pids+=($!)
done
for name in greets silent; do
  x_wait_until "$limit" grep -q "<1> .*libz2\[13\] Still waiting for external program /lib/Zarn2/servers/$name after 10 s" "$T/$name.log" ||
    fail "$name: no log line while waiting: $(cat "$T/$name.log")"
done
# Shell: a command that ignores SIGTERM and has started a child of its own.
cat >"$T/shell.zsl" <<ZS
{ return Shell("trap '' TERM; echo \\\$\\\$ >$T/shell.pid; sleep 1000 & echo \\\$! >$T/shell.child; wait"); }
ZS
"$Z2" "$T/shell.zsl" -f "$T/shell.log" </dev/null >/dev/null 2>&1 &
z2[shell]=$!
pids+=($!)
x_wait_until "$limit" test -s "$T/shell.child" || fail "shell: the command did not start"

for name in greets silent shell; do
  x_wait_until "$limit" test -s "$T/$name.child" || fail "$name: no child noted"
  kill -TERM "${z2[$name]}"
done
for name in greets silent shell; do
  wait "${z2[$name]}"
  expect_eq "$name: status after SIGTERM" "$?" 143
  for p in "$(cat "$T/$name.pid")" "$(cat "$T/$name.child")"; do
    # z2brasko waited for its child; the grandchild is init's to reap.
    x_wait_until "$limit" gone "$p" || fail "$name: process $p still runs after z2brasko ended"
  done
done
finish
