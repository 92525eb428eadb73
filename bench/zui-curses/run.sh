#!/usr/bin/env bash
# z2brasko's text front-end: a whole run that starts curses, draws the title
# line and background and ends, 200 runs under hyperfine in a tmux pane,
# beside dialog --infobox and whiptail --infobox in the same pane; and the
# peak resident memory of that run beside the same script on "cat"; the
# same script on "cat" is timed too, as the floor of the program's start.
# Then the same for a dialog of 20 plain widgets, shown and polled once,
# beside dialog --infobox with a 20-line text.
# The commands write to the pane's terminal itself (hyperfine's own output
# goes there too and is overdrawn); only the exported table is read back.
# usage: bench/zui-curses/run.sh [BUILD-DIR]
source "$(dirname "$0")/pane.sh"

cat >"$work/start.zsl" <<'ZSL'
{ UI(`GetLanguage()); return true; }
ZSL
# A dialog of 20 plain widgets (four columns of five, so that it fits
# below the title line), shown, polled once.
{
  printf '{ any d = UI(`Dialog(`HBox('
  for c in 1 2 3 4; do
    printf '`VBox('
    for r in 1 2 3 4 5; do printf '`Foo(`Id(`w%d%d))' "$c" "$r"; [ "$r" = 5 ] || printf ', '; done
    printf ')'; [ "$c" = 4 ] || printf ', '
  done
  printf '))); UI(`ShowDialog(d)); UI(`PollInput(d, true)); return true; }\n'
} >"$work/dialog.zsl"
text=$(seq -f 'line %g' 20)
cat >"$work/inside.sh" <<EOF2
set -e
export TERM=xterm
hyperfine -N --runs 200 --warmup 5 --style basic --output inherit --export-markdown '$work/times.md' \\
  -n 'z2brasko ncurses' "$z2 ncurses $work/start.zsl -f $work/log" \\
  -n 'z2brasko cat (floor)' "$z2 cat $work/start.zsl -f $work/log" \\
  -n 'dialog --infobox' "dialog --infobox x 3 10" \\
  -n 'whiptail --infobox' "whiptail --infobox x 8 20"
hyperfine -N --runs 200 --warmup 5 --style basic --output inherit --export-markdown '$work/dialog.md' \\
  -n 'z2brasko ncurses, 20 widgets' "$z2 ncurses $work/dialog.zsl -f $work/log" \\
  -n 'z2brasko cat, same script (floor)' "$z2 cat $work/dialog.zsl -f $work/log" \\
  -n 'dialog --infobox, 20 lines' "dialog --infobox '\$(echo "$text")' 24 20"
/usr/bin/time -f %M -o '$work/rss.ncurses' $z2 ncurses $work/start.zsl -f $work/log
/usr/bin/time -f %M -o '$work/rss.dialog' $z2 ncurses $work/dialog.zsl -f $work/log
/usr/bin/time -f %M -o '$work/rss.dialogcat' $z2 cat $work/dialog.zsl -f $work/log </dev/null >/dev/null
/usr/bin/time -f %M -o '$work/rss.cat' $z2 cat $work/start.zsl -f $work/log </dev/null >/dev/null
EOF2
tmux_start 80 24 "bash '$work/inside.sh'"
rc=$(tmux_status 600)
[ "$rc" = 0 ] || { tmux_capture; exit 1; }
cat "$work/times.md"
echo
ncurses_kb=$(cat "$work/rss.ncurses")
cat_kb=$(cat "$work/rss.cat")
echo "peak resident memory: ncurses ${ncurses_kb} kB, cat ${cat_kb} kB, difference $((ncurses_kb - cat_kb)) kB"
echo
cat "$work/dialog.md"
echo
dialog_kb=$(cat "$work/rss.dialog")
dialogcat_kb=$(cat "$work/rss.dialogcat")
echo "peak resident memory, 20 widgets: ncurses ${dialog_kb} kB, cat ${dialogcat_kb} kB, difference $((dialog_kb - dialogcat_kb)) kB"
