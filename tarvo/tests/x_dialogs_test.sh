#!/usr/bin/env bash
# Under Xvfb with mwm and the scripted server: what the password field
# sends after edits and at its length limit, the account dialog, the first
# word of a two-word anonymous password, Disconnect, the preferences dialog
# and the quit question after applied preferences.
set -euo pipefail
bin=$1
source "$(dirname "$0")/x_start.sh" scripted "$@"
mkdir -p "$work/home"

# serve NAME: one scripted server run with $work/NAME.script; sets $port.
serve() {
  rm -f "$work/port"
  python3 "$tests/scripted-server.py" --port-file "$work/port" --log "$work/$1.log" \
    --timeout 15 "$work/$1.script" &
  spid=$!
  x_wait_until 10 test -s "$work/port" || true
  port=$(cat "$work/port")
}
served() { # waits for the server; it fails the test when the script was not met
  wait "$spid"
  spid=""
}

HOME=$work/home USER=bob "$bin" 2>"$work/stderr" &
tpid=$!
win=$(x_wait_window "QOST TARVO" 15)
x_wait_focus "QOST TARVO" 5 >/dev/null

open_remote() {
  x_menu_pick "$win" 345 89 388 139 "Connect to Remote Host"
  x_wait_focus "Connect to Remote Host" 5 >/dev/null
  xdotool type --delay 10 "127.0.0.1 $port"
  xdotool key Return
  x_wait_focus "Password" 10 >/dev/null
}

# Typing abc, deleting back to the start and typing d sends d.
printf '> 220 ready\n< USER bob\n> 331 pw\n< PASS d\n> 530 no\n' >"$work/edit.script"
serve edit
open_remote
xdotool type --delay 10 abc
xdotool key BackSpace BackSpace BackSpace
xdotool type d
xdotool key Return
served
edit_port=$port

# The failed login still put the host and user into the host list; a
# double click on the entry connects to it again (nothing listens there now).
x_menu_pick "$win" 345 89 388 139 "Connect to Remote Host"
dlg=$(x_wait_focus "Connect to Remote Host" 2)
x_double_click "$dlg" 70 42
x_wait_no_window "Connect to Remote Host" 5

# A 101st character is refused: the first 100 are sent.
printf '> 220 ready\n< USER bob\n> 331 pw\n< PASS x{100}\n> 530 no\n' >"$work/long.script"
serve long
open_remote
xdotool type --delay 5 "$(printf 'x%.0s' $(seq 1 101))"
xdotool key Return
served

# Deleting the whole field sends an empty password; an account is asked for
# when the server wants one.
printf '> 220 ready\n< USER bob\n> 331 pw\n< PASS \n> 332 acct\n< ACCT ledger 7\n> 530 no\n' >"$work/empty.script"
serve empty
open_remote
xdotool type --delay 10 ab
xdotool key BackSpace BackSpace Return
x_wait_focus "Account" 10 >/dev/null
xdotool type --delay 10 "ledger 7"
xdotool key Return
served

# Cancel in the password dialog closes the connection without a word.
printf '> 220 ready\n< USER bob\n> 331 pw\n' >"$work/cancel.script"
serve cancel
open_remote
xdotool key Escape
served

# Anonymous: the password field's first word is the password.  The server
# answers up to the listing, so that Disconnect meets a logged-in pane.
cat >"$work/anon.script" <<'SCRIPT'
> 220 ready
< USER anonymous
> 331 pw
< PASS user@host
> 230 in
< SYST
> 215 UNIX
< PWD
> 257 "/pub"
< CWD /pub
> 250 ok
< PORT .*
> 200 ok
< NLST -a
> 150 here
connect 127.0.0.1 {lastport}
data f\r\n
dclose
> 226 done
SCRIPT
serve anon
label=$(x_snap "$win" "$TARVO_RIGHT_HOST")
x_menu_pick "$win" 345 89 388 161 "Connect to Anonymous"
x_wait_focus "Connect to Anonymous" 5 >/dev/null
xdotool type --delay 10 "127.0.0.1 $port"
xdotool key Tab Tab End
xdotool type --delay 10 " second"
xdotool key Return
x_wait_change "$win" "$label" "$TARVO_RIGHT_HOST" 15 # logged in and listed
# Disconnect closes the connection without a command.
x_menu_open "$win" 345 89
x_click "$win" 388 185
served
! grep -q 'QUIT' "$work/anon.log" || exit 1

# The log tells what happened.
x_menu_pick "$win" 45 15 70 62 "Save Diagnostics Log"
x_wait_focus "Save Diagnostics Log" 5 >/dev/null
xdotool key Return
x_wait_until 10 test -s "$work/home/tarvo.log" || true
cat "$work/home/tarvo.log"
expect_grep "*** WARNING: Unable to connect to 127.0.0.1 edit_p" "^\*\*\* WARNING: Unable to connect to 127.0.0.1 $edit_port$" "$work/home/tarvo.log"
expect_grep "Right host: 530 no" "^Right host: 530 no$" "$work/home/tarvo.log"
[ "$(grep -c 'WARNING: Unable to log onto FTP server$' "$work/home/tarvo.log")" = 3 ] # edit, long, empty; Cancel says nothing

# Preferences: Cancel forgets an edit, OK applies it, "Save Preferences"
# writes the file, and Quit asks about changes not saved since.
rc_file=$work/home/.tarvorc
open_prefs() {
  x_menu_pick "$win" 110 15 130 40 "Tarvo Preferences"
  pwin=$(x_wait_focus "Tarvo Preferences" 5)
}
save_prefs_menu() {
  rm -f "$rc_file"
  x_menu_open "$win" 110 15
  x_click "$win" 130 84
  x_wait_until 10 test -s "$rc_file" || true
  expect_eq "stat -c %a $rc_file" "$(stat -c %a "$rc_file")" 600
}
open_prefs
if [ -n "${2:-}" ]; then x_screenshot "$2/tarvo-prefs.png" "$pwin"; fi
x_click "$pwin" 308 209 # Diagnostics: Debug
x_click "$pwin" 291 332 # Cancel
x_wait_no_window "Tarvo Preferences" 5
save_prefs_menu
expect_grep "Diagnostics: Normal" "^Diagnostics: Normal$" "$rc_file"
open_prefs
x_click "$pwin" 308 209
x_click "$pwin" 57 332 # OK
x_wait_no_window "Tarvo Preferences" 5
save_prefs_menu
expect_grep "Diagnostics: Debug" "^Diagnostics: Debug$" "$rc_file"
expect_eq "wc -l <$rc_file" "$(wc -l <"$rc_file")" 31
open_prefs
x_click "$pwin" 57 332
x_wait_no_window "Tarvo Preferences" 5
rm -f "$rc_file"
x_menu_pick "$win" 17 15 40 62 "Question"
x_wait_focus "Question" 5 >/dev/null
xdotool key Return
rc=0
x_wait_until 10 tarvo_x_gone "$tpid" || true
wait "$tpid" || rc=$?
tpid=""
[ "$rc" = 0 ] || { fail "tarvo ended with $rc"; cat "$work/stderr" >&2; finish; }
# "Yes" saved the preferences on the way out.
expect_grep "Diagnostics: Debug" "^Diagnostics: Debug$" "$rc_file"
finish
