#!/usr/bin/env bash
# Download and upload of a 1 GiB file from a local proftpd whose files sit on
# a tmpfs: pelko's engine (through the test driver) side by side with curl,
# in alternated rounds (ROUNDS, default 7); the peak memory of each is taken
# with GNU time.
#
# usage: bench/pelko/ftp_throughput.sh [BUILD_DIR] [SIZE_MIB]
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$here/build}" && pwd)
size_mib=${2:-1024}
driver=$build/pelko/tests/pelko-driver
[ -x "$driver" ] || { echo "build the tree first: $driver is missing" >&2; exit 1; }

# A private tmpfs, so that the disk does not take part in the figures.
export ZARN_BIND="$here:$build"
source "$here/tests/private-self.sh" -w /srv/pelko-bench -- "$build" "$size_mib"

ZARN_TESTS_DIR=$here/tests
source "$ZARN_TESTS_DIR/ftp-server.sh"
root=/srv/pelko-bench
chmod 755 "$root"
ftp_server_start "$root/srv"
mkdir -p "$root/local"
chmod 777 "$root/local"
head -c $((size_mib * 1024 * 1024)) /dev/urandom >"$FTP_HOME/big.bin"
cp "$FTP_HOME/big.bin" "$root/local/up.bin"
chown 65534:65534 "$FTP_HOME/big.bin"
url="ftp://$FTP_USER:$FTP_PASS@127.0.0.1:$FTP_PORT"
login="connect 127.0.0.1 $FTP_PORT
login $FTP_USER $FTP_PASS"
printf '%s\nretr big.bin\n' "$login" >"$root/down.cmds"
printf '%s\nstor up.bin\n' "$login" >"$root/up.cmds"
cd "$root/local"

pelko_down="$driver -q <$root/down.cmds >/dev/null"
curl_down="curl -s -o big.bin $url/big.bin"
pelko_up="$driver -q <$root/up.cmds >/dev/null"
curl_up="curl -s -T up.bin $url/up.bin"

# alternate LABEL PREPARE CMD_PELKO CMD_CURL: rounds that run the two in
# turn, the first of each pair swapped every round, so that a change of the
# machine's load meets both; prints the mean of each and the ratio.
rounds=${ROUNDS:-7}
alternate() {
  local label=$1 prep=$2 a=$3 b=$4 ta=0 tb=0 i t0 t1 order
  bash -c "$prep"; bash -c "$a"; bash -c "$prep"; bash -c "$b" # warm-up
  for ((i = 0; i < rounds; i++)); do
    if ((i % 2)); then order="b a"; else order="a b"; fi
    for w in $order; do
      bash -c "$prep"
      t0=$(date +%s.%N)
      if [ "$w" = a ]; then bash -c "$a"; else bash -c "$b"; fi
      t1=$(date +%s.%N)
      if [ "$w" = a ]; then ta=$(echo "$ta + $t1 - $t0" | bc); else tb=$(echo "$tb + $t1 - $t0" | bc); fi
    done
  done
  awk -v l="$label" -v a="$ta" -v b="$tb" -v n="$rounds" -v mib="$size_mib" 'BEGIN {
    printf "%s, %d alternated rounds: pelko %.3f s (%.0f MiB/s), curl %.3f s (%.0f MiB/s), pelko at %.2fx curl\n",
      l, n, a / n, mib * n / a, b / n, mib * n / b, b / a }'
}
alternate download 'rm -f big.bin' "$pelko_down" "$curl_down"
alternate upload "rm -f $FTP_HOME/up.bin" "$pelko_up" "$curl_up"

peak() { /usr/bin/time -f '%M' bash -c "$1" 2>&1 >/dev/null | tail -1; }
echo "peak resident memory (KiB) of the largest process:"
echo "  pelko download: $(peak "$pelko_down")   curl download: $(peak "$curl_down")"
echo "  pelko upload:   $(peak "$pelko_up")   curl upload:   $(peak "$curl_up")"
cmp -s big.bin "$FTP_HOME/big.bin" && echo "download verified byte for byte"
