#!/usr/bin/env bash
# ZSL scripts run the way z2brasko runs them (a script component under the
# workflow manager), timed in one hyperfine run each beside the same work in
# tclsh (inside a proc) and lua5.4; then how each z2brasko run grows from
# n/10 to n, which must stay within n log n.  With INSTRUCTIONS=1 it counts
# each run's instructions under callgrind instead (z2brasko's own child
# processes included), which the machine's load does not move.
# usage: bench/zsl/through-z2brasko.sh [BUILD_DIR]   (a Release build is best)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../../build}" && pwd)
z2=$build/z2brasko/runtime/z2brasko
[ -x "$z2" ] || { echo "build z2brasko first ($z2)" >&2; exit 1; }
command -v hyperfine >/dev/null || { echo "./install.sh bench first" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$here/z2brasko"
runs=${RUNS:-10}

z2run() { echo "$z2 $here/z2brasko/$1.zsl $2 -f $work/log"; }

instructions() {
    rm -f "$work"/cg.*
    valgrind --tool=callgrind --trace-children=yes --callgrind-out-file="$work/cg.%p" "$@" \
        >/dev/null 2>"$work/cg.err"
    grep -o 'Collected : [0-9]*' "$work/cg.err" | awk '{ s += $3 } END { print s }'
}

if [ "${INSTRUCTIONS:-0}" = 1 ]; then
    command -v valgrind >/dev/null || { echo "valgrind missing" >&2; exit 1; }
    for task in "loop 1000000" "fib 25" "buildlist 100000" "buildmap 100000"; do
        set -- $task
        # shellcheck disable=SC2046 # the command line z2run prints, split into its words
        z=$(instructions $(z2run "$1" "$2"))
        t=$(instructions tclsh "$1.tcl" "$2")
        l=$(instructions lua5.4 "$1.lua" "$2")
        python3 -c 'import sys; n, z, t, l = sys.argv[1], *map(int, sys.argv[2:]); print("   %-10s z2brasko %6.1f M  tclsh %6.1f M  lua5.4 %6.1f M   z2brasko / tclsh = %.2f   z2brasko / lua5.4 = %.2f" % (n, z / 1e6, t / 1e6, l / 1e6, z / t, z / l))' \
            "$1" "$z" "$t" "$l"
    done
    echo '{ return 1; }' >"$work/one.zsl"
    echo "   one-line   z2brasko $(instructions "$z2" "$work/one.zsl" -f "$work/log") instructions"
    exit 0
fi

mean() { python3 -c 'import json, sys; print(json.load(open(sys.argv[1]))["results"][0]["mean"])' "$1"; }

for task in "loop 1000000" "fib 25" "buildlist 100000" "buildmap 100000"; do
    set -- $task
    echo "== $1 $2"
    hyperfine -N -w 2 -r "$runs" --export-json "$work/$1.json" \
        -n z2brasko "$(z2run "$1" "$2")" -n tclsh "tclsh $1.tcl $2" -n lua5.4 "lua5.4 $1.lua $2" \
        2>&1 | grep -E "Time|±|z2brasko|tclsh|lua" | grep -v Range || true
    python3 - "$work/$1.json" <<'PY'
import json, sys
r = {x["command"]: x["mean"] for x in json.load(open(sys.argv[1]))["results"]}
print("   z2brasko / tclsh = %.2f   z2brasko / lua5.4 = %.2f" % (r["z2brasko"] / r["tclsh"], r["z2brasko"] / r["lua5.4"]))
PY
done

echo "== growth from n/10 to n (n log n allows 12.5x)"
for task in "loop 1000000" "buildlist 100000" "buildmap 100000"; do
    set -- $task
    small=$(($2 / 10))
    hyperfine -N -w 2 -r "$runs" --export-json "$work/small.json" "$(z2run "$1" "$small")" >/dev/null 2>&1
    hyperfine -N -w 2 -r "$runs" --export-json "$work/large.json" "$(z2run "$1" "$2")" >/dev/null 2>&1
    python3 -c 'import sys; a, b = float(sys.argv[2]), float(sys.argv[3]); print("   %-10s %8.1f ms -> %8.1f ms: %.1fx" % (sys.argv[1], a * 1e3, b * 1e3, b / a))' \
        "$1" "$(mean "$work/small.json")" "$(mean "$work/large.json")"
done
