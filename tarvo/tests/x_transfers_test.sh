#!/usr/bin/env bash
# End to end under Xvfb with mwm against proftpd: browse into a local
# directory by double-click, upload and download with the Copy button
# (binary, byte for byte; a UTF-8 name by its bytes), a recursive delete
# from the Ops menu, and the Rename dialog (empty name, rename, Cancel).
set -euo pipefail
bin=$1
shots=${2:-}
source "$(dirname "$0")/x_start.sh" ftp "$@"

home=$work/home
mkdir -p "$home/loc/sub"
echo hello >"$home/loc/file1"
head -c 300000 /dev/urandom >"$home/loc/bin1"
printf 'Inquire_On_Copy: No\nInquire_On_Delete: No\nRecursive_Delete_Enabled: Yes\n' >"$home/.tarvorc"
mkdir -p "$FTP_HOME/rdir/deeper"
echo remote >"$FTP_HOME/rfile"
utf8=$'\xc3\xa9t\xc3\xa9' # the pane shows it in Latin-1; the download asks its bytes
echo utf8 >"$FTP_HOME/$utf8"
echo inner >"$FTP_HOME/rdir/deeper/f"
chown -R 65534:65534 "$FTP_HOME"

HOME=$home USER=$FTP_USER LC_ALL=C.UTF-8 "$bin" 2>"$work/stderr" &
tpid=$!
win=$(x_wait_window "QOST TARVO" 15)
x_wait_focus "QOST TARVO" 5 >/dev/null

tarvo_x_connect "$win"

# Left pane (home: .tarvorc, loc): double-click loc, then bin1 and file1.
dir=$(x_snap "$win" "$TARVO_LEFT_DIR")
x_double_click "$win" 30 186
x_wait_change "$win" "$dir" "$TARVO_LEFT_DIR" 10
left=$(x_snap "$win" "$TARVO_LEFT_LIST")
right=$(x_snap "$win" "$TARVO_RIGHT_LIST")
x_click_single "$win" 30 170
x_click_single "$win" 30 186
x_wait_change "$win" "$left" "$TARVO_LEFT_LIST" 5
left=$(x_snap "$win" "$TARVO_LEFT_LIST")
x_click "$win" 253 184 # >>Copy>>
x_wait_until 10 cmp -s "$FTP_HOME/bin1" "$home/loc/bin1"
x_wait_until 10 cmp -s "$FTP_HOME/file1" "$home/loc/file1"
x_wait_change "$win" "$right" "$TARVO_RIGHT_LIST" 10 # listed again
[ -n "$shots" ] && x_screenshot "$shots/tarvo-uploaded.png" "$win"

# Right pane now: bin1 file1 rdir rfile été.  Download rfile and été.
right=$(x_snap "$win" "$TARVO_RIGHT_LIST")
x_click_single "$win" 330 220
x_click_single "$win" 330 236
x_wait_change "$win" "$right" "$TARVO_RIGHT_LIST" 5
x_click "$win" 253 184 # <<Copy<<
x_wait_until 10 cmp -s "$FTP_HOME/rfile" "$home/loc/rfile"
x_wait_until 10 cmp -s "$FTP_HOME/$utf8" "$home/loc/$utf8"
x_wait_change "$win" "$left" "$TARVO_LEFT_LIST" 10 # listed again

# Recursive delete of rdir from the right pane's Ops menu.
right=$(x_snap "$win" "$TARVO_RIGHT_LIST")
x_click_single "$win" 330 203
x_wait_change "$win" "$right" "$TARVO_RIGHT_LIST" 5
right=$(x_snap "$win" "$TARVO_RIGHT_LIST")
x_menu_open "$win" 470 93
x_click "$win" 566 206
x_wait_until 10 test ! -e "$FTP_HOME/rdir"
x_wait_change "$win" "$right" "$TARVO_RIGHT_LIST" 10 # listed again

# Rename: select bin1 and file1 on the right; an empty name is refused and
# asked again, then bin1 becomes renamed; Cancel leaves file1.
right=$(x_snap "$win" "$TARVO_RIGHT_LIST")
x_click_single "$win" 330 170
x_click_single "$win" 330 186
x_wait_change "$win" "$right" "$TARVO_RIGHT_LIST" 5
right=$(x_snap "$win" "$TARVO_RIGHT_LIST")
x_menu_pick "$win" 470 93 536 160 "Rename"
x_wait_focus "Rename" 5 >/dev/null
log=$(x_snap "$win" "$TARVO_LOG")
xdotool key Return
x_wait_change "$win" "$log" "$TARVO_LOG" 5 # the warning
x_wait_focus "Rename" 5 >/dev/null
log=$(x_snap "$win" "$TARVO_LOG")
xdotool type --delay 20 "renamed"
xdotool key Return
x_wait_until 10 test -e "$FTP_HOME/renamed"
[ ! -e "$FTP_HOME/bin1" ] || fail "bin1 is still there after its rename"
x_wait_change "$win" "$log" "$TARVO_LOG" 5 # "Successfully renamed", file1 asked
xdotool key Escape
x_wait_no_window "Rename" 5
[ -e "$FTP_HOME/file1" ] || fail "file1 is gone although its rename was cancelled"
x_wait_change "$win" "$right" "$TARVO_RIGHT_LIST" 10 # listed again
[ -n "$shots" ] && x_screenshot "$shots/tarvo-renamed.png" "$win"

# The right pane's tabular list (file1 renamed rfile): a double-click on
# the first cell tries to enter file1, which the server refuses.
x_menu_pick "$win" 385 92 461 228 '"Right" Tabular Directory List'
table=$(x_wait_focus '"Right" Tabular Directory List' 5)
[ -n "$shots" ] && x_screenshot "$shots/tarvo-table.png" "$table"
log=$(x_snap "$win" "$TARVO_LOG")
x_double_click "$table" 24 20
x_wait_change "$win" "$log" "$TARVO_LOG" 10 # the refusal is logged
eval "$(xdotool getwindowgeometry --shell "$table")"
x_click "$table" $((WIDTH * 28 / 100)) $((HEIGHT - 20)) # Close
x_wait_no_window '"Right" Tabular Directory List' 5

# Save the log and read what the windows did.
x_menu_pick "$win" 45 15 70 62 "Save Diagnostics Log"
x_wait_focus "Save Diagnostics Log" 5 >/dev/null
xdotool key Return
log=$home/tarvo.log
x_wait_until 10 test -s "$log"
expect_grep "log: bin1 uploaded" '^\*\*\* Successfully transferred file:  bin1$' "$log"
expect_grep "log: rfile downloaded" '^\*\*\* Successfully transferred file:  rfile$' "$log"
expect_grep "log: the UTF-8 name downloaded" "^\*\*\* Successfully transferred file:  $utf8$" "$log"
expect_grep "log: rdir/deeper/f deleted" '^\*\*\* Successfully deleted:  rdir/deeper/f$' "$log"
expect_grep "log: rdir deleted" '^\*\*\* Successfully deleted:  rdir$' "$log"
expect_grep "log: the empty name refused" '^\*\*\* WARNING: Unable to rename bin1$' "$log"
expect_grep "log: bin1 renamed" '^\*\*\* Successfully renamed: bin1$' "$log"
expect_grep "log: the refused directory change" '^\*\*\* WARNING: Unable to change directory$' "$log"
kill "$tpid"
wait "$tpid" 2>/dev/null || true
tpid=""
finish
