#!/usr/bin/env bash
# The bundled demo on its default front-ends, as the README's first command
# runs it: in a tmux pane (a terminal, no display) it asks on the curses
# screen, under Xvfb in a "Zarn" window; both end on keys with the name
# typed stored by the agent, and the machine's paths stay untouched.
# usage: demo_frontends_test.sh RUN.SH BUILD-DIR
set -u
source "$ZARN_TESTS_DIR/check.sh"
demo=${1:?run.sh}
build=${2:?build directory}
machine() {
  local p
  for p in /usr/local/lib/Zarn2 /usr/local/bin/z2gf /var/log/z2log; do
    [ -e "$p" ] || [ -L "$p" ] || { echo "$p absent"; continue; }
    find "$p" -printf '%p %y %m %s %l\n' | sort
    find "$p" -type f -exec sha256sum {} + | sort
  done
}
before=$(machine)
work=$(mktemp -d)

if command -v tmux >/dev/null; then
  TMUX_DIR=$work
  source "$ZARN_TESTS_DIR/tmux.sh"
  export LC_ALL=C.UTF-8
  tmux_start 80 24 "DISPLAY= '$demo' '$build'; echo \"demo status \$?\""
  if tmux_wait 'What is your name?' 30; then
    tmux_capture | head -1 | grep -q 'Zarn2' || fail "no title line"
    tmux_wait 'World___' 1 || fail "the name entry does not show the stored name"
    # Typed keys go beside the stored text: the cursor stands after it, and
    # Ctrl-A and Ctrl-K take it away; Tab goes to OK.
    tmux_keys C-a C-k Anna Tab Enter
    tmux_wait 'Hello, Anna!' || fail "no greeting dialog"
    tmux_keys Enter
    tmux_wait 'demo status 0' || fail "demo did not end well on curses"
    tmux_wait 'user="Anna"' 1 || fail "the name typed was not stored"
  else
    fail "the curses demo did not show its first dialog"
  fi
  tmux_kill
else
  echo "tmux missing: the curses run is skipped" >&2
fi

if command -v Xvfb >/dev/null && command -v xdotool >/dev/null; then
  cat >"$work/drive.sh" <<'DRIVE'
set -u
work=$1 demo=$2 build=$3
QT_XCB_GL_INTEGRATION=none "$demo" "$build" </dev/null >"$work/qt.out" 2>"$work/qt.err" &
pid=$!
zarn() {
  local w="" i
  for ((i = 0; i < 300; i++)); do
    w=$(xdotool search --onlyvisible --name '^Zarn$' 2>/dev/null | head -1)
    [ -n "$w" ] && [ "$w" != "${1:-}" ] && break
    w=""
    sleep 0.1
  done
  echo "$w"
}
first=$(zarn)
[ -n "$first" ] && echo first >>"$work/qt.seen"
xdotool windowfocus --sync "$first" 2>/dev/null
xdotool key --window "$first" ctrl+a
xdotool type --window "$first" Anna
# Return in the entry presses the dialog's default button, OK.
xdotool key --window "$first" Return
second=$(zarn "$first")
[ -n "$second" ] && echo second >>"$work/qt.seen"
xdotool windowfocus --sync "$second" 2>/dev/null
xdotool key --window "$second" space
timeout 30 tail --pid="$pid" -f /dev/null || kill "$pid"
wait "$pid"
DRIVE
  rc=0
  timeout 120 "$ZARN_TESTS_DIR/xvfb-session.sh" -- bash "$work/drive.sh" "$work" "$demo" "$build" || rc=$?
  expect_eq "qt demo: exit status" "$rc" 0
  expect_eq "qt demo: windows" "$(cat "$work/qt.seen" 2>/dev/null)" $'first\nsecond'
  grep -qF '"qt" front-end' "$work/qt.err" || fail "qt demo: not on the qt front-end"
  grep -qF 'user="Anna"' "$work/qt.out" || fail "qt demo: the name typed was not stored"
  grep -qF 'greeted Anna' "$work/qt.out" || fail "qt demo: no greeting logged"
else
  echo "Xvfb or xdotool missing: the qt run is skipped" >&2
fi

rm -rf "$work"
expect_eq "the machine's paths the demo uses" "$(machine)" "$before"
finish
