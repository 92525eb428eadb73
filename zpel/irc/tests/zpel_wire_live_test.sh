#!/usr/bin/env bash
# zpel-wire connect against real peers: ngircd on loopback in a private
# network (its own configuration, PINGs every 5 s) stays registered across
# several PINGs; a scripted server sends split lines, a NUL and CTCP.
set -uo pipefail
. "$ZARN_TESTS_DIR/check.sh"
W=$(readlink -f "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME=$work QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR=$work

# --- scripted peer: lines split across writes, NUL, CR alone, CTCP PING
cat >"$work/script" <<'S'
< NICK tester
< USER tester 0 \* :tester
> :srv 001 tester :Welcome
>> :a!b@c PRIV
>> MSG #c :he\x00llo\r
>> \n:a!b@c PRIVMSG tester :\x01PING 12[3\x01\r\n
>> PING :srv\r\n
< PONG :srv
<any
close
S
python3 "$ZARN_TESTS_DIR/scripted-server.py" --port-file "$work/port" --timeout 20 "$work/script" \
  >"$work/peer.out" 2>"$work/peer.err" &
peer=$!
for _ in $(seq $((200 * ${ZARN_WAIT_SCALE:-1}))); do [ -s "$work/port" ] && break; sleep 0.05; done
timeout 30 "$W" connect 127.0.0.1 "$(cat "$work/port")" tester >"$work/out" 2>/dev/null
wait $peer || fail "scripted peer: $(cat "$work/peer.err")"
expect_eq "scripted session" "$(cat "$work/out")" "$(cat <<'E'
> NICK tester
> USER tester 0 * :tester
< 1|1|001||srv|tester|Welcome\x0a
< 32|1|PRIVMSG|a|b@c|#c|hello\x0a
< 32|3|PRIVMSG|a|b@c|tester| 12\x5c[3
< 30|1|PING||:srv\x0a||
> PONG :srv\x0a
closed
E
)"

# --- ngircd
if ! command -v ngircd >/dev/null; then
  echo "ngircd missing: live check skipped"
  finish
fi
cat >"$work/ngircd.conf" <<'C'
[Global]
Name = irc.zarn.test
Info = zpel-wire test server
Listen = 127.0.0.1
Ports = @PORT@
MotdPhrase = hello
[Limits]
PingTimeout = 5
PongTimeout = 5
[Options]
DNS = no
Ident = no
PAM = no
C
cat >"$work/run.sh" <<'R'
set -u
work=$1 W=$2
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
sed -i "s/@PORT@/$port/" "$work/ngircd.conf"
ngircd -n -f "$work/ngircd.conf" >"$work/ngircd.log" 2>&1 &
ng=$!
for _ in $(seq $((200 * ${ZARN_WAIT_SCALE:-1}))); do grep -q 'Now listening' "$work/ngircd.log" && break; sleep 0.05; done
timeout 40 "$W" connect 127.0.0.1 "$port" tester 16 >"$work/live" 2>/dev/null
echo "rc $?" >>"$work/live"
kill $ng
wait $ng 2>/dev/null
R
"$ZARN_TESTS_DIR/private-root.sh" -n -b "$work" -- bash "$work/run.sh" "$work" "$W"
pings=$(grep -c '^< 30|1|PING||:irc.zarn.test\\x0a||$' "$work/live")
pongs=$(grep -c '^> PONG :irc.zarn.test\\x0a$' "$work/live")
[ "$pings" -ge 2 ] || fail "ngircd sent $pings PINGs"
expect_eq "a PONG per PING" "$pongs" "$pings"
grep -q '^< 1|1|001||irc.zarn.test|tester|Welcome' "$work/live" || fail "not registered"
grep -q '^< 376|' "$work/live" || fail "no end of MOTD"
# The only ERROR is the server's answer to our QUIT.
expect_eq "errors" "$(grep -c '^< -1|1|ERROR|' "$work/live")" 1
expect_eq "end" "$(tail -2 "$work/live" | paste -sd' ')" "closed rc 0"
! checks_failed || { cat "$work/live" "$work/ngircd.log" >&2; }
finish
