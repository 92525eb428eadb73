#!/usr/bin/env bash
# DCC chat and file windows offscreen against a Python DCC peer and against
# each other on loopback: files sent and received whole (compared with cmp),
# acknowledged to the last byte, an empty file refused, a peer that closes
# early (the partial file kept as NAME.part and the short transfer said), a
# refused connection leaving no file, chat lines and ME both ways and Close.
set -uo pipefail
. "$ZARN_TESTS_DIR/check.sh"
D=$(readlink -f "$1")
PEER=$(readlink -f "$(dirname "$0")/dcc_peer.py")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME=$work XDG_RUNTIME_DIR=$work QT_QPA_PLATFORM=offscreen

wait_file() {
  local i
  for ((i = 0; i < 200 * ${ZARN_WAIT_SCALE:-1}; i++)); do [ -s "$1" ] && return 0; sleep 0.05; done
  return 1
}
# The dotted address and port of an offer file's " address port size".
peer_target() {
  read -r a p _ <"$1"
  printf '%d.%d.%d.%d %s' $((a >> 24)) $((a >> 16 & 255)) $((a >> 8 & 255)) $((a & 255)) "$p"
}

for size in 1 2048 5000 1048576; do
  f=$work/data.$size
  head -c "$size" /dev/urandom >"$f"
  # zpel sends, the peer receives.
  rm -f "$work/offer"
  "$D" send "$f" "$work/offer" >"$work/send.out" &
  drv=$!
  wait_file "$work/offer" || fail "send $size: no offer"
  expect_eq "offered size $size" "$(awk '{print $3}' "$work/offer")" "$size"
  # shellcheck disable=SC2046 # the host and the port, split on purpose
  python3 "$PEER" get $(peer_target "$work/offer") "$size" "$work/got.$size" || fail "peer get $size"
  wait $drv || fail "send $size: driver exit $?"
  cmp -s "$f" "$work/got.$size" || fail "sent $size bytes differ"
  grep -q '^| Transfer Complete$' "$work/send.out" || fail "send $size: not complete"
  # The peer sends, zpel receives.
  rm -f "$work/offer"
  python3 "$PEER" put "$f" "$work/offer" &
  peer=$!
  wait_file "$work/offer" || fail "receive $size: no offer"
  "$D" receive "$(cat "$work/offer")" "$work" "in.$size" >"$work/recv.out" || fail "receive $size: driver"
  wait $peer || fail "peer put $size"
  cmp -s "$f" "$work/in.$size" || fail "received $size bytes differ"
  grep -q '^| Transfer Complete$' "$work/recv.out" || fail "receive $size: not complete"
  [ -e "$work/in.$size.part" ] && fail "receive $size: part file left"
done

# zpel to zpel: both ends say the transfer is complete.
for size in 6 100000 3000000; do
  f=$work/both.$size
  head -c "$size" /dev/urandom >"$f"
  rm -f "$work/offer"
  "$D" send "$f" "$work/offer" >"$work/both-send.out" &
  drv=$!
  wait_file "$work/offer" || fail "zpel to zpel $size: no offer"
  "$D" receive "$(cat "$work/offer")" "$work" "zz.$size" >"$work/both-recv.out" ||
    fail "zpel to zpel $size: receiver exit $?"
  wait $drv || fail "zpel to zpel $size: sender exit $?"
  cmp -s "$f" "$work/zz.$size" || fail "zpel to zpel $size: files differ"
  grep -q '^| Transfer Complete$' "$work/both-recv.out" || fail "zpel to zpel $size: receiver not complete"
  grep -q '^| Transfer Complete$' "$work/both-send.out" ||
    fail "zpel to zpel $size: sender not complete: $(grep -i transfer "$work/both-send.out")"
done

# An offer pointing at a closed port leaves no file at all.
closed=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
# The offer's words start with a blank, as the offer files the peers write.
"$D" receive " 2130706433 $closed 100" "$work" closed.bin >"$work/closed.out"
grep -q 'Transfer Complete' "$work/closed.out" && fail "refused connection taken as complete"
grep -q 'Connected!!' "$work/closed.out" && fail "refused connection shown as connected"
grep -q 'onnection Failed: Connection refused' "$work/closed.out" ||
  fail "refused connection not reported: $(cat "$work/closed.out")"
expect_eq "no file after a refused connection" "$(find "$work" -mindepth 1 -maxdepth 1 -not -name '.*' -printf '%f\n' | grep -c '^closed\.bin')" 0

: >"$work/empty"
"$D" send "$work/empty" "$work/offer.empty" >"$work/empty.out"
expect_eq "empty file refused" "$?:$(cat "$work/empty.out")" "2:open: Invalid argument"

# The peer closes after 3000 of the 5000 bytes it offered.
rm -f "$work/offer"
python3 "$PEER" put "$work/data.5000" "$work/offer" --stop 3000 &
peer=$!
wait_file "$work/offer"
"$D" receive "$(cat "$work/offer")" "$work" part >"$work/part.out"
wait $peer
cmp -s "$work/part.part" <(head -c 3000 "$work/data.5000") || fail "partial file not kept as part.part"
[ -e "$work/part" ] && fail "partial file under its final name"
expect_eq "short receive said" "$(tail -2 "$work/part.out")" \
  $'| ***\\x02 Connection Closed!!!\n| Transfer short: 3000 of 5000 bytes'
# The receiving peer stops after 4096 of 1 MiB.
rm -f "$work/offer"
"$D" send "$work/data.1048576" "$work/offer" >"$work/stop.out" &
drv=$!
wait_file "$work/offer"
# shellcheck disable=SC2046 # the host and the port, split on purpose
python3 "$PEER" get $(peer_target "$work/offer") 1048576 "$work/stopped" --stop 4096
wait $drv || fail "send to a stopping peer: driver exit $?"
grep -q '^| Transfer short: [0-9]* of 1048576 bytes acknowledged$' "$work/stop.out" ||
  fail "short send not said: $(cat "$work/stop.out")"

# Chat, zpel offering: typed lines and ME reach the peer, "/nick" sends
# nothing, the peer's lines show, the peer closes.
rm -f "$work/offer"
"$D" chat-listen "$work/offer" "hello peer" "/nick other" "/me waves" "last one" >"$work/chat1.out" &
drv=$!
wait_file "$work/offer"
# shellcheck disable=SC2046 # the host and the port, split on purpose
python3 "$PEER" chat $(peer_target "$work/offer") "expect:hello peer" "expect:<== waves" \
  "expect:last one" "send:hi zpel" "send:in pieces" close || fail "peer chat (listening zpel)"
wait $drv || fail "chat-listen: driver exit $?"
expect_eq "chat, zpel listening" "$(grep -v 'Waiting' "$work/chat1.out")" \
  "$(printf '%s\n' '| Connected!!' '| -> hello peer' '| <== waves' '| -> last one' \
    '| <peer> hi zpel' '| <peer> in pieces' '| ***\x02 Connection Closed!!!')"
# Chat, the peer offering: zpel connects and presses Close after "bye".
rm -f "$work/offer"
python3 "$PEER" chat - "listen:$work/offer" "send:hello zpel" "expect:typed" "expect:<== nods" \
  "send:bye" &
peer=$!
wait_file "$work/offer"
"$D" chat-connect "$(awk '{print $1, $2}' "$work/offer")" typed "/ME nods" close >"$work/chat2.out" ||
  fail "chat-connect: driver"
wait $peer || fail "peer chat (connecting zpel)"
grep -q '^| <peer> hello zpel$' "$work/chat2.out" || fail "peer line not shown: $(cat "$work/chat2.out")"
finish
