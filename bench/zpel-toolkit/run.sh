#!/usr/bin/env bash
# zpel toolkit benchmarks.  Needs the build tree (BUILD, default ./build),
# Xvfb, kdialog and xmessage.
#  1. Start to a message box mapped on Xvfb, 50 runs each of xtk-probe
#     msgbox, kdialog --msgbox and xmessage (the floor), no window manager.
#  2. 1,000 builds and layouts of a dialog with two labels and an 18-button
#     grid, offscreen.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${BUILD:-$root/build}
probe=$build/zpel/toolkit/tests/xtk-probe
timer=$build/bench/zpel-toolkit/zpel_map_timer
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME=$work XDG_RUNTIME_DIR=$work
runs=${RUNS:-50}

echo "== start to message box mapped (ms, $runs runs each)"
bash "$root/tests/xvfb-session.sh" -- bash -c '
  timer=$1 runs=$2 probe=$3
  summary() { sort -n | awk -v n="$1" "{a[NR]=\$1; s+=\$1} END {printf \"%-10s min %6.1f  median %6.1f  mean %6.1f  max %6.1f\n\", n, a[1], a[int((NR+1)/2)], s/NR, a[NR]}"; }
  for i in $(seq 1 "$runs"); do "$timer" "$probe" msgbox "Benchmark" 2>/dev/null; done | summary xtk-probe
  for i in $(seq 1 "$runs"); do "$timer" kdialog --msgbox "Benchmark" 2>/dev/null; done | summary kdialog
  for i in $(seq 1 "$runs"); do "$timer" xmessage "Benchmark" 2>/dev/null; done | summary xmessage
' bash "$timer" "$runs" "$probe"

echo "== 1,000 builds and layouts of a dialog with two labels and an 18-button grid"
"$build/bench/zpel-toolkit/zpel_toolkit_dialog_bench"
