#!/usr/bin/env bash
# Start of z2brasko running a one-line script against "cat", "ncurses" and
# "qt" (the script asks nothing, so only the program and its front-end
# load), beside tclsh and lua5.4 of an empty script and dialog --version.
# usage: bench/z2runtime/start.sh [BUILD_DIR]
source "$(dirname "$0")/z2brasko-env.sh"
echo '{ return 1; }' >"$work/one.zsl"
: >"$work/empty.tcl"
: >"$work/empty.lua"
runs=${RUNS:-200}
export QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR=$work
hyperfine -N -w 20 -r "$runs" --export-json "$work/start.json" \
    -n "z2brasko cat" "$z2 cat $work/one.zsl -f $work/log" \
    -n "z2brasko ncurses" "$z2 ncurses $work/one.zsl -f $work/log" \
    -n "z2brasko qt" "$z2 qt $work/one.zsl -f $work/log" \
    -n tclsh "tclsh $work/empty.tcl" \
    -n lua5.4 "lua5.4 $work/empty.lua" \
    -n dialog "dialog --version" 2>&1 | grep -E "Benchmark|Time" || true
python3 - "$work/start.json" <<'PY'
import json, sys
r = {x["command"]: x["median"] for x in json.load(open(sys.argv[1]))["results"]}
for name, t in r.items():
    print("   %-18s %6.1f ms  %.2fx tclsh  %.2fx lua5.4" % (name, t * 1e3, t / r["tclsh"], t / r["lua5.4"]))
PY
