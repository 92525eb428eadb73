#!/usr/bin/env bash
# Rich text in z2brasko's text front-end beside dialog --textbox and
# whiptail --textbox on the same file, in the same tmux pane: time from the
# start to the first screen, and for 100 Down keys until the view shows the
# line they lead to; 1 KB (one screen: the floor of the start), 100 KB,
# 1 MB and 10 MB of 58-column lines, and 1 MB without blanks or line ends (wrapped
# hard by z2brasko into its 59-column pieces; a single line for the peers,
# which then have nothing to scroll).
# usage: bench/zui-curses/textbox.sh [BUILD-DIR] [RUNS]
# (FILES="1m 10m" picks some of the texts)
source "$(dirname "$0")/pane.sh"
source "$here/stopwatch.sh"
runs=${2:-10}

# Lines of 58 columns, "L" and the line number first, words after: with
# the line end read as a blank, z2brasko wraps them as they are in a view
# of 60 (it keeps a line's last two columns free at a blank, its last one
# at a hard cut).
lines() {
  awk -v n="$1" 'BEGIN {
    split("lorem ipsum dolor sit amet consectetur adipiscing elit sed do eiusmod tempor", w)
    for (i = 1; i <= n; i++) {
      s = sprintf("L%06d", i)
      for (k = i; length(s) < 58; k++) s = s " " w[k % 12 + 1]
      s = substr(s, 1, 58)
      if (substr(s, 58) == " ") s = substr(s, 1, 57) "x"
      print s
    }
  }'
}
lines 18 >"$work/1k.txt"
lines 1738 >"$work/100k.txt"
lines 17773 >"$work/1m.txt"
lines 177730 >"$work/10m.txt"
# 59-column pieces, "L" and the piece number first, end to end.
awk 'BEGIN { x = sprintf("%52s", ""); gsub(/ /, "x", x); for (i = 1; i <= 17773; i++) printf "L%06d%s", i, x }' \
  >"$work/1m-noblank.txt"

for f in 1k 100k 1m 10m 1m-noblank; do
  cat >"$work/$f.zsl" <<ZSL
{
    any d = UI(\`Dialog(\`VBox(\`RichText(\`Id(\`rt), ReadString("$work/$f.txt"), 60, 16),
        \`Pushbutton(\`Id(\`ok), "OK"))));
    UI(\`ShowDialog(d));
    UI(\`UserInput(d));
    return true;
}
ZSL
done

for f in ${FILES:-1k 100k 1m 10m 1m-noblank}; do
  echo
  echo "$f: $(wc -c <"$work/$f.txt") bytes, $runs runs each"
  echo
  table_head 100
  # The Down keys and the top line they lead to, not the one before.
  z2keys=(100 L000101 L000100)
  keys=("${z2keys[@]}")
  case $f in
  1k) z2keys=(0 "" "") keys=(0 "" "") ;;
  1m-noblank) keys=(0 "" "") ;;
  esac
  # Enter takes z2brasko's focus to OK, the second presses it.
  timed_row "z2brasko ncurses RichText" "$runs" "$z2 ncurses $work/$f.zsl -f $work/log" \
    L000001 "${z2keys[@]}" "Enter Enter"
  timed_row "dialog --textbox" "$runs" "dialog --textbox $work/$f.txt 22 78" L000001 "${keys[@]}" Enter
  # whiptail scrolls only with --scrolltext; Tab takes the focus to Ok.
  timed_row "whiptail --textbox" "$runs" "whiptail --scrolltext --textbox $work/$f.txt 22 78" \
    L000001 "${keys[@]}" "Tab Enter"
done
