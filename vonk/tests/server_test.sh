#!/usr/bin/env bash
# vonk against a real INN on 127.0.0.1 in tmux: the start-up listing, -c,
# the lock, every newsgroup-prompt command, restrictions, new-group offers
# with auto-subscription, bogus and redirected groups, x and A, and the
# commands it sends (through a relay).
set -u
source "$(dirname "$0")/newsui.sh"
news_test_init "$@"
source "$ZARN_TESTS_DIR/news-server.sh"
news_server_start || exit $?
work=$(mktemp -d -t vonk-server.XXXXXX)
trap 'ui_stop; news_server_stop; rm -rf "$work"' EXIT

news_group comp.lang.c
news_group comp.lang.cpp
news_group comp.os.linux m
news_group alt.test
news_group misc.empty
news_group alt.redir =comp.lang.c
news_group alt.gone x
for i in 1 2 3; do news_post comp.lang.c "<c$i@t>" "c $i"; done
for i in 1 2; do news_post comp.os.linux "<l$i@t>" "l $i"; done
news_post alt.test '<a1@t>' 'a 1'

H=$work/walk
mkdir -p "$H"
cat >"$H/.newsrc" <<'RC'
comp.lang.c: 1
alt.test: 
comp.os.linux: 1-2
misc.empty: 
options -x
not.there: 1-5
comp.lang.cpp! 
RC
cp "$H/.newsrc" "$work/start.newsrc"

# --- -c: status 1 with news, 0 without
HOME=$H NNTPSERVER=127.0.0.1 "$VONK" -c >"$work/c.out" 2>&1
expect_eq "-c with news" "$?" 1
grep -q "Unread news in comp.lang.c  *2 articles" "$work/c.out" || fail "-c listing"
mkdir -p "$work/none"
printf 'comp.lang.c: 1-3\n' >"$work/none/.newsrc"
HOME=$work/none NNTPSERVER=127.0.0.1 "$VONK" -c >/dev/null 2>&1
expect_eq "-c without news" "$?" 0

# --- the walk
ui_start "$H" -q
ui_wait "Unread news in comp.lang.c                                  2 articles"
ui_wait "Unread news in alt.test                                     1 article"
ui_wait "Invalid (bogus) newsgroup found: not.there"
ui_wait "Moving bogus newsgroups to the end of your .newsrc."
ui_wait "Delete bogus newsgroups? [ny]"
step "======   2 unread articles in comp.lang.c -- read now? [+ynq]" n
# the run's temporary files live in one directory of its own
priv=$(ls -d /tmp/vonk.* 2>/dev/null)
expect_eq "private directory" "$(stat -c %a "$priv" 2>/dev/null)" 700
step "======   1 unread article in alt.test -- read now? [+ynq]" n
step "****** End of newsgroups -- what next? [npq]" n
step "======   1 unread article in alt.test -- read now? [+ynq]" p
step "======   2 unread articles in comp.lang.c -- read now? [+ynq]" P
step "======   1 unread article in alt.test -- read now? [+ynq]" N
step "======   0 unread articles in comp.os.linux -- read now? [ynq]" N
step "======   1 unread article in alt.test -- read now? [+ynq]" -
step "======   2 unread articles in comp.lang.c -- read now? [+ynq]" 1
step "****** End of newsgroups -- what next? [npq]" '$'
step "Only 7 groups. Try again." g 9 9 Enter
step "======   0 unread articles in misc.empty -- read now? [ynq]" g 3 Enter
step "Newsgroup comp.lang.cpp is unsubscribed -- resubscribe? [yn]" g ' comp.lang.cpp' Enter
step "======   0 unread articles in comp.lang.cpp -- read now? [ynq]" y
step "Unsubscribed to newsgroup comp.lang.cpp" u
step "Newsgroup no.such.group does not exist!" g ' no.such.group' Enter
step "Bad newsgroup name." g ' ../etc' Enter
step "****** End of newsgroups -- what next? [npq]" '$'
step "Not on a newsgroup." y
step "======   2 unread articles in comp.lang.c -- read now? [+ynq]" '^'
step "comp.lang.c will be read unthreaded." t
ui_wait "******   2 unread articles in comp.lang.c -- read now? [+ynq]"
step "comp.lang.c will be read threaded." t
step "======   1 unread article in alt.test -- read now? [+ynq]" / a l t Enter
step "[0 unread in comp.os.linux -- skipping]" / o s Enter
step "Not found -- use a or g to add newsgroups" / n o m a t c h Enter
step "======   0 unread articles in comp.os.linux -- read now? [ynq]" '?' c o m p . o s '?' r Enter
step "  #  Status  Newsgroup" L
ui_wait "  0      2   comp.lang.c: 1"
ui_wait "  1      1   alt.test: "
ui_wait "  2  (READ)  comp.os.linux: 1-2"
ui_wait "  4  (JUNK)  options -x"
ui_wait "  5 (UNSUB)  comp.lang.cpp! "
ui_wait "  6 (BOGUS)  not.there! 1-5"
step "This source is based on:" v
step "Type h for help." z
here="======   0 unread articles in comp.os.linux -- read now? [ynq]"
# catching up a group with nothing unread moves on, whatever the answer
step "Do you really want to mark everything as read? [yn#h]" c
step "****** End of newsgroups -- what next? [npq]" n
step "$here" -
# the shell escape and the switch command read a line of their own
step "Current switch settings:" '&' Enter
step "$here" '!' '!' t r u e Enter
# the keys that enter the group reach its article level; q leaves it and
# - comes back
for k in y Y Tab + =; do
  # nothing is unread: q comes first
  step "What next? [qnp]" "$k"
  step "****** End of newsgroups -- what next? [npq]" q
  step "$here" -
done
step "Set unread: +select or all? [+an]" U
step "What next? [qnp]" n
step "****** End of newsgroups -- what next? [npq]" q
step "$here" -
# a start command runs at the article level: q leaves the group
step "****** End of newsgroups -- what next? [npq]" . q Enter
step "$here" -
step "Put newsgroup where? [\$^Lq]" m ' alt.test' Enter
step "======   1 unread article in alt.test -- read now? [+ynq]" '^'
step "Abandon changes to current newsgroup? [yn]" A
step "======   1 unread article in alt.test -- read now? [+ynq]" y
# restrictions: o shows empty groups too, O does not; a offers matches
step "======   2 unread articles in comp.lang.c -- read now? [+ynq]" o ' comp' Enter
step "======   0 unread articles in comp.os.linux -- read now? [ynq]" n
step "Restriction comp still in effect." n
step "No articles under restriction." O ' comp.os' Enter
ui_wait "Restriction comp.os removed."
step "Newsgroup comp.lang.cpp is unsubscribed -- resubscribe? [yn]" a ' comp.lang' Enter
step "======   2 unread articles in comp.lang.c -- read now? [+ynq]" y
step "(Error from newsgroups program)" l ' comp' Enter
ui_keys q
expect_eq "walk exit" "$(ui_end)" 0
printf '%s\n' 'alt.test: ' 'comp.lang.c: 1' 'comp.os.linux: 1-2' 'misc.empty: ' 'options -x' \
  'comp.lang.cpp: ' 'not.there! 1-5' >"$work/want.newsrc"
expect_file_eq "walk .newsrc" "$H/.newsrc" "$work/want.newsrc"
expect_file_eq "backup is the start-up file" "$H/.oldnewsrc" "$work/start.newsrc"
[ -e "$priv" ] && fail "private directory left behind"

# --- no .newsrc: zetsetup makes an empty one, readable by its owner only
Z=$work/fresh
mkdir -p "$Z"
UI_ENV="PATH=$(printf %q "$(cd "$(dirname "$0")/.." && pwd):$PATH")"
ui_start "$Z" -q
ui_wait "Trying to set up a .newsrc file -- running zetsetup..."
step "****** End of newsgroups -- what next? [qnp]" Space
ui_keys q
expect_eq "zetsetup exit" "$(ui_end)" 0
expect_eq "zetsetup mode" "$(stat -c %a "$Z/.newsrc")" 600
expect_eq "zetsetup empty" "$(stat -c %s "$Z/.newsrc")" 0
UI_ENV=

# --- background mode: the restriction comes from BG_GROUPS, through a variable
UI_ENV="VONKBG=TRUE 'BG_GROUPS=(MYGROUPS) (UNSET_VAR)' MYGROUPS=comp.lang.c"
ui_start "$H" -q
ui_wait "End of runback."
# scoring runs in background mode too and reports what it saved
ui_screen | grep -qx "comp.lang.c: (2 saved)" || { ui_screen >&2; fail "runback: group line"; }
ui_screen | grep -q "read now?" && fail "runback: a prompt"
ui_keys q
expect_eq "runback exit" "$(ui_end)" 0
UI_ENV=

# --- the lock: a live process refuses the start, a dead one is taken over
sleep 60 &
live=$!
echo "$live" >"$H/.ruvlock"
ui_start "$H" -q
ui_wait "You seem to have left a jup running, process $live."
ui_wait "You may not have two copies of jup running simultaneously.  Goodbye."
expect_eq "live lock exit" "$(ui_end)" 0
expect_eq "live lock kept" "$(cat "$H/.ruvlock")" "$live"
kill "$live"
wait "$live" 2>/dev/null
ui_start "$H" -q
ui_wait "That process does not seem to exist anymore."
step "in alt.test -- read now?" Space
lockpid=$(sed -n 1p "$H/.ruvlock")
tr '\0' '\n' <"/proc/$lockpid/environ" 2>/dev/null | grep -qxF "HOME=$H" ||
  fail "lock taken over: $lockpid is not this run's reader"
ui_keys q
expect_eq "dead lock exit" "$(ui_end)" 0
[ -e "$H/.ruvlock" ] && fail "lock left behind"

# --- new groups, auto-subscription, and x keeping the start-up file
N=$work/new
mkdir -p "$N"
printf 'alt.test: \n' >"$N/.newsrc"
printf '\n0\n0\n%s\n0\n' "$(($(date +%s) - 86400))" >"$N/.ruvlast"
UI_ENV="AUTOSUBSCRIBE=comp.*,!comp.os.* AUTOUNSUBSCRIBE=misc.*"
ui_start "$N"
ui_wait "Finding new newsgroups:"
ui_wait "(Subscribing to comp.lang.c)"
ui_wait "(Subscribing to comp.lang.cpp)"
ui_wait "Newsgroup comp.os.linux not in .newsrc -- subscribe? [ynYN]"
step "in alt.test -- read now?" y
ui_wait "(Ignoring misc.empty)"
step "in alt.test -- read now?" '^'
ui_screen | grep -qE "alt\.(redir|gone)" && fail "redirected or disabled group offered"
[ "$(sed -n 4p "$N/.ruvlast")" -gt "$(($(date +%s) - 600))" ] || fail "new-group time not advanced"
step "Confirm: exit and abandon .newsrc changes? [yn]" x
step "Moving changed version to '.newnewsrc'." y
expect_eq "x exit" "$(ui_end)" 0
expect_eq "x keeps the start-up file" "$(cat "$N/.newsrc")" "alt.test: "
grep -q '^comp.os.linux: ' "$N/.newnewsrc" || fail ".newnewsrc holds the changes"
UI_ENV=

# --- the commands sent, seen through a relay on 127.0.0.2
python3 "$ZARN_TESTS_DIR/scripted-server.py" --bind 127.0.0.2 --port 119 --timeout 30 \
  --relay 127.0.0.1:119 --log "$work/relay.log" >/dev/null &
relay=$!
for _ in $(seq 50); do python3 -c 'import socket; socket.create_connection(("127.0.0.2",119),1).close()' 2>/dev/null && break; sleep 0.1; done
NNTPSERVER=127.0.0.2 ui_start "$H" -q comp
ui_wait "in comp.lang.c -- read now?"
ui_keys q
ui_end >/dev/null
NNTPSERVER=127.0.0.2 ui_start "$H" -q comp alt
ui_wait "read now?"
ui_keys q
ui_end >/dev/null
kill "$relay" 2>/dev/null
for want in "XMODE READER" "MODE READER" "list active control" "list active *comp*" "list active *" "QUIT"; do
  grep -qxF "< $want" "$work/relay.log" || fail "relay: '$want' not sent"
done

# --- a server that drops an idle connection (no "503 timeout", the end of
# input): the next command reconnects, selects the group again and is sent
# once more
sed -i '/^#*clienttimeout:/d' /etc/news/inn.conf
echo 'clienttimeout: 3' >>/etc/news/inn.conf
H=$work/idle
mkdir -p "$H"
printf 'comp.lang.c: \n' >"$H/.newsrc"
ui_start "$H" -q
ui_wait "3 unread articles in comp.lang.c -- read now?"
ui_keys y
ui_wait "End of article 1 (of 3) -- what next?"
no_reader() { [ -z "$(ss -Htn state established '( sport = :119 )')" ]; }
zarn_wait_until 20 no_reader || fail "the server kept the idle connection"
ui_keys n
ui_wait "comp.lang.c #2"
ui_keys q q
expect_eq "exit after a dropped connection" "$(ui_end)" 0
grep -q "Unexpected close" <<<"$(ui_screen)" && fail "a dropped connection ended the reader"
sed -i '/^clienttimeout:/d' /etc/news/inn.conf
finish
