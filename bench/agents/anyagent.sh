#!/usr/bin/env bash
# Reads key=value files of 1k, 10k and 100k lines through anyagent and looks
# one key up, with one map (a Tuple repeated by Continue) and with a List of
# one Tuple per line, side by side with mawk building the same map; then
# the peak memory of each form at 100k lines.  Needs no fixed path.
# usage: bench/agents/anyagent.sh [BUILD_DIR]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
z2=$build/z2brasko/runtime/z2brasko
t=$(mktemp -d)
trap 'rm -rf "$t"' EXIT

map='Tuple(Name(String("^=")), "=", Value(String("^\n")), "\n", Continue(Skip()))'
list='List(Tuple(Name(String("^=")), "=", Value(String("^\n"))), "\n")'
for n in 1000 10000 100000; do
  last=$((n - 1))
  awk -v n=$n 'BEGIN { for (i = 0; i < n; i++) printf "k%d=value of key %d\n", i, i }' >"$t/kv$n"
  printf '(Description(``File("%s"), "#", true, ``%s))\n(Read(.k%d))\n' "$t/kv$n" "$map" $last >"$t/map$n"
  printf '(Description(``File("%s"), "#", true, ``%s))\n(Read(.%d.k%d))\n' "$t/kv$n" "$list" $last $last >"$t/list$n"
  for form in map list; do
    answer=$( { cat "$t/$form$n"; echo '(result(nil))'; } | "$z2" anyagent stdio -f "$t/log" | tail -1)
    echo "$form, $n lines: k$last is $answer"
  done
done

for n in 1000 10000 100000; do
  last=$((n - 1))
  hyperfine -N --warmup 2 --runs 10 \
    -n "anyagent map, $n lines" "bash -c \"echo '(result(nil))' | $z2 anyagent stdio -p $t/map$n -f $t/log\"" \
    -n "anyagent list, $n lines" "bash -c \"echo '(result(nil))' | $z2 anyagent stdio -p $t/list$n -f $t/log\"" \
    -n "mawk, $n lines" "mawk -F= '{m[\$1]=\$2} END {print m[\"k$last\"]}' $t/kv$n"
done

size=$(stat -c %s "$t/kv100000")
for form in map list; do
  kb=$( { echo '(result(nil))' | /usr/bin/time -f %M "$z2" anyagent stdio -p "$t/${form}100000" -f "$t/log" >/dev/null; } 2>&1)
  echo "peak memory, $form, 100k lines: $kb KiB (file $((size / 1024)) KiB, $((kb * 1024 / size))x)"
done
kb=$( { /usr/bin/time -f %M mawk -F= '{m[$1]=$2} END {print m["k99999"]}' "$t/kv100000" >/dev/null; } 2>&1)
echo "peak memory, mawk, 100k lines: $kb KiB"
