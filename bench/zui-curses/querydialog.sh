#!/usr/bin/env bash
# QueryDialog and ChangeDialog of a dialog holding a MultiSelectionBox of
# 10,000 entries in z2brasko's text front-end, under hyperfine in a tmux
# pane: the script that shows the dialog alone, then with 10 QueryDialog;
# the script that also makes a map naming every entry, then with 10
# ChangeDialog of it.  The cost of one call is the difference to its floor
# over 10.  Without a debug file, as a user runs it.
# usage: bench/zui-curses/querydialog.sh [BUILD-DIR] [RUNS]
source "$(dirname "$0")/pane.sh"
runs=${2:-10}
n=10000

# script NAME MAP BODY: the dialog shown, with MAP (yes or no) the map of
# every entry made, then BODY run 10 times.
script() {
  {
    printf '{\n    any d = UI(`Dialog(`VBox(`MultiSelectionBox(`Id(`m), "Entries", 16, 40, ['
    seq "$n" | awk '{ printf "%s`Item(`Id(`i%d), \"Entry %d\")", (NR > 1 ? "," : ""), $1, $1 }'
    printf ']), `Pushbutton(`Id(`ok), "OK"))));\n    UI(`ShowDialog(d));\n'
    if [ "$2" = yes ]; then
      printf '    map all = $['
      seq -f '`Id(`m, `i%g): true' "$n" | paste -sd,
      printf '];\n'
    fi
    printf '    integer i = 0;\n    while (i < 10) { i = i + 1; %s }\n    return true;\n}\n' "$3"
  } >"$work/$1.zsl"
}
script shown no ''
script query no 'UI(`QueryDialog(d));'
script mapped yes ''
script change yes 'UI(`ChangeDialog(d, all));'

cat >"$work/inside.sh" <<EOF2
set -e
export TERM=xterm
hyperfine -N --runs $runs --warmup 1 --style basic --output inherit --export-json '$work/times.json' \\
  -n 'shown' "$z2 ncurses $work/shown.zsl -f $work/log" \\
  -n 'shown, 10 QueryDialog' "$z2 ncurses $work/query.zsl -f $work/log" \\
  -n 'shown, map made' "$z2 ncurses $work/mapped.zsl -f $work/log" \\
  -n 'shown, map made, 10 ChangeDialog' "$z2 ncurses $work/change.zsl -f $work/log"
EOF2
tmux_start 80 24 "bash '$work/inside.sh'"
rc=$(tmux_status 1800)
[ "$rc" = 0 ] || { tmux_capture; exit 1; }
python3 - "$work/times.json" "$n" <<'PY'
import json, sys
r = json.load(open(sys.argv[1]))["results"]
print(f"MultiSelectionBox of {sys.argv[2]} entries, median of {len(r[0]['times'])} runs")
print(f"{'command':<34} {'median s':>9} {'one call ms':>12}")
for i, row in enumerate(r):
    per = f"{(row['median'] - r[i - 1]['median']) / 10 * 1000:12.1f}" if i % 2 else ""
    print(f"{row['command']:<34} {row['median']:9.3f} {per}")
PY
