#!/usr/bin/env bash
# DCC file transfer throughput: a 1 GiB file (DCC_MIB to change it) sent by
# zpel's DCC file window to the Python DCC peer and received by it from the
# peer (zpel-dcc-driver, offscreen, the window the program opens), beside
# irssi's /dcc send and its automatic get between two irssi instances on
# ngircd, and socat as the raw loopback ceiling.  MB/s (10^6 bytes) and the
# CPU seconds of the side measured.  Runs in a private network (fixed
# ports) under tests/private-root.sh; needs the build tree (BUILD, default
# ./build), ngircd, irssi, tmux and socat (install.sh bench).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${BUILD:-$root/build}
if [ "${1:-}" != inside ]; then
  work=$(mktemp -d -p /dev/shm)
  trap 'rm -rf "$work"' EXIT
  ZARN_BIND=$root:$build:$work "$root/tests/private-root.sh" -n -b "$work" -- \
    bash "$0" inside "$work"
  exit
fi
work=$2
driver=$build/zpel/irc/tests/zpel-dcc-driver
peer=$root/zpel/irc/tests/dcc_peer.py
mib=${DCC_MIB:-1024}
bytes=$((mib * 1048576))
export HOME=$work XDG_RUNTIME_DIR=$work QT_QPA_PLATFORM=offscreen
head -c "$bytes" /dev/urandom >"$work/data"

wait_file() {
  local i
  for ((i = 0; i < 600; i++)); do [ -s "$1" ] && return 0; sleep 0.05; done
  echo "no $1" >&2
  return 1
}
now() { date +%s.%N; }
# The CPU seconds (user + system) of a process so far, from /proc.
cpu() { awk -v t="$(getconf CLK_TCK)" '{print ($14 + $15) / t}' "/proc/$1/stat"; }
report() { # name seconds cpu-seconds
  awk -v n="$1" -v s="$2" -v c="$3" -v b="$bytes" \
    'BEGIN {printf "%-34s %8.1f MB/s  %6.2f s  CPU %6.2f s\n", n, b / s / 1e6, s, c}'
}
timed() { # name command...: wall and CPU of the whole command
  local name=$1 t0 t1
  shift
  t0=$(now)
  /usr/bin/time -f '%U %S' -o "$work/time" "$@" >"$work/out"
  t1=$(now)
  report "$name" "$(echo "$t1 - $t0" | bc)" "$(awk '{print $1 + $2}' "$work/time")"
}
target() {
  read -r a p _ <"$1"
  printf '%d.%d.%d.%d %s' $((a >> 24)) $((a >> 16 & 255)) $((a >> 8 & 255)) $((a & 255)) "$p"
}

echo "file: $mib MiB"
# zpel sends; the driver's time runs from listening to the final
# acknowledgement, the peer connects at once.
rm -f "$work/offer"
(while [ ! -s "$work/offer" ]; do sleep 0.01; done
  # shellcheck disable=SC2046 # the host and the port, split on purpose
  python3 "$peer" get $(target "$work/offer") "$bytes" /dev/null) &
timed "zpel send (to the Python peer)" "$driver" send "$work/data" "$work/offer"
wait
# zpel receives.
rm -f "$work/offer"
python3 "$peer" put "$work/data" "$work/offer" &
wait_file "$work/offer"
timed "zpel receive (from the Python peer)" "$driver" receive "$(cat "$work/offer")" "$work" in
wait
cmp -s "$work/data" "$work/in" || echo "zpel receive: file differs" >&2
rm -f "$work/in"

# socat: the same bytes over loopback, nothing else.
socat -u TCP-LISTEN:7001,bind=127.0.0.1,reuseaddr OPEN:"$work/socat.out",creat,trunc &
sp=$!
for ((i = 0; i < 100; i++)); do ss -ltnH | grep -q ':7001 ' && break; sleep 0.02; done
timed "socat (sender, raw loopback)" socat -u OPEN:"$work/data" TCP:127.0.0.1:7001
wait $sp
rm -f "$work/socat.out"

# irssi to irssi through ngircd.
# The tests' ngircd set-up.
. "$root/tests/xlib.sh"
. "$root/zpel/irc/tests/zpel_x_steps.sh"
zpel_test_server
start_ngircd
mkdir -p "$work/irssi-a" "$work/irssi-b" "$work/got"
T() { tmux -S "$work/tmux.sock" -f /dev/null "$@"; }
T new-session -d -s a -x 120 -y 30 "irssi --home=$work/irssi-a -n benchsend -c 127.0.0.1 -p 6667"
T new-session -d -s b -x 120 -y 30 "irssi --home=$work/irssi-b -n benchget -c 127.0.0.1 -p 6667"
pane_shows() { T capture-pane -p -t "$1" | grep -q "$2"; }
for ((i = 0; i < 400; i++)); do
  pane_shows a 'for user benchsend' && pane_shows b 'for user benchget' && break
  sleep 0.05
done
for cmd in "/set dcc_autoget on" "/set dcc_autoget_max_size 0" "/set dcc_download_path $work/got" \
  "/echo settings-done"; do
  T send-keys -t b "$cmd" Enter
done
for ((i = 0; i < 200; i++)); do pane_shows b '^[0-9:]* settings-done' && break; sleep 0.05; done
pa=$(T list-panes -t a -F '#{pane_pid}')
pb=$(T list-panes -t b -F '#{pane_pid}')
ia=$(pgrep -P "$pa" irssi || echo "$pa")
ib=$(pgrep -P "$pb" irssi || echo "$pb")
ca=$(cpu "$ia")
cb=$(cpu "$ib")
echo "irssi ready" >&2
t0=$(now)
T send-keys -t a "/dcc send benchget $work/data" Enter
for ((i = 0; i < 12000; i++)); do
  [ "$(stat -c %s "$work/got/data" 2>/dev/null || echo 0)" -ge "$bytes" ] && break
  sleep 0.01
done
t1=$(now)
secs=$(echo "$t1 - $t0" | bc)
report "irssi /dcc send" "$secs" "$(echo "$(cpu "$ia") - $ca" | bc)"
report "irssi get (dcc_autoget)" "$secs" "$(echo "$(cpu "$ib") - $cb" | bc)"
cmp -s "$work/data" "$work/got/data" || echo "irssi: file differs" >&2
T kill-server 2>/dev/null || true
kill $ng
wait $ng 2>/dev/null || true
