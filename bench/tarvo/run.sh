#!/usr/bin/env bash
# tarvo benchmarks.  Needs the build tree (BUILD, default ./build), proftpd,
# curl, hyperfine and Xvfb.
#  1. Start to main window mapped, 20 runs under a private Xvfb.
#  2. Login round trip (connect, USER, PASS, SYST, PWD), 100 runs against a
#     local proftpd, side by side with curl doing the same exchange.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${BUILD:-$root/build}
tarvo=$build/tarvo/tarvo
timer=$build/bench/tarvo/tarvo_map_timer
once=$build/bench/tarvo/tarvo_login_once
work=$(mktemp -d -t tarvo-bench.XXXXXX)
chmod 755 "$work"
mkdir -p "$work/home"
export HOME=$work/home

echo "== start to main window mapped (ms, 20 runs)"
bash "$root/tests/xvfb-session.sh" -- bash -c '
  for i in $(seq 1 20); do "$0" "QOST TARVO" "$1"; done' "$timer" "$tarvo" |
  sort -n | awk '{a[NR]=$1; s+=$1} END {printf "min %.1f  median %.1f  mean %.1f  max %.1f\n", a[1], a[int((NR+1)/2)], s/NR, a[NR]}'

echo "== login round trip, 100 runs"
source "$root/tests/ftp-server.sh"
ftp_server_start "$work/ftp"
trap 'ftp_server_stop; rm -rf "$work"' EXIT
"$once" 127.0.0.1 "$FTP_PORT" "$FTP_USER" "$FTP_PASS" 100
hyperfine -N --warmup 5 --runs 100 \
  "$once 127.0.0.1 $FTP_PORT $FTP_USER $FTP_PASS" \
  "curl -s -I -Q SYST ftp://127.0.0.1:$FTP_PORT/ --user $FTP_USER:$FTP_PASS"
