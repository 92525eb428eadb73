#!/usr/bin/env bash
# tarvo benchmarks of the windows' own paths, against a local proftpd:
#  1. Send Quoted Command "MDTM <>" over 1,000 selected entries (the time
#     the monitor is up), beside curl sending the same 1,000 commands with
#     -Q over one connection.
#  2. View of a 100 MB .gz: from the end of its transfer to the viewer
#     started, beside gunzip of the same file alone.
#  3. Start to main window mapped with an empty home and with a full cache
#     (30 hosts x 4 kinds x 30 items) and a 1,000-line viewer map.
# Needs the build tree (BUILD, default ./build), proftpd, curl, hyperfine,
# Xvfb, mwm and xdotool.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${BUILD:-$root/build}
tarvo=$build/tarvo/tarvo
timer=$build/bench/tarvo/tarvo_map_timer
wtimer=$build/bench/tarvo/tarvo_window_timer
if [ -z "${DISPLAY_SESSION:-}" ]; then
  export DISPLAY_SESSION=1
  exec bash "$root/tests/xvfb-session.sh" --wm -- bash "$0" "$@"
fi
source "$root/tests/xlib.sh"
work=$(mktemp -d -t tarvo-vbench.XXXXXX)
chmod 755 "$work"
source "$root/tests/ftp-server.sh"
source "$root/tarvo/tests/x_tarvo.sh"
tpid="" wpid=""
cleanup() {
  [ -n "$tpid" ] && kill "$tpid" 2>/dev/null || true
  [ -n "$wpid" ] && kill "$wpid" 2>/dev/null || true
  ftp_server_stop
  rm -rf "$work"
}
ftp_server_start "$work/ftp"
trap cleanup EXIT
median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }

# 999 files and, listed first, the compressed file to view (base64 text,
# so that gunzip has real work: about 100 MB compressed): 1,000 entries
# to quote over.
for i in $(seq -f '%04g' 0 998); do : >"$FTP_HOME/f$i"; done
head -c 98000000 /dev/urandom | base64 -w 76 | gzip -1 >"$FTP_HOME/big.dat.gz"
gz_size=$(stat -c %s "$FTP_HOME/big.dat.gz")
chown -R 65534:65534 "$FTP_HOME"

home=$work/home
mkdir -p "$home" "$work/bin" "$work/tmp"
printf 'Inquire_On_Quote: No\nInquire_On_Copy: No\n' >"$home/.tarvorc"
printf 'Extension_Viewer: .dat xv <>\n' >"$home/.tarvoview"
cat >"$work/bin/xv" <<STUB
#!/bin/sh
date +%s%N >"$work/viewer-started"
STUB
chmod 755 "$work/bin/xv"

PATH=$work/bin:$PATH HOME=$home USER=$FTP_USER TMPDIR=$work/tmp "$tarvo" 2>"$work/stderr" &
tpid=$!
win=$(x_wait_window "QOST TARVO" 15)
sleep 0.5
tarvo_x_connect "$win"

quote_once() {
  x_click "$win" 428 92
  sleep 0.4
  x_click "$win" 460 116 # Select All Entries
  sleep 0.5
  x_menu_pick "$win" 470 93 520 182 "Send Quoted Command"
  sleep 0.3
  xdotool type --delay 10 "MDTM <>"
  xdotool key Return
  x_wait_window "Monitor" 10 >/dev/null || true
  x_wait_no_window "Monitor" 60
  sleep 0.5
}
echo "== Send Quoted Command over 1,000 selected entries (ms the monitor is up, 5 runs)"
quote_once # the monitor's window exists from here on
"$wtimer" Monitor 5 >"$work/quote-ms" &
wpid=$!
x_wait_until 10 grep -q ready "$work/quote-ms"
for _ in 1 2 3 4 5; do quote_once; done
wait "$wpid"
wpid=""
grep -v ready "$work/quote-ms" | tr '\n' ' '
echo
q_ms=$(grep -v ready "$work/quote-ms" | median)
echo "tarvo: median $q_ms ms, $(awk -v m="$q_ms" 'BEGIN {printf "%.0f", 1000 / (m / 1000)}') commands/s"
qs=""
for f in big.dat.gz $(cd "$FTP_HOME" && ls f*); do qs="$qs -Q 'MDTM $f'"; done
hyperfine -N --warmup 2 --runs 10 --export-json "$work/curl.json" \
  "curl -s -I --user $FTP_USER:$FTP_PASS ftp://127.0.0.1:$FTP_PORT/ $qs" | grep -E 'Time|Range'
c_ms=$(python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["results"][0]["median"]*1000)' "$work/curl.json")
echo "curl: median $c_ms ms, $(awk -v m="$c_ms" 'BEGIN {printf "%.0f", 1000 / (m / 1000)}') commands/s"
echo "tarvo rate / curl rate: $(awk -v t="$q_ms" -v c="$c_ms" 'BEGIN {printf "%.2f", c / t}')"

echo "== View of big.dat.gz ($gz_size bytes): end of transfer to viewer started (3 runs)"
for _ in 1 2 3; do
  rm -f "$work/viewer-started"
  x_click "$win" 330 170 # big.dat.gz, the first entry
  sleep 0.5
  # The transfer ends when the file in the view directory has its full
  # size; gunzip then replaces it.
  python3 - "$work/tmp" "$gz_size" "$work/transfer-end" <<'PY' &
import os, sys, time
tmp, size, out = sys.argv[1], int(sys.argv[2]), sys.argv[3]
deadline = time.time() + 60
while time.time() < deadline:
    for d in os.listdir(tmp):
        p = os.path.join(tmp, d, "big.dat.gz")
        try:
            if os.stat(p).st_size == size:
                open(out, "w").write(str(time.time_ns()))
                sys.exit(0)
        except OSError:
            pass
    time.sleep(0.0005)
PY
  ppid=$!
  sleep 0.2
  x_click "$win" 253 235 # View
  x_wait_until 60 test -s "$work/viewer-started"
  wait "$ppid"
  echo "$(( ($(cat "$work/viewer-started") - $(cat "$work/transfer-end")) / 1000000 ))" >>"$work/view-ms"
  sleep 0.5
done
tr '\n' ' ' <"$work/view-ms"
echo
v_ms=$(median <"$work/view-ms")
cp "$FTP_HOME/big.dat.gz" "$work/tmp/alone.dat.gz"
hyperfine -N --warmup 1 --runs 5 --export-json "$work/gunzip.json" \
  "gunzip -kf $work/tmp/alone.dat.gz" | grep -E 'Time|Range'
g_ms=$(python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["results"][0]["median"]*1000)' "$work/gunzip.json")
echo "tarvo: median $v_ms ms; gunzip alone: median $g_ms ms; ratio $(awk -v t="$v_ms" -v g="$g_ms" 'BEGIN {printf "%.2f", t / g}')"
kill "$tpid"
wait "$tpid" 2>/dev/null || true
tpid=""

echo "== start to main window mapped: empty home, then full cache and 1,000-line map (ms, 15 runs each)"
empty=$work/empty full=$work/full
mkdir -p "$empty" "$full"
{
  for h in $(seq 1 30); do
    echo "Host: host$h.example.org 21"
    for kind in Dir Wildcard Quote User; do
      for i in $(seq 1 30); do echo "   $kind: item-$kind-$i/of/host$h"; done
    done
  done
} >"$full/.tarvocache"
for i in $(seq 1 1000); do echo "Extension_Viewer: .ext$i viewer$i -geometry 640x480 <>"; done >"$full/.tarvoview"
# On a display of its own without a window manager, so that the map
# reported is the main window's own.
bash "$root/tests/xvfb-session.sh" -- bash -c '
  for _ in $(seq 1 15); do
    HOME=$1 "$3" "QOST TARVO" "$4" >>"$5/start-empty"
    HOME=$2 "$3" "QOST TARVO" "$4" >>"$5/start-full"
  done' - "$empty" "$full" "$timer" "$tarvo" "$work"
e_ms=$(median <"$work/start-empty")
f_ms=$(median <"$work/start-full")
echo "empty home: median $e_ms ms; full: median $f_ms ms; added $(awk -v e="$e_ms" -v f="$f_ms" 'BEGIN {printf "%.1f", f - e}') ms"
