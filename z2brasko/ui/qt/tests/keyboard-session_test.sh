#!/usr/bin/env bash
# SetKeyboard and SetMouse of z2brasko qt: the keyboard map file at its
# system path in a private root, the layout loaded into the test's own
# Xvfb (read back with xkbcomp), and the messages of both in the log.
# usage: keyboard-session_test.sh Z2BRASKO
set -euo pipefail
source "$ZARN_TESTS_DIR/check.sh"
z2=$1
command -v xkbcomp >/dev/null || { echo "xkbcomp missing" >&2; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
sed "s|DIR|$work|g" "$(dirname "$0")/keyboard-session.zsl" >"$work/session.zsl"
cat >"$work/keyboard.zsl" <<'MAP'
$[
  "us-test" : ["US", $["qt" : ["", "evdev", "complete", "complete", "pc+us", "pc(pc104)"]]],
  "de-test" : ["German", $["ncurses" : "de", "qt" : ["", "evdev", "complete", "complete",
                                                      "pc+de+inet(evdev)", "pc(pc105)"]]]
]
MAP

# In the private root: the map at its system path, then the session.
cat >"$work/inside.sh" <<'INSIDE'
set -eu
mkdir -p /lib/Zarn2
cp "$work/keyboard.zsl" /lib/Zarn2/keyboard.zsl
"$ZARN_TESTS_DIR/xvfb-session.sh" -- bash -c '
  xkbcomp -xkb "$DISPLAY" "$work/before.xkb" 2>/dev/null
  XDG_RUNTIME_DIR="$work" HOME="$work" XDG_CACHE_HOME="$work" XDG_CONFIG_HOME="$work" \
    Z2DEBUG=1 QT_XCB_GL_INTEGRATION=none timeout 30 "$z2" qt "$work/session.zsl" -f "$work/log" -no-wm \
    >"$work/out" 2>"$work/err"
  xkbcomp -xkb "$DISPLAY" "$work/after.xkb" 2>/dev/null
  setxkbmap -print >"$work/after.print"'
INSIDE
"$ZARN_TESTS_DIR/private-root.sh" -b "$work" -- env work="$work" z2="$z2" \
  ZARN_TESTS_DIR="$ZARN_TESTS_DIR" bash "$work/inside.sh" || fail "session: $(cat "$work/err")"

expect_eq "results" "$(cat "$work/result" 2>/dev/null)" '[true, true, true, false]'
grep -q 'pc+de+inet(evdev)' "$work/after.xkb" || fail "German symbols not loaded: $(grep symbols "$work/after.xkb")"
grep -q 'pc+de' "$work/before.xkb" && fail "the server had the German symbols before"
# What setxkbmap and other clients take as the layout follows too.
grep -q 'xkb_symbols *{ include "pc+de+inet(evdev)"' "$work/after.print" ||
  fail "setxkbmap reports another layout: $(cat "$work/after.print")"
log=$(cat "$work/log" 2>/dev/null)
for message in \
  '<2> .*ZSLGui\[4\] No such keyboard model "nowhere" in /lib/Zarn2/keyboard.zsl' \
  '<0> .*qt\[5\] Setting keyboard: < evdev complete complete pc+de+inet(evdev) pc(pc105)>' \
  '<0> .*qt\[7\] Setting mouse parameters: type #9 (intellimouse) on /dev/psaux, 1200 Baud, sample rate: 60, 3 buttons, emul3: On, emul3 timeout: 200, chordmiddle: Off, flags: 128' \
  '<0> .*qt\[9\] No XFree86-Misc extension' \
  "<2> .*qt\\[8\\] WARNING: Can't parse mouse description map"; do
  grep -q -- "$message" <<<"$log" || fail "not logged: $message"
done
grep -qs de-test /lib/Zarn2/keyboard.zsl && fail "the map reached the machine's /lib"
finish
