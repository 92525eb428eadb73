#!/usr/bin/env bash
# The zpel program under Xvfb against a scripted server, by keys and the
# menu: Return takes the nickname and, in the unchanged first mask field,
# the selected server; the client registers and answers a PING; File/Exit
# asks for the quit message, sends it, and the program ends with status 0
# once the server closes.
set -uo pipefail
. "$ZARN_TESTS_DIR/check.sh"
Z=$(readlink -f "$1")
STEPS=$(readlink -f "$(dirname "$0")/zpel_x_steps.sh")
export STEPS
# shellcheck source=zpel/irc/tests/zpel_x_work.sh
. "$(dirname "$0")/zpel_x_work.sh"
zpel_x_work Xvfb xdotool python3
chmod 700 "$work"
mkdir "$work/run"
printf 'ZPEL*ServerDialog.Path: %s\n' "$work" >"$work/.Xdefaults"
# The empty line after the PONG is the PING's own line end echoed back.
cat >"$work/server.script" <<'S'
< NICK zpeltest
< USER \S+ \S+ 127\.0\.0\.1 :.*
> :irc.test 001 zpeltest :Welcome
> PING :irc.test
< PONG :irc.test
<any
< QUIT :bye now
close
S

cat >"$work/run.sh" <<'R'
set -u
work=$1 Z=$2
. "$ZARN_TESTS_DIR/xlib.sh"
. "$STEPS"
start_scripted_server || { bad "no server"; exit 0; }
cd "$work/run"
"$Z" >"$work/zpel.out" 2>"$work/zpel.err" &
zp=$!
run() {
  local w
  # Without a window manager a click gives the keyboard focus.
  zpel_register zpeltest || { bad "not registered"; return; }
  w=$(x_wait_window "zPel- zpeltest" 5) || return
  x_menu_pick "$w" 27 11 40 100 "Quit Message" || { bad "File/Exit did not ask"; return; }
  w=$(x_wait_window "Quit Message" 5) || return
  x_click "$w" 100 40; xdotool type --delay 20 'bye now'; xdotool key Return
}
run
# The program ends by itself once the server closed.
for _ in $(seq $((200 * ${ZARN_WAIT_SCALE:-1}))); do kill -0 "$zp" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$zp" 2>/dev/null; then
  bad "zpel still running"
  kill "$zp"
fi
wait "$zp"
echo "zpel $?" >"$work/rc"
wait "$srv"
echo "server $?" >>"$work/rc"
R
"$ZARN_TESTS_DIR/xvfb-session.sh" -- bash "$work/run.sh" "$work" "$Z"

[ -e "$work/errors" ] && fail "$(cat "$work/errors")"
expect_eq "exit status" "$(sed -n 1p "$work/rc" 2>/dev/null)" 'zpel 0'
expect_eq "scripted server" "$(sed -n 2p "$work/rc" 2>/dev/null)" 'server 0'
! checks_failed || cat "$work/server.log" "$work/server.err" "$work/zpel.err" >&2
finish
