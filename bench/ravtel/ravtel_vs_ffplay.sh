#!/usr/bin/env bash
# Start to picture: ravtel on the simulated card until capture goes on,
# beside ffplay showing the same 640x480 frames from devsim-frames until
# its first frame is up (it exits after it); 20 runs each under Xvfb. Then
# a move of the TV window with 10 and 100 xlogo windows stacked above,
# until the new overlay window reaches the card, beside xwininfo -root
# -tree over the same windows. Last a program key typed into the window
# until the card is tuned to that program.
# usage: ravtel_vs_ffplay.sh [BUILD_DIR] [RUNS]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../../build}
build=$(cd "$build" && pwd)
runs=${2:-20}
for f in ravtel/ravtel tests/zarn_x_close devices/sim/libdevsim.so devices/sim/devsim-frames; do
  [ -e "$build/$f" ] || { echo "missing $build/$f (build first)" >&2; exit 1; }
done
for tool in ffplay xlogo xwininfo xdotool python3; do
  command -v $tool >/dev/null || { echo "$tool missing (./install.sh bench)" >&2; exit 1; }
done
source "$here/../../tests/devsim.sh"
devsim_preload "$build/devices/sim/libdevsim.so"
export DEVSIM_PRELOAD
exec "$here/../../tests/xvfb-session.sh" --size 1024x768x24 -- \
  python3 "$here/start_and_move.py" "$build" "$runs"
