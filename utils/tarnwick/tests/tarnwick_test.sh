#!/usr/bin/env bash
# End-to-end runs of tarnwick: options over the recording flush call, and
# the daemons inside a private PID namespace, so they end with the test.
# usage: tarnwick_test.sh GROUP
set -euo pipefail
group=${1:?group}
if [ "${ZARN_PRIVATE_ROOT:-}" != 1 ]; then
  exec "$ZARN_TESTS_DIR/private-root.sh" -p -- bash "$0" "$@"
fi
real=$ZARN_BINARY_DIR/utils/tarnwick/tarnwick
rec=$ZARN_BINARY_DIR/utils/tarnwick/tests/tarnwick-recording
work=$(mktemp -d -t tarnwick.XXXXXX)
chmod 777 "$work"
cd "$work"
export TARNWICK_RECORD=$work/record
source "$ZARN_TESTS_DIR/check.sh"
# Each failure shows what the program said.
fail() { echo "FAIL [$group] $*" >&2; for f in out err record; do [ -e $f ] && { echo "--- $f" >&2; cat $f >&2; }; done; failures=$((failures + 1)); }
run() { rc=0; "$@" >out 2>err || rc=$?; }
calls() { sed 's/^pid=[0-9]* //' record 2>/dev/null || true; }

# find_title TITLE: pid of the process whose title is TITLE, waiting up to 10 s.
find_title() {
  local p
  for _ in $(seq 100); do
    for p in /proc/[0-9]*; do
      [ "$(tr '\0' '\n' <"$p/cmdline" 2>/dev/null | head -1)" = "$1" ] && { basename "$p"; return 0; }
    done
    sleep 0.1
  done
  return 1
}

case $group in
options)
  run "$rec" -d
  want=$(printf 'tarnwick version 1.4\n')
  n=0
  for d in "Max fraction of LRU list to examine for dirty blocks" \
           "Max number of dirty blocks to write each time tarnwick activated" \
           "Num of clean buffers to be loaded onto free list by refill_freelist" \
           "Dirty block threshold for activating tarnwick in refill_freelist" \
           "Percentage of cache to scan for free clusters" \
           "Time for data buffers to age before flushing" \
           "Time for non-data (dir, bitmap, etc) buffers to age before flushing" \
           "Time buffer cache load average constant" \
           "LAV ratio (used to determine threshold for buffer fratricide)"; do
    v=(60 500 64 256 15 3000 500 1884 2)
    want+=$(printf '\n%d: %5d %s' $n "${v[$n]}" "$d")
    n=$((n + 1))
  done
  [ $rc = 0 ] && [ "$(cat out)" = "$want" ] && [ ! -s err ] || fail "-d"
  [ "$(calls | tr '\n' ' ')" = "flush(2,0)=0 flush(4,0)=0 flush(6,0)=0 flush(8,0)=0 flush(10,0)=0 flush(12,0)=0 flush(14,0)=0 flush(16,0)=0 flush(18,0)=0 " ] || fail "-d calls"

  # Options act in command-line order.
  rm -f record; run "$rec" -d -1 100
  [ $rc = 0 ] && grep -qx '1:   500 Max number of dirty blocks to write each time tarnwick activated' out || fail "-d -1 100"
  [ "$(calls | tail -1)" = "flush(5,100)=0" ] || fail "-d -1 100 sets last"
  rm -f record; run "$rec" -1 100 -d
  [ $rc = 0 ] && grep -qx '1:   100 Max number of dirty blocks to write each time tarnwick activated' out || fail "-1 100 -d"
  [ "$(calls | head -1)" = "flush(5,100)=0" ] || fail "-1 100 -d sets first"
  # A refused change ends the program with the function number passed.
  rm -f record; TARNWICK_REFUSE=9 run "$rec" -3 40
  [ $rc = 1 ] && [ "$(cat err)" = "tarnwake: tarnwick(9,40)=-1 22" ] || fail "-3 40 refused"
  rm -f record; TARNWICK_REFUSE=8 run "$rec" -d -2 7
  [ $rc = 0 ] || fail "-d with a refused read: exit $rc"
  [ "$(tail -1 out)" = "3:     0 Dirty block threshold for activating tarnwick in refill_freelist" ] || fail "refused read shows 0"
  [ "$(cat err)" = "tarnwake:(3) tarnwick(00000008,&d)=-1 22" ] || fail "refused read message"
  [ "$(calls | tail -1)" = "flush(7,7)=0" ] || fail "-d stops early, -2 still applies"
  run "$rec" -4 12abc -5 abc -d
  grep -qx '4:    12 Percentage of cache to scan for free clusters' out && grep -qx '5:     0 Time for data buffers to age before flushing' out || fail "number conversion"

  # The real kernel has no flush call.
  run "$real" -d
  [ $rc = 0 ] && [ "$(cat out)" = "$(printf 'tarnwick version 1.4\n0:     0 Max fraction of LRU list to examine for dirty blocks')" ] || fail "real -d"
  [ "$(cat err)" = "tarnwake:(0) tarnwick(00000002,&d)=-1 38" ] || fail "real -d message"
  run "$real" -3 40
  [ $rc = 1 ] && [ "$(cat err)" = "tarnwake: tarnwick(9,40)=-1 38" ] || fail "real -3 40"

  # Usage.
  usage="usage: $rec [-012345678] [-d] [-s sync-delay] [-f flush-delay]
  -0  Max fraction of LRU list to examine for dirty blocks 
  -1  Max number of dirty blocks to write each time tarnwick activated 
  -2  Num of clean buffers to be loaded onto free list by refill_freelist 
  -3  Dirty block threshold for activating tarnwick in refill_freelist 
  -4  Percentage of cache to scan for free clusters 
  -5  Time for data buffers to age before flushing 
  -6  Time for non-data (dir, bitmap, etc) buffers to age before flushing 
  -7  Time buffer cache load average constant 
  -8  LAV ratio (used to determine threshold for buffer fratricide) 
  -d  Display kernel parameters
  -f  Call flush this often (in seconds)
  -h  Give this help
  -s  If acting as update then call sync this often (in seconds)"
  run "$rec" -h
  [ $rc = 1 ] && [ "$(cat err)" = "$usage" ] && [ ! -s out ] || fail "-h"
  run "$rec" -x
  [ $rc = 1 ] && [ "$(tail -n +2 err)" = "$usage" ] && head -1 err | grep -q "invalid option" || fail "-x"
  run "$rec" -d -f
  [ $rc = 1 ] && [ "$(tail -n +2 err)" = "$usage" ] && head -1 err | grep -q "requires an argument" || fail "-f without value"

  # Not the super-user: one flush, one sync, and no daemons.
  rm -f record
  rc=0; setpriv --reuid=65534 --regid=65534 --clear-groups "$rec" -f 1 >out 2>err || rc=$?
  [ $rc = 0 ] && [ "$(cat err)" = "$rec: not run as superuser, tarnwick() and sync() called." ] || fail "not root"
  [ "$(calls | tr '\n' ' ')" = "flush(1,0)=0 sync " ] || fail "not root calls"
  ;;

daemons)
  # A kernel that refuses the flush request: the updater falls back to sync.
  TARNWICK_REFUSE=1 run "$rec" -f 1 -s 1
  [ $rc = 0 ] && [ ! -s out ] && [ ! -s err ] || fail "start"
  dpid=$(find_title "tarnwick (daemon)") || fail "no flush daemon"
  upid=$(find_title "update (sync)") || fail "updater did not fall back to sync"
  for _ in $(seq 50); do grep -q ' sync$' record && break; sleep 0.1; done
  grep -qx "pid=$dpid flush(0,0)=0" record || fail "daemon call"
  grep -qx "pid=$upid flush(1,0)=-1" record || fail "updater flush"
  grep -qx "pid=$upid sync" record || fail "updater sync"
  for p in ${dpid:-} ${upid:-}; do
    for fd in 0 1 2; do [ "$(readlink /proc/$p/fd/$fd)" = /dev/null ] || fail "fd $fd of $p"; done
    [ "$(ls /proc/$p/fd | wc -l)" = 3 ] || fail "open descriptors of $p: $(ls /proc/$p/fd)"
    [ "$(readlink /proc/$p/cwd)" = / ] || fail "cwd of $p"
    [ "$(cut -d' ' -f6 /proc/$p/stat)" = "$p" ] || fail "$p leads no session"
    grep -q '^SigIgn:.*' /proc/$p/status || fail "status of $p"
    ign=$((16#$(awk '/^SigIgn/ {print $2}' /proc/$p/status)))
    for sig in 2 15 17; do [ $(( (ign >> (sig - 1)) & 1 )) = 1 ] || fail "signal $sig not ignored by $p"; done
  done
  kill -9 ${dpid:-} ${upid:-} 2>/dev/null || true

  # A working flush request keeps the updater's title; a short argv[0]
  # makes the title spread over the arguments and the environment.
  rm -f record
  rc=0; (exec -a tw "$rec" -f 1) >out 2>err || rc=$?
  [ $rc = 0 ] || fail "second start"
  upid=$(find_title "update (tarnwick)") || fail "updater title"
  for _ in $(seq 50); do [ "$(grep -c "pid=$upid flush(1,0)=0" record)" -ge 2 ] && break; sleep 0.1; done
  [ "$(grep -c "pid=${upid:-x} flush(1,0)=0" record)" -ge 2 ] || fail "updater flushes each second"
  find_title "tarnwick (daemon)" >/dev/null || fail "daemon title"
  # shellcheck disable=SC2046 # one process id a word
  kill -9 $(find_title "tarnwick (daemon)") ${upid:-} 2>/dev/null || true

  # Today's kernel: the daemon call returns, the daemon ends, the updater syncs.
  # -f abc reads as 0: the updater asks the kernel at once.
  run "$real" -f abc -s 1000
  [ $rc = 0 ] || fail "real start"
  find_title "update (sync)" >/dev/null || fail "real updater in sync mode"
  sleep 0.3
  for p in /proc/[0-9]*; do
    [ "$(tr '\0' '\n' <"$p/cmdline" 2>/dev/null | head -1)" = "tarnwick (daemon)" ] && fail "real daemon still there"
  done
  ;;
*) echo "unknown group $group" >&2; exit 2 ;;
esac
cd /
rm -rf "$work"
finish
