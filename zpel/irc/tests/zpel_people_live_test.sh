#!/usr/bin/env bash
# The notify and ignore lists of the whole zpel program against ngircd on
# loopback (own configuration, private network) under Xvfb: the notify
# entry of a user who is on gets its greeting once polling starts after the
# end of the MOTD, and a message from a user on the ignore list opens no
# pop-up while one from anybody else does.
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
zpel_ngircd_conf "$work/ngircd.conf" "zpel people test server"
mkdir "$work/run"
printf 'ZPEL*ServerDialog.Path: %s\n' "$work" >"$work/.Xdefaults"
printf 'friend:f@nowhere:-:welcome back\n' >"$work/.zPel.notify"
printf 'pest:p@nowhere:-:\n' >"$work/.zPel.ignore"
cat >"$work/friend.script" <<S
touch $work/friend.ready
expect PRIVMSG friend :welcome back
waitfile $work/pest.done
send PRIVMSG zpeltest :hello from friend
touch $work/friend.done
waitfile $work/zpel.checked
S
cat >"$work/pest.script" <<S
touch $work/pest.ready
waitfile $work/zpel.registered
send PRIVMSG zpeltest :buzz
send PING :sync
expect sync
touch $work/pest.done
waitfile $work/zpel.checked
S

cat >"$work/run.sh" <<'R'
set -u
work=$1 Z=$2 CLIENT=$3 LIB=$4
. "$ZARN_TESTS_DIR/xlib.sh"
. "$LIB"
bad() { echo "$*" >>"$work/errors"; x_screenshot "$work/fail.png" 2>/dev/null; }
zpel_ngircd_start "$work"
for who in friend pest; do
  python3 "$CLIENT" 127.0.0.1 "$port" $who "$work/$who.script" "$work/$who.log" 60 &
  echo $! >"$work/$who.pid"
  x_wait_until 20 test -e "$work/$who.ready"
done
cd "$work/run"
"$Z" >"$work/zpel.out" 2>"$work/zpel.err" &
zp=$!
cd "$work"
run() {
  zpel_login zpeltest 2>"$work/login.err" || { bad "$(cat "$work/login.err")"; return; }
  x_wait_window "zPel- zpeltest" 20 >/dev/null || { bad "no caption"; return; }
  touch "$work/zpel.registered"
  x_wait_window "New Message From: friend" 30 >/dev/null || { bad "no pop-up for friend"; return; }
  xdotool search --onlyvisible --name "^New Message From: pest\$" >/dev/null 2>&1 &&
    bad "pop-up for an ignored sender"
  touch "$work/zpel.checked"
}
run
touch "$work/zpel.checked"
for who in friend pest; do
  wait "$(cat "$work/$who.pid")"
  echo "$who $?" >>"$work/rc"
done
kill "$zp" 2>/dev/null
wait "$zp" 2>/dev/null
kill $ng
wait $ng 2>/dev/null
R
"$ZARN_TESTS_DIR/private-root.sh" -n -b "$work" -- \
  "$ZARN_TESTS_DIR/xvfb-session.sh" -- bash "$work/run.sh" "$work" "$Z" "$CLIENT" "$LIB"

[ -e "$work/errors" ] && fail "$(cat "$work/errors")"
expect_eq "peers" "$(cat "$work/rc" 2>/dev/null)" $'friend 0\npest 0'
[ "$(grep -c 'welcome back' "$work/friend.log")" = 1 ] || fail "the greeting not sent once"
! checks_failed || cat "$work/friend.log" "$work/pest.log" "$work/zpel.err" >&2
finish
