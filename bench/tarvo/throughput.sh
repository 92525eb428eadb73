#!/usr/bin/env bash
# tarvo's binary download and upload of one large file and its short
# listing of 50,000 entries, side by side with curl (RETR, STOR and NLST),
# against vsftpd, proftpd or pyftpdlib on loopback, the files on a
# private tmpfs. tarvo runs its copy engine through tarvo_copy_once (the
# code the Copy button runs, without the window). Runs alternate, so that
# a change in the machine's load falls on both.
#
# usage: bench/tarvo/throughput.sh [vsftpd|proftpd|pyftpdlib] [SIZE_MIB] [RUNS]
# Needs the build tree (BUILD, default ./build), curl, hyperfine and the
# server (vsftpd from install.sh, python3-pyftpdlib from its bench group).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${BUILD:-$root/build}" && pwd)
kind=${1:-vsftpd}
size_mib=${2:-1024}
runs=${3:-3}
once=$build/bench/tarvo/tarvo_copy_once
[ -x "$once" ] || { echo "build the tree first: $once is missing" >&2; exit 1; }

export ZARN_BIND="$root:$build"
source "$root/tests/private-self.sh" -w /srv/tarvo-bench -- "$@"

export ZARN_TESTS_DIR=$root/tests
work=/srv/tarvo-bench
chmod 755 "$work"
mkdir -p "$work/home" "$work/local"
export HOME=$work/home
if [ "$kind" = pyftpdlib ]; then
  FTP_USER=bench FTP_PASS=bench FTP_HOME=$work/srv
  mkdir -p "$FTP_HOME"
  FTP_PORT=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1]); s.close()')
  /usr/bin/python3 -m pyftpdlib -i 127.0.0.1 -p "$FTP_PORT" -u "$FTP_USER" -P "$FTP_PASS" \
    -d "$FTP_HOME" -w >"$work/pyftpdlib.log" 2>&1 &
  server=$!
  trap 'kill $server' EXIT
  for ((i = 0; i < 100; i++)); do
    (exec 3<>"/dev/tcp/127.0.0.1/$FTP_PORT") 2>/dev/null && break
    sleep 0.05
  done
else
  source "$ZARN_TESTS_DIR/ftp-server.sh"
  ftp_server_start "$work/srv" "$kind"
fi
L=$work/local
R=$FTP_HOME
url=ftp://127.0.0.1:$FTP_PORT
auth=$FTP_USER:$FTP_PASS
head -c $((size_mib * 1024 * 1024)) /dev/urandom >"$R/big"
chown 65534:65534 "$R/big" 2>/dev/null || true
cp "$R/big" "$L/up"
chmod 777 "$L" "$R"
t="$once 127.0.0.1 $FTP_PORT $FTP_USER $FTP_PASS"

echo "== $size_mib MiB binary download from $kind"
hyperfine -N --runs "$runs" --warmup 1 --prepare "rm -f $L/big $L/big.curl" \
  -n tarvo "$t get i / $L big" -n curl "curl -s -o $L/big.curl $url/big --user $auth"
"$once" 127.0.0.1 "$FTP_PORT" "$FTP_USER" "$FTP_PASS" get i / "$L" big
cmp "$R/big" "$L/big" && echo "download verified byte for byte"
rm -f "$L/big" "$L/big.curl"
echo "== $size_mib MiB binary upload to $kind"
hyperfine -N --runs "$runs" --warmup 1 --prepare "rm -f $R/up $R/up.curl" \
  -n tarvo "$t put i / $L up" -n curl "curl -s -T $L/up $url/up.curl --user $auth"
"$once" 127.0.0.1 "$FTP_PORT" "$FTP_USER" "$FTP_PASS" put i / "$L" up
cmp "$R/up" "$L/up" && echo "upload verified byte for byte"

/usr/bin/python3 -c "
import os
d = '$R/d50000'; os.mkdir(d)
for i in range(50000):
    open(os.path.join(d, 'file-%06d.dat' % i), 'w').close()
"
chown -R 65534:65534 "$R/d50000" 2>/dev/null || true
echo "== short listing of 50,000 entries on $kind"
hyperfine -N --runs "$runs" --warmup 1 \
  -n tarvo "$t list i /d50000 $L x" -n curl "curl -s -l -o /dev/null $url/d50000/ --user $auth"
