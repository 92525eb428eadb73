#!/usr/bin/env bash
# Under Xvfb with mwm against the scripted server: a directory change that
# the server answers with 421 and a dropped connection bring the reconnect
# offer; declined, the pane is not connected; accepted, tarvo logs in again
# (the server is gone, so the pane ends up not connected too).
set -euo pipefail
bin=$1
source "$(dirname "$0")/x_start.sh" scripted "$@"
# answer KEY ENDING: one run; KEY answers the question (Escape: No,
# Return: Yes); ENDING is how the server lets the connection go.
run() {
  local key=$1 ending=$2 dir=$work/$1
  mkdir -p "$dir/home"
  printf 'Diagnostics: Debug\n' >"$dir/home/.tarvorc"
  cat >"$dir/script" <<SCRIPT
> 220 ready
< USER .*
> 230 in
< SYST
> 215 UNIX Type: L8
< PWD
> 257 "/"
< CWD /
> 250 ok
< PORT .*
> 200 ok
< NLST -a
> 150 here
connect 127.0.0.1 {lastport}
data dir1\r\n
dclose
> 226 done
< CWD /dir1
$ending
close
SCRIPT
  python3 "$tests/scripted-server.py" --port-file "$dir/port" --timeout 20 "$dir/script" &
  spid=$!
  x_wait_until 10 test -s "$dir/port"
  HOME=$dir/home USER=me "$bin" 2>"$dir/stderr" &
  tpid=$!
  local win
  win=$(x_wait_window "QOST TARVO" 15)
  x_wait_focus "QOST TARVO" 5 >/dev/null
  local label
  label=$(x_snap "$win" "$TARVO_RIGHT_HOST")
  x_menu_pick "$win" 345 89 388 139 "Connect to Remote Host"
  x_wait_focus "Connect to Remote Host" 5 >/dev/null
  xdotool type --delay 20 "127.0.0.1 $(cat "$dir/port")"
  xdotool key Return
  x_wait_change "$win" "$label" "$TARVO_RIGHT_HOST" 15
  label=$(x_snap "$win" "$TARVO_RIGHT_HOST")
  # Double-click dir1: the server drops the connection.
  x_double_click "$win" 330 170
  x_wait_focus "Question" 10 >/dev/null
  xdotool key "$key"
  x_wait_no_window "Question" 10
  # Either way the pane ends up not connected, and its label says so.
  x_wait_change "$win" "$label" "$TARVO_RIGHT_HOST" 15
  x_menu_pick "$win" 45 15 70 62 "Save Diagnostics Log"
  x_wait_focus "Save Diagnostics Log" 5 >/dev/null
  xdotool key Return
  x_wait_until 10 test -s "$dir/home/tarvo.log"
  kill "$tpid"
  wait "$tpid" 2>/dev/null || true
  tpid=""
  wait "$spid" 2>/dev/null || true
  spid=""
  cp "$dir/home/tarvo.log" "$dir/log"
}

run Escape "> 421 Service closing"
expect_grep "Escape: the server's closing reply logged" '^Right host: <-- 421 Service closing$' "$work/Escape/log"
expect_eq "Escape: connection attempts" "$(grep -c '^\*\*\* Will try to connect to remote$' "$work/Escape/log")" 1

run Return "# a dropped connection"
# Accepted: a second connection was tried, and failed with the server gone.
expect_eq "Return: connection attempts" "$(grep -c '^\*\*\* Will try to connect to remote$' "$work/Return/log")" 2
finish
