#!/usr/bin/env bash
# The dialog stack of z2brasko ncurses in a tmux pane: a full-screen dialog
# (defaultsize) under a centred one in warning colours, the bottom dialog
# shown again, the null and void answers of the operations with their log
# lines, a dialog larger than the screen: the message, one key, the end
# of the program with the terminal restored and the error on standard error;
# and a dialog laid out again as the terminal is resized.
# usage: stack_test.sh Z2BRASKO
set -u
z2=$1
source "$(dirname "$0")/pane.sh" stack tooLarge
esc=$(printf '\033')

# line N (from 1) of the pane, plain or with its colours (-e)
line() { tmux_capture ${2:-} | sed -n "$1p"; }
# wait_line N TEXT: until line N of the pane is TEXT
wait_line() {
  for _ in $(seq 200); do [ "$(line "$1")" = "$2" ] && return 0; sleep 0.05; done
  fail "line $1 never became: $2"
  tmux_capture >&2
}
bar() { printf "%s%${2}s%s" "$1" '' "$3" | tr ' ' "${4:- }"; }

tmux_start 80 24 "VA_ROVI_DBG='$dir/dbg' TERM=xterm '$z2' ncurses '$dir/stack.zsl' -f '$dir/log'"
if tmux_wait NCWidget; then
  # The defaultsize dialog fills the screen below the title line; the small
  # one lies centred on it, framed in yellow on red (reversed while active).
  wait_line 2 "$(bar l 78 k q)"
  expect_eq "full dialog's last line" "$(line 24)" "$(bar m 78 j q)"
  expect_eq "full dialog's widget" "$(line 3)" "xNCWidget$(bar '' 70 x)"
  expect_eq "warning dialog centred" "$(line 13)" "x$(bar '' 34 '')xNCWidgetx$(bar '' 34 x)"
  case $(line 13 -e) in
    *"${esc}[33m${esc}[41m"*NCWidget* | *"${esc}[41m${esc}[33m"*NCWidget*) ;;
    *) fail "warning dialog not yellow on red: $(line 13 -e)" ;;
  esac
  expect_eq "red only on the warning dialog's lines" "$(tmux_capture -e | grep -c "$esc\[41m")" 3
fi
touch "$dir/go1"
# ShowDialog of the bottom dialog raises it over the other.
wait_line 13 "x$(bar '' 78 x)"
expect_eq "one widget left in sight" "$(tmux_capture | grep -c NCWidget)" 1
touch "$dir/go2"
expect_eq "exit status" "$(tmux_status 20)" 0
# Write shows void as nil: the log tells void from null, one line per null.
expect_eq "answers" "$(cat "$dir/result" 2>/dev/null)" \
  "[$(printf 'nil, %.0s' $(seq 15))true, false, nil, nil, nil]"
expect_eq "null answers logged" "$(sed -n 's/.*Cannot evaluate unknown term //p' "$dir/log")" \
  'CloseDialog(`Id(134702180))
ShowDialog(`Id(134702180))
HideDialog(`Id(134702180))
QueryDialog(`Id(134702180))
PollInput(`Id(134702180), true)
ShowDialog(`Foo(1))
ShowDialog(`Id(`name))
ShowDialog(`Id("134702181"))
ChangeWidget(`Id(`f), 7, `Id(134702179))
ChangeDialog(5, `Id(134702179))
Dialog(5)
Dialog()'
expect_eq "the bottom dialog shown twice" "$(grep -cxF 'ShowDialog (ZT_TERM)`Id(134702179)' "$dir/dbg")" 2
grep -qxF 'UserInput Result: (ZT_VOID)nil' "$dir/dbg" || fail "no void wait on the closed dialog"

# Labels of 120 columns on 80 are cut to the 78 inside the dialog's frame.
# Then a dialog of 30 lines on 23 (an unframed box of 30 plain widgets in
# the dialog frame: 32 by 10): the message, one key, then the operation
# ends with the layer's error in the log, the script goes on with void,
# and the terminal is as it was.
tmux_kill
rm -f "$dir/result"
tmux_start 80 24 "a=\$(stty -g); TERM=xterm '$z2' ncurses '$dir/tooLarge.zsl' -f '$dir/log2' 2>'$dir/err'; rc=\$?; [ \"\$(stty -g)\" = \"\$a\" ] && echo MODES=same; (exit \$rc)"
long=$(printf 'L123456789%.0s' $(seq 12))
if tmux_wait '[OK]'; then
  expect_eq "check box cut" "$(tmux_capture | grep -F -m1 '[ ]')" "x[ ]${long:0:75}x"
  expect_eq "entry label cut" "$(tmux_capture | grep -F -m1 "x${long:0:78}x")" "x${long:0:78}x"
  tmux_keys Tab Tab Enter
fi
if tmux_wait unable; then
  expect_eq "message" "$(tmux_capture | sed -n '4,9p' | cut -c3-30 | sed 's/ *$//')" \
    'unable to layout dialog
have 23x80
need 32x10

any key: the script goes on
without it'
  tmux_keys x
fi
expect_eq "exit status" "$(tmux_status 20)" 0
tmux_capture | grep -q '^MODES=same$' || fail "terminal modes changed"
expect_eq "screen left" "$(tmux_capture | grep -c -e unable -e Zarn2)" 0
expect_eq "answers" "$(cat "$dir/result" 2>/dev/null)" '[`Id(`ok), nil]'
grep -qF 'NCursesWindow: Cannot construct window' "$dir/log2" || fail "error not logged"

# A resized terminal: the dialog is centred again and the new area painted;
# on 20x8 it cannot be shown (its long label wrapped to the 18 columns there
# are, it needs 10 lines) and the message, fitted to the screen, says so
# until the terminal is large enough again; Ctrl-L draws it all again.
cat >"$dir/resize.zsl" <<ZSL
{
    any d = UI(\`Dialog(\`VBox(\`Label("Waiting for a resize"), \`Label("a"), \`Label("b"),
        \`Label("c"), \`Label("d"), \`Label("e"), \`Pushbutton(\`Id(\`ok), "OK"))));
    UI(\`ShowDialog(d));
    Write("$dir/result", UI(\`UserInput(d)));
    return true;
}
ZSL
# the column of TEXT on the pane
column_of() { tmux_capture | awk -v t="$1" '{ i = index($0, t); if (i) { print i - 1; exit } }'; }
# wait_column TEXT COLUMN: until TEXT shows at COLUMN
wait_column() {
  for _ in $(seq 200); do [ "$(column_of "$1")" = "$2" ] && return 0; sleep 0.05; done
  fail "'$1' never at column $2 (at '$(column_of "$1")')"
  tmux_capture >&2
}
resize() { tmux_cmd resize-window -t t -x "$1" -y "$2"; }
tmux_kill
rm -f "$dir/result"
tmux_start 80 24 "TERM=xterm '$z2' ncurses '$dir/resize.zsl' -f '$dir/log3'"
if tmux_wait '[OK]'; then
  wait_column 'Waiting for a resize' 30
  resize 100 30
  wait_column 'Waiting for a resize' 40
  wait_column Zarn2 48
  expect_eq "grown area painted" "$(line 30)" "$(bar '' 100 '' a)"
  resize 20 8
  tmux_wait 'resize to go on' || fail "no message on a screen too small"
  expect_eq "message fitted to 20x8" "$(tmux_capture | sed -n '2,7p' | cut -c2-20 | sed 's/ *$//')" \
    'unable to layout
dialog
have 7x20
need 10x20

resize to go on'
  resize 80 24
  wait_column 'Waiting for a resize' 30
  tmux_capture | grep -q unable && fail "the message stays after the dialog fits again"
  tmux_keys C-l
  wait_column 'Waiting for a resize' 30
  tmux_keys Enter
fi
expect_eq "resized: exit status" "$(tmux_status 20)" 0
expect_eq "resized: answer" "$(cat "$dir/result" 2>/dev/null)" '`Id(`ok)'

# A script that only changes a progress bar, never waiting for a key, has
# its dialog laid out for a resized terminal at its next change.
cat >"$dir/busy.zsl" <<ZSL
{
    any d = UI(\`Dialog(\`VBox(\`ProgressBar(\`Id(\`bar), "Working on it", 100000))));
    UI(\`ShowDialog(d));
    integer i = 0;
    while (i < 3000 && ReadString("$dir/go") == nil) {
        i = i + 1;
        UI(\`ChangeWidget(d, \`Id(\`bar), i));
        sleep(5);
    }
    return true;
}
ZSL
tmux_kill
rm -f "$dir/go"
tmux_start 80 24 "TERM=xterm '$z2' ncurses '$dir/busy.zsl' -f '$dir/log4'"
# (the label field shows its blanks as "?")
if tmux_wait Working; then
  start=$(column_of Working)
  resize 100 30
  wait_column Working $((start + 10))
else
  fail "no busy dialog"
fi
touch "$dir/go"
expect_eq "busy: exit status" "$(tmux_status 20)" 0

# A dialog hidden while the terminal is resized (and another one laid out
# again) is centred on the new size when it is shown again.
cat >"$dir/hidden.zsl" <<ZSL
{
    any d = UI(\`Dialog(\`VBox(\`Label("Hidden one"), \`Pushbutton(\`Id(\`ok), "OK"))));
    UI(\`ShowDialog(d));
    UI(\`HideDialog(d));
    any e = UI(\`Dialog(\`VBox(\`Label("In front"), \`Pushbutton(\`Id(\`go), "Go"))));
    UI(\`ShowDialog(e));
    UI(\`UserInput(e));
    UI(\`CloseDialog(e));
    UI(\`ShowDialog(d));
    return UI(\`UserInput(d));
}
ZSL
tmux_kill
tmux_start 80 24 "TERM=xterm '$z2' ncurses '$dir/hidden.zsl' -f '$dir/log5'"
if tmux_wait 'In front'; then
  resize 100 30
  wait_column 'In front' 46
  tmux_keys Enter
  wait_column 'Hidden one' 45
  tmux_keys Enter
fi
expect_eq "hidden: exit status" "$(tmux_status 20)" 0
finish
