#!/usr/bin/env bash
# The scan modes as a person uses them, timed whole through a pty driver:
#   1. article scan on a group of BIG generated articles: ';' at the
#      newsgroup prompt to the first page, '$' to the last page, leave;
#      side by side with the python3 overview floor (GROUP and one XOVER);
#   2. group scan over GROUPS groups with SUBSCRIBED in the .newsrc: ':' to
#      the first page, then quit; side by side with the start alone (the
#      prompt reached, then quit) to show what ':' adds.
# Runs inside tests/private-root.sh -n (INN on 127.0.0.1:119).
# usage: bench/vonk/scan_bench.sh [BUILD_DIR] [BIG] [GROUPS] [SUBSCRIBED]
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
big=${2:-100000}
groups=${3:-20000}
subs=${4:-2000}
here=$(cd "$(dirname "$0")" && pwd)
tests=$(cd "$here/../../tests" && pwd)
source "$tests/private-self.sh" -n -- "$build" "$big" "$groups" "$subs"
work=$(mktemp -d -t vonk-sbench.XXXXXX)
for i in $(seq 0 $((groups - 1))); do
  printf 'bench.scan.g%d 0000000000 0000000001 y\n' "$i"
done >"$work/active"
export NEWS_ACTIVE=$work/active
source "$tests/news-server.sh"
news_server_start
trap 'set +e; news_server_stop; rm -rf "$work"' EXIT
vonk=$build/vonk/vonk
drive="python3 $here/scan_drive.py $vonk"

g=bench.scan.big
mkdir -p "$work/art" "$work/grp"
# BIG 0 leaves the article scan part out
[ "$big" = 0 ] || {
news_group "$g"
printf '%s: \n' "$g" >"$work/art/.newsrc"
python3 "$here/threads_gen.py" "$g" "$big" >"$work/feed"
echo "feeding $big articles to $g: $(python3 "$here/../../vonk/tests/newsfeed.py" "$work/feed") accepted"
echo "== article scan, $big articles: ';' to the first page, '$' to the last"
hyperfine -N --warmup 1 --runs 5 --export-json "$work/art.json" \
  -n "vonk ; then \$" "$drive $work/art 'read now?' ';' '-TOP-' '\$' '-BOTTOM-' q 'what next?' q" \
  -n "python3 overview floor" "python3 $here/xover_floor.py 127.0.0.1 $g"
}

# each subscribed group gets one article, so that it has news
for i in $(seq 0 $((subs - 1))); do
  printf 'bench.scan.g%d: \n' "$((i * (groups / subs)))"
done >"$work/grp/.newsrc"
sed 's/: $//' "$work/grp/.newsrc" | awk '{printf "%s\t<s%d@bench.example>\tpost\t-\t60\tA <a@b.example>\n", $1, NR}' >"$work/gfeed"
echo "feeding one article to each of $subs groups: $(python3 "$here/../../vonk/tests/newsfeed.py" "$work/gfeed") accepted"
$drive "$work/grp" 'read now?' ':' '-TOP-' q >/dev/null || exit 1
echo "== group scan, $subs subscribed of $groups groups: ':' to the first page"
hyperfine -N --warmup 1 --runs 10 --export-json "$work/grp.json" \
  -n "vonk :" "$drive $work/grp 'read now?' ':' '-TOP-' q" \
  -n "vonk start alone" "$drive $work/grp 'read now?' q"
python3 - "$work" <<'PY'
import json, os, sys
w = sys.argv[1]
if os.path.exists(w + "/art.json"):
    a = json.load(open(w + "/art.json"))["results"]
    print("article scan: %.2fx the floor" % (a[0]["mean"] / a[1]["mean"]))
g = json.load(open(w + "/grp.json"))["results"]
print("group scan: ':' to the first page adds %.3f s" % (g[0]["mean"] - g[1]["mean"]))
PY
