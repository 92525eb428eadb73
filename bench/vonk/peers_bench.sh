#!/usr/bin/env bash
# The reader side by side with slrn and tin on one big group (deep
# threads, replies to articles never seen, MIME, 8-bit and UTF-8
# subjects): key to the first screen, key to the thread list, and peak
# resident memory, medians of alternated runs (peers_bench.py).  The
# server is INN from tests/news-server.sh on 127.0.0.1:119, inside
# tests/private-root.sh -n.
# usage: bench/vonk/peers_bench.sh [BUILD_DIR] [COUNT] [RUNS]
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
count=${2:-20000}
runs=${3:-5}
here=$(cd "$(dirname "$0")" && pwd)
tests=$(cd "$here/../../tests" && pwd)
# the build tree is seen inside the private root wherever it lives
export ZARN_BIND="$build${ZARN_BIND:+:$ZARN_BIND}"
source "$tests/private-self.sh" -n -- "$build" "$count" "$runs"
for peer in slrn tin; do
  command -v "$peer" >/dev/null || { echo "peers_bench.sh: $peer is not installed (./install.sh)" >&2; exit 1; }
done
# slrn and tin look their own host name up at the start; without an entry
# the private network makes that a resolver timeout.
grep -qw "$(hostname)" /etc/hosts || echo "127.0.1.1 $(hostname)" >>/etc/hosts
work=$(mktemp -d "${TMPDIR:-/tmp}/vonk-peers.XXXXXX")
source "$tests/news-server.sh"
news_server_start
trap 'set +e; news_server_stop; rm -rf "$work"' EXIT
g=bench.peers.n$count
news_group "$g"
python3 "$here/peers_gen.py" "$g" "$count" >"$work/feed"
echo "feeding $count articles to $g: $(python3 "$here/../../vonk/tests/newsfeed.py" "$work/feed") accepted"
python3 "$here/peers_bench.py" "$build/vonk/vonk" "$work" "$g" "$runs"
