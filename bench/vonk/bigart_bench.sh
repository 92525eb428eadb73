#!/usr/bin/env bash
# The first page of a large article: from the y that enters its group to
# "--MORE--" on the screen (tmux, polled every 20 ms), side by side with
# python3 fetching the article's whole body from the same server (the
# floor).  The pager needs only the first page; the rest arrives lazily.
# Runs inside tests/private-root.sh -n (INN on 127.0.0.1:119).
# usage: bench/vonk/bigart_bench.sh [BUILD_DIR] [MEGABYTES] [RUNS]
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
mb=${2:-5}
runs=${3:-5}
here=$(cd "$(dirname "$0")" && pwd)
tests=$(cd "$here/../../tests" && pwd)
source "$tests/private-self.sh" -n -- "$build" "$mb" "$runs"
work=$(mktemp -d -t vonk-bigart.XXXXXX)
# the private server takes articles of any size
sed -i 's/^maxartsize:.*/maxartsize: 0/' /etc/news/inn.conf
source "$tests/news-server.sh"
news_server_start
trap 'ui_stop 2>/dev/null; news_server_stop; rm -rf "$work"' EXIT
news_group bench.big
python3 - "$mb" <<'PY'
import socket, sys
size = int(sys.argv[1]) * 1024 * 1024
s = socket.create_connection(("127.0.0.1", 119), 10)
f = s.makefile("rwb")
f.readline()
f.write(b"IHAVE <big@t>\r\n"); f.flush()
assert f.readline().startswith(b"335")
head = [b"Path: tester", b"From: tester@localdomain", b"Newsgroups: bench.big",
        b"Subject: big one", b"Message-ID: <big@t>",
        b"Date: Sun, 27 Dec 2026 06:00:00 +0000", b""]
f.write(b"\r\n".join(head) + b"\r\n")
line, n = 0, 0
while n < size:
    t = b"line %07d of the big article, with some text to fill it up\r\n" % line
    f.write(t); n += len(t); line += 1
f.write(b".\r\n"); f.flush()
r = f.readline()
assert r.startswith(b"235"), r
PY
# the floor: connect, GROUP and the whole BODY, acknowledging every receive
# at once as vonk does
floor() {
  python3 - "$here" <<'PY'
import sys, time
sys.path.insert(0, sys.argv[1])
from news_clients import Conn, group, multiline
t0 = time.monotonic()
c = Conn("127.0.0.1")
group(c, "bench.big")
assert multiline(c, b"BODY 1", b"222") is not None
print("%.3f" % (time.monotonic() - t0))
PY
}
export VONK=$build/vonk/vonk
ZARN_TESTS_DIR=$tests
fail() { echo "$*" >&2; exit 1; }
# the tmux helpers of the tests expect failing commands to go on
set +e +o pipefail
source "$here/../../vonk/tests/newsui.sh"
H=$work/home
mkdir -p "$H"
UI_ENV="NOMIME=1"
# from the y that enters the group to --MORE-- on the screen, polled every 20 ms
reader() {
  printf 'bench.big: \n' >"$H/.newsrc"
  ui_start "$H" -q
  ui_wait "read now?" >/dev/null || { ui_screen | grep -v "^$" | tail -5 >&2; exit 1; }
  local t0 t1
  t0=$(date +%s.%N)
  ui_keys y
  until ui_screen | grep -qF -- "--MORE--("; do sleep 0.02; done
  t1=$(date +%s.%N)
  # quit the pager, the group and the reader: the next run finds no lock
  ui_keys q
  ui_wait "what next?" >/dev/null
  ui_keys q
  ui_wait "End of newsgroups" >/dev/null
  ui_keys q
  ui_end >/dev/null
  ui_stop
  echo "$t1 - $t0" | bc
}
floor >/dev/null
fl=(); rd=()
for _ in $(seq "$runs"); do fl+=("$(floor)"); done
for _ in $(seq "$runs"); do rd+=("$(reader)"); done
median() { printf '%s\n' "$@" | sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
mf=$(median "${fl[@]}"); mr=$(median "${rd[@]}")
echo "python3 floor (GROUP + the whole ${mb} MB BODY): median $mf s  (${fl[*]})"
echo "vonk, y to --MORE--:                        median $mr s  (${rd[*]})"
echo "ratio $(echo "scale=2; $mr / $mf" | bc)"
