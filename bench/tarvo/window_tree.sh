#!/usr/bin/env bash
# tarvo's Rcopy of a tree of 1,000 small files (ten directories of a
# hundred 300-byte files) from its window, against a local proftpd: the
# remote "tree" selected, <<Rcopy<< pressed, timed from the click until
# the last file is whole on disk; each run followed by one `lftp mirror` of
# the same tree, so that both see the same load.
# usage: window_tree.sh [RUNS]  (BUILD, default ./build)
# Needs the build tree, proftpd, lftp, Xvfb, mwm and xdotool.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${BUILD:-$root/build}
tarvo=$build/tarvo/tarvo
runs=${1:-5}
command -v lftp >/dev/null || { echo "lftp missing (./install.sh bench)" >&2; exit 1; }
if [ -z "${DISPLAY_SESSION:-}" ]; then
  export DISPLAY_SESSION=1
  exec bash "$root/tests/xvfb-session.sh" --wm -- bash "$0" "$@"
fi
source "$root/tests/xlib.sh"
work=$(mktemp -d "${TMPDIR:-/tmp}/tarvo-tree.XXXXXX")
chmod 755 "$work"
source "$root/tests/ftp-server.sh"
source "$root/tarvo/tests/x_tarvo.sh"
tpid=""
cleanup() {
  [ -n "$tpid" ] && kill "$tpid" 2>/dev/null || true
  ftp_server_stop
  rm -rf "$work"
}
ftp_server_start "$work/ftp"
trap cleanup EXIT
python3 "$root/bench/tarvo/small_tree.py" "$FTP_HOME/tree"
chown -R 65534:65534 "$FTP_HOME"
home=$work/home
mkdir -p "$home"
printf 'Inquire_On_Copy: No\n' >"$home/.tarvorc"
url=ftp://$FTP_USER:$FTP_PASS@127.0.0.1:$FTP_PORT
last=$home/tree/sub09/f0999.txt
now() { date +%s.%N; }
median() { printf "%s\n" "$@" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
echo "== tree of 1,000 small files from tarvo's window, side by side with lftp mirror (s)"
echo "   load: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) processors"
ours=() theirs=()
for ((r = 0; r < runs; r++)); do
  rm -rf "$home/tree"
  HOME=$home USER=$FTP_USER LC_ALL=C.UTF-8 "$tarvo" 2>"$work/stderr" &
  tpid=$!
  win=$(x_wait_window "QOST TARVO" 15)
  x_wait_focus "QOST TARVO" 5 >/dev/null
  tarvo_x_connect "$win"
  right=$(x_snap "$win" "$TARVO_RIGHT_LIST")
  x_click_single "$win" 330 170 # tree
  x_wait_change "$win" "$right" "$TARVO_RIGHT_LIST" 5
  [ -n "${SHOT:-}" ] && x_screenshot "$SHOT" "$win"
  t0=$(now)
  x_click "$win" 253 ${RCOPY_Y:-215} # <<Rcopy<<
  end=$((SECONDS + 300))
  until [ "$(stat -c %s "$last" 2>/dev/null)" = 300 ]; do
    [ "$SECONDS" -lt "$end" ] || { echo "tarvo's copy did not end" >&2; exit 1; }
    sleep 0.01
  done
  t1=$(now)
  kill "$tpid"
  wait "$tpid" 2>/dev/null || true
  tpid=""
  diff -r "$FTP_HOME/tree" "$home/tree" >/dev/null || { echo "tarvo's copy differs" >&2; exit 1; }
  rm -rf "$work/mirror"
  t2=$(now)
  lftp -e "mirror tree $work/mirror; quit" "$url" >/dev/null
  t3=$(now)
  ours+=("$(awk -v a="$t0" -v z="$t1" 'BEGIN { printf "%.2f", z - a }')")
  theirs+=("$(awk -v a="$t2" -v z="$t3" 'BEGIN { printf "%.2f", z - a }')")
  echo "  tarvo ${ours[-1]}  lftp-mirror ${theirs[-1]}"
done
m1=$(median "${ours[@]}") m2=$(median "${theirs[@]}")
awk -v a="$m1" -v b="$m2" 'BEGIN { printf "  medians: tarvo %.2f s, lftp mirror %.2f s, tarvo / lftp %.2f\n", a, b, a / b }'
