#!/usr/bin/env bash
# z2brasko's Qt front-end: PollInput round trips through the thread proxy
# beside a bare pipe and condition-variable ping-pong, and the time from
# start to an empty dialog mapped beside zenity --info, 20 runs each under
# a private Xvfb without a window manager.
# usage: bench/zui/run.sh [BUILD-DIR]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
command -v zenity >/dev/null || { echo "zenity missing: ./install.sh bench" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_RUNTIME_DIR=$work HOME=$work XDG_CACHE_HOME=$work XDG_CONFIG_HOME=$work

QT_QPA_PLATFORM=offscreen "$build/bench/zui/zui_pollinput_bench" 2>/dev/null

cat >"$work/empty.zsl" <<'ZSL'
{ UI(`ShowDialog(UI(`Dialog(`Dialog())))); UI(`UserInput()); }
ZSL
"$root/tests/xvfb-session.sh" -- bash -c '
  "$0" 20 "$1" qt "$2/empty.zsl" -f "$2/log" -no-wm
  "$0" 20 zenity --info --text=x 2>/dev/null
' "$build/bench/zui/zui_mapwait" "$build/z2brasko/runtime/z2brasko" "$work"
