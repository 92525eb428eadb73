#!/usr/bin/env bash
# morvane on a private X display with stand-in clients: one that supports
# WM_DELETE_WINDOW and one that does not; -debug, Return and Escape, usage.
MORVANE=$1
XSTUB=$2
if [ "${MORVANE_IN_X:-}" != 1 ]; then
  MORVANE_IN_X=1 exec bash "$ZARN_TESTS_DIR/xvfb-session.sh" -- bash "$0" "$@"
fi
set -u
source "$ZARN_TESTS_DIR/xlib.sh"
source "$ZARN_TESTS_DIR/check.sh"
T=$(mktemp -d -t morvane-test.XXXXXX)
pids=()
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done; rm -rf "$T"; }
trap cleanup EXIT

alive() { kill -0 "$1" 2>/dev/null; }
gone() { ! alive "$1"; }
# wait_gone PID: bounded wait until the process has ended
wait_gone() { zarn_wait_until 5 gone "$1"; }
# client NAME delete|nodelete [nested]: starts a stand-in; sets cpid and cid
client() {
  rm -f "$T/$1" "$T/$1.id"
  "$XSTUB" client "$1" "$2" "$T/$1" ${3:-} &
  cpid=$!
  pids+=("$cpid")
  zarn_wait_until 5 test -s "$T/$1.id" || fail "client $1 did not start"
  cid=$(printf '%#8x' "$(cat "$T/$1.id")")
}
# morvane_until_dialog ARGS...: starts morvane, waits for its dialog; sets mpid
morvane_until_dialog() {
  "$MORVANE" "$@" >"$T/out" 2>"$T/err" &
  mpid=$!
  pids+=("$mpid")
  x_wait_window Confirm 10 >/dev/null || fail "no dialog for morvane $*"
}
# answer KEY: presses KEY over the dialog and collects morvane's status in mrc
answer() {
  xdotool mousemove 512 384 key "$1"
  mrc=timeout
  wait_gone "$mpid" && { mrc=0; wait "$mpid" || mrc=$?; }
}

# --- usage
rc=0; "$MORVANE" file.txt 2>"$T/err" || rc=$?
expect_eq "usage status" "$rc" 1
expect_eq "usage text" "$(cat "$T/err")" "usage:
        morvane [-options]

where options include X toolkit options and
    -quiet                  Do not show confirm dialog
    -confirm                Do show confirm dialog (default)
    -text <string>          Text to show in dialog
    -levels <num>           Look applications only NUM levels downs
    -delay <num>            Wait NUM seconds before force kill"

# --- -debug: what would be done, nothing done; Escape answers no
client polite delete; ppid=$cpid; pid_=$cid
client rude nodelete; rpid=$cpid; rid=$cid
morvane_until_dialog -debug -quiet
answer Escape
expect_eq "debug Escape status" "$mrc" 1
grep -q '^Skipping window 0x[0-9a-f]* as own window$' "$T/out" || fail "own window not reported"
expect_eq "debug close pass" "$(grep -v '^Skipping' "$T/out" | sort)" "$(printf '%s\n' \
  "Kill window $pid_ using WM_DELETE_WINDOW" "Kill window $rid using XKillClient" | sort)"
alive "$ppid" && alive "$rpid" || fail "debug mode closed a client"

# Return answers yes: the count and one kill line per window.
morvane_until_dialog -debug
answer Return
expect_eq "debug Return status" "$mrc" 0
count=$(sed -n 's/^Anzahl clients: //p' "$T/out")
kills=$(sed -n '/^Anzahl/,$p' "$T/out" | grep -c 'using XKillClient$')
[ -n "$count" ] && [ "$count" -ge 2 ] || fail "debug Return count: '$count'"
expect_eq "debug Return kill lines" "$kills" "$count"
grep -q "^Kill window $pid_ using XKillClient$" <(sed -n '/^Anzahl/,$p' "$T/out") ||
  fail "debug Return does not kill the polite client"
alive "$ppid" && alive "$rpid" || fail "debug mode killed a client"

# -levels 1 looks only at the root's children.
client nested nodelete nested; nid=$cid; npid=$cpid
morvane_until_dialog -debug -levels 1
answer Escape
grep -q "$nid" "$T/out" && fail "-levels 1 found the nested client"
morvane_until_dialog -debug
answer Escape
grep -q "^Kill window $nid using XKillClient$" "$T/out" || fail "default levels miss the nested client"
kill "$npid"

# --- for real: the polite client is asked, the rude one killed, at start
morvane_until_dialog
expect_eq "polite client asked to close" "$(cat "$T/polite" 2>/dev/null)" "polite deleted"
wait_gone "$rpid" || fail "rude client not killed at start"
wait_gone "$ppid" || fail "polite client still there"
client late nodelete; lpid=$cpid
answer Return
expect_eq "Return status" "$mrc" 0
grep -q '^Anzahl clients: [0-9]*$' "$T/out" || fail "no client count"
wait_gone "$lpid" || fail "yes did not kill the remaining client"

# No leaves the remaining clients running.
morvane_until_dialog
client late2 nodelete; l2pid=$cpid
answer Escape
expect_eq "Escape status" "$mrc" 1
alive "$l2pid" || fail "no killed a client"

finish
