#!/usr/bin/env bash
# zpel toolkit input benchmarks.  Needs the build tree (BUILD, default
# ./build), socat, hyperfine and envsubst.
#  1. 1 GiB received by xtk-probe tcp-connect, and 1 GiB sent by xtk-probe
#     tcp-listen --send in 64 KiB blocks, on loopback, beside socat moving the
#     same bytes; wall and CPU time of the toolkit's side.
#  2. A 20,000-line defaults file loaded and every value expanded, beside
#     envsubst over the same file.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${BUILD:-$root/build}
probe=$build/zpel/toolkit/tests/xtk-probe
work=$(mktemp -d)
pids=()
# shellcheck disable=SC2154 # the loop variable is the trap's own
trap 'for p in "${pids[@]+"${pids[@]}"}"; do kill "$p" 2>/dev/null || true; done; rm -rf "$work"' EXIT
export HOME=$work XDG_RUNTIME_DIR=$work QT_QPA_PLATFORM=offscreen
gib=$((1024 * 1024 * 1024))
fmt='%e s wall, %U s user, %S s sys'

free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'; }
wait_listen() {
  local i
  for ((i = 0; i < 200; i++)); do
    ss -ltn "sport = :$1" 2>/dev/null | grep -q LISTEN && return 0
    sleep 0.02
  done
  return 1
}
rate() { awk -v s="$1" 'BEGIN {printf "%.0f MiB/s", 1024 / s}'; }

echo "== receive 1 GiB on loopback"
port=$(free_port)
head -c $gib /dev/zero | socat -u - "TCP-LISTEN:$port,bind=127.0.0.1,reuseaddr" &
pids+=($!)
wait_listen "$port"
/usr/bin/time -f "xtk-probe tcp-connect: $fmt" -o "$work/t1" "$probe" tcp-connect 127.0.0.1 "$port" 120 >"$work/recv"
awk '/^data /{s+=$2} END{printf "received %d bytes\n", s}' "$work/recv"
cat "$work/t1"
port=$(free_port)
head -c $gib /dev/zero | socat -u - "TCP-LISTEN:$port,bind=127.0.0.1,reuseaddr" &
pids+=($!)
wait_listen "$port"
/usr/bin/time -f "socat receiving:       $fmt" socat -u "TCP:127.0.0.1:$port" /dev/null

echo "== send 1 GiB on loopback in 64 KiB blocks"
/usr/bin/time -f "xtk-probe tcp-listen --send: $fmt" -o "$work/t2" \
  "$probe" tcp-listen 120 --send $gib:65536 >"$work/send" &
sp=$!
pids+=("$sp")
for _ in $(seq 1 200); do grep -q '^port ' "$work/send" 2>/dev/null && break; sleep 0.02; done
port=$(sed -n 's/^port //p' "$work/send")
/usr/bin/time -f "socat draining the probe: $fmt" socat -u "TCP:127.0.0.1:$port" /dev/null
wait "$sp"
cat "$work/t2"
echo "written blocks: $(grep -c '^written$' "$work/send")"
port=$(free_port)
socat -u "TCP-LISTEN:$port,bind=127.0.0.1,reuseaddr" /dev/null &
pids+=($!)
wait_listen "$port"
/usr/bin/time -f "socat sending:            $fmt" sh -c "head -c $gib /dev/zero | socat -b 65536 -u - TCP:127.0.0.1:$port"

echo "== 20,000-line defaults file, every value expanded"
export ZPEL_BENCH_HOME=/home/zarn
python3 - "$work/defaults" <<'PY'
import sys
with open(sys.argv[1], "w") as f:
    f.write("base = irc.example.net\n")
    for i in range(20000):
        f.write(f"tag{i} = value {i} on $base for $ZPEL_BENCH_HOME \\x41\n")
PY
tags=$(seq -f 'tag%.0f' 0 19999 | tr '\n' ' ')
"$probe" defaults "$work/defaults" tag0 tag19999
echo "$tags" >"$work/tags"
hyperfine -N --warmup 2 --runs 10 \
  "$probe defaults $work/defaults $tags" \
  "envsubst -i $work/defaults" 2>/dev/null ||
  hyperfine --warmup 2 --runs 10 \
    "$probe defaults $work/defaults \$(cat $work/tags) >/dev/null" \
    "envsubst < $work/defaults >/dev/null"
