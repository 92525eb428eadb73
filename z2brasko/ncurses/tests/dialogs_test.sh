#!/usr/bin/env bash
# Dialogs of z2brasko ncurses in a tmux pane: an unknown widget shown
# centred with its class name, the arrow keys moving the dialog up to the
# screen's edge, an unused key in the dialog's debug line, and the answers
# and debug groups of the dialog operations.
# usage: dialogs_test.sh Z2BRASKO
set -u
z2=$1
source "$(dirname "$0")/pane.sh" dialogs

# the line and column of TEXT on the pane, as "line column"
where() { tmux_capture | awk -v t="$1" '{ i = index($0, t); if (i) { print NR - 1, i - 1; exit } }'; }

tmux_start 80 24 "VA_ROVI_DBG='$dir/dbg' TERM=xterm '$z2' ncurses '$dir/dialogs.zsl' -f '$dir/log'"
if tmux_wait NCWidget; then
  # A 3 by 10 dialog (the frame around the 8 columns of the class name),
  # centred below the title line: the name at line 1 + 10 + 1, column 35 + 1.
  expect_eq "widget centred" "$(where NCWidget)" "12 36"
  tmux_keys Up
  for _ in $(seq 100); do [ "$(where NCWidget)" = "11 36" ] && break; sleep 0.05; done
  expect_eq "moved up" "$(where NCWidget)" "11 36"
  tmux_keys Left z
  for _ in $(seq 100); do grep -q 'Key: 122 z' "$dir/dbg" && break; sleep 0.05; done
  expect_eq "moved left" "$(where NCWidget)" "11 35"
  grep -q '^HandleInput NCDialog:: Key: 122 z$' "$dir/dbg" || fail "unused key not in the dialog's debug line"
fi
touch "$dir/go"
expect_eq "exit status" "$(tmux_status 20)" 0
expect_eq "answers" "$(cat "$dir/result" 2>/dev/null)" '[`Id(134702179), `Id(134702180), nil, nil, nil, nil]'
for line in 'Dialog+++++' 'Dialog (ZT_TERM)`Foo(`Id(`x))' 'Dialog Display' \
  'Dialog (ZT_TERM)`Id(134702179)' 'Dialog-----' 'Display Unknown widget Foo' \
  'UserInput Result: (ZT_VOID)nil' 'QueryWidget Which: (ZT_TERM)`Id(`nope)' \
  'QueryWidget Widget: ZWidget(nil)' 'ShowDialog (ZT_TERM)`Id(0)' 'PollInput-----'; do
  grep -qxF -- "$line" "$dir/dbg" || fail "debug line missing: $line"
done
finish
