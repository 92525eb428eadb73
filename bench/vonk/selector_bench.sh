#!/usr/bin/env bash
# The thread selector on a big group: from the "+" key at the newsgroup
# prompt to the selector's prompt line in tmux (the screen polled every
# 20 ms; the group is entered, its overview read, threaded and the first
# page drawn), side by side with a python3 client that only fetches
# the same overview (GROUP and one XOVER) from the same INN: the network
# floor.  Also the reader's resident memory with the selector open.
# Runs inside tests/private-root.sh -n (INN on 127.0.0.1:119).
# usage: bench/vonk/selector_bench.sh [BUILD_DIR] [COUNT] [RUNS]
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
count=${2:-100000}
runs=${3:-5}
here=$(cd "$(dirname "$0")" && pwd)
tests=$(cd "$here/../../tests" && pwd)
source "$tests/private-self.sh" -n -- "$build" "$count" "$runs"
work=$(mktemp -d "${TMPDIR:-/tmp}/vonk-selbench.XXXXXX")
source "$tests/news-server.sh"
news_server_start
trap 'set +e; news_server_stop; rm -rf "$work"' EXIT
g=bench.select.n$count
news_group "$g"
python3 "$here/threads_gen.py" "$g" "$count" >"$work/feed"
echo "feeding $count articles to $g: $(python3 "$here/../../vonk/tests/newsfeed.py" "$work/feed") accepted"
python3 "$here/selector_bench.py" "$build/vonk/vonk" "$work" "$g" "$count" "$runs" \
  "$here/xover_floor.py"
