#!/usr/bin/env bash
# Under Xvfb with mwm against proftpd: Make Directory (entering the new
# directory), Change Directory back, Wildcard selecting *.c but not a dot
# name (proved by deleting the selection) and matching a UTF-8 name by its
# bytes, a wildcard without a match, Move through the destination chooser,
# quoted commands, and the per-host cache written at quit.
set -euo pipefail
bin=$1
shots=${2:-}
source "$(dirname "$0")/x_start.sh" ftp "$@"

home=$work/home
mkdir -p "$home"
printf 'Inquire_On_Delete: No\nInquire_On_Move: No\nInquire_On_Quote: No\n' >"$home/.tarvorc"
echo a >"$FTP_HOME/a.c"
echo b >"$FTP_HOME/.b.c"
echo x >"$FTP_HOME/x.txt"
utf8=$'\xc3\xa9.c' # shown as one Latin-1 letter, deleted by its two bytes
echo u >"$FTP_HOME/$utf8"
chown -R 65534:65534 "$FTP_HOME"

HOME=$home USER=$FTP_USER TMPDIR=$work LC_ALL=C.UTF-8 "$bin" 2>"$work/stderr" &
tpid=$!
win=$(x_wait_window "QOST TARVO" 15)
x_wait_focus "QOST TARVO" 5 >/dev/null

tarvo_x_connect "$win"

# Make Directory: the new directory exists and the pane goes into it.
dir=$(x_snap "$win" "$TARVO_RIGHT_DIR")
x_menu_pick "$win" 385 92 420 160 "Make Directory"
x_wait_focus "Make Directory" 5 >/dev/null
xdotool type --delay 20 "newdir"
xdotool key Return
x_wait_until 10 test -d "$FTP_HOME/newdir"
x_wait_no_window "Make Directory" 5
x_wait_change "$win" "$dir" "$TARVO_RIGHT_DIR" 10
dir=$(x_snap "$win" "$TARVO_RIGHT_DIR")

# Change Directory back up; the dialog offers the directories used.
x_menu_pick "$win" 385 92 420 138 "Change Directory"
[ -n "$shots" ] && x_screenshot "$shots/tarvo-changedir.png" "$(x_wait_window "Change Directory" 2)"
xdotool type --delay 20 ".."
xdotool key Return
x_wait_no_window "Change Directory" 5
x_wait_change "$win" "$dir" "$TARVO_RIGHT_DIR" 10

# Wildcard *.c selects a.c and the UTF-8 name but not .b.c: deleting the
# selection shows it.
list=$(x_snap "$win" "$TARVO_RIGHT_LIST")
x_menu_pick "$win" 428 92 460 160 "Wildcard"
x_wait_focus "Wildcard" 5 >/dev/null
xdotool type --delay 20 "*.c and more"
xdotool key Return
x_wait_no_window "Wildcard" 5
x_wait_change "$win" "$list" "$TARVO_RIGHT_LIST" 5 # the selection shows
list=$(x_snap "$win" "$TARVO_RIGHT_LIST")
x_menu_open "$win" 470 93
x_click "$win" 520 116 # Delete Selected Entry(s)
x_wait_until 10 test ! -e "$FTP_HOME/a.c"
x_wait_until 10 test ! -e "$FTP_HOME/$utf8"
[ -e "$FTP_HOME/.b.c" ] && [ -e "$FTP_HOME/x.txt" ] || fail ".b.c or x.txt is gone although neither matched"
x_wait_change "$win" "$list" "$TARVO_RIGHT_LIST" 10 # listed again

# A wildcard that matches nothing warns.
x_menu_pick "$win" 428 92 460 160 "Wildcard"
x_wait_focus "Wildcard" 5 >/dev/null
xdotool type --delay 20 "zzz*"
xdotool key Return
x_wait_no_window "Wildcard" 5

# Move x.txt: OK in the directory it is in only warns; a double-click on
# newdir in the chooser and OK moves it there.
list=$(x_snap "$win" "$TARVO_RIGHT_LIST")
x_click_single "$win" 330 203 # .b.c newdir x.txt: the dot name stayed listed
x_wait_change "$win" "$list" "$TARVO_RIGHT_LIST" 5
x_menu_pick "$win" 470 93 520 138 "Destination Directory"
x_wait_focus "Destination Directory" 5 >/dev/null
xdotool key Return
x_wait_no_window "Destination Directory" 5
x_menu_pick "$win" 470 93 520 138 "Destination Directory"
dd=$(x_wait_focus "Destination Directory" 5)
chooser=$(x_snap "$dd" "$TARVO_CHOOSER_LIST")
x_double_click "$dd" 40 109
x_wait_change "$dd" "$chooser" "$TARVO_CHOOSER_LIST" 10 # gone into newdir
[ -n "$shots" ] && x_screenshot "$shots/tarvo-destdir.png" "$dd"
x_click "$dd" 40 302 # OK (Return would go to the list)
x_wait_until 10 test -e "$FTP_HOME/newdir/x.txt"
[ ! -e "$FTP_HOME/x.txt" ] || fail "x.txt is still there after its move"
x_wait_change "$win" "$list" "$TARVO_RIGHT_LIST" 10 # listed again

# A quoted command with the placeholder goes out once per selected entry
# (.b.c newdir now); a PASS line is sent but neither cached nor shown.
list=$(x_snap "$win" "$TARVO_RIGHT_LIST")
x_click_single "$win" 330 170
x_click_single "$win" 330 186
x_wait_change "$win" "$list" "$TARVO_RIGHT_LIST" 5
x_menu_pick "$win" 470 93 520 182 "Send Quoted Command"
x_wait_focus "Send Quoted Command" 5 >/dev/null
xdotool type --delay 20 "MKD q<>"
xdotool key Return
x_wait_until 10 test -d "$FTP_HOME/q.b.c"
x_wait_until 10 test -d "$FTP_HOME/qnewdir"
x_wait_no_window "Send Quoted Command" 5
x_menu_pick "$win" 470 93 520 182 "Send Quoted Command"
x_wait_focus "Send Quoted Command" 5 >/dev/null
xdotool type --delay 20 "PASS hush"
xdotool key Return
x_wait_no_window "Send Quoted Command" 5
# The server has the second PASS (the login's was the first).
x_wait_until 10 sh -c '[ "$(grep -c "^PASS" "$1")" -ge 2 ]' - "$FTP_LOG/commands.log"

x_menu_pick "$win" 45 15 70 62 "Save Diagnostics Log"
x_wait_focus "Save Diagnostics Log" 5 >/dev/null
xdotool key Return
log=$home/tarvo.log
x_wait_until 10 test -s "$log"
cat "$log"
expect_grep "*** WARNING: No match." '^\*\*\* WARNING: No match.$' "$log"
expect_grep "*** Successfully deleted:  a.c" '^\*\*\* Successfully deleted:  a.c$' "$log"
expect_grep "*** Successfully deleted:  utf8" "^\*\*\* Successfully deleted:  $utf8$" "$log"
expect_grep "*** WARNING: Source and destination directories ar" '^\*\*\* WARNING: Source and destination directories are the same$' "$log"
expect_grep "*** Successfully moved:  x.txt" '^\*\*\* Successfully moved:  x.txt$' "$log"

# Quit writes the cache: the directories, the whole wildcard texts and the
# user, under the host as typed.
x_menu_open "$win" 17 15
x_click "$win" 40 62
x_wait_until 10 test -s "$home/.tarvocache"
cat "$home/.tarvocache"
expect_grep "Host: 127.0.0.1 FTP_PORT" "^Host: 127.0.0.1 $FTP_PORT$" "$home/.tarvocache"
expect_grep "   Dir: .*newdir" '^   Dir: .*newdir$' "$home/.tarvocache"
expect_grep "   Wildcard: *.c and more" '^   Wildcard: \*.c and more$' "$home/.tarvocache"
expect_grep "   Wildcard: zzz*" '^   Wildcard: zzz\*$' "$home/.tarvocache"
expect_grep "   User: FTP_USER" "^   User: $FTP_USER$" "$home/.tarvocache"
expect_grep "   Quote: MKD q<>" '^   Quote: MKD q<>$' "$home/.tarvocache"
expect_no_grep "no password in the cache" '[Pp][Aa][Ss][Ss]' "$home/.tarvocache"
expect_no_grep "no password in the log" hush "$log"
expect_eq "stat -c %a $home/.tarvocache" "$(stat -c %a "$home/.tarvocache")" 600
wait "$tpid" || true
tpid=""
finish
