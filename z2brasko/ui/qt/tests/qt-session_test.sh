#!/usr/bin/env bash
# z2brasko qt under its own Xvfb without a window manager: dialog numbers,
# screen shots, the language builtins, a wait ended and a poll answered by
# the window's close request, dialogs embedded by ControlWidget, and floats
# written while Qt runs in a locale with a decimal comma.
# usage: qt-session_test.sh Z2BRASKO SEND-CLOSE
set -euo pipefail
source "$ZARN_TESTS_DIR/check.sh"
z2=$1 sendclose=$2
command -v localedef >/dev/null || { echo "localedef missing" >&2; exit 77; }
[ -e /usr/share/i18n/locales/de_DE ] || { echo "de_DE locale source missing" >&2; exit 77; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/locales"
localedef -i de_DE -f UTF-8 "$work/locales/de_DE.UTF-8" >/dev/null 2>&1 || true
[ -d "$work/locales/de_DE.UTF-8" ] || { echo "localedef failed" >&2; exit 77; }
sed "s|DIR|$work|g" "$(dirname "$0")/qt-session.zsl" >"$work/session.zsl"

source "$(dirname "$0")/qt-session-lib.sh"

# close_zarn: a close request to the one visible dialog window, once the X
# server shows it (at most 10 s).
close_zarn() {
  local id=""
  for _ in $(seq 1 200); do
    id=$(xdotool search --onlyvisible --name '^Zarn$' 2>/dev/null | head -n1) || true
    [ -n "$id" ] && break
    sleep 0.05
  done
  [ -n "$id" ] || { fail "no visible dialog window"; return 1; }
  "$sendclose" "$id"
}

# Dialogs need no OpenGL; without it no GL driver is loaded and unloaded
# again before a sanitizer run's leak check.
session() {
  LOCPATH="$work/locales" LANG=de_DE.UTF-8 LC_ALL=de_DE.UTF-8 XDG_RUNTIME_DIR="$work" \
    HOME="$work" XDG_CACHE_HOME="$work" XDG_CONFIG_HOME="$work" QT_XCB_GL_INTEGRATION=none \
    "$z2" qt "$work/session.zsl" -f "$work/log" -no-wm >"$work/out" 2>"$work/err" &
  local pid=$!
  wait_file "$work/ready-1" "$pid" && close_zarn
  wait_file "$work/ready-2" "$pid" && close_zarn
  local rc=0
  timeout 30 tail --pid="$pid" -f /dev/null || { kill "$pid"; fail "z2brasko did not end"; }
  wait "$pid" || rc=$?
  expect_eq "exit status" "$rc" 0
  [ "$rc" = 0 ] || cat "$work/err" >&2
}
export -f session wait_file close_zarn fail
export work z2 sendclose failures
"$ZARN_TESTS_DIR/xvfb-session.sh" -- bash -c 'source "$ZARN_TESTS_DIR/check.sh"; session; exit $failures' ||
  fail "session"

expect_eq "results" "$(cat "$work/result" 2>/dev/null)" \
  '[`Id(134702179), `Id(134702180), nil, true, "fr_FR.UTF-8", `Id(.closewindow), nil, `Id(.closewindow), $[], nil, nil, 1.50000000000000]'
shot=$(file -b "$work/shot.png" 2>/dev/null || true)
case "$shot" in
  "PNG image data, 640 x 480,"*) ;;
  *) fail "screen shot of the framed default-size dialog: $shot" ;;
esac
grep -q '<2> .*qt\[1\] Cannot save a screen shot of dialog 134702180 to '"$work"'/no/such/dir/x.png' "$work/log" ||
  fail "failed screen shot not logged: $(cat "$work/log")"
finish
