#!/usr/bin/env bash
# Loading a programs file with many damaged records: 10,000, 20,000 and
# 40,000 of them between good ones; the time should grow with the count,
# not with its square.
# usage: damaged_channels.sh [BUILD_DIR]
set -eu
build=${1:-build}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for n in 10000 20000 40000; do
  python3 - "$work/p$n.ch" "$n" <<'PY'
import sys
out, n = sys.argv[1], int(sys.argv[2])
good = "*\nChnl: ARD\nFrq: 2804 E5\nCBHC: 254 0 0 216\nNIS: 0 0\nCntry: 5\n"
bad = "*\nChnl: broken\nFrq: x E5\nCBHC: 1 2 3 4\nNIS: 0 0\nCntry: 5\n"
open(out, "w").write("### 3\n# ravtel programs file\n#\n" + (good + bad) * n + good)
PY
  printf '%6d damaged: ' "$n"
  XDG_CONFIG_HOME=$work HOME=$work "$build/bench/ravtel/ravtel_channels_bench" "$work/p$n.ch" 2>/dev/null
done
