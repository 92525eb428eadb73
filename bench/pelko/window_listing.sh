#!/usr/bin/env bash
# Large directories in pelko's window: remote ones of 10,000, 50,000 and
# 100,000 entries on a local proftpd and a local one of 100,000, timed from
# the Return in the pane's directory field until the rows are shown, side by
# side with curl fetching the same LIST and `ls -lA` of the local one; the
# rows' own build-and-draw time is taken from a re-sort of the shown rows
# (Sorting, by Time: no listing, only the rows built and drawn again).
#
# "Rows shown" is when pelko takes the next click: a click on the tool bar's
# View queued behind the Return opens its "no file selected" box only once
# the listing and the rows are done.
#
# usage: bench/pelko/window_listing.sh [BUILD_DIR]
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$here/build}" && pwd)
pelko=$build/pelko/pelko
[ -x "$pelko" ] || { echo "build the tree first: $pelko is missing" >&2; exit 1; }

export ZARN_BIND="$here:$build"
source "$here/tests/private-self.sh" -w /srv/pelko-bench -- "$build"

export ZARN_TESTS_DIR=$here/tests
source "$ZARN_TESTS_DIR/ftp-server.sh"
root=/srv/pelko-bench
chmod 755 "$root"
ftp_server_start "$root/srv"
mkdir -p "$root/home/.pelko" "$root/local"
python3 - "$FTP_HOME" "$root/local" <<'PY'
import os, sys
for n in (10000, 50000, 100000):
    d = os.path.join(sys.argv[1], 'd%d' % n); os.mkdir(d)
    for i in range(n):
        open(os.path.join(d, 'file-%06d.dat' % i), 'w').close()
d = os.path.join(sys.argv[2], 'l100000'); os.mkdir(d)
for i in range(100000):
    open(os.path.join(d, 'file-%06d.dat' % i), 'w').close()
PY
chown -R 65534:65534 "$FTP_HOME"
printf '\x64\0\0\0\0\0\0\0\x1e\0\0\0' >"$root/home/.pelko/options"
export HOME=$root/home ROOT=$root PELKO=$pelko
export URL="ftp://$FTP_USER:$FTP_PASS@127.0.0.1:$FTP_PORT/"

now() { date +%s.%N; }
ms() { awk -v a="$1" -v z="$2" 'BEGIN { printf "%d", (z - a) * 1000 }'; }
export -f now ms

best() { # best of three, in ms, of a command
  local b="" t0 t1 m i
  for _ in 1 2 3; do
    t0=$(now); "$@" >/dev/null 2>&1; t1=$(now); m=$(ms "$t0" "$t1")
    if [ -z "$b" ] || [ "$m" -lt "$b" ]; then b=$m; fi
  done
  echo "$b"
}
echo "peers (best of three, ms):"
for n in 10000 50000 100000; do
  echo "  curl LIST d$n: $(best curl -s "${URL}d$n/")"
done
echo "  ls -lA l100000: $(best ls -lA "$root/local/l100000")"

echo "pelko (ms): CD to rows shown / rows built and drawn again"
"$here/tests/xvfb-session.sh" -- bash -c '
  source "$ZARN_TESTS_DIR/xlib.sh"
  cd "$ROOT/local"
  "$PELKO" "$URL" >/dev/null 2>&1 & pid=$!
  w=$(x_wait_window pelko 20); sleep 2
  # idle_after: clicks View and waits for its box; prints the ms since $t0.
  idle_after() {
    x_click "$w" 420 60
    until xdotool search --onlyvisible --name "^error_popup\$" >/dev/null 2>&1; do sleep 0.005; done
    local t1; t1=$(now)
    b=$(xdotool search --onlyvisible --name "^error_popup\$" | head -1)
    eval "$(xdotool getwindowgeometry --shell "$b")"
    x_click "$b" $((WIDTH / 2)) $((HEIGHT - 20))
    x_wait_no_window error_popup 10
    ms "$t0" "$t1"
  }
  cd_to() { # FIELD_X PATH
    x_click "$w" "$1" 177; xdotool key End; xdotool key --repeat 40 BackSpace
    xdotool type "$2"; t0=$(now); xdotool key Return
  }
  resort() { # MENU_X, then the Sorting cascade and the entry by its mnemonic
    x_click "$w" "$1" 16; sleep 0.3; xdotool key s; sleep 0.2; t0=$(now); xdotool key "$2"
  }
  t0=$(now); base=$(idle_after)
  echo "  (each figure includes the View click and its box: $base ms when idle)"
  for n in 10000 50000 100000; do
    cd_to 650 "/d$n"; shown=$(idle_after)
    resort 174 t; drawn=$(idle_after); resort 174 n; idle_after >/dev/null
    echo "  remote d$n: $shown / $drawn"
  done
  cd_to 200 "$ROOT/local/l100000"; shown=$(idle_after)
  resort 124 t; drawn=$(idle_after)
  echo "  local l100000: $shown / $drawn"
  kill $pid; wait $pid 2>/dev/null'
