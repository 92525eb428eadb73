#!/usr/bin/env bash
# pelko from its window against proftpd on 127.0.0.1: a URL that names a
# file downloads it (and resumes the part an earlier run left), a URL that names a
# directory lists it, and the tool bar downloads a "./" tree and uploads a
# file.
set -uo pipefail
source "$(dirname "$0")/ftp_start.sh" "$1" program
mkdir -p "$work/home" "$work/wd" "$FTP_HOME/sub/deep"
head -c 300000 /dev/urandom >"$FTP_HOME/a.bin"
echo hello >"$FTP_HOME/sub/h.txt"
head -c 5000 /dev/urandom >"$FTP_HOME/sub/deep/d.bin"
touch "$FTP_HOME/sub/.hidden"
head -c 70000 /dev/urandom >"$work/wd/up.bin"
head -c 1000 /dev/zero >"$work/wd/a.bin"
# As a Stop in an earlier run leaves it: the part and its record.
mkdir -p "$work/home/.pelko"
printf '%s\n' "$work/wd/a.bin" >"$work/home/.pelko/partials"
chown -R 65534:65534 "$FTP_HOME"
export HOME=$work/home WORK=$work PELKO_BIN=$bin
url="ftp://$FTP_USER:$FTP_PASS@127.0.0.1:$FTP_PORT"

size_is() { [ "$(stat -c %s "$1" 2>/dev/null)" = "$2" ]; }
export -f size_is

timeout 120 "$here/xvfb-session.sh" --wm -- bash -c '
  source "$ZARN_TESTS_DIR/xlib.sh"
  cd "$WORK/wd" || exit 1
  "$PELKO_BIN" "'"$url"'/a.bin" >"$WORK/out1" 2>&1 & pid=$!
  x_wait_until 30 size_is "$WORK/wd/a.bin" 300000
  tr "\0" " " </proc/$pid/cmdline >"$WORK/cmdline"
  kill $pid; wait $pid
  "$PELKO_BIN" "'"$url"'/sub/" >"$WORK/out2" 2>&1 & pid=$!
  w=$(x_wait_window pelko 20) || exit 1
  v=$(x_wait_window View_popup 20) && x_wait_drawn "$v" || exit 1
  eval "$(xdotool getwindowgeometry --shell "$v")"
  x_click "$v" $((WIDTH / 2)) $((HEIGHT - 35))   # its OK button
  x_wait_no_window View_popup 10
  x_click "$w" 520 205          # the row "./" of the remote pane
  x_click "$w" 299 60           # Download
  x_wait_until 30 size_is "$WORK/wd/deep/d.bin" 5000
  # The walk is over once the progress box is gone and the local pane,
  # listed again, has a sixth row (up.bin after a.bin deep/ h.txt).
  listed() { x_drawn "$w" 300x12+10+289 && ! xdotool search --onlyvisible --name "^Transferring\$" >/dev/null; }
  x_wait_until 15 listed || exit 1
  x_click "$w" 100 295          # the local row of up.bin
  x_click "$w" 359 60           # Upload
  x_wait_until 30 size_is "'"$FTP_HOME"'/sub/up.bin" 70000
  kill $pid; wait $pid' >"$work/x.log" 2>&1
{ head -c 1000 /dev/zero; tail -c +1001 "$FTP_HOME/a.bin"; } >"$work/want.bin"
expect_eq "URL download resumed at the local size" "$(cmp "$work/wd/a.bin" "$work/want.bin" 2>&1)" ""
grep -qF "$FTP_PASS" "$work/cmdline" && fail "password visible in the arguments: $(cat "$work/cmdline")"
diff -r "$FTP_HOME/sub" "$work/wd" -x a.bin -x up.bin -x .hidden >"$work/diff" 2>&1 || fail "tree download differs: $(cat "$work/diff" "$work/x.log")"
expect_eq "upload byte for byte" "$(cmp "$work/wd/up.bin" "$FTP_HOME/sub/up.bin" 2>&1)" ""
finish
