#!/usr/bin/env bash
# The regex engine over 10,000 subjects and 50 patterns, side by side with
# `grep -c` running the same patterns over the same subjects.
# usage: bench/vonk/regex_vs_grep.sh [BUILD_DIR]
set -euo pipefail
build=${1:-build}
count=$build/bench/vonk/vonk_regex_count
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# the corpus is written by the engine's own benchmark header, through a tiny dump
cat >"$work/dump.cpp" <<'CPP'
#include "corpus.h"
#include <cstdio>
int main(int, char** argv) {
    FILE* p = fopen(argv[1], "w");
    for (auto& s : vonkbench::patterns()) fprintf(p, "%s\n", s.c_str());
    fclose(p);
    FILE* s = fopen(argv[2], "w");
    for (auto& x : vonkbench::subjects()) fprintf(s, "%s\n", x.c_str());
    fclose(s);
}
CPP
c++ -std=c++20 -O2 -I"$(dirname "$0")" "$work/dump.cpp" -o "$work/dump"
"$work/dump" "$work/patterns" "$work/subjects"
cat >"$work/grep.sh" <<'SH'
while IFS= read -r p; do LC_ALL=C grep -c -e "$p" "$2" || true; done <"$1"
SH
"$count" "$work/patterns" "$work/subjects" >"$work/ours"
bash "$work/grep.sh" "$work/patterns" "$work/subjects" >"$work/theirs"
if diff -q "$work/ours" "$work/theirs" >/dev/null; then
    echo "counts agree with grep -c for all 50 patterns"
else
    echo "counts differ from grep -c:"; paste "$work/patterns" "$work/ours" "$work/theirs" | awk -F'\t' '$2 != $3'
fi
hyperfine -N --warmup 2 \
    -n vonk "$count $work/patterns $work/subjects" \
    -n "grep -c (50 runs)" "bash $work/grep.sh $work/patterns $work/subjects"
