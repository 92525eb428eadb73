#!/usr/bin/env bash
# z2brasko qt under its own Xvfb without a window manager, driven by real
# key presses and clicks: the default and cancel keys across dialogs, a
# click between two polls, a notifying selection box, and a dialog with
# every widget kind, whose screen shot is kept in SHOT-DIR.
# usage: widgets-session_test.sh Z2BRASKO SHOT-DIR
set -euo pipefail
source "$ZARN_TESTS_DIR/check.sh"
z2=$1 shots=$2
mkdir -p "$shots"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
sed "s|DIR|$work|g; s|SHOTS|$shots|g" "$(dirname "$0")/widgets-session.zsl" >"$work/session.zsl"

source "$(dirname "$0")/qt-session-lib.sh"

# visible_zarn: the window id of the newest visible dialog.
visible_zarn() {
  for _ in $(seq 1 200); do
    id=$(xdotool search --onlyvisible --name '^Zarn$' 2>/dev/null | tail -n1) || true
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.05
  done
  return 1
}

session() {
  XDG_RUNTIME_DIR="$work" HOME="$work" XDG_CACHE_HOME="$work" XDG_CONFIG_HOME="$work" \
    QT_XCB_GL_INTEGRATION=none \
    "$z2" qt "$work/session.zsl" -f "$work/log" -no-wm >"$work/out" 2>"$work/err" &
  local pid=$!
  wait_file "$work/ready-1" "$pid" && xdotool key Return
  wait_file "$work/ready-2" "$pid" && xdotool key Escape
  if wait_file "$work/ready-3" "$pid"; then
    local before after
    before=$(xdotool search --onlyvisible --name '^Zarn$' | wc -l)
    xdotool key Escape
    sleep 0.2
    after=$(xdotool search --onlyvisible --name '^Zarn$' | wc -l)
    expect_eq "windows after Escape without cancel button" "$after" "$before"
    xdotool key Return
  fi
  if wait_file "$work/ready-4" "$pid"; then
    local id
    id=$(visible_zarn) && eval "$(xdotool getwindowgeometry --shell "$id")" &&
      xdotool mousemove --window "$id" $((WIDTH / 2)) $((HEIGHT / 2)) click 1
  fi
  wait_file "$work/ready-5" "$pid" && xdotool key Up
  wait_file "$work/ready-6" "$pid" && xdotool key Escape
  local rc=0
  timeout 30 tail --pid="$pid" -f /dev/null || { kill "$pid"; fail "z2brasko did not end"; }
  wait "$pid" || rc=$?
  expect_eq "exit status" "$rc" 0
  [ "$rc" = 0 ] || cat "$work/err" >&2
}
export -f session wait_file visible_zarn fail expect_eq
export work z2 failures
"$ZARN_TESTS_DIR/xvfb-session.sh" -- bash -c 'source "$ZARN_TESTS_DIR/check.sh"; session; exit $failures' ||
  fail "session"

expect_eq "results" "$(cat "$work/result" 2>/dev/null)" \
  '[`Id(`go), `Id(`cancel), `Id(`go), `Id(`click), `Id(`a), 100, 20, 1024, [false, `Id(`r3), nil], `Id(`z), ["0"], `Id(`no)]'
shot=$(file -b "$shots/every-widget.png" 2>/dev/null || true)
case "$shot" in
  "PNG image data, "*) ;;
  *) fail "screen shot of the dialog with every widget kind: $shot" ;;
esac
finish
