#!/usr/bin/env bash
# Under Xvfb with mwm against proftpd: the start-up picture, View through
# stub external viewers (their arguments, the view directories removed
# once both viewers end together), a .gz file expanded into the built-in
# viewer with its title and Save, a file that does not expand shown as it
# came, Viewer Preferences with its pending-edit questions and the map
# written at quit, help beside a modal dialog, contextual help, About and
# More.
set -euo pipefail
bin=$1
shots=${2:-}
source "$(dirname "$0")/x_start.sh" ftp "$@"
# A viewer stand-in that still waits is let go at the end.
x_test_cleanup() { touch "$work/release" 2>/dev/null; }

home=$work/home
mkdir -p "$home" "$work/bin" "$work/tmp"
# The stand-in viewer records its arguments, one per line, and the file it
# was given, then stays until the test releases it.
cat >"$work/bin/xv" <<STUB
#!/bin/sh
n=\$(ls "$work" | grep -c '^xv-args') || true
printf '%s\n' "\$@" >"$work/xv-args.\$n"
for a in "\$@"; do [ -f "\$a" ] && cp "\$a" "$work/xv-file.\$n"; done
while [ ! -e "$work/release" ]; do sleep 0.1; done
STUB
chmod 755 "$work/bin/xv"
printf 'Inquire_On_Copy: No\n' >"$home/.tarvorc"
printf 'GIF89a-picture\n' >"$FTP_HOME/photo one.gif"
printf 'plain line\n\xc8\xe9\xec\xec\xef high bits\n' | gzip -n >"$FTP_HOME/notes.txt.gz"
printf 'data\n' >"$FTP_HOME/run.dat"
printf 'not really gzip\n' >"$FTP_HOME/broken.gz"
chown -R 65534:65534 "$FTP_HOME"

PATH=$work/bin:$PATH HOME=$home USER=$FTP_USER TMPDIR=$work/tmp "$bin" 2>"$work/stderr" &
tpid=$!
# The start-up picture: a borderless 496x180 window, up for two seconds
# before the main window maps.
x_wait_until 10 sh -c 'xwininfo -root -children | grep -q " 496x180+"'
seen=$(date +%s%N)
[ -n "$shots" ] && x_screenshot "$shots/tarvo-splash.png"
win=$(x_wait_window "QOST TARVO" 15)
shown=$(( ($(date +%s%N) - seen) / 1000000 ))
[ "$shown" -ge 1500 ] || fail "the splash window went after $shown ms"
if xwininfo -root -children | grep -q " 496x180+"; then fail "the splash window is still mapped"; fi
x_wait_focus "QOST TARVO" 5 >/dev/null

tarvo_x_connect "$win"
# The right pane: broken.gz, notes.txt.gz, photo one.gif, run.dat.

# Viewer Preferences: an extension typed but not added is offered on OK.
# The fields open with the first entry; the typing replaces it.
x_menu_pick "$win" 100 15 140 62 "Viewer Preferences"
prefs=$(x_wait_focus "Viewer Preferences" 5)
xdotool key End shift+Home
xdotool type --delay 20 "dat"
xdotool key Tab End shift+Home
xdotool type --delay 20 "xv -d <>"
[ -n "$shots" ] && x_screenshot "$shots/tarvo-viewprefs.png" "$prefs"
xdotool key Return
x_wait_focus "Question" 5 >/dev/null
xdotool key Return
x_wait_no_window "Viewer Preferences" 5

# tarvo_x_pick Y: selects the right pane's entry at Y alone, and waits
# until the list shows it.
tarvo_x_pick() {
  local list
  list=$(x_snap "$win" "$TARVO_RIGHT_LIST")
  x_click_single "$win" 330 "$1"
  x_wait_change "$win" "$list" "$TARVO_RIGHT_LIST" 5
}

# View run.dat with the new entry, then "photo one.gif" with the default
# one: each viewer gets its own arguments and a copy of the file.
tarvo_x_pick 220
x_click "$win" 253 235
x_wait_until 15 test -s "$work/xv-file.0"
tarvo_x_pick 203
x_click "$win" 253 235
x_wait_until 15 test -s "$work/xv-file.1"
expect_eq "the first viewer's first argument" "$(head -n1 "$work/xv-args.0")" -d
sed -n 2p "$work/xv-args.0" >"$work/xv-arg.0.2"
expect_grep "the first viewer's file in a private directory" "^$work/tmp/tarvo[0-9]{4}[A-Z]{4}/run.dat\$" "$work/xv-arg.0.2"
expect_eq "the second viewer's arguments" "$(wc -l <"$work/xv-args.1")" 1
expect_grep "the second viewer's file in a private directory" "^$work/tmp/tarvo[0-9]{4}[A-Z]{4}/photo one.gif\$" "$work/xv-args.1"
expect_grep "the first viewer's content" '^data$' "$work/xv-file.0"
expect_grep "the second viewer's content" '^GIF89a-picture$' "$work/xv-file.1"
expect_eq "files kept for the viewers" "$(find "$work/tmp" -mindepth 1 -maxdepth 1 -not -name '.*' | wc -l)" 2
# Both viewers end together: the next clean-up removes both directories.
touch "$work/release"
x_wait_until 20 sh -c '[ -z "$(ls "$1")" ]' - "$work/tmp"

# notes.txt.gz is expanded and shown in the built-in viewer, titled with
# the expanded file's name.
tarvo_x_pick 186
x_click "$win" 253 235
view=$(x_wait_focus "notes.txt" 15)
[ -n "$shots" ] && x_screenshot "$shots/tarvo-builtin-viewer.png" "$view"
eval "$(xdotool getwindowgeometry --shell "$view")"
vw=$WIDTH vh=$HEIGHT
# Save into HOME, where the chooser starts.
x_click "$view" $((vw * 26 / 100)) $((vh - 20))
dd=$(x_wait_focus "Destination Directory" 5)
x_click "$dd" 40 302
x_wait_until 10 test -s "$home/notes.txt"
printf 'plain line\n\xc8\xe9\xec\xec\xef high bits\n' | cmp - "$home/notes.txt"
# Its Help button opens the help window beside it.
x_click "$view" $((vw * 74 / 100)) $((vh - 20))
[ -n "$shots" ] && x_screenshot "$shots/tarvo-help-viewer.png" "$(x_wait_window "Help" 5)"
tarvo_x_close_help
# Close ends the viewer and removes its directory at once.
x_click "$view" $((vw * 50 / 100)) $((vh - 20))
x_wait_no_window "notes.txt" 5
x_wait_until 5 sh -c '[ -z "$(ls "$1")" ]' - "$work/tmp"

# A file that does not expand is shown as it came, after a warning.
tarvo_x_pick 170
x_click "$win" 253 235
view=$(x_wait_focus "broken.gz" 15)
eval "$(xdotool getwindowgeometry --shell "$view")"
x_click "$view" $((WIDTH * 50 / 100)) $((HEIGHT - 20))
x_wait_no_window "broken.gz" 5
x_wait_until 5 sh -c '[ -z "$(ls "$1")" ]' - "$work/tmp"

# Contextual help: the logo has no help of its own, the status flag has.
# Once the pick is on, the pointer is held inside the main window.
pick_context_help() {
  x_menu_open "$win" 490 15
  x_click "$win" 480 118
  x_wait_until 5 sh -c 'xdotool mousemove 1020 760 && eval "$(xdotool getmouselocation --shell)" && [ "$X" -lt 1000 ]'
}
pick_context_help
x_click "$win" 250 90
if x_wait_window "Help" 1 >/dev/null 2>&1; then fail "a Help window is still mapped"; fi
pick_context_help
x_click "$win" 28 385
[ -n "$shots" ] && x_screenshot "$shots/tarvo-help-status.png" "$(x_wait_window "Help" 5)"
tarvo_x_close_help

# Help from a modal dialog: the help window takes input beside it.
x_menu_pick "$win" 385 92 420 138 "Change Directory"
x_wait_focus "Change Directory" 5 >/dev/null
xdotool key F1
tarvo_x_close_help
x_wait_focus "Change Directory" 5 >/dev/null
xdotool key Escape
x_wait_no_window "Change Directory" 5

# OTHERS cannot be deleted.  An edited command line of a listed extension
# is offered on OK too; No keeps the entry as it was.
x_menu_pick "$win" 100 15 140 62 "Viewer Preferences"
prefs=$(x_wait_focus "Viewer Preferences" 5)
others=$(x_snap "$prefs" "$TARVO_VIEWER_LIST")
x_click_single "$prefs" 50 108 # OTHERS, after .dat .gif .jpg .ras
x_wait_change "$prefs" "$others" "$TARVO_VIEWER_LIST" 5
log=$(x_snap "$win" "$TARVO_LOG")
x_click "$prefs" 268 185 # Delete
x_wait_change "$win" "$log" "$TARVO_LOG" 5 # the warning
xdotool key Escape
x_wait_no_window "Viewer Preferences" 5
x_menu_pick "$win" 100 15 140 62 "Viewer Preferences"
x_wait_focus "Viewer Preferences" 5 >/dev/null
xdotool key Tab End shift+Home
xdotool type --delay 20 "xv -e <>"
[ -n "$shots" ] && x_screenshot "$shots/tarvo-viewprefs-edit.png" "$prefs"
xdotool key Return
x_wait_focus "Question" 5 >/dev/null
xdotool key Escape
x_wait_no_window "Viewer Preferences" 5

# About, and its More button, which gives way to the help topic.
x_menu_pick "$win" 17 15 40 40 "About QOST TARVO"
about=$(x_wait_focus "About QOST TARVO" 5)
[ -n "$shots" ] && x_screenshot "$shots/tarvo-about.png" "$about"
xdotool key F1
x_wait_no_window "About QOST TARVO" 5
x_wait_window "Help" 5 >/dev/null

x_menu_pick "$win" 45 15 70 62 "Save Diagnostics Log"
x_wait_focus "Save Diagnostics Log" 5 >/dev/null
xdotool key Return
log=$home/tarvo.log
x_wait_until 10 test -s "$log"
cat "$log"
expect_grep "log: notes.txt saved" '^\*\*\* Successfully saved file: notes.txt$' "$log"
expect_eq "warnings in the log" "$(grep -c WARNING "$log")" 2
expect_grep "log: the file that cannot be expanded" '^\*\*\* WARNING: Unable to expand file for viewing.$' "$log"
expect_grep "log: OTHERS kept" '^\*\*\* WARNING: Can'"'"'t delete "OTHERS" - Use "Add" to replace.$' "$log"

# Quit offers to save the changed map; .tarvoview then has the new entry.
x_menu_open "$win" 17 15
x_click "$win" 40 62
x_wait_focus "Question" 5 >/dev/null
xdotool key Return
x_wait_until 10 test -s "$home/.tarvoview"
cat "$home/.tarvoview"
expect_grep ".tarvoview: the .dat viewer" '^Extension_Viewer: .dat xv -d <>$' "$home/.tarvoview"
expect_grep ".tarvoview: OTHERS" '^Extension_Viewer: OTHERS$' "$home/.tarvoview"
wait "$tpid" || true
tpid=""
finish
