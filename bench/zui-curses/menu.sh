#!/usr/bin/env bash
# A SelectionBox of 10,000 entries in z2brasko's text front-end beside
# dialog --menu with the same entries, in the same tmux pane: time from the
# start to the first screen, and for 100 Down keys until the entry they
# lead to shows; the same with 1,000 entries, where the key time should not
# differ.
# usage: bench/zui-curses/menu.sh [BUILD-DIR] [RUNS]
source "$(dirname "$0")/pane.sh"
source "$here/stopwatch.sh"
runs=${2:-10}

for n in 1000 10000; do
  {
    printf '{\n    any d = UI(`Dialog(`VBox(`SelectionBox(`Id(`s), "Entries", 16, 60, ['
    seq -f '`Item("Entry %05g")' "$n" | paste -sd,
    printf ']), `Pushbutton(`Id(`ok), "OK"))));\n'
    printf '    UI(`ShowDialog(d));\n    UI(`UserInput(d));\n    return true;\n}\n'
  } >"$work/menu-$n.zsl"
  # The entries are too many for one tmux command: a script passes them.
  seq -f 't%g' "$n" | awk '{ printf "%s\nEntry %05d\n", $0, NR }' >"$work/items-$n"
  cat >"$work/dialog-$n.sh" <<EOF2
mapfile -t items <'$work/items-$n'
exec dialog --menu Entries 22 70 16 "\${items[@]}"
EOF2
done

for n in 1000 10000; do
  echo
  echo "$n entries, $runs runs each"
  echo
  table_head 100
  # Enter takes z2brasko's focus to OK, the second presses it.
  timed_row "z2brasko ncurses SelectionBox" "$runs" "$z2 ncurses $work/menu-$n.zsl -f $work/log" \
    "Entry 00001" 100 "Entry 00101" "" "Enter Enter"
  timed_row "dialog --menu" "$runs" "bash $work/dialog-$n.sh" "Entry 00001" 100 "Entry 00101" "" Enter
done
