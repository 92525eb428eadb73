#!/usr/bin/env bash
# The whole zpel program against ngircd on loopback (own configuration,
# private network) under Xvfb, driven with xdotool: the nickname is taken so
# the nickname dialog comes back, WHOIS shows the USER fields from the
# defaults file, CTCP goes both ways, an invitation opens #chan, messages go
# both ways, and /quit sends the QUIT message.
set -uo pipefail
. "$ZARN_TESTS_DIR/check.sh"
Z=$(readlink -f "$1")
CLIENT=$(readlink -f "$(dirname "$0")/irc_script_client.py")
LIB=$(readlink -f "$(dirname "$0")/zpel_ngircd.sh")
# shellcheck source=zpel/irc/tests/zpel_x_work.sh
. "$(dirname "$0")/zpel_x_work.sh"
zpel_x_work ngircd Xvfb xdotool

# shellcheck source=zpel/irc/tests/zpel_ngircd.sh
. "$LIB"
zpel_ngircd_conf "$work/ngircd.conf" "zpel program test server"
mkdir "$work/run"
printf 'REALNAME = Zed Tester\nEMAIL_ADDR = zuser@zhost\nUSERINFO = just testing\nDCC_RESPONSE = no dcc here\n' \
  >"$work/run/zPel.defaults"
chmod 600 "$work/run/zPel.defaults"
printf 'ZPEL*ServerDialog.Path: %s\n' "$work" >"$work/.Xdefaults"
cat >"$work/peer.script" <<S
send JOIN #chan
expect JOIN
touch $work/peer.ready
waitfile $work/zpel.registered
poll  311 zpeltest zpelnew|WHOIS zpelnew
send PRIVMSG zpelnew :\x01VERSION\x01
expect :\x01VERSION zPel-2.2p1
send PRIVMSG zpelnew :\x01PING 12345\x01
expect :\x01PING 12345\x01
send PRIVMSG zpelnew :\x01USERINFO\x01
expect :\x01USERINFO just testing\x01
send PRIVMSG zpelnew :\x01DCC RESUME file 1 2\x01
expect :no dcc here
send INVITE zpelnew #chan
expect JOIN :#chan
send PRIVMSG #chan :hello zpel
touch $work/peer.said
expect PRIVMSG #chan :hi peer
expect PRIVMSG zpeltest :\x01VERSION\x01
send NOTICE zpelnew :\x01VERSION peer-1.0\x01
touch $work/peer.done
expect QUIT :
S

cat >"$work/run.sh" <<'R'
set -u
work=$1 Z=$2 CLIENT=$3 LIB=$4
. "$ZARN_TESTS_DIR/xlib.sh"
. "$LIB"
step() { echo "$*" >>"$work/steps"; }
# Without a window manager a click gives the keyboard focus.
focus() { x_click "$@"; }
bad() { echo "$*" >>"$work/errors"; x_screenshot "$work/fail.png" 2>/dev/null; }
zpel_ngircd_start "$work"
python3 "$CLIENT" 127.0.0.1 "$port" zpeltest "$work/peer.script" "$work/peer.log" 60 &
peer=$!
x_wait_until 20 test -e "$work/peer.ready"
cd "$work/run"
"$Z" >"$work/zpel.out" 2>"$work/zpel.err" &
zp=$!
cd "$work"
run() {
  local w
  zpel_login zpeltest 2>"$work/login.err" || { bad "$(cat "$work/login.err")"; return; }
  step connect
  # The nickname is taken: the dialog comes back.
  w=$(x_wait_window Nickname 20) || { bad "no nickname dialog after 433"; return; }
  step renick
  focus "$w" 490 40; xdotool key ctrl+a BackSpace
  xdotool type --delay 20 zpelnew
  xdotool key Return
  x_wait_window "zPel- zpelnew" 20 >/dev/null || { bad "no caption"; return; }
  touch "$work/zpel.registered"
  w=$(x_wait_window Invitation 20) || { bad "no invitation"; return; }
  x_click "$w" 85 67
  w=$(x_wait_window "Channels & People" 20) || { bad "no channel dialog"; return; }
  focus "$w" 474 40; xdotool key Return
  w=$(x_wait_window "#chan" 20) || { bad "no channel window"; return; }
  step channel
  x_wait_until 20 test -e "$work/peer.said"
  # The input line is the window's last row.
  eval "$(xdotool getwindowgeometry --shell "$w")"
  focus "$w" 100 $((HEIGHT - 10)); xdotool type --delay 20 'hi peer'
  xdotool key Return
  xdotool type --delay 20 '/version zpeltest'
  xdotool key Return
  x_wait_until 20 test -e "$work/peer.done" || { bad "peer not done"; return; }
  xdotool type --delay 20 '/quit so long'
  xdotool key Return
  step quit
}
run
# The server closed the connection; the program stays until told to go.
x_wait_until 20 grep -q 'zpelnew.*unregistered.*Got QUIT' "$work/ngircd.log" || bad "connection not closed"
kill "$zp" 2>/dev/null
wait "$zp" 2>/dev/null
wait $peer
echo "peer $?" >>"$work/rc"
kill $ng
wait $ng 2>/dev/null
R
"$ZARN_TESTS_DIR/private-root.sh" -n -b "$work" -- \
  "$ZARN_TESTS_DIR/xvfb-session.sh" -- bash "$work/run.sh" "$work" "$Z" "$CLIENT" "$LIB"

[ -e "$work/errors" ] && fail "$(cat "$work/errors")"
expect_eq "peer" "$(tail -1 "$work/rc" 2>/dev/null)" 'peer 0'
grep -q ' 433 \* zpeltest ' "$work/peer.log" -a 2>/dev/null
grep -q ' 311 zpeltest zpelnew ~\?zuser [^ ]* \* :Zed Tester$' "$work/peer.log" ||
  fail "WHOIS does not show the USER fields"
grep -q ':zpelnew![^ ]* QUIT :"\?so long' "$work/peer.log" || fail "no QUIT with the message"
! checks_failed || cat "$work/steps" "$work/peer.log" "$work/zpel.err" "$work/ngircd.log" >&2
finish
