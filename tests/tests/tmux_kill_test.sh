#!/usr/bin/env bash
# tmux_kill ends what still runs in the pane before the server hangs up:
# a program in its ending (here a second of work, as a sanitized program's
# leak check at exit) gets the one signal that asks it to end and nothing
# after it, and the pane's program is gone when tmux_kill returns.
set -u
command -v tmux >/dev/null || exit 77
work=$(mktemp -d)
source "$ZARN_TESTS_DIR/check.sh"
TMUX_DIR=$work
source "$ZARN_TESTS_DIR/tmux.sh"
trap 'tmux_kill; rm -rf "$work"' EXIT

cat >"$work/ender.py" <<'PY'
import os, signal, sys, time
log = sys.argv[1]
events = []
ending = False
class End(Exception):
    pass
def caught(sig, frame):
    events.append(("after " if ending else "") + signal.Signals(sig).name)
    if not ending and sig != signal.SIGCONT:
        raise End
for sig in (signal.SIGHUP, signal.SIGTERM, signal.SIGCONT):
    signal.signal(sig, caught)
open(log + ".ready", "w").close()
try:
    while os.read(0, 1):
        pass
except (End, OSError):
    pass
ending = True
time.sleep(1)
with open(log, "w") as f:
    f.write(" ".join(events) + "\n")
PY

tmux_start 80 24 "python3 $(printf %q "$work/ender.py") $(printf %q "$work/events")"
zarn_wait_until 10 test -e "$work/events.ready" || fail "the program did not start"
tmux_kill
[ -s "$work/events" ] || fail "the pane's program was still in its ending when tmux_kill returned"
zarn_wait_until 10 test -s "$work/events" 2>/dev/null
expect_eq "signals the pane's program got" "$(cat "$work/events" 2>/dev/null)" "SIGTERM"
finish
