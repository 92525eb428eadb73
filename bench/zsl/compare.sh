#!/usr/bin/env bash
# ZSL scripts timed as whole commands beside the same work in tclsh and
# lua5.4 (hyperfine), with the peak memory of one run of each.
# usage: bench/zsl/compare.sh [BUILD_DIR]   (a Release build is best)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../../build}" && pwd)
zsl=$build/z2brasko/lang/zsl-eval
[ -x "$zsl" ] || { echo "build zsl-eval first ($zsl)" >&2; exit 1; }
command -v hyperfine >/dev/null || { echo "./install.sh bench first" >&2; exit 1; }
cd "$here/scripts"
[ -e foreach.zsl ] || python3 make-foreach.py
for task in loop fib buildlist sort maplist foreach; do
    echo "== $task"
    hyperfine -N -w 1 -r "${RUNS:-5}" \
        -n zsl "$zsl $task.zsl" -n tclsh "tclsh $task.tcl" -n lua "lua5.4 $task.lua" 2>&1 |
        grep -E "Time|±|zsl|tclsh|lua" | grep -v Range || true
    for cmd in "$zsl $task.zsl" "tclsh $task.tcl" "lua5.4 $task.lua"; do
        /usr/bin/time -f "   peak %M KB  $cmd" $cmd >/dev/null
    done
done
