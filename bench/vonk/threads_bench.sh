#!/usr/bin/env bash
# Entering a big group: `vonkdrv threads` (overview of the unread range,
# threading, counting, sorting) side by side with a python3 client
# that only fetches the same overview data (GROUP and one XOVER of the
# range) from the same INN: the network floor.  Groups of 10,000 and
# 100,000 generated articles (threads up to 6 deep, 2,000 authors, dates
# over 48 hours), fed by streaming.  Also the resident memory per article.
# Runs inside tests/private-root.sh -n (INN on 127.0.0.1:119).
# usage: bench/vonk/threads_bench.sh [BUILD_DIR] [SMALL] [BIG]
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
small=${2:-10000}
big=${3:-100000}
here=$(cd "$(dirname "$0")" && pwd)
tests=$(cd "$here/../../tests" && pwd)
source "$tests/private-self.sh" -n -- "$build" "$small" "$big"
work=$(mktemp -d -t vonk-tbench.XXXXXX)
source "$tests/news-server.sh"
news_server_start
trap 'set +e; news_server_stop; rm -rf "$work"' EXIT
drv=$build/vonk/tests/vonkdrv
: >"$work/.newsrc"
for n in "$small" "$big"; do
  g=bench.threads.n$n
  news_group "$g"
  printf '%s: \n' "$g" >>"$work/.newsrc"
  python3 "$here/threads_gen.py" "$g" "$n" >"$work/$g.feed"
  echo "feeding $n articles to $g: $(python3 "$here/../../vonk/tests/newsfeed.py" "$work/$g.feed") accepted"
done
for n in "$small" "$big"; do
  g=bench.threads.n$n
  lines=$(env HOME="$work" NNTPSERVER=127.0.0.1 "$drv" threads -x "$g" 2>/dev/null | wc -l)
  echo "== $g: $lines threads"
  hyperfine -N --warmup 1 --runs 5 --export-json "$work/$n.json" \
    -n "vonkdrv threads" "env HOME=$work NNTPSERVER=127.0.0.1 $drv threads -x $g" \
    -n "python3 overview floor" "python3 $here/xover_floor.py 127.0.0.1 $g"
  /usr/bin/time -f '%M' -o "$work/$n.rss" env HOME="$work" NNTPSERVER=127.0.0.1 \
    "$drv" threads -x "$g" >/dev/null 2>&1
  echo "maximum resident set: $(cat "$work/$n.rss") KiB"
done
python3 - "$work" "$small" "$big" <<'PY'
import json, sys
work, small, big = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
def means(n):
    r = json.load(open("%s/%d.json" % (work, n)))["results"]
    return r[0]["mean"], r[1]["mean"]
vs, fs = means(small)
vb, fb = means(big)
rs = int(open("%s/%d.rss" % (work, small)).read())
rb = int(open("%s/%d.rss" % (work, big)).read())
print("at %d: %.2fx the floor; at %d: %.2fx the floor" % (small, vs / fs, big, vb / fb))
print("time per article: %.2f us at %d, %.2f us at %d (ratio %.2f)" %
      (vs / small * 1e6, small, vb / big * 1e6, big, (vb / big) / (vs / small)))
print("resident memory per article (growth from %d to %d): %.0f bytes" %
      (small, big, (rb - rs) * 1024.0 / (big - small)))
PY
