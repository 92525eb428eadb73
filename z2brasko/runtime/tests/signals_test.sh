#!/usr/bin/env bash
# Every ending signal (TERM, HUP, INT, QUIT) sent to z2brasko while a Shell
# command runs, while it waits for a server program or while ag_exec runs a
# command ends z2brasko within 5 s by that signal, and the command or server
# and what it started go with it, also when they ignore all four; under
# curses the terminal comes back in its modes.  ag_exec's commands read
# nothing of the conversation and write nothing into it.  Runs only inside the private root of tests/private-root.sh.
set -u
Z2=$(readlink -f "${1:?z2brasko binary}")
[ "${ZARN_PRIVATE_ROOT:-}" = 1 ] || { echo "must run under private-root.sh"; exit 2; }
source "$ZARN_TESTS_DIR/check.sh"
TMUX_DIR=$(mktemp -d)
T=$TMUX_DIR
source "$ZARN_TESTS_DIR/tmux.sh"
pids=()
cleanup() {
  for p in "${pids[@]}" $(cat "$T"/*.pid "$T"/*.child 2>/dev/null); do kill -KILL "$p" 2>/dev/null; done
  tmux_kill
  rm -rf "$T"
}
trap cleanup EXIT
signals="TERM HUP INT QUIT"
mkdir -p /lib/Zarn2/servers

# gone PID: the process has ended (a zombie waiting for init counts).
gone() { ! kill -0 "$1" 2>/dev/null || [ "$(awk '{print $3}' "/proc/$1/stat" 2>/dev/null)" = Z ]; }
# A command body that ignores the four signals, notes its own and its
# child's process id under NAME and waits.
stubborn() { echo "trap '' $signals; echo \$\$ >$T/$1.pid; sleep 1000 & echo \$! >$T/$1.child; wait"; }
shell_script() { # NAME [UI-LINE]
  printf '{ %s return Shell("%s"); }\n' "${2:-}" "$(stubborn "$1" | sed 's/[\\"$]/\\&/g')" >"$T/$1.zsl"
}

# Started as from a terminal's shell: a process group of its own, INT and
# QUIT at their defaults (a background job of a script ignores them).
start() { # INPUT ARGUMENTS...
  local input=$1
  shift
  python3 -c 'import os, signal, sys
signal.signal(signal.SIGINT, signal.SIG_DFL)
signal.signal(signal.SIGQUIT, signal.SIG_DFL)
os.setpgid(0, 0)
os.execv(sys.argv[1], sys.argv[1:])' "$Z2" "$@" <"$input" >/dev/null 2>&1 &
}

echo '{ return UI(`Q()); }' >"$T/ask.zsl"
declare -A z2
for sig in $signals; do
  shell_script "shell-$sig"
  start /dev/null "$T/shell-$sig.zsl" -f "$T/shell-$sig.log"
  z2[shell-$sig]=$!
  pids+=($!)
  # A server program that greets and then never answers.
  printf '#!/bin/bash\necho "(hi)"\n%s\n' "$(stubborn "server-$sig")" >/lib/Zarn2/servers/stubborn-$sig
  chmod 755 /lib/Zarn2/servers/stubborn-$sig
  start /dev/null "stubborn-$sig" "$T/ask.zsl" -f "$T/server-$sig.log"
  z2[server-$sig]=$!
  pids+=($!)
  # ag_exec as a program of its own, its requests from a pipe kept open.
  mkfifo "$T/agent-$sig.in"
  exec {fd}<>"$T/agent-$sig.in"
  start "$T/agent-$sig.in" ag_exec stdio -f "$T/agent-$sig.log"
  z2[agent-$sig]=$!
  pids+=($!)
  printf '(Write(.swapon, "--version >/dev/null; %s"))\n' "$(stubborn "agent-$sig" | sed 's/[\"]/\&/g')" >&$fd
done
for name in "${!z2[@]}"; do
  zarn_wait_until 30 test -s "$T/$name.child" || fail "$name: the child did not start"
done
for name in "${!z2[@]}"; do kill -s "${name#*-}" "${z2[$name]}"; done
for name in "${!z2[@]}"; do
  zarn_wait_until 5 gone "${z2[$name]}" ||
    { fail "$name: z2brasko still runs 5 s after the signal"; kill -KILL "${z2[$name]}"; }
  wait "${z2[$name]}"
  expect_eq "$name: status" "$?" $((128 + $(kill -l "${name#*-}")))
  for p in "$(cat "$T/$name.pid")" "$(cat "$T/$name.child")"; do
    zarn_wait_until 5 gone "$p" || fail "$name: process $p still runs after z2brasko ended"
  done
done

# ag_exec's command gets /dev/null as input and standard error as output;
# the conversation goes on after it.
printf '%s\n' '(Write(.swapon, "--version >/dev/null; read x && echo ate $x; echo said; exit 3"))' \
  '(Write(.mkdir, [1]))' '(result(true))' >"$T/requests"
expect_eq "ag_exec: answers" "$(timeout 60 "$Z2" ag_exec stdio -f "$T/exec.log" <"$T/requests" 2>"$T/err")" \
  '(`stdio())
(768)
(false)'
expect_eq "ag_exec: the command's output" "$(cat "$T/err")" said

# Under curses, with a dialog on the screen while the command runs.
if command -v tmux >/dev/null; then
  for sig in $signals; do
    tmux_kill
    shell_script "curses-$sig" 'any d = UI(`Dialog(`VBox(`Label("Running")))); UI(`ShowDialog(d));'
    tmux_start 80 24 "ulimit -c 0; a=\$(stty -g); TERM=xterm sh -c 'echo \$\$ >\"$T/curses-$sig.z2\"; exec \"$Z2\" ncurses \"$T/curses-$sig.zsl\" -f \"$T/curses.log\"'; rc=\$?; [ \"\$(stty -g)\" = \"\$a\" ] && echo MODES=same; (exit \$rc)"
    zarn_wait_until 30 test -s "$T/curses-$sig.child" || { fail "curses $sig: the command did not start"; continue; }
    tmux_wait Running || continue
    kill -s "$sig" "$(cat "$T/curses-$sig.z2")"
    expect_eq "curses $sig: status" "$(tmux_status 5)" $((128 + $(kill -l "$sig")))
    kill -KILL "$(cat "$T/curses-$sig.z2")" 2>/dev/null
    tmux_capture | grep -q '^MODES=same$' || fail "curses $sig: terminal modes changed"
    for p in "$(cat "$T/curses-$sig.pid")" "$(cat "$T/curses-$sig.child")"; do
      zarn_wait_until 5 gone "$p" || fail "curses $sig: process $p still runs after z2brasko ended"
    done
  done
fi
finish
