#!/usr/bin/env bash
# Times morvane -debug over 500 top-level client windows until its dialog is
# mapped, side by side with xwininfo -root -tree over the same tree, on a
# private Xvfb display.
# usage: bench/morvane/run.sh [BUILD_DIR]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
if [ "${MORVANE_BENCH_IN_X:-}" != 1 ]; then
  MORVANE_BENCH_IN_X=1 exec bash "$root/tests/xvfb-session.sh" -- bash "$0" "$build"
fi
xstub=$build/utils/morvane/tests/xstub
work=$(mktemp -d)
"$xstub" tree 500 >"$work/ready" &
tree=$!
trap 'kill $tree 2>/dev/null; rm -rf "$work"' EXIT
for _ in $(seq 1 100); do [ -s "$work/ready" ] && break; sleep 0.05; done
echo "top-level windows: $(xwininfo -root -children | grep -c '"tree"')"
hyperfine -N --warmup 2 --runs 20 \
  -n "morvane -debug until dialog" "$xstub waitmap Confirm $build/utils/morvane/morvane -debug" \
  -n "xwininfo -root -tree" "xwininfo -root -tree"
