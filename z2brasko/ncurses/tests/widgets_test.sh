#!/usr/bin/env bash
# The widgets of z2brasko ncurses in a tmux pane, driven by keys: push
# buttons, check boxes and radio groups, text and password entries, the
# progress bar, a container borrowing another dialog's widgets, and the
# selection and list boxes, and rich text.
# usage: widgets_test.sh Z2BRASKO
set -u
z2=$1
source "$(dirname "$0")/pane.sh" buttons entries changes enabling bar container lists richtext
# UTF-8 both in the pane and in the program.
export LC_ALL=C.UTF-8

# (a second argument: the pane's lines)
run() { tmux_start 80 "${2:-24}" "VA_ROVI_DBG='$dir/dbg.$1' TERM=xterm '$z2' ncurses '$dir/$1.zsl' -f '$dir/log.$1'"; }
# the line of the pane that shows TEXT
line_of() { tmux_capture | grep -F -- "$1" | head -1; }
# the column of TEXT on the pane
column_of() { tmux_capture | awk -v t="$1" '{ i = index($0, t); if (i) { print i - 1; exit } }'; }
finished() {
  expect_eq "$1: exit status" "$(tmux_status 20)" 0
  expect_eq "$1: answers" "$(cat "$dir/result" 2>/dev/null)" "$2"
  rm -f "$dir/result"
  tmux_kill
}

# Buttons.  A 32-column dialog centred on 80 columns: the OK button between
# two stretch boxes starts 13 columns into the 30 inside the frame; the long
# label is cut to 28 characters; disabled widgets show "<" marks and the
# focus passes them by (a stop on one would shift every later key).
run buttons
if tmux_wait '[End]'; then
  expect_eq "OK between stretches" "$(column_of '[OK]')" 38
  tmux_wait '[0123456789012345678901234567]' 1 || fail "long label not cut to 28"
  tmux_wait '<Off>' 1 || fail "disabled push button not drawn with <>"
  tmux_wait '<x>Fixed' 1 || fail "disabled check box not drawn with <x>"
  # Keys typed ahead of a return are dropped: the next ones wait for the
  # script's second wait.
  tmux_keys Space
  for _ in $(seq 200); do [ -e "$dir/first" ] && break; sleep 0.05; done
  tmux_keys Tab Tab Enter
  tmux_wait '[X]Check' || fail "Enter did not check the box"
  # The focus stays on the check box: Enter toggles it again, twice.
  tmux_keys Enter
  tmux_wait '[ ]Check' || fail "the second Enter did not reach the check box"
  tmux_keys Enter Tab Tab Space
  tmux_wait '( )A1(X)A2' || fail "A2 did not take A1's check"
  tmux_wait '(X)B1( )B2' 1 || fail "the other box's group changed"
  tmux_keys Tab Tab Tab Space
  tmux_wait '(X)C1' || fail "C1 not checked"
  tmux_wait '( )C2' 1 || fail "C2 of the dialog's group still checked"
  tmux_keys Tab Tab Tab Enter
fi
finished buttons '[`Id(`ok), `Id(`end), true, true, `Id(`a2), `Id(`b1), false, true, false, false]'

# Entries.  Typed keys go to the form field with the focus; Enter moves on.
run entries
if tmux_wait '[OK]'; then
  tmux_wait 'Müller______________' 1 || fail "UTF-8 initial text not shown"
  tmux_wait 'pre_______' 1 || fail "text set before showing not shown"
  tmux_wait 'Tab?here' 1 || fail "tab in a label not shown as ?"
  # Shown as "?", a control character is given back as it was.
  tmux_wait 'a?b___' 1 || fail "tab in a text not shown as ?"
  # Ctrl-E goes to the end of the text; two trailing blanks are typed.
  tmux_keys C-e ' ' 'ä' ' ' ' ' Tab 123456789 Enter
  # The text set before showing stays: the keys go after it.
  tmux_keys C-e abcdefghijabcdefghijabcdefghijklmno Tab hunter2 Tab Tab
  tmux_wait 'Müller_ä' 1 || fail "typed UTF-8 not shown"
  tmux_wait '12345678' 1 || fail "static field"
  tmux_capture | grep -q 123456789 && fail "a static 8-column field took a ninth character"
  tmux_capture | grep -q hunter2 && fail "the password is shown"
  # the scrolling field shows the last ten columns of its 30
  tmux_wait 'hijabcdefg' 1 || fail "scrolling field not scrolled"
  tmux_keys Enter
fi
# The text form of strings writes bytes above 127 in octal.
finished entries '[`Id(`ok), "M\303\274ller \303\244", "12345678", "preabcdefghijabcdefghijabcdefg", "hunter2", "a\tb", "fixed"]'
if grep -q -e hunter2 -e 'changed secret' -e 'mapped secret' "$dir/dbg.entries"; then
  fail "a password reached the debug file"
fi
grep -qF 'QueryWidget Result: (ZT_STRING)"***"' "$dir/dbg.entries" || fail "no masked QueryWidget line"
grep -qF '`Id(`pw):"***"' "$dir/dbg.entries" || fail "no masked QueryDialog line"
grep -qF '"M\303\274ller \303\244"' "$dir/dbg.entries" || fail "the other entry's value masked too"

# Entries of a shown dialog changed by the script: each new text is on the
# screen before a key is typed, and typing goes on after it.
run changes
if tmux_wait '[OK]'; then
  for _ in $(seq 200); do [ -e "$dir/first" ] && break; sleep 0.05; done
  # (the field's pad character stands for every blank)
  for shown in 'new_value___' 'filled___' 'from_map___' 'a?b___'; do
    tmux_wait "$shown" || fail "the changed text '$shown' is not on the screen"
  done
  tmux_capture | grep -q -e old -e before -e abc && fail "an old text or the password is shown"
  # The cursor stands after a text set; Home and End (as an xterm sends
  # them) go to the start and the end of the text, not to other fields.
  tmux_keys Z Tab
  tmux_keys -l $'\eOH'
  tmux_keys A Tab Tab
  tmux_keys -l $'\eOH'
  tmux_keys -l $'\eOF'
  tmux_keys Z Tab Tab Enter
fi
finished changes '[`Id(`ok), "new valueZ", "Afilled", "from map", "abcZ", "a\tb"]'
grep -q "form library error" "$dir/log.changes" && fail "a change of a shown entry was refused"

# Entries disabled and enabled again: shown, in a box and before the
# dialog is first shown; while disabled the focus passes them by.  An entry
# that starts with a text keeps it when the first key goes to its start.
run enabling
if tmux_wait '[OK]'; then
  tmux_keys Tab Enter
  for _ in $(seq 200); do [ -e "$dir/first" ] && break; sleep 0.05; done
  tmux_keys Tab C-e 1 Tab b Tab 'http://' Tab
  tmux_wait 'http://proxy.example' || fail "the initial text was lost to the first key"
  tmux_keys Enter
fi
finished enabling '[`Id(`ok), `Id(`ok), "x1", "b", "http://proxy.example"]'

# The bar: 10 cells (the checkerboard shows as "a" in the pane) on
# underscores, each change on the screen while nothing waits for input.
bar_after() {
  local want=$1 i
  for ((i = 0; i < 200; i++)); do
    [ "$(line_of "$want")" != "" ] && return 0
    sleep 0.05
  done
  fail "bar $want not shown"
  tmux_capture >&2
}
run bar
if tmux_wait 'Copying?fi'; then
  bar_after 'xaaaaa_____x'; touch "$dir/go1"
  bar_after 'xaaaaaaaaa_x'; touch "$dir/go2"
  bar_after 'xaaaaaaaaaax'; touch "$dir/go3"
  bar_after 'x__________x'; touch "$dir/go4"
fi
finished bar 0

# The container.
run container
if tmux_wait 'Own child'; then
  tmux_keys Enter
  tmux_wait 'Lent label' || fail "borrowed widgets not shown"
  tmux_capture | grep -q 'Own child' && fail "the container's own child still shown"
  tmux_keys Enter
  for _ in $(seq 100); do tmux_capture | grep -q 'Lent label' || break; sleep 0.05; done
  tmux_capture | grep -q 'Lent label' && fail "borrowed widgets not given back"
  tmux_keys Enter
  for _ in $(seq 200); do [ -e "$dir/top" ] && break; sleep 0.05; done
  tmux_keys Enter
fi
finished container '[`Id(`ok), `Id(`lent), nil, `Id(`ok), `Id(`ok)]'

# Lists.  A box 9 columns wide (its widest label, "Nothing", and the frame)
# cuts its entries to 6; the list box of 3 rows notifies on a moved cursor.
run lists
if tmux_wait '[OK]'; then
  tmux_wait 'x----' 1 || fail "the empty box does not show ---"
  tmux_keys Down
  for _ in $(seq 200); do [ -e "$dir/first" ] && break; sleep 0.05; done
  # Set from the script, the last entry comes into view with the page
  # before it; an id that matches nothing changed nothing.
  tmux_wait 'Elderb' || fail "the entry set is not in view"
  tmux_capture | grep -q Elderbe && fail "the entry is not cut to the box"
  tmux_capture | grep -q Apple && fail "the view did not scroll"
  # Space and Enter toggle, and the mark beside the entry under the cursor
  # shows it at once; the empty box is passed by on the way to OK.
  tmux_keys Tab
  tmux_wait 'xx X     xx' || fail "the entry under the cursor is marked before it is toggled"
  tmux_keys Space
  tmux_wait 'xx-X     xx' || fail "the toggled entry is not drawn toggled"
  tmux_keys Down Down Enter
  tmux_wait 'xx-Z     xx' || fail "the entry toggled by Enter is not drawn toggled"
  tmux_keys Tab Enter
fi
finished lists '["Date", `Id(`ok), "Elderberry and more", [`Id(`x), `Id(`y), "Z"], nil, true, false]'

# Lists of more entries than a curses menu holds: the first entry shows,
# End (as an xterm sends it: tmux would send another key) brings the last
# one into view, and the answers name it.
end=$'\eOF'
for n in 32767 32768 100000; do
  awk -v n="$n" -v dir="$dir" 'BEGIN {
    printf "{\n    any d = UI(`Dialog(`VBox(`MultiSelectionBox(`Id(`multi), \"Many\", 5, 20, ["
    for (i = 1; i <= n; i++) printf "%s`Item(`Id(`m%d), \"Entry %06d\")", (i > 1 ? "," : ""), i, i
    printf "]),\n    `SelectionBox(`Id(`list), \"One\", 5, 20, ["
    for (i = 1; i <= n; i++) printf "%s`Item(`Id(`l%d), \"Entry %06d\")", (i > 1 ? "," : ""), i, i
    printf "]), `Pushbutton(`Id(`ok), \"OK\"))));\n"
    printf "    UI(`ShowDialog(d));\n    any answer = UI(`UserInput(d));\n"
    printf "    Write(\"%s/result\", [answer, UI(`QueryWidget(d, `Id(`multi))), UI(`QueryWidget(d, `Id(`list)))]);\n", dir
    printf "    return true;\n}\n"
  }' >"$dir/many.zsl"
  run many
  last=$(printf 'Entry %06d' "$n")
  if tmux_wait '[OK]' 60; then
    expect_eq "$n: the first entry in both boxes" "$(tmux_capture | grep -c 'Entry 000001')" 2
    tmux_keys -l "$end"
    tmux_wait "$last" || fail "$n: End does not show the last entry"
    tmux_keys Enter Tab
    tmux_keys -l "$end"
    tmux_keys Enter Enter
  fi
  finished "$n entries" "[\`Id(\`ok), [\`Id(\`m$n)], \`Id(\`l$n)]"
done

# Lists longer than the rows the curses menu holds, 5 rows shown: every
# key, the typed-text search and a change from the script reach the whole
# list whatever page is shown, and the toggles made on other pages stay.
# A few entries are named to be found; "End" and "Home" stand for the keys
# as an xterm sends them.  Each row: the box, the entries the script makes
# current after showing (0: none), the keys, the entry under the cursor
# then, and the answers (after one more Space in the multi box; a box
# that notifies answers at the first move; a tall one shows 390 rows).
paging_run() {
  awk -v kind="$1" -v change="$2" -v dir="$dir" 'BEGIN {
    split("3 Kale 1023 Bravo 1500 Kiwi 2000 Zebra 2600 Kumquat", named, " ")
    for (k = 1; k < 10; k += 2) name[named[k]] = named[k + 1]
    p = kind == "multi" ? "m" : "l"
    box = kind == "multi" ? "MultiSelectionBox(" : kind == "notify" ? "SelectionBox(.notify, " : "SelectionBox("
    printf "{\n    any d = UI(`Dialog(`VBox(`%s`Id(`box), \"Long\", %d, 20, [", box, kind == "tall" ? 390 : 5
    for (i = 1; i <= 3000; i++)
      printf "%s`Item(`Id(`%s%d), \"%s\")", (i > 1 ? "," : ""), p, i,
        (i in name) ? name[i] : sprintf("Entry %04d", i)
    printf "]), `Pushbutton(`Id(`ok), \"OK\"))));\n    UI(`ShowDialog(d));\n"
    n = split(change, changes, ",")
    for (k = 1; k <= n; k++)
      if (changes[k] > 0) printf "    UI(`ChangeWidget(d, `Id(`box), `Id(`l%d)));\n", changes[k]
    printf "    any answer = UI(`UserInput(d));\n"
    printf "    Write(\"%s/result\", [answer, UI(`QueryWidget(d, `Id(`box)))]);\n    return true;\n}\n", dir
  }' >"$dir/paging.zsl"
  if [ "$1" = tall ]; then run paging 400; else run paging; fi
}
while IFS='|' read -r kind change keys under answer; do
  paging_run "$kind" "$change"
  if tmux_wait '[OK]' 20; then
    for key in $keys; do
      case "$key" in
        End) tmux_keys -l $'\eOF' ;;
        Home) tmux_keys -l $'\eOH' ;;
        *) tmux_keys "$key" ;;
      esac
    done
    # A box that notifies ends the wait at the first move.
    [ "$kind" = notify ] || tmux_wait_cursor "$under" || fail "$kind [$keys]: the cursor is not on '$under'"
    [ "$kind" = multi ] && tmux_keys Space
    [ "$kind" = notify ] || tmux_keys Tab Enter
  fi
  finished "$kind [$keys]" "$answer"
done <<'EOF'
multi|0|z|Zebra|[`Id(`ok), [`Id(`m2000)]]
multi|0|z Down k|Kumquat|[`Id(`ok), [`Id(`m2600)]]
multi|0|End k|Kale|[`Id(`ok), [`Id(`m3)]]
multi|0|k C-a|Kiwi|[`Id(`ok), [`Id(`m1500)]]
multi|0|k C-e|Kumquat|[`Id(`ok), [`Id(`m2600)]]
multi|0|b Down Down|Entry 1025|[`Id(`ok), [`Id(`m1025)]]
multi|0|b Down Down Up Up Up|Entry 1022|[`Id(`ok), [`Id(`m1022)]]
multi|0|b NPage|Entry 1028|[`Id(`ok), [`Id(`m1028)]]
multi|0|b Up Up Up Up NPage|Entry 1024|[`Id(`ok), [`Id(`m1024)]]
multi|0|b Up Up Up Up NPage NPage|Entry 1029|[`Id(`ok), [`Id(`m1029)]]
multi|0|b NPage NPage PPage Up|Entry 1027|[`Id(`ok), [`Id(`m1027)]]
multi|0|End PPage PPage|Entry 2990|[`Id(`ok), [`Id(`m2990)]]
multi|0|End Home|Entry 0001|[`Id(`ok), [`Id(`m1)]]
multi|0|z Space End Space Home|Entry 0001|[`Id(`ok), [`Id(`m1), `Id(`m2000), `Id(`m3000)]]
multi|0|z Space End Space Home Space z|Zebra|[`Id(`ok), [`Id(`m1), `Id(`m3000)]]
list|0|z|Zebra|[`Id(`ok), `Id(`l2000)]
list|0|End k|Kale|[`Id(`ok), `Id(`l3)]
list|0|k C-a|Kiwi|[`Id(`ok), `Id(`l1500)]
list|0|b Down Down|Entry 1025|[`Id(`ok), `Id(`l1025)]
list|0|b NPage|Entry 1028|[`Id(`ok), `Id(`l1028)]
list|0|b Up Up Up Up NPage|Entry 1024|[`Id(`ok), `Id(`l1024)]
list|0|End PPage PPage|Entry 2990|[`Id(`ok), `Id(`l2990)]
list|2500||Entry 2500|[`Id(`ok), `Id(`l2500)]
list|2500|Up|Entry 2499|[`Id(`ok), `Id(`l2499)]
list|2500,40||Entry 0040|[`Id(`ok), `Id(`l40)]
list|2500,40|Up|Entry 0039|[`Id(`ok), `Id(`l39)]
list|2500,2400||Entry 2400|[`Id(`ok), `Id(`l2400)]
list|2500,2400|PPage|Entry 2395|[`Id(`ok), `Id(`l2395)]
tall|0|z NPage NPage NPage PPage|Entry 2610|[`Id(`ok), `Id(`l2610)]
notify|0|z|Zebra|[`Id(`l2000), `Id(`l2000)]
notify|0|End|Entry 3000|[`Id(`l3000), `Id(`l3000)]
EOF

# Rich text, stretched to the box's 20 columns: the view's first line is
# the pane's eighth.
view_is() {
  local i
  for ((i = 0; i < 100; i++)); do
    tmux_capture | sed -n 8p | grep -qF -- "xx$1 " && return 0
    sleep 0.05
  done
  fail "$2: the view starts with '$(tmux_capture | sed -n 8p)'"
}
run richtext
if tmux_wait 'line 5'; then
  tmux_capture | grep -q 'line 6' && fail "more than 5 lines in the view"
  # wrapped at a blank before column 19; the tags take no column
  tmux_wait 'xxWrapped text of     xx' 1 || fail "rich text not wrapped"
  tmux_wait 'xxseveral words here  xx' 1 || fail "rich text not wrapped"
  tmux_keys Up Left Right
  view_is 'line 1' "scrolled above the top"
  for _ in $(seq 17); do tmux_keys Down; done
  # 21 pad lines in a view of 5: the view stops at line 17
  view_is 'line 17' "not at the last full page"
  # A page is the view's 5 lines; Home and End as an xterm sends them.
  tmux_keys PPage
  view_is 'line 12' "PageUp"
  tmux_keys -l $'\eOH'
  view_is 'line 1' "Home"
  tmux_keys NPage
  view_is 'line 6' "PageDown"
  tmux_keys -l $'\eOF'
  view_is 'line 17' "End"
  # Enter is no key of the rich texts: the dialog moves the focus to OK.
  tmux_keys Enter Enter Enter
  for _ in $(seq 200); do [ -e "$dir/first" ] && break; sleep 0.05; done
  view_is 'new' "the new text not shown from its top"
  tmux_keys Enter
fi
finished richtext '[`Id(`ok), `Id(`ok)]'
finish
