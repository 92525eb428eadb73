#!/usr/bin/env bash
# tarvo transfer benchmarks against a local proftpd, side by side with curl,
# all files on tmpfs: 1 GiB binary download and upload, 200 MB ASCII
# download, a 1 GiB server-to-server copy, short listings of 10,000, 50,000
# and 100,000 entries and a recursive delete of 10,000 files.  tarvo runs
# its copy and delete engines through bench/tarvo/tarvo_copy_once (the code
# the Copy button and the Delete item run, without the window).
# Needs the build tree (BUILD, default ./build), proftpd, curl, hyperfine.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${BUILD:-$root/build}
once=$build/bench/tarvo/tarvo_copy_once
source "$root/bench/tarvo/server_work.sh" tarvo-xbench
url=ftp://127.0.0.1:$FTP_PORT
auth=$FTP_USER:$FTP_PASS
t() { "$once" 127.0.0.1 "$FTP_PORT" "$FTP_USER" "$FTP_PASS" "$@"; }
L=$work/local
R=$FTP_HOME

head -c 1073741824 /dev/urandom >"$R/big"
chown 65534:65534 "$R/big"
echo "== 1 GiB binary download"
hyperfine -N --runs 5 --warmup 1 \
  "$once 127.0.0.1 $FTP_PORT $FTP_USER $FTP_PASS get i / $L big" \
  "curl -s -o $L/big.curl $url/big --user $auth"
cmp "$R/big" "$L/big"
mv "$L/big" "$L/up"
rm -f "$L/big.curl"
echo "== 1 GiB binary upload"
hyperfine -N --runs 5 --warmup 1 \
  "$once 127.0.0.1 $FTP_PORT $FTP_USER $FTP_PASS put i / $L up" \
  "curl -s -T $L/up $url/up.curl --user $auth"
cmp "$R/up" "$L/up"
rm -f "$R/up" "$R/up.curl" "$L/up"

echo "== 1 GiB server to server (against one curl download)"
mkdir -p "$R/fxp"
chown 65534:65534 "$R/fxp"
hyperfine -N --runs 3 --warmup 1 \
  "$once 127.0.0.1 $FTP_PORT $FTP_USER $FTP_PASS fxp i / /fxp big" \
  "curl -s -o $L/big.curl $url/big --user $auth"
/usr/bin/time -f "tarvo fxp: %e s wall, %U s user, %S s system" \
  "$once" 127.0.0.1 "$FTP_PORT" "$FTP_USER" "$FTP_PASS" fxp i / /fxp big
cmp "$R/big" "$R/fxp/big"
rm -rf "$R/big" "$R/fxp" "$L/big.curl"

python3 -c "
import random
random.seed(3)
with open('$R/text', 'w') as f:
    n = 0
    while n < 200_000_000:
        line = 'x' * random.randint(0, 120) + '\n'
        f.write(line); n += len(line)
"
chown 65534:65534 "$R/text"
echo "== 200 MB ASCII download"
hyperfine -N --runs 5 --warmup 1 \
  "$once 127.0.0.1 $FTP_PORT $FTP_USER $FTP_PASS get a / $L text" \
  "curl -s --use-ascii -o $L/text.curl $url/text --user $auth"
cmp "$L/text" "$L/text.curl"
rm -f "$R/text" "$L/text" "$L/text.curl"

for n in 10000 50000 100000; do
  mkdir -p "$R/d$n"
  (cd "$R/d$n" && seq -f "entry%06g" 1 "$n" | xargs touch)
  chown -R 65534:65534 "$R/d$n"
  echo "== short listing of $n entries"
  hyperfine -N --runs 10 --warmup 2 \
    "$once 127.0.0.1 $FTP_PORT $FTP_USER $FTP_PASS list i /d$n $L x" \
    "curl -s -o /dev/null -X 'NLST -a' $url/d$n/ --user $auth"
done
rm -rf "$R"/d10000 "$R"/d50000 "$R"/d100000

echo "== recursive delete of 10,000 files (3 commands a file: CWD probe, CWD, DELE)"
make_del() { rm -rf "$R/del"; mkdir -p "$R/del"; (cd "$R/del" && seq -f "f%05g" 1 10000 | xargs touch); chown -R 65534:65534 "$R/del"; }
# curl keeps at most 300 KB of replies a session, so it sends the same
# commands in ten sessions of 1,000 files.
for k in 0 1 2 3 4 5 6 7 8 9; do
  for i in $(seq -f "%05g" $((k * 1000 + 1)) $((k * 1000 + 1000))); do
    printf -- '-Q "*CWD /del/f%s"\n-Q "CWD /del"\n-Q "DELE f%s"\n' "$i" "$i"
  done >"$work/curl-q$k"
done
printf -- '-Q "CWD /"\n-Q "RMD del"\n' >>"$work/curl-q9"
hyperfine -N --runs 3 --prepare "bash -c '$(declare -f make_del); R=$R; make_del'" \
  "$once 127.0.0.1 $FTP_PORT $FTP_USER $FTP_PASS rdelete i / $L del" \
  "bash -c 'for k in 0 1 2 3 4 5 6 7 8 9; do curl -s -I $url/ --user $auth -K $work/curl-q\$k || exit 1; done'"
[ ! -e "$R/del" ]
