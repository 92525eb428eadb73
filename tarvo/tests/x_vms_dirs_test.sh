#!/usr/bin/env bash
# Under Xvfb with mwm against the scripted server speaking as a VMS host:
# Change Directory opens with "[.]" and the cursor inside the brackets, and
# Make Directory passes "[.NEWDIR]" on and refuses "[NEWDIR]".
set -euo pipefail
bin=$1
here=$(cd "$(dirname "$0")" && pwd)
tests=${ZARN_TESTS_DIR:-$here/../../tests}
if [ -z "${DISPLAY_SESSION:-}" ]; then
  export DISPLAY_SESSION=1
  exec bash "$tests/xvfb-session.sh" --wm -- bash "$0" "$@"
fi
source "$tests/xlib.sh"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
work=$(mktemp -d /tmp/tarvo-xv.XXXXXX)
tpid="" spid=""
cleanup() {
  [ -n "$tpid" ] && kill "$tpid" 2>/dev/null || true
  [ -n "$spid" ] && kill "$spid" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
mkdir -p "$work/home"
printf 'Enter_Dir_Upon_Creation: No\n' >"$work/home/.tarvorc"
cat >"$work/script" <<'SCRIPT'
> 220 ready
< USER .*
> 230 in
< SYST
> 215 VMS
< PWD
> 257 "DISK:[A]"
< CWD DISK:\[A\]
> 250 ok
< PORT .*
> 200 ok
< NLST
> 150 here
connect 127.0.0.1 {lastport}
data F.TXT\r\n
dclose
> 226 done
< CWD DISK:\[A\]
> 250 ok
< MKD DISK:\[A\.NEWDIR\]
> 257 created
< CWD DISK:\[A\]
> 250 ok
< PORT .*
> 200 ok
< NLST
> 150 here
connect 127.0.0.1 {lastport}
data F.TXT\r\n
dclose
> 226 done
< CWD DISK:\[A\]
> 250 ok
< CWD \[\.B\]
> 250 ok
< PWD
> 257 "DISK:[A.B]"
SCRIPT
python3 "$tests/scripted-server.py" --port-file "$work/port" --log "$work/log" --timeout 20 "$work/script" &
spid=$!
x_wait_until 10 test -s "$work/port"
HOME=$work/home USER=me "$bin" 2>"$work/stderr" &
tpid=$!
win=$(x_wait_window "QOST TARVO" 15)
sleep 0.5
x_menu_pick "$win" 345 89 388 139 "Connect to Remote Host"
sleep 0.3
xdotool type --delay 20 "127.0.0.1 $(cat "$work/port")"
xdotool key Return
sleep 1.5
x_menu_pick "$win" 385 92 420 160 "Make Directory"
sleep 0.3
xdotool type --delay 20 "NEWDIR" # between "[." and "]"
xdotool key Return
x_wait_no_window "Make Directory" 5
sleep 1
x_menu_pick "$win" 385 92 420 160 "Make Directory"
sleep 0.3
xdotool key BackSpace # "[]", then "[NEWDIR]"
xdotool type --delay 20 "NEWDIR"
xdotool key Return
x_wait_no_window "Make Directory" 5
sleep 0.5
# Typed between "[." and "]": the subdirectory B.
x_menu_pick "$win" 385 92 420 138 "Change Directory"
sleep 0.3
xdotool type --delay 20 "B"
xdotool key Return
x_wait_until 10 grep -q 'DISK:\[A.B\]' "$work/log"
# The refused name sent nothing: the server met its script exactly.
kill "$tpid"
wait "$tpid" 2>/dev/null || true
tpid=""
wait "$spid"
spid=""
echo "x VMS directories test passed"
