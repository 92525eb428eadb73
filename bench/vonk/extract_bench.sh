#!/usr/bin/env bash
# Extracting a file uuencoded over many articles: vonk reading the group in
# a pseudo-terminal, e typed at each article's first page, side by side with
# python3 fetching the same bodies over one connection from the same INN
# into sharutils' uudecode.  10 MB over 20 articles by default.  Both
# clients acknowledge every receive at once (INN's 24 KB send buffer
# otherwise waits a delayed ACK each time it fills, a stall that varies
# from run to run and swamps the work measured).
# Runs inside tests/private-root.sh -n (INN on 127.0.0.1:119).
# usage: [RUNS=N] bench/vonk/extract_bench.sh [BUILD_DIR] [BYTES] [PARTS]
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
size=${2:-10485760}
parts=${3:-20}
here=$(cd "$(dirname "$0")" && pwd)
tests=$(cd "$here/../../tests" && pwd)
source "$tests/private-self.sh" -n -- "$build" "$size" "$parts"
work=$(mktemp -d -t vonk-xbench.XXXXXX)
source "$tests/news-server.sh"
news_server_start
trap 'set +e; news_server_stop; rm -rf "$work"' EXIT
g=bench.uu
news_group "$g"
python3 "$here/uu_post.py" "$g" "$size" "$parts" "$work/orig.bin"
mkdir -p "$work/home/News" "$work/floor"
# the keys a person types (-T keeps a key that comes before the reader
# waits for it): y to enter, e and Return at each article's first
# page, n at the prompt after it, q twice at the end
steps=("read now? [+ynq]" y)
for i in $(seq "$parts"); do
  [ "$i" = 1 ] || steps+=("hat next?" n)
  steps+=("--MORE--" 'e\n')
done
steps+=("Done." q "End of newsgroups" q)
# one run of the reader: the group unread again, no file left from before
cat >"$work/prepare" <<SH
printf '$g: \n' >"$work/home/.newsrc"
rm -f "$work/home/News/bench.bin" "$work/floor/bench.bin"
SH
vonk_run=(env NOMIME=1 VONK_SWITCHES="-T -q" python3 "$here/scan_drive.py" "$build/vonk/vonk" "$work/home" "${steps[@]}")
printf '%q ' "${vonk_run[@]}" >"$work/vonk-run"
cat >"$work/floor-run" <<SH
cd "$work/floor" && python3 "$here/uu_floor.py" 127.0.0.1 "$g" | uudecode
SH
sh "$work/prepare" && bash "$work/vonk-run" >/dev/null && sh "$work/floor-run"
cmp "$work/orig.bin" "$work/home/News/bench.bin"
cmp "$work/orig.bin" "$work/floor/bench.bin"
echo "== $size bytes over $parts articles: both outputs equal the posted file"
hyperfine --warmup 1 --runs "${RUNS:-5}" --prepare "sh $work/prepare" --export-json "$work/x.json" \
  -n "vonk e over $parts articles" "bash $work/vonk-run" \
  -n "python3 BODY loop + uudecode" "sh $work/floor-run"
python3 - "$work/x.json" <<'PY'
import json, sys
r = json.load(open(sys.argv[1]))["results"]
for who, x in zip(("vonk", "floor"), r):
    print("%s: %.3f s +- %.3f, min %.3f" % (who, x["mean"], x["stddev"], x["min"]))
print("ratio %.2fx (target 1.2x)" % (r[0]["mean"] / r[1]["mean"]))
PY
