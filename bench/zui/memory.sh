#!/usr/bin/env bash
# Peak resident memory of z2brasko's Qt front-end over a loop of
# ChangeWidget calls on a progress bar (10^4, 10^5 and 10^6 calls) and of
# 10^5 QueryWidget calls, beside the same loops on "ncurses" in a tmux
# pane: a front-end that keeps nothing per call stays where the 10^4 run
# is.
# usage: bench/zui/memory.sh [BUILD-DIR]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
z2=$build/z2brasko/runtime/z2brasko
work=$(mktemp -d)
TMUX_DIR=$work
source "$root/tests/tmux.sh"
trap 'tmux_kill; rm -rf "$work"' EXIT
export XDG_RUNTIME_DIR=$work HOME=$work XDG_CACHE_HOME=$work XDG_CONFIG_HOME=$work

loop() { # CALLS OPERATION
  cat <<ZSL
{
    any d = UI(\`Dialog(\`VBox(\`ProgressBar(\`Id(\`bar), "Copying", $1))));
    UI(\`ShowDialog(d));
    integer i = 0;
    while (i < $1) {
        i = i + 1;
        $2;
    }
    return true;
}
ZSL
}
runs=()
for n in 10000 100000 1000000; do
  loop "$n" 'UI(`ChangeWidget(d, `Id(`bar), i))' >"$work/change-$n.zsl"
  runs+=("change-$n")
done
loop 100000 'UI(`QueryWidget(d, `Id(`bar)))' >"$work/query-100000.zsl"
runs+=(query-100000)

"$root/tests/xvfb-session.sh" -- bash -c '
  for run in "${@:2}"; do
    /usr/bin/time -f %M -o "$1/qt.$run" "$0" qt "$1/$run.zsl" -f "$1/log" -no-wm
  done' "$z2" "$work" "${runs[@]}"
{
  echo 'export TERM=xterm'
  for run in "${runs[@]}"; do
    echo "/usr/bin/time -f %M -o '$work/ncurses.$run' '$z2' ncurses '$work/$run.zsl' -f '$work/log'"
  done
} >"$work/inside.sh"
tmux_start 80 24 "bash '$work/inside.sh'"
rc=$(tmux_status 1800)
[ "$rc" = 0 ] || { tmux_capture; exit 1; }

echo "| loop | qt, peak resident kB | ncurses, peak resident kB |"
echo "|---|---|---|"
for run in "${runs[@]}"; do
  echo "| ${run/-/ } | $(cat "$work/qt.$run") | $(cat "$work/ncurses.$run") |"
done
base=$(cat "$work/qt.change-10000")
top=$(cat "$work/qt.change-1000000")
echo
echo "qt: 10^6 ChangeWidget calls $((top - base)) kB above 10^4"
