#!/usr/bin/env bash
# A 1 GiB upload and download started from pelko's window (a click on the
# row, a click on the tool bar) against a local proftpd whose files sit on a
# tmpfs, timed from the click until the file is complete, side by side with
# curl against the same server; the resident memory of pelko and its
# transfer child is sampled throughout.
#
# usage: bench/pelko/window_transfers.sh [BUILD_DIR] [SIZE_MIB] [RUNS]
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$here/build}" && pwd)
size_mib=${2:-1024}
runs=${3:-3}
pelko=$build/pelko/pelko
[ -x "$pelko" ] || { echo "build the tree first: $pelko is missing" >&2; exit 1; }

export ZARN_BIND="$here:$build"
source "$here/tests/private-self.sh" -w /srv/pelko-bench -- "$build" "$size_mib" "$runs"

export ZARN_TESTS_DIR=$here/tests
source "$ZARN_TESTS_DIR/ftp-server.sh"
root=/srv/pelko-bench
chmod 755 "$root"
ftp_server_start "$root/srv"
bytes=$((size_mib * 1024 * 1024))
mkdir -p "$root/local" "$root/home/.pelko"
chmod 777 "$root/local"
head -c "$bytes" /dev/urandom >"$FTP_HOME/big.bin"
chown 65534:65534 "$FTP_HOME/big.bin"
printf '\x64\0\0\0\0\0\0\0\x1e\0\0\0' >"$root/home/.pelko/options"
export HOME=$root/home ROOT=$root PELKO=$pelko BYTES=$bytes RUNS=$runs FHOME=$FTP_HOME
export URL="ftp://$FTP_USER:$FTP_PASS@127.0.0.1:$FTP_PORT/"

now() { date +%s.%N; }
# size_is FILE BYTES
size_is() { [ "$(stat -c %s "$1" 2>/dev/null)" = "$2" ]; }
rate() { awk -v b="$BYTES" -v a="$1" -v z="$2" 'BEGIN { printf "%.1f", b / 1048576 / (z - a) }'; }
export -f now size_is rate

echo "curl, $size_mib MiB (MiB/s per run):"
cd "$root/local"
for ((i = 0; i < runs; i++)); do
  rm -f big.bin
  t0=$(now); curl -s -o big.bin "${URL}big.bin"; t1=$(now)
  echo "  download $(rate "$t0" "$t1")"
done
mv big.bin up.bin
for ((i = 0; i < runs; i++)); do
  rm -f "$FTP_HOME/up.bin"
  t0=$(now); curl -s -T up.bin "${URL}up.bin"; t1=$(now)
  echo "  upload   $(rate "$t0" "$t1")"
done

echo "pelko from the window, $size_mib MiB (MiB/s per run, peak KiB of pelko + child):"
"$here/tests/xvfb-session.sh" -- bash -c '
  source "$ZARN_TESTS_DIR/xlib.sh"
  cd "$ROOT/local"
  # peak PID...: the largest sum of resident sizes seen until a stop file.
  peak() {
    local max=0 sum p r
    while [ ! -e "$ROOT/stop" ]; do
      sum=0
      for p in $(pgrep -f "^$PELKO"); do
        r=$(awk "/VmRSS/ {print \$2}" /proc/$p/status 2>/dev/null)
        sum=$((sum + ${r:-0}))
      done
      [ $sum -gt $max ] && max=$sum
      sleep 0.05
    done
    echo $max
  }
  for ((i = 0; i < RUNS; i++)); do
    rm -f "$FHOME/up.bin" big.bin
    "$PELKO" "$URL" >/dev/null 2>&1 & pid=$!
    w=$(x_wait_window pelko 20)
    x_wait_until 20 pgrep -f "^$PELKO" >/dev/null; sleep 1
    # Local rows: ./ ../ up.bin; remote rows after the upload: ./ ../ big.bin up.bin.
    rm -f "$ROOT/stop"; peak >"$ROOT/peak" & sampler=$!
    x_click "$w" 100 241; t0=$(now); x_click "$w" 359 60
    until size_is "$FHOME/up.bin" "$BYTES"; do sleep 0.01; done; t1=$(now)
    touch "$ROOT/stop"; wait $sampler
    echo "  upload   $(rate "$t0" "$t1")   $(cat "$ROOT/peak")"
    sleep 1
    rm -f "$ROOT/stop"; peak >"$ROOT/peak" & sampler=$!
    x_click "$w" 520 241; t0=$(now); x_click "$w" 299 60
    until size_is big.bin "$BYTES"; do sleep 0.01; done; t1=$(now)
    touch "$ROOT/stop"; wait $sampler
    echo "  download $(rate "$t0" "$t1")   $(cat "$ROOT/peak")"
    cmp -s big.bin "$FHOME/big.bin" || echo "  download differs!"
    kill $pid; wait $pid 2>/dev/null
  done'
