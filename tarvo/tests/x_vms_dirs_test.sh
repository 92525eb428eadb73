#!/usr/bin/env bash
# Under Xvfb with mwm against the scripted server speaking as a VMS host:
# Change Directory opens with "[.]" and the cursor inside the brackets, and
# Make Directory passes "[.NEWDIR]" on and refuses "[NEWDIR]".
set -euo pipefail
bin=$1
source "$(dirname "$0")/x_start.sh" scripted "$@"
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
x_wait_focus "QOST TARVO" 5 >/dev/null
# listed N: waits until the server has sent the end of N listings.
listed() {
  x_wait_until 10 sh -c '[ "$(grep -c "^> 226 done" "$1")" -ge "$2" ]' - "$work/log" "$1"
}
label=$(x_snap "$win" "$TARVO_RIGHT_HOST")
x_menu_pick "$win" 345 89 388 139 "Connect to Remote Host"
x_wait_focus "Connect to Remote Host" 5 >/dev/null
xdotool type --delay 20 "127.0.0.1 $(cat "$work/port")"
xdotool key Return
x_wait_change "$win" "$label" "$TARVO_RIGHT_HOST" 15
x_menu_pick "$win" 385 92 420 160 "Make Directory"
x_wait_focus "Make Directory" 5 >/dev/null
xdotool type --delay 20 "NEWDIR" # between "[." and "]"
xdotool key Return
x_wait_no_window "Make Directory" 5
listed 2
x_menu_pick "$win" 385 92 420 160 "Make Directory"
x_wait_focus "Make Directory" 5 >/dev/null
xdotool key BackSpace # "[]", then "[NEWDIR]"
xdotool type --delay 20 "NEWDIR"
xdotool key Return
x_wait_no_window "Make Directory" 5
# Typed between "[." and "]": the subdirectory B.
x_menu_pick "$win" 385 92 420 138 "Change Directory"
x_wait_focus "Change Directory" 5 >/dev/null
xdotool type --delay 20 "B"
xdotool key Return
x_wait_until 10 grep -q 'DISK:\[A.B\]' "$work/log"
# The refused name sent nothing: the server met its script exactly.
kill "$tpid"
wait "$tpid" 2>/dev/null || true
tpid=""
wait "$spid"
spid=""
finish
