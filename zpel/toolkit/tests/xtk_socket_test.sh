#!/usr/bin/env bash
# The TCP socket end to end on 127.0.0.1 through xtk-probe, against a small
# Python peer: services, refusal, time-out, listen-once, chunked reads, one
# large block, and an unresolvable host inside a private network namespace
# (no name query leaves the machine).
set -euo pipefail
source "$ZARN_TESTS_DIR/check.sh"
probe=$1
peer=$(dirname "$0")/tcp_peer.py
work=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]+"${pids[@]}"}"; do kill "$p" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
export HOME=$work XDG_RUNTIME_DIR=$work QT_QPA_PLATFORM=offscreen

# wait_port FILE: the port the probe printed first.
wait_port() {
  local i
  for ((i = 0; i < 200 * ${ZARN_WAIT_SCALE:-1}; i++)); do
    if head -n1 "$1" 2>/dev/null | grep -q '^port '; then head -n1 "$1" | cut -d' ' -f2; return 0; fi
    sleep 0.05
  done
  return 1
}

# Services and hosts the constructor refuses.
expect_eq "service 0" "$("$probe" tcp-connect 127.0.0.1 0 1 2>/dev/null)" "error 1"
expect_eq "service 65536" "$("$probe" tcp-connect 127.0.0.1 65536 1 2>/dev/null)" "error 1"
expect_eq "unknown service name" "$("$probe" tcp-connect 127.0.0.1 no-such-service 1 2>/dev/null)" "error 1"
expect_eq "unresolvable host" \
  "$(bash "$ZARN_TESTS_DIR/private-root.sh" -n -- "$probe" tcp-connect no-such-host.invalid 6667 1 2>/dev/null)" \
  "error 2"

# A closed port, by number and by service name.
out=$("$probe" tcp-connect 127.0.0.1 ircd 1 2>"$work/err")
expect_eq "refused by name" "$out" $'connecting 127.0.0.1\nstatus 111'
expect_eq "refusal text" "$(cat "$work/err")" $'xSocketTCP::retryConnect():Connection Failed!!!\n: Connection refused'
expect_eq "refused by number" "$("$probe" tcp-connect 2130706433 1 1 2>/dev/null)" $'connecting 127.0.0.1\nstatus 111'

# No answer in time: one status 110, not one per tick.
coproc FULL { python3 "$peer" full; }
pids+=("$FULL_PID")
read -r -t 10 fullport <&"${FULL[0]}"
out=$("$probe" -b '*ConnectTime: 200' tcp-connect 127.0.0.1 "$fullport" 2 2>/dev/null)
expect_eq "time-out once" "$out" $'connecting 127.0.0.1\nstatus 110'
kill "$FULL_PID" 2>/dev/null || true

# Listening: one connection only; 40,000 bytes arrive in several chunks.
"$probe" tcp-listen 10 >"$work/listen" 2>&1 &
pids+=($!)
port=$(wait_port "$work/listen")
expect_eq "second connection" "$(python3 "$peer" twice "$port")" "refused"
"$probe" tcp-listen 10 >"$work/listen2" 2>&1 &
lp=$!
pids+=("$lp")
port=$(wait_port "$work/listen2")
python3 "$peer" send "$port" 40000
wait "$lp" || true
chunks=$(grep -c '^data ' "$work/listen2" || true)
bytes=$(awk '/^data /{s+=$2} END{print s+0}' "$work/listen2")
expect_eq "40000 bytes received" "$bytes" 40000
[ "$chunks" -ge 3 ] || fail "40000 bytes in $chunks chunk(s), want at least 3"
expect_eq "peer close" "$(tail -n1 "$work/listen2")" "closed"

# One 10 MB block: exactly one binaryWriteReady, every byte delivered.
"$probe" tcp-listen 20 --send 10000000 >"$work/send" 2>&1 &
sp=$!
pids+=("$sp")
port=$(wait_port "$work/send")
expect_eq "10 MB delivered" "$(python3 "$peer" recv "$port")" 10000000
wait "$sp" || true
expect_eq "one written" "$(grep -c '^written$' "$work/send")" 1
finish
