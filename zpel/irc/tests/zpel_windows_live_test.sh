#!/usr/bin/env bash
# Two conversation windows talk through ngircd on loopback (own
# configuration, private network): alice opens #chan, bob joins, they
# exchange messages, alice kicks bob and bob's window rejoins under bob_ and
# takes its nick back.  A plain client in the channel watches the wire.
set -uo pipefail
. "$ZARN_TESTS_DIR/check.sh"
H=$(readlink -f "$1")
WATCH=$(readlink -f "$(dirname "$0")/irc_watcher.py")
command -v ngircd >/dev/null || { echo "ngircd missing: skipped"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME=$work QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR=$work

. "$(dirname "$0")/zpel_ngircd.sh"
zpel_ngircd_conf "$work/ngircd.conf" "zpel window test server"
printf 'KICKED_YOU_RESPONSE = that was rude\n' >"$work/bob.defaults"

cat >"$work/run.sh" <<'R'
set -u
work=$1 H=$2 WATCH=$3
wait_file() { # FILE [TEXT]: up to 20 s
  for _ in $(seq $((400 * ${ZARN_WAIT_SCALE:-1}))); do
    if [ -z "${2:-}" ]; then [ -e "$1" ] && return 0; else grep -qF -- "$2" "$1" 2>/dev/null && return 0; fi
    sleep 0.05
  done
  echo "timed out waiting for ${2:-$1}" >>"$work/errors"
  return 1
}
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
sed -i "s/@PORT@/$port/" "$work/ngircd.conf"
ngircd -n -f "$work/ngircd.conf" >"$work/ngircd.log" 2>&1 &
ng=$!
wait_file "$work/ngircd.log" 'Now listening'
S=127.0.0.1:$port

timeout 60 "$H" -n alice -s "$S" '#chan' 'type:/join #chan' 'until:alice (' \
  'until:bob (' 'type:hello from alice' 'until:<bob> hi alice' \
  'type:/kick bob go away' 'until:bob_ (' 'until:that was rude' 'type:/quit done' \
  >"$work/alice" 2>"$work/alice.err" &
a=$!
wait_file "$work/alice" 'alice ('
python3 "$WATCH" 127.0.0.1 "$port" carol '#chan' "$work/carol" "$work/carol.ready" \
  'NICK :bob' 40 &
c=$!
wait_file "$work/carol.ready"
timeout 60 "$H" -n bob -d "$work/bob.defaults" -s "$S" '#chan' 'type:/join #chan' \
  'until:<alice> hello from alice' 'type:hi alice' 'until:You have been kicked' \
  'until:bob_ (' 'type:/quit bye' >"$work/bob" 2>"$work/bob.err"
echo "bob $?" >>"$work/rc"
wait $a
echo "alice $?" >>"$work/rc"
wait $c
echo "carol $?" >>"$work/rc"
kill $ng
wait $ng 2>/dev/null
R
"$ZARN_TESTS_DIR/private-root.sh" -n -b "$work" -- bash "$work/run.sh" "$work" "$H" "$WATCH"

expect_eq "exit codes" "$(cat "$work/rc" 2>/dev/null)" $'bob 0\nalice 0\ncarol 0'
[ -e "$work/errors" ] && fail "$(cat "$work/errors")"
grep -q '^| <bob> hi alice$' "$work/alice" || fail "alice did not see bob's message"
grep -q '^| <alice> hello from alice$' "$work/bob" || fail "bob did not see alice's message"
grep -q '^| \[B\]\*\*\* You have been kicked by alice!!! (go away)$' "$work/bob" ||
  fail "bob's window did not show the kick"
# The rejoin in order: new nick, JOIN, the response, the nick back.
expect_eq "bob's rejoin" "$(grep -A3 '^> NICK bob_$' "$work/bob")" \
  $'> NICK bob_\n> JOIN #chan\n> PRIVMSG #chan :alice, that was rude\n> NICK bob'
grep -q '^| \[B\]\*\*\* BOB has been kicked by alice!!! (go away)$' "$work/alice" ||
  fail "alice's window did not show the kick"
grep -q '^| <bob_> alice, that was rude$' "$work/alice" || fail "alice did not see the response"
# The watcher saw the kick, bob_ joining and bob taking the nick back.
grep -q ' KICK #chan bob :go away' "$work/carol" || fail "no KICK on the wire"
grep -q '^:bob_![^ ]* JOIN :\?#chan' "$work/carol" || fail "no rejoin as bob_"
grep -q '^:bob_![^ ]* NICK :\?bob$' "$work/carol" || fail "no nick back"
! checks_failed || cat "$work/alice" "$work/bob" "$work/carol" "$work/ngircd.log" >&2
finish
