#!/usr/bin/env bash
# pelko's Site Manager against proftpd on 127.0.0.1: sites added with an
# empty login, a typed hidden password and none, the site list's bytes,
# a connect that asks for the missing password, the remote directory stored
# at disconnect, an edit that renames (and so adds) a site, and a delete;
# the Site Manager opened from the tool bar and from the popup menu.
set -uo pipefail
source "$(dirname "$0")/ftp_start.sh" "$1" sites
mkdir -p "$work/home/.pelko" "$work/wd" "$FTP_HOME/tree"
chown -R 65534:65534 "$FTP_HOME"
printf '\x64\0\0\0\0\0\0\0\x1e\0\0\0' >"$work/home/.pelko/options"
export HOME=$work/home WORK=$work PELKO_BIN=$bin FPORT=$FTP_PORT FUSER=$FTP_USER FPASS=$FTP_PASS
sites=$work/home/.pelko/sitelist

# The sites of the list file, one line each: nickname|login|password|host|dir|port.
read_sites() {
  python3 - "$sites" <<'PY'
import struct, sys
data = open(sys.argv[1], 'rb').read()
assert data[:5] == struct.pack('<i', 104) + b'\0', data[:5]
pos = 5
while pos < len(data):
    pos += 4
    fields = []
    for _ in range(7):
        end = data.index(b'\0', pos)
        fields.append(data[pos:end].decode()); pos = end + 1
    login, password, host, directory, comment, nickname, port = fields
    print('|'.join([nickname, login, password, host, directory, port]))
PY
}
# site_line REGEX: true when a line of read_sites matches.
site_line() { read_sites | grep -q "$1"; }
no_site() { ! read_sites | grep -q "^$1|"; }
export -f read_sites site_line no_site
export sites

timeout 150 "$here/xvfb-session.sh" --wm -- bash -c '
  source "$ZARN_TESTS_DIR/xlib.sh"
  cd "$WORK/wd" || exit 1
  "$PELKO_BIN" >"$WORK/out" 2>&1 & pid=$!
  w=$(x_wait_window pelko 20) && x_wait_focus pelko >/dev/null || exit 1
  manager() { x_click "$w" 30 60; m=$(x_wait_window "Site Manager" 10) && x_wait_drawn "$m" || exit 1; }
  # The program takes a row'"'"'s click before the button clicked after it.
  row() { x_click "$m" 40 $((12 + ($1 - 1) * 17)); }
  # add_site TITLE: fills the open Add/Edit Site dialog field by field.
  field() { x_click "$a" "$1" "$2"; xdotool key ctrl+a BackSpace; [ -z "$3" ] || xdotool type "$3"; }
  add_site() { # host nickname login password port
    x_click "$m" 160 332
    a=$(x_wait_window "Add Site" 10) && x_wait_drawn "$a" || exit 1
    field 80 33 "$1"; field 80 80 "$2"; field 330 33 "$3"
    x_click "$a" 330 80; [ -z "$4" ] || { xdotool type "$4"; xdotool key BackSpace; }
    x_click "$a" 60 165; field 90 198 "$5"
    x_click "$a" 105 327; x_wait_no_window "Add Site" 10 || exit 1
  }
  manager
  add_site 127.0.0.1 zeta "" "" "$FPORT"
  # The password is typed with a slip mended by backspace.
  add_site 127.0.0.1 Alpha "$FUSER" "${FPASS}x" "$FPORT" </dev/null
  x_screenshot "$WORK/manager.png" "$m"
  # beta: a password typed first is emptied by the login typed after it.
  x_click "$m" 160 332
  a=$(x_wait_window "Add Site" 10) && x_wait_drawn "$a" || exit 1
  x_click "$a" 330 80; xdotool type junk
  field 80 33 127.0.0.1; field 80 80 beta; field 330 33 "$FUSER"
  x_click "$a" 60 165; field 90 198 "$FPORT"
  x_click "$a" 105 327; x_wait_no_window "Add Site" 10 || exit 1
  read_sites >"$WORK/sites1"
  # Connect to beta (row 2): its password is asked for.
  row 2; x_click "$m" 192 364
  p=$(x_wait_window Password 10) && x_wait_drawn "$p" || exit 1
  xdotool type "$FPASS"; xdotool key Return
  x_wait_until 15 grep -q "^LIST" "$WORK/srv/log/commands.log" || exit 1
  x_wait_no_window Password 10 && x_wait_focus pelko >/dev/null || exit 1
  x_screenshot "$WORK/connected.png" "$w"
  x_click "$w" 520 241   # the remote row "tree/" after ./ and ../
  x_click "$w" 520 241
  x_wait_until 10 grep -q "^CWD tree" "$WORK/srv/log/commands.log" || exit 1
  x_click "$w" 150 60    # Disconnect
  x_wait_until 10 site_line "^beta|.*|/tree|" || exit 1
  read_sites >"$WORK/sites2"
  # Edit zeta (row 3) under a new nickname, then delete zeta; the Site
  # Manager comes from the popup menu that button 3 posts over the banner.
  posted() { comm -13 <(echo "$before") <(x_toplevels) | grep -q .; } # a new top-level: the menu
  before=$(x_toplevels)
  xdotool mousemove --window "$w" 450 590 click 3; x_wait_until 5 posted && xdotool key s
  m=$(x_wait_window "Site Manager" 10) && x_wait_drawn "$m" || exit 1
  row 3
  x_click "$m" 345 332
  a=$(x_wait_window "Edit Site" 10) && x_wait_drawn "$a" || exit 1
  x_click "$a" 80 80; xdotool key End; xdotool type 2
  x_click "$a" 105 327; x_wait_no_window "Edit Site" 10 || exit 1
  read_sites >"$WORK/sites3"
  row 3; x_click "$m" 252 332
  x_wait_until 10 no_site zeta || exit 1
  read_sites >"$WORK/sites4"
  # Connected through Alpha, which is then deleted: Disconnect leaves it out.
  row 1; x_click "$m" 192 364
  x_wait_no_window "Site Manager" 10
  lists() { [ "$(grep -c "^LIST" "$WORK/srv/log/commands.log")" -ge 3 ]; }
  x_wait_until 15 lists || exit 1
  manager; row 1; x_click "$m" 252 332
  x_wait_until 10 no_site Alpha || exit 1
  x_click "$m" 300 364; x_wait_no_window "Site Manager" 10
  x_click "$w" 150 60    # Disconnect
  quits() { [ "$(grep -c "^QUIT" "$WORK/srv/log/commands.log")" -ge 2 ]; }
  x_wait_until 10 quits
  read_sites >"$WORK/sites5"
  kill $pid; wait $pid' >"$work/x.log" 2>&1
anon=$(grep '^zeta|' "$work/sites1" | cut -d'|' -f2-3)
case $anon in anonymous\|?*@*) ;; *) fail "empty login stored as '$anon', not anonymous with the default password: $(cat "$work/x.log")" ;; esac
expect_eq "sites in byte order" "$(cut -d'|' -f1 "$work/sites1" | tr '\n' ' ')" "Alpha beta zeta "
expect_eq "typed password kept, backspace mended" "$(grep '^Alpha|' "$work/sites1")" "Alpha|$FTP_USER|$FTP_PASS|127.0.0.1||$FTP_PORT"
expect_eq "login typed after the password emptied it" "$(grep '^beta|' "$work/sites1")" "beta|$FTP_USER||127.0.0.1||$FTP_PORT"
expect_eq "disconnect stores the directory, not the password typed at connect" \
  "$(grep '^beta|' "$work/sites2")" "beta|$FTP_USER||127.0.0.1|/tree|$FTP_PORT"
expect_eq "a renamed nickname adds a site" "$(cut -d'|' -f1 "$work/sites3" | tr '\n' ' ')" "Alpha beta zeta zeta2 "
expect_eq "Delete Site removes the selected one" "$(cut -d'|' -f1 "$work/sites4" | tr '\n' ' ')" "Alpha beta zeta2 "
expect_eq "Disconnect brings no deleted site back" "$(cut -d'|' -f1 "$work/sites5" | tr '\n' ' ')" \
  "beta zeta2 "
grep -qF "$FTP_PASS" "$work/out" && fail "password printed on the program's output"
finish
