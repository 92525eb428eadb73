#!/usr/bin/env bash
# Signal catchers of the reader: every fatal way out folds back and writes
# the read marks; SIGHUP says nothing; a second interrupt ends the program;
# a job-control stop writes a checkpoint and redraws after the continue.
set -u
D=$1
# own PID namespace (so that process states can be read) and a private /tmp
if [ "${ZARN_PRIVATE_ROOT:-}" != 1 ]; then
    exec "$ZARN_TESTS_DIR/private-root.sh" -p -- bash "$0" "$@"
fi
work=$(mktemp -d "$PWD/vonk-signals.XXXXXX")
trap 'rm -rf "$work"' EXIT
export HOME=$work VONKDRV_LOG=$work/log
ulimit -c 0
# the driver reads keys from a pipe that stays open and silent
mkfifo "$work/keys"
exec 3<>"$work/keys"
source "$ZARN_TESTS_DIR/check.sh"
source "$ZARN_TESTS_DIR/wait-scale.sh"
bad() { fail "$@"; }

# shows FILE PATTERN: the file has a line that matches
shows() { grep -q -- "$2" "$1" 2>/dev/null; }

start() {
    : >"$work/out"; : >"$work/err"; : >"$VONKDRV_LOG"
    setsid "$D" signals "$@" <"$work/keys" >"$work/out" 2>"$work/err" &
    job=$!
    zarn_wait_until 10 shows "$work/out" "^ready" || bad "driver did not start"
    pid=$(sed -n 's/^ready //p' "$work/out")
}

ended() { # expected status
    local rc=0
    wait "$job"; rc=$?
    [ "$rc" = "$1" ] || bad "exit status $rc, wanted $1 ($(cat "$work/out"))"
}

marks_written() {
    grep -qx fold_marks "$VONKDRV_LOG" && grep -qx write_rc "$VONKDRV_LOG" ||
        bad "$1: read marks not written: $(cat "$VONKDRV_LOG")"
}

# SIGHUP: saved, nothing printed
start; kill -HUP "$pid"; ended 1
marks_written HUP
grep -q Caught "$work/out" && bad "SIGHUP printed a message"

# SIGTERM: the caught message
start; kill -TERM "$pid"; ended 1
marks_written TERM
grep -q -- "Caught a SIGTERM--.newsrc restored" "$work/out" || bad "TERM message: $(cat "$work/out")"

# terse wording
start -t; kill -TERM "$pid"; ended 1
grep -q -- "Signal 15--bye bye" "$work/out" || bad "terse message: $(cat "$work/out")"

# SIGSEGV: caught message, marks written, then a core dump (abort)
start; kill -SEGV "$pid"; ended 134
marks_written SEGV
grep -q -- "Caught a SIGSEGV--.newsrc restored" "$work/out" || bad "SEGV message"

# a second interrupt before the first was handled
start; kill -INT "$pid"
zarn_wait_until 10 shows "$work/out" "interrupted" || bad "first interrupt not seen"
kill -INT "$pid"; ended 1
grep -q "Bye-bye." "$work/err" || bad "no Bye-bye on standard error"
grep -q -- "Caught an internal error--.newsrc restored" "$work/out" || bad "internal error message"
marks_written INT

# job-control stop: checkpoint, stop, and one redraw after the continue.
# The driver gets a process group of its own (job control on) whose parent,
# this script, stays in the session: an orphaned group would not stop.
set -m
: >"$work/out"; : >"$VONKDRV_LOG"
"$D" signals <"$work/keys" >"$work/out" 2>"$work/err" &
job=$!
set +m
zarn_wait_until 10 shows "$work/out" "^ready" || bad "driver did not start"
pid=$(sed -n 's/^ready //p' "$work/out")
state() { awk '{print $3}' "/proc/$pid/stat" 2>/dev/null; }
kill -TSTP "$pid"
stopped() { [ "$(state)" = T ]; }
zarn_wait_until 10 stopped
[ "$(state)" = T ] || bad "not stopped (state $(state)): $(cat "$work/out" "$work/err" "$VONKDRV_LOG")"
grep -qx checkpoint_rc "$VONKDRV_LOG" || bad "no checkpoint before the stop"
kill -CONT "$pid"
zarn_wait_until 10 shows "$work/out" "redraw" || bad "no redraw after continue: $(cat "$work/out")"
[ "$(grep -c 'redraw' "$work/out")" = 1 ] || bad "more than one redraw"
grep -q "redraw.*mailcount=0" "$work/out" || bad "mail count not reset on continue"
kill -TERM "$pid"; ended 1

finish
