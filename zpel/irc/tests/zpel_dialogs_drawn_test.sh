#!/usr/bin/env bash
# The whole zpel program under Xvfb, without and with the window manager:
# every dialog of a login (its error box too) and of a server's first lines
# shows a picture, read from outside the program, within a few seconds after
# it maps.  The dialogs open over others ("Server Connect" over "Server
# Selection", the pop-ups over the channel window, the entry editor over its
# list), where a reader that goes by the windows' colormaps saw them black; a
# window hidden and shown again draws anew.
set -uo pipefail
. "$ZARN_TESTS_DIR/check.sh"
Z=$(readlink -f "$1")
STEPS=$(readlink -f "$(dirname "$0")/zpel_x_steps.sh")
# shellcheck source=zpel/irc/tests/zpel_x_work.sh
. "$(dirname "$0")/zpel_x_work.sh"
zpel_x_work Xvfb xdotool mwm import
mkdir "$work/run"
printf 'ZPEL*ServerDialog.Path: %s\n' "$work" >"$work/.Xdefaults"

# After the login the server invites the user and, once the invitation is
# accepted and the channel joined, talks to it privately.
printf '%s\n' '< NICK zpeltest' '< USER .*' '> :irc.test 001 zpeltest :Welcome' \
  '> :irc.test 376 zpeltest :End of MOTD' '> :pal!u@h INVITE zpeltest :#party' \
  '<~ (?i)JOIN :?#party.*' '> :pal!u@h PRIVMSG zpeltest :hello there' >"$work/server.script"

cat >"$work/run.sh" <<'R'
set -u
work=$1 Z=$2 STEPS=$3
. "$ZARN_TESTS_DIR/xlib.sh"
. "$STEPS"
start_scripted_server
start_zpel "$Z"
# drawn NAME: the window NAME maps and shows a picture; prints its id.
drawn() {
  local w
  w=$(x_wait_window "$1" 20) || { bad "no window '$1'"; return 1; }
  x_wait_drawn "$w" 5 || { bad "'$1' not drawn"; return 1; }
  step "$1"
  echo "$w"
}
# captionless: the id of the nick action dialog, which has no caption (only
# the program's name as its _NET_WM_NAME, which xdotool's --name does not
# read).
captionless() {
  local w
  for w in $(xdotool search --onlyvisible --classname '^zpel$' 2>/dev/null); do
    [ "$(xdotool getwindowname "$w" 2>/dev/null)" = zpel ] && { echo "$w"; return 0; }
  done
  return 1
}
run() {
  local w main e
  w=$(drawn Nickname) || return
  # Escape leaves the Nickname dialog without a name: an error box, then the
  # dialog again.
  x_click "$w" 490 40; xdotool key Escape
  w=$(drawn Error) || return
  eval "$(xdotool getwindowgeometry --shell "$w")"
  click_until_gone Error "$w" $((WIDTH / 2)) -20 || { bad "the error box stayed"; return; }
  w=$(drawn Nickname) || return
  x_click "$w" 490 40; xdotool type --delay 20 zpeltest
  xdotool key Return
  w=$(drawn "Server Selection") || return
  x_click "$w" 100 114; xdotool key Return
  w=$(drawn "Server Connect") || return
  x_click "$w" 115 216
  w=$(drawn Invitation) || return
  x_click "$w" 85 67
  w=$(drawn "Channels & People") || return
  x_click "$w" 480 40; xdotool key Return
  drawn "New Message From: pal" >/dev/null || return
  # The nick action dialog, then the people entry editor over its list.
  main=$(x_wait_window "zPel- zpeltest" 20) || { bad "no main window"; return; }
  xdotool windowraise "$main"
  x_menu_open "$main" 80 11 || { bad "no Nick menu"; return; }
  x_click "$main" 114 67
  x_wait_until 10 captionless >/dev/null || { bad "no nick action dialog"; return; }
  x_wait_drawn "$(captionless)" 5 || { bad "the nick action dialog not drawn"; return; }
  step "nick action"
  xdotool windowraise "$main"
  x_menu_pick "$main" 138 11 192 67 "Ignore List" || { bad "no ignore list"; return; }
  w=$(drawn "Ignore List") || return
  xdotool windowraise "$w"
  x_menu_pick "$w" 80 11 100 67 "Ignore Entry Edit" || { bad "no entry editor"; return; }
  xdotool windowraise "$(x_wait_window "Ignore Entry Edit" 5)"
  e=$(drawn "Ignore Entry Edit") || return
  # Cancel, then Done: the editor is modal and the list covers the menus.
  click_until_gone "Ignore Entry Edit" "$e" 390 -30 || { bad "the editor stayed"; return; }
  click_until_gone "Ignore List" "$w" 626 -28 || { bad "the ignore list stayed"; return; }
  # A window shown again after it was hidden draws anew.
  w=$(x_wait_window "zPel- zpeltest" 20) || { bad "no main window"; return; }
  xdotool windowraise "$w"
  x_menu_pick "$w" 27 11 40 59 "Channels & People" || { bad "Channels & People not again"; return; }
  # Without a window manager it may come up under the main window.
  xdotool windowraise "$(x_wait_window "Channels & People" 5)"
  drawn "Channels & People" >/dev/null || return
}
run
kill "$zp" 2>/dev/null
wait "$zp" 2>/dev/null
wait $srv || bad "scripted server: $(cat "$work/server.err")"
R

for wm in "" --wm; do
  rm -f "$work/steps" "$work/errors" "$work/port"
  "$ZARN_TESTS_DIR/xvfb-session.sh" $wm -- bash "$work/run.sh" "$work" "$Z" "$STEPS"
  [ -e "$work/errors" ] && fail "${wm:-no wm}: $(cat "$work/errors")"
  expect_eq "${wm:-no wm}: the dialogs drawn" "$(tr '\n' '|' <"$work/steps" 2>/dev/null)" \
    "Nickname|Error|Nickname|Server Selection|Server Connect|Invitation|Channels & People|New Message From: pal|nick action|Ignore List|Ignore Entry Edit|Channels & People|"
done
[ "$failures" = 0 ] || cat "$work/server.log" "$work/zpel.err" >&2 2>/dev/null
finish
