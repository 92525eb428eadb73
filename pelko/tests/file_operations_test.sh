#!/usr/bin/env bash
# pelko's file operations from the window against proftpd on 127.0.0.1:
# View Remote leaves nothing behind, Rename, a remote and a local tree
# deleted with their dot files, SITE with its reply, View Local, and General
# Settings: OK stores the switches and the timeout and lists the local pane
# again without dot files; Cancel restores the stored switches; and "Add
# current site" fills the site dialog from the connection.
set -uo pipefail
source "$(dirname "$0")/ftp_start.sh" "$1" fileops
mkdir -p "$work/home/.pelko" "$work/wd/ltree/deep" "$work/tmp" "$FTP_HOME/tree/sub"
echo "hello view" >"$FTP_HOME/hello.txt"
echo old >"$FTP_HOME/old.txt"
echo h >"$FTP_HOME/tree/.hid"
echo f >"$FTP_HOME/tree/sub/f"
echo g >"$FTP_HOME/tree/sub/.g"
chown -R 65534:65534 "$FTP_HOME"
echo dot >"$work/wd/.dotfile"
echo local >"$work/wd/local.txt"
echo x >"$work/wd/ltree/.x"
echo y >"$work/wd/ltree/deep/y"
printf '\x64\0\0\0\0\0\0\0\x1e\0\0\0' >"$work/home/.pelko/options"
export HOME=$work/home WORK=$work PELKO_BIN=$bin FHOME=$FTP_HOME
export URL="ftp://$FTP_USER:$FTP_PASS@127.0.0.1:$FTP_PORT/"

timeout 150 "$here/xvfb-session.sh" --wm -- bash -c '
  source "$ZARN_TESTS_DIR/xlib.sh"
  cd "$WORK/wd" || exit 1
  TMPDIR=$WORK/tmp "$PELKO_BIN" "$URL" >"$WORK/out" 2>&1 & pid=$!
  w=$(x_wait_window pelko 20) || exit 1
  x_wait_until 15 grep -q "^LIST" "$WORK/srv/log/commands.log" || exit 1
  x_wait_focus pelko >/dev/null || exit 1
  # The mnemonic goes once the menu is posted.
  menu() { x_menu_open "$w" "$1" 16 || exit 1; xdotool key "$2"; }
  # back: the dialog is gone and the main window has the focus again.
  back() { x_wait_no_window "$1" 15 && x_wait_focus pelko >/dev/null || exit 1; }
  local_menu() { menu 124 "$1"; }
  remote_menu() { menu 174 "$1"; }
  close_view() {
    v=$(x_wait_window View_popup 10) && x_wait_drawn "$v" || exit 1
    eval "$(xdotool getwindowgeometry --shell "$v")"
    x_click "$v" $((WIDTH / 2)) $((HEIGHT - 30)); x_wait_no_window View_popup 10
  }
  delete_selected() { # the question, then the list of what goes
    q=$(x_wait_window Warning_popup 10) && x_wait_drawn "$q" || exit 1; x_click "$q" 33 70
    d=$(x_wait_window Delete 10) && x_wait_drawn "$d" || exit 1
    eval "$(xdotool getwindowgeometry --shell "$d")"
    x_click "$d" $((WIDTH * 3 / 10)) $((HEIGHT - 15))
  }
  # Remote rows: ./ ../ hello.txt old.txt tree/; local: ./ ../ .dotfile local.txt ltree/
  x_click "$w" 520 241; x_click "$w" 420 60            # View Remote hello.txt
  close_view
  ls -A "$WORK/tmp" >"$WORK/tmp-after-view"
  x_click "$w" 520 259; remote_menu r                  # Rename old.txt
  r=$(x_wait_window Rename 10) && x_wait_drawn "$r" || exit 1
  xdotool key End BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace
  xdotool type new.txt; xdotool key Return
  x_wait_until 10 test -e "$FHOME/new.txt"
  back Rename
  x_click "$w" 520 277; remote_menu d; delete_selected # the remote tree
  x_wait_until 15 test ! -e "$FHOME/tree"
  back Delete
  remote_menu c                                        # Site Command
  s=$(x_wait_window SITE 10) && x_wait_drawn "$s" || exit 1
  xdotool type HELP; xdotool key Return
  close_view
  x_click "$w" 100 277; local_menu d; delete_selected  # the local tree
  x_wait_until 15 test ! -e "$WORK/wd/ltree"
  back Delete
  x_click "$w" 100 259; local_menu v                   # View Local local.txt
  close_view
  settings() {
    menu 228 g; g=$(x_wait_window "General Settings" 10) && x_wait_drawn "$g" || exit 1
  }
  settings
  x_click "$g" 20 140                                  # hide local dot files
  x_click "$g" 273 26; xdotool key End BackSpace BackSpace; xdotool type 45
  x_click "$g" 150 327; back "General Settings"
  x_click "$w" 100 241; x_click "$w" 359 60            # row 3 is local.txt now: Upload
  x_wait_until 15 test -e "$FHOME/local.txt"
  settings
  x_click "$g" 20 168                                  # hide remote dot files, then Cancel
  x_click "$g" 350 327; x_wait_no_window "General Settings" 10
  # Connected by a URL: the Site Manager offers the connection as a site.
  x_click "$w" 30 60; m=$(x_wait_window "Site Manager" 10) && x_wait_drawn "$m" || exit 1
  x_click "$m" 260 292                                 # Add current site
  a=$(x_wait_window "Add Site" 10) && x_wait_drawn "$a" || exit 1
  x_click "$a" 80 80; xdotool type current; x_click "$a" 105 327
  x_wait_until 10 test -s "$HOME/.pelko/sitelist"
  kill $pid; wait $pid' >"$work/x.log" 2>&1
log=$work/srv/log/commands.log
expect_eq "View Remote leaves nothing in the temporary area" "$(cat "$work/tmp-after-view" 2>&1)" ""
[ -e "$work/wd/hello.txt" ] && fail "View Remote left the file in the local directory"
[ -e "$FTP_HOME/new.txt" ] && [ ! -e "$FTP_HOME/old.txt" ] || fail "remote rename: $(cat "$work/x.log")"
[ -e "$FTP_HOME/tree" ] && fail "remote tree still there: $(find "$FTP_HOME/tree")"
[ -e "$FTP_HOME/hello.txt" ] || fail "remote delete took more than the selection"
# Depth first: the files of a level, dot files too, go before its directory.
expect_eq "remote tree removed depth first" \
  "$(grep -E '^(DELE|RMD) ' "$log" | tr '\n' ' ')" "DELE .hid DELE .g DELE f RMD sub RMD tree "
grep -q "^SITE HELP" "$log" || fail "SITE HELP not sent"
[ -e "$work/wd/ltree" ] && fail "local tree still there: $(find "$work/wd/ltree")"
[ -e "$work/wd/local.txt" ] || fail "local delete took more than the selection"
expect_eq "OK stores the switch and the typed timeout; Cancel stores nothing" \
  "$(od -An -tu4 "$work/home/.pelko/options" | tr -s ' ')" " 100 8 45"
[ -e "$FTP_HOME/local.txt" ] || fail "after hiding dot files the third local row is not local.txt: $(cat "$work/x.log")"
[ -e "$FTP_HOME/.dotfile" ] && fail "a hidden local dot file was uploaded"
expect_eq "Add current site stores the connection" \
  "$(tr '\0' '|' <"$work/home/.pelko/sitelist" | tail -c +6)" \
  "||||$FTP_USER|$FTP_PASS|127.0.0.1|/||current|$FTP_PORT|"
finish
