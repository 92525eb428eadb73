#!/usr/bin/env bash
# The panel test of "ncurses -t" in a tmux pane: hiding and showing panel
# B, the letters and toggles written by keys, the stack dump in the debug
# file, q ending with status 0, and a move off the screen ending through
# the panel layer's error with the terminal restored.
# usage: paneltest_test.sh DRIVER
set -u
driver=$1
source "$(dirname "$0")/pane.sh"

tmux_start 80 24 "VA_ROVI_DBG='$dir/dbg' TERM=xterm '$driver'"
if tmux_wait std1; then
  tmux_wait 'std' 1 || fail "no panel B"
  # Pane line n + 2 (1-based) is line n below the title line; A starts at
# line 1, column 1, B at line 6, column 6, S at line 3, column 3 of B.
  tmux_keys h h
  for _ in $(seq 100); do tmux_capture | grep -q 'qstdq' || break; sleep 0.05; done
  tmux_capture | grep -q 'qstdq' && fail "h did not hide panel B"
  tmux_keys s w w 1 2 4
  for _ in $(seq 100); do [ "$(grep -c '^run Key' "$dir/dbg")" -ge 7 ] && break; sleep 0.05; done
  # The second w wrote c at line 1, column 1 of S; keys 1 and 2 wrote a
  # and A at lines 4 and 5 of B, key 4 a at line 4 of A.
  tmux_capture | grep -q 'qstdq' || fail "s did not show panel B again"
  expect_eq "letter" "$(tmux_capture | sed -n 12p | cut -c11)" c
  expect_eq "key 1" "$(tmux_capture | sed -n 12p | cut -c7)" a
  expect_eq "key 2" "$(tmux_capture | sed -n 13p | cut -c7)" A
  expect_eq "key 4" "$(tmux_capture | sed -n 7p | cut -c2)" a
  tmux_keys q
fi
expect_eq "q: exit status" "$(tmux_status 20)" 0
for line in '--Pstack-----' 'stdscr (none)' '--' '-------------'; do
  grep -qxF -- "$line" "$dir/dbg" || fail "dump line missing: $line"
done
grep -qE '^ b  1 0x[0-9a-f]+ P\[ 0\]    \(a P\[ 1\]     b \(null\)   \) \{\}$' "$dir/dbg" ||
  fail "no dump line of A"
grep -qE '^ t  2 0x[0-9a-f]+ P\[ 1\]    \(a \(null\)    b P\[ 0\]    \) \{ P\[ 0\]    \}$' "$dir/dbg" ||
  fail "no dump line of B obscuring A"
tmux_kill

# Up from line 6 six times reaches the top; the seventh move is refused.
tmux_start 80 24 "a=\$(stty -g); TERM=xterm '$driver' 2>'$dir/err'; rc=\$?; [ \"\$(stty -g)\" = \"\$a\" ] && echo MODES=same; (exit \$rc)"
if tmux_wait std1; then
  tmux_keys Up Up Up Up Up Up Up
fi
status=$(tmux_status 20)
[ "$status" != 0 ] || fail "a move off the screen did not end the program"
tmux_wait MODES=same 5 || fail "terminal modes not restored"
grep -qF 'NCursesPanel: panel library error' "$dir/err" || fail "no layer error: $(cat "$dir/err")"
finish
