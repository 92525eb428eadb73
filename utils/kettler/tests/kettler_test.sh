#!/usr/bin/env bash
# End-to-end runs of kettler against a UDP receiver on 127.0.0.1:520, in a
# private network namespace.
set -euo pipefail
if [ "${ZARN_PRIVATE_ROOT:-}" != 1 ]; then
  exec "$ZARN_TESTS_DIR/private-root.sh" -n -- bash "$0" "$@"
fi
kettler=$ZARN_BINARY_DIR/utils/kettler/kettler
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d -t kettler.XXXXXX)
cd "$work"
# Names resolve from the hosts file only: nothing leaves the namespace.
echo "hosts: files" >/etc/nsswitch.conf
printf '127.0.0.1 localhost\n127.0.0.1 routerhost\n' >/etc/hosts
source "$ZARN_TESTS_DIR/check.sh"
# Each failure shows what the program said.
fail() { echo "FAIL $*" >&2; for f in out err got; do [ -e $f ] && { echo "--- $f" >&2; cat $f >&2; }; done; failures=$((failures + 1)); }
recv_pid=
# send COUNT ARGS...: runs kettler while the receiver waits for COUNT datagrams.
send() {
  local count=$1; shift
  rm -f got ready
  python3 "$here/udp-receiver.py" got ready "$count" "${RECV_SECONDS:-5}" &
  recv_pid=$!
  for _ in $(seq 100); do [ -e ready ] && break; sleep 0.05; done
  rc=0; "$kettler" "$@" >out 2>err || rc=$?
  wait "$recv_pid" || true
  recv_pid=
}
trap '[ -n "$recv_pid" ] && kill "$recv_pid" 2>/dev/null; true' EXIT

send 1 on /tmp/trace 127.0.0.1
[ $rc = 0 ] || fail "on: exit $rc"
[ "$(cat got)" = "1023 030100002f746d702f7472616365" ] || fail "on datagram"
[ "$(cat out)" = 'kettler: sending command "on /tmp/trace"
kettler: command succesfully sent to 127.0.0.1' ] || fail "on output"

send 2 off routerhost localhost
[ $rc = 0 ] && [ "$(cat got)" = "1023 04010000
1023 04010000" ] || fail "off to two named hosts"
[ "$(cat out)" = 'kettler: sending command "off"
kettler: command succesfully sent to routerhost
kettler: command succesfully sent to localhost' ] || fail "off output"

# A host that cannot be reached does not stop the others.
send 1 off 10.9.8.7 127.0.0.1
[ $rc = 0 ] && [ "$(cat got)" = "1023 04010000" ] || fail "unreachable host first"
[ "$(cat err)" = "10.9.8.7: Network is unreachable" ] || fail "send error message"
grep -qx "kettler: command succesfully sent to 127.0.0.1" out || fail "second host after a send error"

# A host that cannot be resolved ends the run before the next one.
RECV_SECONDS=1 send 1 off no.such.host.invalid 127.0.0.1
[ $rc = 1 ] && [ ! -s got ] || fail "unresolvable host"
grep -q "^kettler: no.such.host.invalid: " err || fail "resolver message"

usage='usage: kettler <cmd> <targethost1> [targethost2] ..
cmd is either "on /path_to_tracefile", or "off"'
for args in "" "off" "on /tmp/trace" "onx 127.0.0.1" "Off 127.0.0.1"; do
  # shellcheck disable=SC2086
  rc=0; "$kettler" $args >out 2>err || rc=$?
  [ $rc = 1 ] && [ "$(cat out)" = "$usage" ] && [ ! -s err ] || fail "usage for '$args'"
done

# Without the super-user's rights the reserved port cannot be bound, and that
# is found before the arguments are examined.
rc=0; setpriv --reuid=65534 --regid=65534 --clear-groups "$kettler" on /tmp/trace >out 2>err || rc=$?
[ $rc = 2 ] && [ "$(cat err)" = "bind: Permission denied" ] && [ ! -s out ] || fail "not root"

sed -i '/router/d' /etc/services
rc=0; "$kettler" off 127.0.0.1 >out 2>err || rc=$?
[ $rc = 1 ] && [ "$(cat err)" = "udp/router: service unknown" ] || fail "no router service"

cd /
rm -rf "$work"
finish
