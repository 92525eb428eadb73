#!/usr/bin/env bash
# The toolkit on a real X display (Xvfb with mwm): a message box answered
# with Return, keypad Enter and Escape through xdotool, the file dialog
# and the one-line query driven by keys, then the dialog, message-box and
# focus-stack cases of the GoogleTest program on xcb.
set -euo pipefail
probe=$1
tests=$2

if [ -z "${DISPLAY:-}" ] || [ "${ZARN_IN_XVFB:-}" != 1 ]; then
  export ZARN_IN_XVFB=1
  exec bash "$ZARN_TESTS_DIR/xvfb-session.sh" --wm -- bash "$0" "$@"
fi
source "$ZARN_TESTS_DIR/check.sh"
source "$ZARN_TESTS_DIR/xlib.sh"
command -v xdotool >/dev/null || { echo "xdotool missing" >&2; exit 77; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME=$work XDG_RUNTIME_DIR=$work QT_QPA_PLATFORM=xcb

# wait_focus WINDOW: until the keyboard focus is on the window.
wait_focus() {
  local i
  for ((i = 0; i < 200 * ${ZARN_WAIT_SCALE:-1}; i++)); do
    [ "$(xdotool getwindowfocus 2>/dev/null)" = "$1" ] && return 0
    sleep 0.05
  done
  return 1
}

for pair in Return:1 KP_Enter:1 Escape:0; do
  key=${pair%:*}
  "$probe" msgbox "Answer me" >"$work/out" 2>"$work/err" &
  pid=$!
  if id=$(x_wait_window Message 20) && wait_focus "$id"; then
    xdotool key "$key"
  else
    fail "$key: the message box did not take the focus"
    kill "$pid"
  fi
  wait "$pid" || true
  expect_eq "$key answers" "$(cat "$work/out")" "${pair#*:}"
done

# The file dialog by keyboard: it opens on the file list; Down, Return.
mkdir -p "$work/tree"
touch "$work/tree/a.txt" "$work/tree/b.log"
"$probe" open "$work/tree" "" "*" >"$work/out" 2>"$work/err" &
pid=$!
if id=$(x_wait_window Open 20) && wait_focus "$id"; then
  xdotool key Down Return
else
  fail "the file dialog did not take the focus"
  kill "$pid"
fi
wait "$pid" || true
expect_eq "file chosen by keys" "$(cat "$work/out")" "[$work/tree/b.log]"

# The one-line query by keyboard: typed text and Return accept, Escape
# rejects; the defaults value of its tag is expanded into the field.
printf 'greeting = hello $who\nwho = world\n' >"$work/defaults"
for pair in "Return:1 [hello world, again]" "Escape:0 [hello world]"; do
  key=${pair%%:*}
  "$probe" query -d "$work/defaults" greeting >"$work/out" 2>"$work/err" &
  pid=$!
  if id=$(x_wait_window Query 20) && wait_focus "$id"; then
    [ "$key" = Return ] && xdotool key End && xdotool type ', again'
    xdotool key "$key"
  else
    fail "$key: the query did not take the focus"
    kill "$pid"
  fi
  wait "$pid" || true
  expect_eq "query $key" "$(cat "$work/out")" "${pair#*:}"
done

"$tests" --gtest_brief=1 --gtest_filter='Dialog.*:MessageBox.*:FocusStack.*' >"$work/gtest" 2>&1 ||
  { cat "$work/gtest" >&2; fail "dialog cases on xcb"; }
finish
