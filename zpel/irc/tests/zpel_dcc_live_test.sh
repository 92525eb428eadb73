#!/usr/bin/env bash
# The whole zpel program and a Python peer on ngircd (own configuration,
# private network) under Xvfb, driven with xdotool: offers zpel refuses
# without asking, a chat offer accepted (lines both ways, ME, the peer's
# close, Close), file offers of 1, 2048, 5000 bytes and 1 MiB accepted into
# the "~/" start directory (HOME) and compared with cmp, their windows whole
# on the screen, and a chat zpel offers from the channel dialog, listening
# on the server connection's local address only (ss); Cancel and Message
# connect nowhere, Message opens a conversation window.
set -uo pipefail
. "$ZARN_TESTS_DIR/check.sh"
Z=$(readlink -f "$1")
PEER=$(readlink -f "$(dirname "$0")/dcc_live_peer.py")
STEPS=$(readlink -f "$(dirname "$0")/zpel_x_steps.sh")
for t in ngircd Xvfb xdotool ss; do
  command -v $t >/dev/null || { echo "$t missing: skipped"; exit 77; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME=$work/home XDG_RUNTIME_DIR=$work
mkdir "$HOME"
unset QT_QPA_PLATFORM
sizes="1 2048 5000 1048576"
for s in $sizes; do head -c "$s" /dev/urandom >"$work/data.$s"; done

. "$ZARN_TESTS_DIR/xlib.sh"
# shellcheck source=zpel/irc/tests/zpel_x_steps.sh
. "$STEPS"
zpel_test_server

cat >"$work/run.sh" <<'R'
set -u
work=$1 Z=$2 PEER=$3 sizes=$4 STEPS=$5
. "$ZARN_TESTS_DIR/xlib.sh"
. "$STEPS"
start_ngircd
python3 "$PEER" 6667 zpeltest zpelnew "$work" $sizes 2>"$work/peer.err" &
peer=$!
start_zpel "$Z"
run() {
  local w s before
  zpel_register zpelnew || { bad "not registered"; return; }
  touch "$work/zpel.registered"
  step registered
  answer OK || { bad "no chat question"; return; }
  w=$(x_wait_window zpeltest 20) || { bad "no chat window"; return; }
  step chat
  x_wait_until 20 test -e "$work/chat.up" || { bad "chat not up"; return; }
  chat_type "$w" 'hi peer' '/me waves'
  # Close, once the peer has said bye and closed.
  x_wait_until 20 test -e "$work/chat.done" || { bad "chat not done"; return; }
  x_click "$w" 40 18
  x_wait_no_window zpeltest 10 || { bad "chat window stays"; return; }
  for s in $sizes; do
    touch "$work/ready.$s"
    x_wait_until 20 test -e "$work/file.$s" || { bad "no offer of $s bytes"; return; }
    answer OK || { bad "no question for $s bytes"; return; }
    receive_file || { bad "no Select for $s bytes"; return; }
    x_wait_until 20 test -e "$work/file.$s.done" || { bad "$s bytes not received"; return; }
  done
  step files
  # The file windows, in the program's own fonts, lie whole on the screen.
  eval "$(xdotool getdisplaygeometry --shell)"
  local sw=$WIDTH id ids
  ids=$(windows zpeltest)
  [ -n "$ids" ] || { bad "no file windows"; return; }
  for id in $ids; do
    eval "$(xdotool getwindowgeometry --shell "$id")"
    [ "$X" -ge 0 ] && [ $((X + WIDTH)) -le "$sw" ] || { bad "file window at $X+$WIDTH"; return; }
  done
  touch "$work/ready.invite"
  # The file windows stay, under the same name.
  before=$(windows zpeltest)
  offer_chat zpeltest || { bad "no DCC Chat from the channel dialog"; return; }
  w=$(new_window zpeltest $before) || { bad "no offered chat window"; return; }
  step offered
  x_wait_until 20 test -e "$work/zpel.listen" || { bad "no chat offer"; return; }
  ss -ltnH >"$work/ss.out"
  touch "$work/listen.checked"
  # Connected once the peer has taken the offer; then a line for it.
  x_wait_until 20 sh -c "! ss -ltnH | grep -q ':$(cat "$work/zpel.listen") '" ||
    { bad "offered chat not taken"; return; }
  chat_type "$w" 'from zpel'
  answer Cancel || { bad "no question to cancel"; return; }
  touch "$work/answered.cancel"
  answer Message || { bad "no question for a message"; return; }
  # A conversation window beside the windows of the same name.
  new_window zpeltest $before $w >/dev/null || { bad "no conversation window"; return; }
  touch "$work/answered.message"
  x_wait_until 20 test -e "$work/done" || { bad "peer not done"; return; }
  step done
}
run
kill "$zp" 2>/dev/null
wait "$zp" 2>/dev/null
# The peer says "done" just before its QUIT: let it end by itself.
x_wait_until 10 sh -c "! kill -0 $peer 2>/dev/null" || kill $peer 2>/dev/null
wait $peer
echo "peer $?" >>"$work/rc"
kill $ng
wait $ng 2>/dev/null
R
"$ZARN_TESTS_DIR/private-root.sh" -n -b "$work" -- \
  "$ZARN_TESTS_DIR/xvfb-session.sh" --wm -- bash "$work/run.sh" "$work" "$Z" "$PEER" "$sizes" "$STEPS"

[ -e "$work/errors" ] && fail "$(cat "$work/errors")"
expect_eq "peer" "$(tail -1 "$work/rc" 2>/dev/null)" 'peer 0'
for s in $sizes; do
  cmp -s "$work/data.$s" "$HOME/data.$s" || fail "received $s bytes differ"
done
# The listening socket of zpel's offer, on the server connection's address.
port=$(cat "$work/zpel.listen" 2>/dev/null)
expect_eq "listening on" "$(awk -v p=":$port" '$4 ~ p"$" {print $4}' "$work/ss.out" 2>/dev/null)" \
  "127.0.0.1:$port"
[ -e "$HOME/.evil" ] && fail "refused file created"
! checks_failed || cat "$work/steps" "$work/peer.err" "$work/zpel.err" >&2
finish
