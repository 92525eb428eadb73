#!/usr/bin/env bash
# End to end under Xvfb with mwm and a real FTP server: the default panes,
# a login through "Connect to Remote..." and the password dialog at Debug
# level, the log saved through "Save Log...", and quitting.
set -euo pipefail
bin=$1
shots=${2:-}
source "$(dirname "$0")/x_start.sh" ftp "$@"
mkdir -p "$work/home"
printf 'Diagnostics: Debug\n' >"$work/home/.tarvorc"

HOME=$work/home USER=$FTP_USER "$bin" 2>"$work/stderr" &
tpid=$!
win=$(x_wait_window "QOST TARVO" 15)
x_wait_focus "QOST TARVO" 5 >/dev/null
[ -n "$shots" ] && x_screenshot "$shots/tarvo-start.png" "$win"

# The preferences file was completed: the Debug line first, then the other 30.
expect_eq "wc -l <$work/home/.tarvorc" "$(wc -l <"$work/home/.tarvorc")" 31
expect_eq "head -n1 $work/home/.tarvorc" "$(head -n1 "$work/home/.tarvorc")" "Diagnostics: Debug"
expect_eq "stat -c %a $work/home/.tarvorc" "$(stat -c %a "$work/home/.tarvorc")" 600

# Right pane: Connect -> "Connect to Remote...", the host and Return (the
# user field already holds $USER), the password; the pane label then shows
# the host.
tarvo_x_connect "$win"
[ -n "$shots" ] && x_screenshot "$shots/tarvo-login.png" "$win"

# Log -> Save Log..., accept the proposed name.
x_menu_pick "$win" 45 15 70 62 "Save Diagnostics Log"
# Every dialog carries the OpenLook window attributes.
save=$(x_wait_window "Save Diagnostics Log" 1)
xprop -id "$save" _OL_WIN_ATTR | grep -q "= _OL_WT_OTHER$"
xprop -id "$save" _OL_DECOR_ADD | grep -q "= _OL_DECOR_HEADER, _OL_DECOR_CLOSE, _OL_DECOR_RESIZE$"
x_wait_focus "Save Diagnostics Log" 5 >/dev/null
xdotool key Return
x_wait_until 10 test -s "$work/home/tarvo.log" || true
log=$work/home/tarvo.log
cat "$log"
expect_grep "QOST TARVO Version 2.0.4" "^QOST TARVO Version 2.0.4" "$log"
expect_grep "*** dest_addr = 100007f" '^\*\*\* dest_addr = 100007f$' "$log"
expect_grep "*** Will try to connect to remote" '^\*\*\* Will try to connect to remote$' "$log"
expect_grep "*** Was able to connect to remote" '^\*\*\* Was able to connect to remote$' "$log"
expect_grep "Right host: <-- 220 " "^Right host: <-- 220 " "$log"
expect_grep "Right host: --> USER FTP_USER" "^Right host: --> USER $FTP_USER$" "$log"
expect_grep "Right host: <-- 331 Password required for FTP_USER" "^Right host: <-- 331 Password required for $FTP_USER$" "$log"
expect_grep "Right host: --> PASS" "^Right host: --> PASS$" "$log"
expect_grep "Right host: <-- 230 " "^Right host: <-- 230 " "$log"
expect_grep "Right host: --> SYST" "^Right host: --> SYST$" "$log"
expect_grep "Right host: <-- 215 UNIX Type: L8" "^Right host: <-- 215 UNIX Type: L8$" "$log"
expect_grep "*** System is UNIX" '^\*\*\* System is UNIX$' "$log"
expect_grep "*** Server is UNKNOWN" '^\*\*\* Server is UNKNOWN$' "$log"
expect_grep "Right host: --> PWD" "^Right host: --> PWD$" "$log"
expect_grep "Right host: <-- 257 '/' is the current directory" '^Right host: <-- 257 "/" is the current directory$' "$log"
if grep -q "$FTP_PASS" "$log"; then fail "password in the log"; fi

# File -> Quit ends with status 0 (no preference was changed: no question).
x_menu_open "$win" 17 15
x_click "$win" 40 62
rc=0
x_wait_until 10 tarvo_x_gone "$tpid" || true
wait "$tpid" || rc=$?
tpid=""
[ "$rc" = 0 ] || { fail "tarvo ended with $rc"; cat "$work/stderr" >&2; }
finish
