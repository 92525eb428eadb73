#!/usr/bin/env bash
# The progress bar of z2brasko's text front-end: 10,000 ChangeWidget updates
# from a script loop, each drawn on the screen, beside dialog --gauge and
# whiptail --gauge fed 10,000 percentages, in the same tmux pane under
# hyperfine.  The same script on "cat" is timed too (its UI requests go to
# /dev/null), as the floor of the script loop itself.  dialog takes about
# 10 ms a line (some 100 s a run), hence only three runs each.
# usage: bench/zui-curses/gauge.sh [BUILD-DIR]
source "$(dirname "$0")/pane.sh"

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
seq 1 10000 | awk '{ print int($1 / 100) }' >"$work/percent"
cat >"$work/inside.sh" <<EOF2
set -e
export TERM=xterm
hyperfine --runs 3 --warmup 0 --style basic --output inherit --export-markdown '$work/gauge.md' \\
  -n 'z2brasko ncurses, 10000 ChangeWidget' "$z2 ncurses $work/gauge.zsl -f $work/log" \\
  -n 'z2brasko cat, same script (floor)' "$z2 cat $work/gauge.zsl -f $work/log </dev/null >/dev/null" \\
  -n 'dialog --gauge, 10000 lines' "dialog --gauge Copying 6 40 0 <$work/percent" \\
  -n 'whiptail --gauge, 10000 lines' "whiptail --gauge Copying 6 40 0 <$work/percent"
EOF2
tmux_start 80 24 "bash '$work/inside.sh'"
rc=$(tmux_status 900)
[ "$rc" = 0 ] || { tmux_capture; exit 1; }
cat "$work/gauge.md"
