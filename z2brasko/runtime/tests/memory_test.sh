#!/usr/bin/env bash
# Scripts that run out of memory (under a limit on the address space): the
# run ends with a log line, a message and a non-zero status, with no front-
# end, under curses (the terminal back in its modes) and under Qt; a server
# that runs out of memory on one request answers nil and takes the next;
# a server program that no longer reads is ended, not waited for.  Runs
# only inside the private root of tests/private-root.sh.
# usage: memory_test.sh Z2BRASKO
set -u
[ "${ZARN_PRIVATE_ROOT:-}" = 1 ] || { echo "must run under private-root.sh"; exit 2; }
source "$ZARN_TESTS_DIR/check.sh"
z2=$(readlink -f "${1:?z2brasko binary}")
# AddressSanitizer reserves more address space than any limit leaves.
if ldd "$z2" | grep -q libasan; then
  echo "memory_test: no address-space limit under AddressSanitizer" >&2
  exit 77
fi
TMUX_DIR=$(mktemp -d)
T=$TMUX_DIR
source "$ZARN_TESTS_DIR/tmux.sh"
trap 'tmux_kill; rm -rf "$T"' EXIT
# Enough for the program and its front-ends, too little for the value.
limit=2000000
message="z2brasko: out of memory, the run was stopped."
grow='string s = "x"; integer i = 0; while (i < 40) { s = s + s; i = i + 1; } return size(s);'
echo "{ $grow }" >"$T/string.zsl"
echo '{ list l = []; integer i = 0; while (i < 100000000) { l = add(l, i); i = i + 1; } return size(l); }' >"$T/list.zsl"
echo "{ any d = UI(\`Dialog(\`VBox(\`Label(\"Growing\")))); UI(\`ShowDialog(d)); $grow }" >"$T/dialog.zsl"

# check NAME LOG STATUS ERR: the outcome of one run.
check() {
  [ "$3" != 0 ] || fail "$1: status 0"
  [ "$3" -lt 128 ] || fail "$1: ended by signal $(($3 - 128))"
  grep -q '<3> .*wfm\[10\] [a-z]*: Out of memory, the script was stopped$' "$2" ||
    fail "$1: no log line: $(grep -v '<0>' "$2" | tail -3)"
  grep -qxF "$message" "$4" || fail "$1: no message: $(tail -3 "$4")"
}

for script in string list; do
  (ulimit -v $limit; timeout 120 "$z2" "$T/$script.zsl" -f "$T/$script.log" </dev/null >"$T/out" 2>"$T/err")
  check "$script" "$T/$script.log" $? "$T/err"
  expect_eq "$script: no result written" "$(cat "$T/out")" ""
done

# A server program that answers once, then ignores every ending signal
# and reads no more.
mkdir -p /lib/Zarn2/servers
printf '#!/bin/bash\ntrap "" TERM HUP INT QUIT\necho "(hi)"\nread -r line\necho "(1)"\necho $$ >%s/keeper.pid\nsleep 1000 &\necho $! >%s/keeper.child\nwait\n' \
  "$T" "$T" >/lib/Zarn2/servers/keeper
chmod 755 /lib/Zarn2/servers/keeper
echo "{ UI(\`Hello()); $grow }" >"$T/keeper.zsl"
(ulimit -v $limit; timeout "$(zarn_wait 30)" "$z2" keeper "$T/keeper.zsl" -f "$T/keeper.log" </dev/null >/dev/null 2>"$T/err")
check "server program" "$T/keeper.log" $? "$T/err"
for p in "$(cat "$T/keeper.pid")" "$(cat "$T/keeper.child")"; do
  ! kill -0 "$p" 2>/dev/null || [ "$(awk '{print $3}' "/proc/$p/stat" 2>/dev/null)" = Z ] ||
    { fail "server program: process $p still runs"; kill -KILL "$p"; }
done

# A server over standard input and output: nil for the request, then on.
printf '({ %s })\n(1 + 2)\n(result(true))\n' "$grow" >"$T/requests"
out=$(ulimit -v $limit; timeout 120 "$z2" logger stdio -f "$T/stdio.log" <"$T/requests" 2>"$T/err")
expect_eq "stdio server: status" "$?" 0
expect_eq "stdio server: answers" "$out" '(`stdio())
(nil)
(3)'
grep -q '<3> .*stdio\[2\] Out of memory while answering a request, answered nil$' "$T/stdio.log" ||
  fail "stdio server: no log line"

# Curses: the terminal comes back in the modes it had.
if command -v tmux >/dev/null; then
  tmux_start 80 24 "a=\$(stty -g); ulimit -v $limit; TERM=xterm '$z2' ncurses '$T/dialog.zsl' -f '$T/nc.log' 2>'$T/nc.err'; rc=\$?; [ \"\$(stty -g)\" = \"\$a\" ] && echo MODES=same; (exit \$rc)"
  check ncurses "$T/nc.log" "$(tmux_status 120)" "$T/nc.err"
  tmux_capture | grep -q '^MODES=same$' || fail "ncurses: terminal modes changed"
fi

# Qt, in a private X session.
if command -v Xvfb >/dev/null && [ -e "$(dirname "$z2")/z2brasko-qt.so" ]; then
  export z2 T limit
  "$ZARN_TESTS_DIR/xvfb-session.sh" -- bash -c 'ulimit -v $limit
    QT_XCB_GL_INTEGRATION=none XDG_RUNTIME_DIR="$T" HOME="$T" timeout 120 "$z2" qt "$T/dialog.zsl" \
      -f "$T/qt.log" -no-wm </dev/null >/dev/null 2>"$T/qt.err"
    echo $? >"$T/qt.status"'
  check qt "$T/qt.log" "$(cat "$T/qt.status")" "$T/qt.err"
fi
finish
