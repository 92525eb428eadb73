#!/usr/bin/env bash
# The progress bar of z2brasko's Qt front-end: a script that changes its
# value 10,000 times in a loop, beside zenity --progress fed 10,000
# percentages, each under hyperfine in a private Xvfb without a window
# manager; the same script on "cat" (its UI requests go to /dev/null) is
# the floor of the script loop itself.
# usage: bench/zui/gauge.sh [BUILD-DIR] [RUNS]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
runs=${2:-5}
for tool in hyperfine zenity; do
  command -v "$tool" >/dev/null || { echo "$tool missing: ./install.sh bench" >&2; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_RUNTIME_DIR=$work HOME=$work XDG_CACHE_HOME=$work XDG_CONFIG_HOME=$work
z2=$build/z2brasko/runtime/z2brasko

cat >"$work/gauge.zsl" <<'ZSL'
{
    any d = UI(`Dialog(`VBox(`ProgressBar(`Id(`bar), "Copying", 10000))));
    UI(`ShowDialog(d));
    integer i = 0;
    while (i < 10000) {
        i = i + 1;
        UI(`ChangeWidget(d, `Id(`bar), i));
    }
    return true;
}
ZSL
# zenity shows a percentage; the 10,000 lines are its 10,000 changes (it
# closes itself at 100).
seq 1 10000 | awk '{ printf "%.2f\n", $1 / 100 }' >"$work/percent"
"$root/tests/xvfb-session.sh" -- hyperfine -N --runs "$runs" --warmup 1 --style basic \
  --export-markdown "$work/gauge.md" \
  -n 'z2brasko qt, 10000 ChangeWidget' "$z2 qt $work/gauge.zsl -f $work/log -no-wm" \
  -n 'z2brasko cat, same script (floor)' "$z2 cat $work/gauge.zsl -f $work/log" \
  -n 'zenity --progress --auto-close, 10000 lines' \
  "bash -c 'zenity --progress --auto-close --text=Copying <$work/percent 2>/dev/null'" >/dev/null
cat "$work/gauge.md"
