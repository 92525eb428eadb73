#!/usr/bin/env bash
# pelko against tests/scripted-server.py for what a real server will not do
# on request: a system type it does not know, a refused start directory, a
# Windows_NT server and a local file pelko did not leave (the overwrite
# question, answered Overwrite), a data
# connection that stalls under RTMode (the child killed, a redial, a resume),
# a local file as big as the remote one (asked about, Skip), Stop in the Transferring
# dialog, Cancel while a slow server deletes a tree, and a "cwd .." refused
# on the way back from a directory (a reconnect, both sides at the start),
# the overwrite question met below the start directory, and a directory
# whose listing is refused (as some servers do for an empty one).
set -uo pipefail
bin=$(realpath "$1")
here=$(cd "$(dirname "$0")/../../tests" && pwd)
export ZARN_TESTS_DIR=$here
source "$here/check.sh"
work=$(mktemp -d "${TMPDIR:-/tmp}/pelko-scripted.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/home/.pelko"
export HOME=$work/home WORK=$work PELKO_BIN=$bin

login='> 220 ready
< user anonymous
> 331 send your address
< pass .*
> 230 in'
pasv='< pasv
listen
> 227 Entering Passive Mode (127,0,0,1,{p1},{p2})'
unix='< syst
> 215 UNIX Type: L8'
# listing NAME SIZE: "type A", PASV and a LIST with one file.
listing() {
  printf '< type A\n> 200 ok\n%s\n< list .\n> 150 here\naccept\n' "$pasv"
  printf 'data -rw-r--r-- 1 u g %s Jan  1  2000 %s\\r\\n\ndclose\n> 226 done\n' "$2" "$1"
}
# retr NAME DATA: the child's binary download of NAME.
retr() {
  printf '< type I\n> 200 ok\n%s\n%b< retr %s\n> 150 here\naccept\ndata %s\n' \
    "$pasv" "${3:-}" "$1" "$2"
}

printf '%s\n' "$login" '< syst' '> 215 VMS V5.5' '< quit' '> 221 bye' >"$work/unknown.script"
printf '%s\n' "$login" "$unix" '< cwd /gone/' '> 550 no such directory' '< pwd' '> 257 "/"' \
  "$(listing f.bin 10)" >"$work/gone.script"
# A local file pelko did not leave partial is asked about; Overwrite
# replaces it with the whole file.
printf '%s\n' "$login" '< syst' '> 215 Windows_NT' '< pwd' '> 257 "/"' "$(listing f.bin 10)" \
  '< cwd f.bin' '> 550 not a directory' \
  "$(retr f.bin 0123456789)" dclose '> 226 done' >"$work/nt.script"
# Ten bytes, then nothing: the child is killed at the timeout, the redial
# logs in again, goes back to the directory and resumes at the local size.
printf '%s\n' "$login" "$unix" '< pwd' '> 257 "/"' "$(listing f.bin 20)" \
  '< cwd f.bin' '> 550 not a directory' "$(retr f.bin 0123456789)" 'sleep 4' \
  '< quit' '> 221 bye' next "$login" '< cwd /' '> 250 ok' \
  "$(retr f.bin abcdefghij '< rest 10\n> 350 restarting\n')" dclose '> 226 done' \
  >"$work/stall.script"
printf '%s\n' "$login" "$unix" '< pwd' '> 257 "/"' "$(listing f.bin 3)" \
  '< cwd f.bin' '> 550 not a directory' '< quit' '> 221 bye' >"$work/skip.script"
# Stop: the child is gone before ABOR, which gets the engine's reply rule.
printf '%s\n' "$login" "$unix" '< pwd' '> 257 "/"' "$(listing f.bin 20)" \
  '< cwd f.bin' '> 550 not a directory' "$(retr f.bin 0123456789)" 'sleep 2' \
  '< abor' '> 226 aborted' >"$work/stop.script"
# Cancel while the first DELE is answered slowly: the second never comes;
# the pane shows the directory the walk stopped in.
printf '%s\n' "$login" "$unix" '< cwd /' '> 250 ok' '< pwd' '> 257 "/"' \
  "$(listing tree 0 | sed 's/-rw-/drw-/')" \
  '< cwd tree' '> 250 ok' '< type A' '> 200 ok' "$pasv" '< list -a' '> 150 here' accept \
  'data -rw-r--r-- 1 u g 1 Jan  1  2000 a\r\n-rw-r--r-- 1 u g 1 Jan  1  2000 b\r\n' \
  dclose '> 226 done' '< DELE a' 'sleep 2' '> 250 gone' '< pwd' '> 257 "/tree"' \
  "$(listing b 1)" >"$work/cancel.script"

# "./" of a tree with sub/f: the expansion lists both levels, the walk
# fetches sub/f and the server then refuses the way back.
printf '%s\n' "$login" "$unix" '< cwd /' '> 250 ok' '< pwd' '> 257 "/"' \
  "$(listing sub 0 | sed 's/-rw-/drw-/')" "$(listing sub 0 | sed 's/-rw-/drw-/')" \
  '< cwd sub/' '> 250 ok' "$(listing f 3)" '< cwd ..' '> 250 ok' '< cwd sub/' '> 250 ok' \
  "$(retr f abc)" dclose '> 226 done' '< cwd ..' '> 550 no' '< quit' '> 221 bye' next \
  "$login" '< cwd /' '> 250 back' >"$work/back.script"

# Windows_NT and "./" with sub/f.bin, of which a smaller local copy exists:
# the question comes in the walk, and Overwrite replaces sub/f.bin there.
tree="$(listing sub 0 | sed 's/-rw-/drw-/')
< cwd sub/
> 250 ok
$(listing f.bin 10)
< cwd ..
> 250 ok"
printf '%s\n' "$login" '< syst' '> 215 Windows_NT' '< cwd /' '> 250 ok' '< pwd' '> 257 "/"' \
  "$(listing sub 0 | sed 's/-rw-/drw-/')" "$tree" '< cwd sub/' '> 250 ok' \
  "$(retr f.bin 0123456789)" dclose '> 226 done' '< cwd ..' '> 250 up' >"$work/below.script"

# "./" with empty/ and g: LIST in empty/ is refused, the walk goes on.
printf '%s\n' "$login" "$unix" '< cwd /' '> 250 ok' '< pwd' '> 257 "/"' "$(listing g 1)" \
  '< type A' '> 200 ok' "$pasv" '< list .' '> 150 here' accept \
  'data drwxr-xr-x 1 u g 0 Jan  1  2000 empty\r\n-rw-r--r-- 1 u g 1 Jan  1  2000 g\r\n' \
  dclose '> 226 done' '< cwd empty/' '> 250 ok' '< type A' '> 200 ok' "$pasv" '< list .' \
  '> 550 No files found' '< cwd ..' '> 250 ok' '< cwd empty/' '> 250 ok' '< cwd ..' '> 250 ok' \
  "$(retr g x)" dclose '> 226 done' >"$work/empty.script"

# odd/ holds -a, a name too long to send in a command and "b c": the long one
# is skipped, the rest comes, and the remote side goes back up at the end.
long=$(printf 'n%.0s' {1..255})
odd="-rw-r--r-- 1 u g 1 Jan  1  2000 -a\\r\\n-rw-r--r-- 1 u g 1 Jan  1  2000 $long\\r\\n"
odd+="-rw-r--r-- 1 u g 1 Jan  1  2000 b c\\r\\n"
printf '%s\n' "$login" "$unix" '< cwd /' '> 250 ok' '< pwd' '> 257 "/"' \
  "$(listing odd 0 | sed 's/-rw-/drw-/')" '< cwd odd/' '> 250 ok' '< type A' '> 200 ok' "$pasv" \
  '< list .' '> 150 here' accept "data $odd" dclose '> 226 done' '< cwd ..' '> 250 ok' \
  '< cwd odd/' '> 250 ok' "$(retr -a x)" dclose '> 226 done' "$(retr 'b c' y)" dclose \
  '> 226 done' '< cwd ..' '> 250 up' >"$work/odd.script"

# Deleting tree/ with a, the long name and b: the long one stays, b goes,
# and so tree/ stays too.
printf '%s\n' "$login" "$unix" '< cwd /' '> 250 ok' '< pwd' '> 257 "/"' \
  "$(listing tree 0 | sed 's/-rw-/drw-/')" '< cwd tree' '> 250 ok' '< type A' '> 200 ok' "$pasv" \
  '< list -a' '> 150 here' accept \
  "data -rw-r--r-- 1 u g 1 Jan  1  2000 a\\r\\n-rw-r--r-- 1 u g 1 Jan  1  2000 $long\\r\\n-rw-r--r-- 1 u g 1 Jan  1  2000 b\\r\\n" \
  dclose '> 226 done' '< DELE a' '> 250 a gone' '< DELE b' '> 250 b gone' '< cwd ..' '> 250 up' \
  "$(listing tree 0 | sed 's/-rw-/drw-/')" >"$work/delodd.script"

timeout 210 "$here/xvfb-session.sh" -- bash -c '
  source "$ZARN_TESTS_DIR/xlib.sh"
  # run NAME PATH FLAGS: one server and one pelko on ftp://127.0.0.1:PORT/PATH
  # in a directory of its own, options FLAGS (hex) and a 2-second timeout.
  run() {
    local name=$1 dir=$WORK/$1.wd
    mkdir -p "$dir"
    printf "\x64\0\0\0\x$3\0\0\0\x02\0\0\0" >"$HOME/.pelko/options"
    python3 "$ZARN_TESTS_DIR/scripted-server.py" --port-file "$WORK/$name.port" \
      --log "$WORK/$name.log" --timeout 20 "$WORK/$name.script" 2>"$WORK/$name.err" &
    server=$!
    x_wait_until 10 test -s "$WORK/$name.port" || return 1
    (cd "$dir" && exec "$PELKO_BIN" "ftp://127.0.0.1:$(cat "$WORK/$name.port")/$2") \
      >"$WORK/$name.out" 2>&1 &
    pelko=$!
  }
  # end NAME: the program goes; the server says whether every step was met.
  end() {
    kill $pelko; wait $pelko
    wait $server; echo $? >"$WORK/$1.status"
  }
  last_step() { x_wait_until 20 grep -qF "$2" "$WORK/$1.log"; }
  holds() { [ "$(cat "$1" 2>/dev/null)" = "$2" ]; }
  cwd_is() { [ "$(readlink /proc/$pelko/cwd)" = "$1" ]; }
  dones() { [ "$(grep -c "^> 226 done" "$WORK/cancel.log")" = "$1" ]; }
  # shown Y: the remote row at Y shows the listing (an empty row is blank).
  shown() {
    w=$(x_wait_window pelko 10) && x_wait_until 10 x_drawn "$w" 300x12+460+$(($1 - 6))
  }

  run unknown "" 00
  x_wait_window error_popup 15 >/dev/null && echo shown >"$WORK/unknown.box"
  last_step unknown "> 221 bye"; end unknown

  run gone gone/ 00
  x_wait_window error_popup 15 >/dev/null && echo shown >"$WORK/gone.box"
  last_step gone "> 226 done"; end gone

  mkdir -p "$WORK/nt.wd"; printf abc >"$WORK/nt.wd/f.bin"
  run nt f.bin 00
  if q=$(x_wait_window Warning_popup 15) && x_wait_drawn "$q"; then
    x_click "$q" 33 70                     # Yes
  fi
  last_step nt "> 226 done"
  x_wait_until 10 holds "$WORK/nt.wd/f.bin" 0123456789
  end nt

  run stall f.bin 01
  last_step stall "> 226 done"
  x_wait_until 10 holds "$WORK/stall.wd/f.bin" 0123456789abcdefghij
  end stall

  mkdir -p "$WORK/skip.wd"; printf abc >"$WORK/skip.wd/f.bin"
  run skip f.bin 00
  last_step skip "> 550 not a directory"
  if q=$(x_wait_window Warning_popup 15) && x_wait_drawn "$q"; then
    eval "$(xdotool getwindowgeometry --shell "$q")"
    x_click "$q" $((WIDTH - 33)) 70              # Skip
  fi
  x_wait_until 10 eval "! xdotool search --onlyvisible --name Warning_popup >/dev/null"
  w=$(x_wait_window pelko 10); x_click "$w" 150 60   # Disconnect
  last_step skip "> 221 bye"; end skip

  run stop f.bin 00
  if t=$(x_wait_window Transferring 15) && x_wait_drawn "$t"; then
    eval "$(xdotool getwindowgeometry --shell "$t")"
    x_click "$t" $((WIDTH / 2)) $((HEIGHT - 20))      # Stop
  fi
  last_step stop "> 226 aborted"; end stop

  run cancel "" 00
  last_step cancel "> 226 done"
  shown 241
  x_click "$w" 520 241
  x_menu_open "$w" 174 16 && xdotool key d           # Remote, Delete
  if q=$(x_wait_window Warning_popup 10) && x_wait_drawn "$q"; then x_click "$q" 33 70; fi
  if d=$(x_wait_window Delete 10) && x_wait_drawn "$d"; then
    eval "$(xdotool getwindowgeometry --shell "$d")"
    x_click "$d" $((WIDTH * 3 / 10)) $((HEIGHT - 15))
  fi
  if b=$(x_wait_window Deleting 10); then
    last_step cancel "< DELE a"
    eval "$(xdotool getwindowgeometry --shell "$b")"
    x_click "$b" $((WIDTH / 2)) $((HEIGHT - 20))      # Cancel
  fi
  x_wait_until 15 dones 3
  x_wait_window error_popup 10 >/dev/null && echo shown >"$WORK/cancel.box"
  end cancel

  run back "" 00
  last_step back "> 226 done"
  shown 205
  x_click "$w" 520 205; x_click "$w" 299 60        # "./", Download
  last_step back "> 250 back"
  x_wait_until 10 holds "$WORK/back.wd/sub/f" abc
  x_wait_until 5 cwd_is "$WORK/back.wd"
  readlink /proc/$pelko/cwd >"$WORK/back.cwd"
  end back

  mkdir -p "$WORK/below.wd/sub"; printf abc >"$WORK/below.wd/sub/f.bin"
  run below "" 00
  last_step below "> 226 done"
  shown 205
  x_click "$w" 520 205; x_click "$w" 299 60        # "./", Download
  if q=$(x_wait_window Warning_popup 15) && x_wait_drawn "$q"; then x_click "$q" 33 70; fi
  last_step below "> 250 up"
  x_wait_until 10 holds "$WORK/below.wd/sub/f.bin" 0123456789
  end below

  run empty "" 00
  last_step empty "> 226 done"
  shown 205
  x_click "$w" 520 205; x_click "$w" 299 60        # "./", Download
  x_wait_until 10 holds "$WORK/empty.wd/g" x
  kill -0 $pelko && echo alive >"$WORK/empty.alive"
  end empty

  run odd "" 00
  last_step odd "> 226 done"
  shown 241
  x_click "$w" 520 241; x_click "$w" 299 60        # odd/, Download
  last_step odd "> 250 up"
  x_wait_until 10 holds "$WORK/odd.wd/odd/b c" y
  end odd

  run delodd "" 00
  last_step delodd "> 226 done"
  shown 241
  x_click "$w" 520 241
  x_menu_open "$w" 174 16 && xdotool key d           # Remote, Delete
  if q=$(x_wait_window Warning_popup 10) && x_wait_drawn "$q"; then x_click "$q" 33 70; fi
  if d=$(x_wait_window Delete 10) && x_wait_drawn "$d"; then
    eval "$(xdotool getwindowgeometry --shell "$d")"
    x_click "$d" $((WIDTH * 3 / 10)) $((HEIGHT - 15))
  fi
  last_step delodd "> 250 up"
  x_wait_until 20 eval "[ \$(grep -c \"^> 226 done\" \"\$WORK/delodd.log\") -ge 3 ]"
  end delodd' >"$work/x.log" 2>&1
for c in unknown gone nt stall skip stop cancel back below empty odd delodd; do
  expect_eq "$c: the server met every step" "$(cat "$work/$c.status" 2>/dev/null)" 0
done
[ -e "$work/unknown.box" ] || fail "unknown system type: no message box: $(cat "$work/x.log")"
[ -e "$work/gone.box" ] || fail "refused start directory: no message box"
expect_eq "Windows_NT: Yes replaces the local file" "$(cat "$work/nt.wd/f.bin")" 0123456789
expect_eq "stall: the redial resumes at the local size" "$(cat "$work/stall.wd/f.bin")" \
  0123456789abcdefghij
grep -q "retr" "$work/skip.log" && fail "a local file as big as the remote one was fetched again"
expect_eq "skip: the local file stays" "$(cat "$work/skip.wd/f.bin")" abc
[ -e "$work/cancel.box" ] || fail "Cancel of a deletion: no message box"
expect_eq "question below the start: Yes replaced sub/f.bin" "$(cat "$work/below.wd/sub/f.bin")" \
  0123456789
[ -e "$work/empty.alive" ] && [ -d "$work/empty.wd/empty" ] ||
  fail "a refused listing in a tree ended the program or lost the directory"
expect_eq "a name too long to send: the files after it came" "$(cat "$work/odd.wd/odd/-a" \
  "$work/odd.wd/odd/b c" 2>&1)" xy
expect_eq "refused way back: the file came" "$(cat "$work/back.wd/sub/f" 2>&1)" abc
expect_eq "refused way back: the local side is at the start again" "$(cat "$work/back.cwd")" \
  "$work/back.wd"
finish
