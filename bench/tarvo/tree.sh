#!/usr/bin/env bash
# tarvo's Rcopy of a tree of 1,000 small files (ten directories of a
# hundred 300-byte files) from a local proftpd, side by side with
# `lftp mirror` of the same tree, all files on tmpfs.  tarvo runs the Copy
# button's engine through bench/tarvo/tarvo_copy_once.
# Needs the build tree (BUILD, default ./build), proftpd, lftp, hyperfine.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${BUILD:-$root/build}
once=$build/bench/tarvo/tarvo_copy_once
runs=${RUNS:-5}
[ -x "$once" ] || { echo "build the tree first: $once is missing" >&2; exit 1; }
for t in lftp hyperfine; do
  command -v $t >/dev/null || { echo "$t missing (./install.sh bench)" >&2; exit 1; }
done
source "$root/bench/tarvo/server_work.sh" tarvo-tree
R=$FTP_HOME L=$work/local
python3 "$root/bench/tarvo/small_tree.py" "$R/tree"
chown -R 65534:65534 "$R/tree"
url=ftp://$FTP_USER:$FTP_PASS@127.0.0.1:$FTP_PORT
echo "== tree of 1,000 small files (load: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) processors)"
hyperfine -N --runs "$runs" --warmup 1 --prepare "rm -rf $L/tree $L/mirror" \
  -n tarvo "$once 127.0.0.1 $FTP_PORT $FTP_USER $FTP_PASS rget i / $L tree" \
  -n lftp-mirror "lftp -e 'mirror tree $L/mirror; quit' $url"
diff -r "$R/tree" "$L/mirror" >/dev/null
"$once" 127.0.0.1 "$FTP_PORT" "$FTP_USER" "$FTP_PASS" rget i / "$L" tree
diff -r "$R/tree" "$L/tree"
echo "tarvo's copy is whole"
