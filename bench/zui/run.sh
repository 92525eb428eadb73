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

# A dialog of 20 widgets from start to mapped beside zenity --forms with 20
# fields.
{
  echo '{ UI(`ShowDialog(UI(`Dialog(`VBox('
  for i in $(seq 1 9); do echo "\`Textentry(\`Id(\`e$i), \"Field $i\", \"\"),"; done
  for i in $(seq 1 5); do echo "\`Checkbox(\`Id(\`c$i), \"Check $i\"),"; done
  echo '`Label("A label"), `ProgressBar(`Id(`p), "Bar"),'
  echo '`SelectionBox(`Id(`s), "Pick", `Item("a"), `Item("b")),'
  echo '`Radiobutton(`Id(`r1), "One"), `Radiobutton(`Id(`r2), "Two"),'
  echo '`Pushbutton(`Id(`ok), "OK")))))); UI(`UserInput()); }'
} >"$work/twenty.zsl"
fields=()
for i in $(seq 1 20); do fields+=("--add-entry=Field $i"); done
echo "20-widget dialog, start to mapped:"
"$root/tests/xvfb-session.sh" -- bash -c '
  mapwait=$1 z2=$2 work=$3; shift 3
  echo -n "  z2brasko qt: "; "$mapwait" 20 "$z2" qt "$work/twenty.zsl" -f "$work/log" -no-wm
  echo -n "  zenity --forms: "; "$mapwait" 20 zenity --forms "$@" 2>/dev/null
' bash "$build/bench/zui/zui_mapwait" "$build/z2brasko/runtime/z2brasko" "$work" "${fields[@]}"

# 20,000 progress-bar updates from a script loop beside zenity --progress
# fed 20,000 lines: wall time and peak resident memory, and the update rate
# from the difference to the same script with no updates (start-up and the
# dialog left out).  Medians of 5 runs.
progress() {
  cat <<ZSL
{
    any d = UI(\`Dialog(\`ProgressBar(\`Id(\`p), "Progress", 20000)));
    UI(\`ShowDialog(d));
    integer i = 0;
    while (i < $1) {
        UI(\`ChangeWidget(\`Id(\`p), i));
        i = i + 1;
    }
    UI(\`CloseDialog(d));
    return true;
}
ZSL
}
progress 20000 >"$work/progress.zsl"
progress 0 >"$work/noprogress.zsl"
seq 1 20000 | awk '{ print int($1 / 200) }' >"$work/lines"
echo "20,000 progress updates:"
"$root/tests/xvfb-session.sh" -- bash -c '
  z2=$1 work=$2
  # median CMD...: the median of 5 runs as "seconds KB".
  median() {
    for _ in 1 2 3 4 5; do /usr/bin/time -f "%e %M" "$@" 2>&1 >/dev/null </dev/null | tail -n1; done |
      sort -n | sed -n 3p
  }
  read -r t kb < <(median "$z2" qt "$work/progress.zsl" -f "$work/log" -no-wm)
  read -r t0 kb0 < <(median "$z2" qt "$work/noprogress.zsl" -f "$work/log" -no-wm)
  awk -v t="$t" -v t0="$t0" -v kb="$kb" -v kb0="$kb0" "BEGIN {
    printf \"  z2brasko qt: %.2f s, %.0f updates/s, peak %.1f MB (%.1f MB without updates)\\n\",
      t, 20000 / (t - t0), kb / 1024, kb0 / 1024 }"
  for _ in 1 2 3 4 5; do /usr/bin/time -f "%e %M" zenity --progress --auto-close <"$work/lines" 2>&1 >/dev/null | tail -n1; done |
    sort -n | sed -n 3p | awk "{ printf \"  zenity --progress: %.2f s, peak %.1f MB\\n\", \$1, \$2 / 1024 }"
' bash "$build/z2brasko/runtime/z2brasko" "$work"
