#!/usr/bin/env bash
# The network transport through kavrelconvert in a private network
# namespace: a lossless chain, the peer filter, refused ports and headers.
CONVERT=$1
set -u
if [ "${ZARN_PRIVATE_ROOT:-}" != 1 ]; then
  exec "$ZARN_TESTS_DIR/private-root.sh" -n -- bash "$0" "$@"
fi
source "$ZARN_TESTS_DIR/check.sh"
T=$(mktemp -d)
trap 'rm -rf "$T"' EXIT
cd "$T" || exit 1

python3 - <<'PY'
for n in range(4):
    open("in_%04d.raw" % n, "wb").write(bytes((n * 11 + i * 7) % 256 for i in range(64 * 48 * 3)))
PY

# listening HEXADDR:HEXPORT: wait until a socket listens there
listening() {
  for _ in $(seq 200); do
    grep -q " $1 00000000:0000 0A " /proc/net/tcp && return 0
    sleep 0.05
  done
  return 1
}

# The default name listens on the loopback address, port 31337, and the
# reader's "./" reaches it; every frame arrives as it was sent.
"$CONVERT" -d q -w 64 -i raw24 -s in_%04d.raw -o raw24 -f net:./ -l 4 </dev/null >w.out 2>w.err &
writer=$!
listening 0100007F:7A69 || fail "writer listens on 127.0.0.1:31337"
rc=0
"$CONVERT" -d q -w 64 -i raw24 -s net:./ -o raw24 -f "out%d" -l 4 </dev/null >r.out 2>r.err || rc=$?
wait "$writer"
expect_eq "chain writer status" "$?" 0
expect_eq "chain reader status" "$rc" 0
for n in 0 3; do expect_file_eq "frame $n" "out$n" "in_000$n.raw"; done

# A named peer: connections from elsewhere are closed unserved and the
# writer keeps waiting for the one allowed.
"$CONVERT" -d q -w 64 -i raw24 -s in_%04d.raw -o raw24 -f net::4000/127.0.0.2 -l 1 </dev/null \
  >p.out 2>p.err &
writer=$!
listening 0100007F:0FA0 || fail "peer writer listens on port 4000"
got=$(python3 - <<'PY'
import socket
def take(src):
    s = socket.socket()
    s.bind((src, 0))
    s.connect(("127.0.0.1", 4000))
    s.settimeout(10)
    data = b""
    while True:
        b = s.recv(65536)
        if not b:
            return data
        data += b
stranger = take("127.0.0.3")
friend = take("127.0.0.2")
print(len(stranger), friend[1:6].decode(), int.from_bytes(friend[84:88], "little"), len(friend))
PY
)
wait "$writer"
expect_eq "peer filter" "$got" "0 raw24 64 $((92 + 4 + 64 * 48 * 3))"

# Ports out of range, on either side.
while IFS='|' read -r side name message; do
  rc=0
  if [ "$side" = w ]; then
    "$CONVERT" -d q -w 64 -i raw24 -s in_%04d.raw -o raw24 -f "net:$name" -l 1 </dev/null >x.out 2>x.err || rc=$?
  else
    "$CONVERT" -d q -w 64 -i raw24 -s "net:$name" -o raw24 -f "x%d" -l 1 </dev/null >x.out 2>x.err || rc=$?
  fi
  expect_eq "$name status" "$rc" 1
  grep -qF "error: $message" x.err || fail "$side $name: $message ($(cat x.err))"
done <<'EOF2'
w|:0|invalid port address: 0
w|:70000|invalid port address: 70000
w|:4001/127.0.0.2:70000|invalid port address: 70000
w|1.2.3|invalid internet address: 1.2.3
r|:0|invalid port address: 0
r|127.0.0.1:4002|Connection refused (connect)
EOF2

# Headers from a foreign writer: a name not ended in its field, a format no
# reader has, sizes no grab makes.
for bad in noend unknown small large; do
  python3 - "$bad" <<'PY' &
import socket, struct, sys
kind = sys.argv[1]
name = {"noend": b"r" * 83, "unknown": b"mpeg"}.get(kind, b"raw24")
w, h = {"small": (16, 16), "large": (800, 600)}.get(kind, (64, 48))
head = bytes([2]) + name.ljust(83, b"\0") + struct.pack("<ii", w, h)
s = socket.socket()
s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
s.bind(("127.0.0.1", 4100))
s.listen(1)
c, _ = s.accept()
c.sendall(head)
c.close()
PY
  server=$!
  listening 0100007F:1004 || fail "$bad server listens"
  rc=0
  "$CONVERT" -d q -w 64 -i raw24 -s net:127.0.0.1:4100 -o raw24 -f "y%d" -l 1 </dev/null >y.out 2>y.err || rc=$?
  wait "$server"
  expect_eq "$bad header status" "$rc" 1
  grep -qF "error: invalid stream header" y.err || fail "$bad header refused ($(cat y.err))"
done

finish
