#!/usr/bin/env bash
# vonk against scripted servers on 127.0.0.2:119 for what INN never says:
# greeting codes, XMODE READER accepted, 480 with and without the fatal
# flag, a 503 time-out replayed or ending the run, a bad date reply, and a
# refused single listing (the whole list, then near misses with -G).
set -u
source "$(dirname "$0")/newsui.sh"
news_test_init "$@"
work=$(mktemp -d -t vonk-scripted.XXXXXX)
trap 'ui_stop; rm -rf "$work"' EXIT
export NNTPSERVER=127.0.0.2
H=$work/home
mkdir -p "$H"

# serve NAME: plays $work/NAME.script on 127.0.0.2:119 in the background
serve() {
  rm -f "$work/port"
  python3 "$ZARN_TESTS_DIR/scripted-server.py" --bind 127.0.0.2 --port 119 --timeout 20 \
    --port-file "$work/port" --log "$work/$1.log" "$work/$1.script" 2>"$work/$1.err" &
  srv=$!
  for _ in $(seq 100); do [ -s "$work/port" ] && return 0; sleep 0.05; done
  fail "$1: server did not start"
}
served() { # NAME: the script ran to its end
  wait "$srv"
  expect_eq "$1: script played" "$?" 0
  [ -s "$work/$1.err" ] && cat "$work/$1.err" >&2
  grep -q AUTHINFO "$work/$1.log" && fail "$1: credentials sent"
}
reader='< XMODE READER
> 500 What?
< MODE READER
> 200 reader'
check() { # NAME STATUS TEXT: vonk -c ends with STATUS and says TEXT
  HOME=$H "$VONK" -c >"$work/$1.out" 2>&1
  expect_eq "$1: status" "$?" "$2"
  grep -qF -- "$3" "$work/$1.out" || { fail "$1: no '$3'"; cat "$work/$1.out" >&2; }
  served "$1"
}

# --- greeting codes
: >"$H/.newsrc"
printf '> 400 busy now\n' >"$work/g400.script"
serve g400; check g400 1 "News server 127.0.0.2 unavailable: busy now"
printf '> 502 go away\n' >"$work/g502.script"
serve g502; check g502 1 "This machine does not have permission to use the 127.0.0.2 news server."
# the server named in a file: its first line that is not empty or a comment
printf '# news\n\n127.0.0.2\nother.host\n' >"$work/server-file"
printf '> 502 go away\n' >"$work/gfile.script"
serve gfile; NNTPSERVER=$work/server-file check gfile 1 "permission to use the 127.0.0.2 news server"
NNTPSERVER=$work/no-such-file HOME=$H "$VONK" -c >"$work/nofile.out" 2>&1
expect_eq "no server file: status" "$?" 1
grep -qF "Couldn't get name of news server from $work/no-such-file" "$work/nofile.out" ||
  fail "no server file: message"
printf '> 100 odd\n' >"$work/g100.script"
serve g100; check g100 1 "Unknown response code 100 from 127.0.0.2."
printf '> 200 hi\n< XMODE READER\n> 500 What?\n< MODE READER\n> 201 no posting\n< list active control\n> 215 ok\n> .\n< QUIT\n> 205 bye\n' >"$work/g201.script"
serve g201; check g201 0 "NOTE:  This machine does not have permission to post articles."

# --- 480: quietly refused without the fatal flag, the end with it
printf 'alt.x: \n' >"$H/.newsrc"
printf '> 200 hi\n%s\n< list active control\n> 480 Authentication required\n< list active alt\\.x\n> 215 ok\n> alt.x 3 1 y\n> .\n< QUIT\n> 205 bye\n' "$reader" >"$work/a480.script"
serve a480; check a480 1 "Unread news in alt.x"
printf '> 200 hi\n%s\n< list active control\n> 500 What?\n< LIST\n> 480 Authentication required\n< QUIT\n> 205 bye\n' "$reader" >"$work/f480.script"
serve f480; check f480 1 "480 Authentication required"

# --- 503 time-out: reconnect and replay; a failed reconnection ends the run
printf '> 200 hi\n%s\n< list active control\n> 503 Connection timeout\nnext\n> 200 again\n%s\n< list active control\n> 215 ok\n> .\n< list active alt\\.x\n> 215 ok\n> alt.x 3 1 y\n> .\n< QUIT\n> 205 bye\n' "$reader" "$reader" >"$work/t503.script"
serve t503; check t503 1 "Unread news in alt.x"
printf '> 200 hi\n%s\n< list active control\nunlisten\n> 503 TimeOut, closing\n' "$reader" >"$work/x503.script"
serve x503; check x503 1 "503 Server timed out."

# --- a server that accepts XMODE READER gets XDATE (after the probes for
# overview lines and the thread database); a bad date and no new
# groups leave the saved new-group time alone
printf 'alt.x: 1\n' >"$H/.newsrc"
then=$(($(date +%s) - 3600))
printf 'alt.x\n0\n0\n%s\n0\n' "$then" >"$H/.ruvlast"
cat >"$work/xmode.script" <<'S'
> 200 hi
< XMODE READER
> 200 reader
< list active control
> 215 ok
> control 1 1 y
> .
< list active alt\.x
> 215 ok
> alt.x 5 1 y
> .
< XOVER
> 500 What?
< XTHREAD DBINIT
> 500 What?
< XDATE
> 111 20000230120000
< NEWGROUPS \d{6} \d{6} GMT
> 231 none
> .
< list active alt\.x
> 215 ok
> alt.x 5 1 y
> .
< QUIT
> 205 bye
S
serve xmode
ui_start "$H"
ui_wait "======   4 unread articles in alt.x -- read now? [+ynq]"
ui_keys q
expect_eq "xmode: exit" "$(ui_end)" 0
served xmode
expect_eq "xmode: new-group time kept" "$(sed -n 4p "$H/.ruvlast")" "$then"

# --- no single listings: the whole list once, then close matches with -G
printf 'comp.lang.c: 1-10\n' >"$H/.newsrc"
cat >"$work/whole.script" <<S
> 200 hi
$reader
< list active control
> 500 What?
< LIST
> 215 list
> comp.lang.c 10 1 y
> comp.lang.ca 10 1 y
> comp.lang.cb 10 1 y
> comp.lang.java 10 1 y
> .
< XOVER
> 500 What?
< XTHREAD DBINIT
> 500 What?
< QUIT
> 205 bye
S
serve whole
ui_start "$H" -q -G
ui_wait "No unread news in subscribed-to newsgroups."
ui_wait "****** End of newsgroups -- what next? [qnp]"
step "Newsgroup comp.lang.java not in .newsrc -- subscribe? [ynYN]" g ' comp.lang.jav' Enter
ui_screen | grep -qF "(I assume you meant comp.lang.java)" || fail "whole: one close match"
step "****** End of newsgroups -- what next? [qnp]" n
step "Which of these would you like? [123n]" g ' comp.lang.cc' Enter
ui_screen | grep -qF "However, here are some close matches:" || fail "whole: close matches"
for g in c ca cb; do
  ui_screen | grep -qE "^  [123]\.  comp\.lang\.$g\$" || fail "whole: comp.lang.$g not offered"
done
step "****** End of newsgroups -- what next? [qnp]" n
ui_keys q
expect_eq "whole: exit" "$(ui_end)" 0
served whole
finish
