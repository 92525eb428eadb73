#!/usr/bin/env bash
# pelko's engine (through the test driver, without the window) on a
# listing of 50,000 entries, side by side with curl's LIST of the same
# directory, and on a tree of 1,000 small files fetched with one transfer
# child per file, side by side with `lftp mirror`; against vsftpd (default)
# or proftpd on loopback, the files on a private tmpfs. Then the same tree
# downloaded from pelko's window under Xvfb (the user's path), each run
# followed by one of `lftp mirror`, with both medians and their ratio.
#
# usage: bench/pelko/listing_tree.sh [BUILD_DIR] [vsftpd|proftpd] [RUNS]
# Needs the build tree, curl, hyperfine and lftp (install.sh's bench group).
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$here/build}" && pwd)
kind=${2:-vsftpd}
runs=${3:-5}
driver=$build/pelko/tests/pelko-driver
[ -x "$driver" ] || { echo "build the tree first: $driver is missing" >&2; exit 1; }

export ZARN_BIND="$here:$build"
source "$here/tests/private-self.sh" -w /srv/pelko-bench -- "$build" "$kind" "$runs"

export ZARN_TESTS_DIR=$here/tests
source "$ZARN_TESTS_DIR/ftp-server.sh"
root=/srv/pelko-bench
chmod 755 "$root"
ftp_server_start "$root/srv" "$kind"
mkdir -p "$root/local"
chmod 777 "$root/local"
/usr/bin/python3 - "$FTP_HOME" <<'PY'
import os, sys
d = os.path.join(sys.argv[1], 'd50000'); os.mkdir(d)
for i in range(50000):
    open(os.path.join(d, 'file-%06d.dat' % i), 'w').close()
t = os.path.join(sys.argv[1], 'tree')
for i in range(1000):
    sub = os.path.join(t, 'sub%02d' % (i // 100))
    os.makedirs(sub, exist_ok=True)
    with open(os.path.join(sub, 'f%04d.txt' % i), 'w') as f:
        f.write('x' * (i % 700 + 1))
PY
chown -R 65534:65534 "$FTP_HOME"
url="ftp://$FTP_USER:$FTP_PASS@127.0.0.1:$FTP_PORT"
login="connect 127.0.0.1 $FTP_PORT
login $FTP_USER $FTP_PASS"
printf '%s\ncwd d50000\nls\n' "$login" >"$root/ls.cmds"
# The tree as the Download command walks it: each level listed, then one
# transfer child per file (the driver puts them all in one local directory).
{
  echo "$login"
  echo "cwd tree"
  echo "ls"
  for s in $(seq -f 'sub%02g' 0 9); do
    echo "cwd $s"
    echo "ls"
    for i in $(seq 0 99); do
      n=$((10#${s#sub} * 100 + i))
      printf 'retr f%04d.txt\n' "$n"
    done
    echo "cwd .."
  done
} >"$root/tree.cmds"
cd "$root/local"
treeprep="rm -rf $root/local/tree; mkdir -p $root/local/tree"

echo "== listing of 50,000 entries on $kind"
hyperfine --warmup 1 --runs "$runs" \
  -n pelko "$driver -q <$root/ls.cmds >/dev/null" -n curl "curl -s -o /dev/null $url/d50000/"
echo "== tree of 1,000 small files on $kind"
hyperfine --warmup 1 --runs "$runs" --prepare "$treeprep" \
  -n pelko "bash -c 'cd $root/local/tree && $driver -q <$root/tree.cmds >/dev/null'" \
  -n lftp-mirror "lftp -e 'mirror tree $root/local/tree; quit' $url"

# The same tree from the window: "./" of tree/ selected, Download clicked,
# timed from the click until the last file is complete on disk; each run
# followed by one of `lftp mirror`, so that both see the same load.
echo "== tree of 1,000 small files from pelko's window on $kind, side by side with lftp mirror (s)"
echo "   load: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) processors"
mkdir -p "$root/home/.pelko"
printf '\x64\0\0\0\0\0\0\0\x1e\0\0\0' >"$root/home/.pelko/options"
export HOME=$root/home ROOT=$root PELKO=$build/pelko/pelko URL="$url/tree/" RUNS=$runs MIRROR_URL=$url
"$here/tests/xvfb-session.sh" -- bash -c '
  source "$ZARN_TESTS_DIR/xlib.sh"
  last=$ROOT/local/win/sub09/f0999.txt
  now() { date +%s.%N; }
  ours=() theirs=()
  for ((r = 0; r < RUNS; r++)); do
    rm -rf "$ROOT/local/win"; mkdir -p "$ROOT/local/win"; cd "$ROOT/local/win"
    "$PELKO" "$URL" >/dev/null 2>&1 & pid=$!
    w=$(x_wait_window pelko 20)
    x_wait_until 20 x_drawn "$w" 300x12+460+199
    x_click "$w" 520 205; t0=$(now); x_click "$w" 299 60
    until [ "$(stat -c %s "$last" 2>/dev/null)" = 300 ]; do sleep 0.01; done
    t1=$(now)
    kill $pid; wait $pid 2>/dev/null
    rm -rf "$ROOT/local/mirror"; t2=$(now)
    lftp -e "mirror tree $ROOT/local/mirror; quit" "$MIRROR_URL" >/dev/null
    t3=$(now)
    ours+=("$(awk -v a="$t0" -v z="$t1" "BEGIN { printf \"%.2f\", z - a }")")
    theirs+=("$(awk -v a="$t2" -v z="$t3" "BEGIN { printf \"%.2f\", z - a }")")
    echo "  pelko ${ours[-1]}  lftp-mirror ${theirs[-1]}"
  done
  median() { printf "%s\n" "$@" | sort -n | awk "{ v[NR] = \$1 } END { print v[int((NR + 1) / 2)] }"; }
  m1=$(median "${ours[@]}") m2=$(median "${theirs[@]}")
  awk -v a="$m1" -v b="$m2" "BEGIN { printf \"  medians: pelko %.2f s, lftp mirror %.2f s, pelko / lftp %.2f\n\", a, b, a / b }"'
