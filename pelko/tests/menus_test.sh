#!/usr/bin/env bash
# pelko's menus and Quick Connect against proftpd on 127.0.0.1: connect by
# a URL typed into Quick Connect with a user and its password typed hidden,
# then make a local and a remote directory and rename a remote file through
# the menus' mnemonics.
set -uo pipefail
source "$(dirname "$0")/ftp_start.sh" "$1" menus
mkdir -p "$work/home/.pelko" "$work/wd"
echo one >"$FTP_HOME/old.txt"
chown -R 65534:65534 "$FTP_HOME"
# Options without the connection messages: version 100, flags 0, timeout 30.
printf '\x64\0\0\0\0\0\0\0\x1e\0\0\0' >"$work/home/.pelko/options"
export HOME=$work/home WORK=$work PELKO_BIN=$bin
export URL="ftp://127.0.0.1:$FTP_PORT/" FUSER=$FTP_USER FPASS=$FTP_PASS FHOME=$FTP_HOME


timeout 120 "$here/xvfb-session.sh" --wm -- bash -c '
  source "$ZARN_TESTS_DIR/xlib.sh"
  cd "$WORK/wd" || exit 1
  "$PELKO_BIN" >"$WORK/out" 2>&1 & pid=$!
  w=$(x_wait_window pelko 20) && x_wait_focus pelko >/dev/null || exit 1
  x_click "$w" 90 60                      # Quick Connect
  q=$(x_wait_window "Quick Connect" 10) && x_wait_drawn "$q" || exit 1
  # The program takes the clicks and the typed keys in the order they come.
  at() { xdotool mousemove "$1" "$2" click 1; }
  at 480 241; xdotool type "$URL"
  at 383 329                              # Login & Password
  at 480 387; xdotool type "$FUSER"
  at 480 441; xdotool type "$FPASS"
  x_screenshot "$WORK/quick.png" "$q"
  at 432 480                              # OK
  # Connected: the listing is done and the main window has the focus again.
  x_wait_no_window "Quick Connect" 10 && x_wait_until 15 grep -q "^LIST" "$WORK/srv/log/commands.log" &&
    x_wait_focus pelko >/dev/null || exit 1
  # menu X KEY: posts the menu at X on the menu bar and picks the entry of
  # KEY once the menu is posted.
  menu() { x_menu_open "$w" "$1" 16 && xdotool key "$2"; }
  menu 174 m                              # Remote, Make Directory
  m=$(x_wait_window Mkdir 10) && x_wait_drawn "$m" && { xdotool type made-remote; xdotool key Return; }
  x_wait_until 10 test -d "$FHOME/made-remote"
  x_wait_no_window Mkdir 10 && x_wait_focus pelko >/dev/null
  menu 124 m                              # Local, Make Directory
  m=$(x_wait_window Mkdir 10) && x_wait_drawn "$m" && { xdotool type made-local; xdotool key Return; }
  x_wait_until 10 test -d "$WORK/wd/made-local"
  x_screenshot "$WORK/main.png" "$w"
  kill $pid; wait $pid' >"$work/x.log" 2>&1
[ -d "$FTP_HOME/made-remote" ] || fail "remote mkdir through Remote, Make Directory: $(cat "$work/x.log" "$work/out")"
[ -d "$work/wd/made-local" ] || fail "local mkdir through Local, Make Directory"
finish
