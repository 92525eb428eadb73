#!/usr/bin/env bash
# The reader's start against a news server, side by side with python3
# clients doing the same network work (the floor):
#   1. INN with GROUPS groups, SUBSCRIBED of them in the .newsrc: vonk -c
#      (every subscribed group counted) against the same number of
#      "list active" round trips on one connection;
#   2. whole-list mode (the server refuses single listings): vonk -c against
#      fetching the GROUPS-line LIST.
# Runs inside tests/private-root.sh -n (INN on 127.0.0.1:119, a list server
# on 127.0.0.2:119).
# usage: bench/vonk/server_bench.sh [BUILD_DIR] [GROUPS] [SUBSCRIBED]
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
groups=${2:-20000}
subs=${3:-2000}
here=$(cd "$(dirname "$0")" && pwd)
tests=$(cd "$here/../../tests" && pwd)
source "$tests/private-self.sh" -n -- "$build" "$groups" "$subs"
work=$(mktemp -d -t vonk-bench.XXXXXX)
for i in $(seq 0 $((groups - 1))); do
  printf 'bench.group.number%d 0000000000 0000000001 y\n' "$i"
done >"$work/active"
for i in $(seq 0 $((subs - 1))); do
  printf 'bench.group.number%d: \n' "$((i * (groups / subs)))"
done >"$work/.newsrc"
export NEWS_ACTIVE=$work/active
source "$tests/news-server.sh"
news_server_start
python3 "$here/news_clients.py" serve "$work/active" &
listsrv=$!
trap 'kill $listsrv 2>/dev/null; news_server_stop; rm -rf "$work"' EXIT
for _ in $(seq 100); do
  python3 -c 'import socket; socket.create_connection(("127.0.0.2",119),1).close()' 2>/dev/null && break
  sleep 0.05
done
vonk=$build/vonk/vonk
echo "== $subs subscribed of $groups groups, one active line each (INN)"
hyperfine -N --warmup 2 --runs 10 \
  -n vonk "env HOME=$work NNTPSERVER=127.0.0.1 $vonk -c" \
  -n "python3 floor" "python3 $here/news_clients.py lines 127.0.0.1 $work/.newsrc"
echo "== whole-list mode: a $groups-line LIST"
hyperfine -N --warmup 2 --runs 10 \
  -n vonk "env HOME=$work NNTPSERVER=127.0.0.2 $vonk -c" \
  -n "python3 LIST" "python3 $here/news_clients.py list 127.0.0.2"
