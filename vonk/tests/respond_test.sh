#!/usr/bin/env bash
# Saving, piping, answering and extracting against a real INN in tmux: the
# savers' mailbox detection, directories and "Not saved"; the header files
# of reply, forward and followup; a followup posted through Zetpost and
# inews; the ownership rule of cancel and supersede; shell archives after a
# cut line, a uuencoded file over three articles and refused file names.
set -u
source "$(dirname "$0")/newsui.sh"
news_test_init "$@"
source "$ZARN_TESTS_DIR/news-server.sh"
news_server_start || exit $?
work=$(mktemp -d "${TMPDIR:-/tmp}/vonk-respond.XXXXXX")
trap 'ui_stop; news_server_stop; rm -rf "$work"' EXIT
export TZ=UTC LC_ALL=C UI_TRIES=80

# no library directory installed (the private root has none): the reader
# takes the savers the build put beside it
[ -e /usr/lib/jup ] && fail "an installed library directory in the private root"
# the editor keeps a copy of each header file and writes a body; sendmail
# records what it is given
mkdir -p "$work/bin" "$work/edits"
cat >"$work/bin/editor" <<'SH'
#!/bin/sh
n=$(ls "$EDITS" | wc -l)
cp "$1" "$EDITS/$n"
printf 'Body by the editor.\n' >>"$1"
SH
cat >"$work/bin/sendmail" <<'SH'
#!/bin/sh
{ echo "sendmail $*"; cat; } >>"$EDITS/../sent"
SH
chmod 755 "$work/bin/editor" "$work/bin/sendmail"
export EDITS=$work/edits EDITOR=$work/bin/editor NEWSORG="Test Org"
# Zetpost and Ruvmail are the ones beside the reader in the build tree
export PATH="$work/bin:/usr/lib/news/bin:$PATH"
unset VISUAL
edit() { cat "$work/edits/$1"; }

news_group comp.save
news_group comp.answer
news_post comp.save '<s1@t>' 'save me' 'first line
From the start of a line'
news_post comp.answer '<a1@t>' 'answer me' 'quoted line' 'References: <p1@x> <p2@x>
Reply-To: Someone Else <else@x>'
news_post comp.answer '<a2@t>' 'follow me' 'second body'

H=$work/home
mkdir -p "$H/News/sub/Comp.save" "$H/News/afile"
rmdir "$H/News/afile" && : >"$H/News/afile"
: >"$H/News/empty"
printf 'From someone\n' >"$H/News/box"
printf 'comp.save: \ncomp.answer: \n' >"$H/.newsrc"
UI_ENV="NOMIME=1"
ui_start "$H" -q
ui_wait "unread article in comp.save -- read now? [+ynq]"
ui_keys y
ui_wait "End of article 1 (of 1) -- what next? [npq]"

# s: a new file under the save directory, named after the group
step "use mailbox format? [ynq]" s Enter
step "Saved to mailbox $H/News/Comp.save" y
step "Appended to mailbox $H/News/Comp.save" s Enter
# w: the body only, to a plain file; an existing "From " file is a mailbox
step "use mailbox format? [ynq]" 'w plain' Enter
step "Saved to file $H/News/plain" n
step "Appended to mailbox $H/News/box" 'w box' Enter
# an empty file is plain; '-' is warned about and skipped
step "Appended to file $H/News/empty" 's -empty' Enter
ui_wait "Warning: '-' ignored.  This isn't readnews."
# a directory gets the save name below it, and when that is one too, News
step "use mailbox format? [ynq]" 's sub' Enter
step "Saved to file $H/News/sub/Comp.save/News" n
# q asks nothing more and saves nothing
step "use mailbox format? [ynq]" 's never' Enter
step "what next?" q
# a saver that fails
step "Not saved" "s $H/News/afile/x" Enter n
# the pipe gets the whole article on its standard input
step "what next?" "| cat >$work/piped" Enter

expect_eq "mailbox" "$(sed -n '1s/ .*//p;2,$p' "$H/News/Comp.save" | grep -v '^Date:\|^Path:\|^Xref:\|^Lines:\|^Injection\|^Approved:' | head -9)" \
  "From
From: tester@localdomain
Newsgroups: comp.save
Subject: save me
Message-ID: <s1@t>

first line
>From the start of a line"
[ "$(grep -c '^From tester@localdomain ' "$H/News/Comp.save")" = 2 ] || fail "appended mailbox: two From lines"
expect_eq "body only" "$(cat "$H/News/plain")" "first line
From the start of a line"
grep -q '^>From the start' "$H/News/box" || fail "mailbox append to an existing From file"
grep -q '^Subject: save me' "$H/News/empty" || fail "plain append keeps the header"
grep -q '^From the start' "$H/News/empty" || fail "plain file is not quoted"
[ -f "$H/News/sub/Comp.save/News" ] || fail "directory chain"
[ -e "$H/News/never" ] && fail "q saved a file"
grep -q '^Subject: save me' "$work/piped" || fail "pipe"
ui_keys q
ui_wait "unread articles in comp.answer -- read now? [+ynq]"
ui_keys y
ui_wait "End of article 1 (of 2) -- what next? [npq]"

# answers by mail: the header file from its template, the quoted body,
# forwarding with the recipient asked for
step "(re-entering cbreak mode)" r
step "(re-entering cbreak mode)" R
n=$(ui_count "(re-entering cbreak mode)")
ui_keys C-f
ui_wait "To: "
ui_keys friend@x Enter
ui_wait_n $((n + 1)) "(re-entering cbreak mode)"
answer_head="Newsgroups: comp.answer
In-Reply-To: <a1@t>
References: <p1@x> <p2@x>
Organization: Test Org
Cc: 
Bcc: "
expect_eq "reply header" "$(edit 0)" "To: else@x
Subject: Re: answer me
$answer_head"
expect_eq "quoting reply" "$(edit 1)" "To: else@x
Subject: Re: answer me
$answer_head

In article <a1@t> you write:
>quoted line"
expect_eq "forward" "$(edit 2 | grep -v '^Date:\|^Path:\|^Xref:\|^Lines:\|^Injection\|^Approved:\|^From:')" "To: friend@x
Subject: answer me (fwd)
$answer_head

------- start of forwarded message -------
Newsgroups: comp.answer
Subject: answer me
Message-ID: <a1@t>
References: <p1@x> <p2@x>
Reply-To: Someone Else <else@x>

quoted line
------- end of forwarded message -------"
[ "$(grep -c '^sendmail -t$' "$work/sent")" = 3 ] || fail "three mails through sendmail -t"
grep -q '^Body by the editor.$' "$work/sent" || fail "sendmail got the edited file"

# followups: one in the thread, one as a new topic, one quoting
ui_keys n
ui_wait "End of article 2 (of 2) -- what next? [npq]"
step "Are you starting an unrelated topic? [ynq]" f
step "(re-entering cbreak mode)" n Enter
step "Are you starting an unrelated topic? [ynq]" f
ui_keys y Enter
ui_wait "Subject: "
ui_keys "brand new" Enter
ui_wait "Distribution: "
ui_keys Enter
ui_wait_n 5 "(re-entering cbreak mode)"
step "(re-entering cbreak mode)" F
expect_eq "followup header" "$(edit 3)" "Newsgroups: comp.answer
Subject: Re: follow me
Summary: 
Expires: 
References: <a2@t>
Sender: 
Followup-To: 
Distribution: 
Organization: Test Org
Keywords: 
Cc: "
expect_eq "new topic" "$(edit 4)" "Newsgroups: comp.answer
Subject: brand new
Summary: 
Expires: 
Sender: 
Followup-To: 
Distribution: 
Organization: Test Org
Keywords: 
Cc: "
edit 5 | grep -q '^In article <a2@t>, .* wrote:$' || fail "attribution"
edit 5 | grep -q '^>second body$' || fail "quoted followup body"
# what inews posted is on the server
posted=$(
  news_xhdr comp.answer subject 1-
  news_xhdr comp.answer references 3 | sed 's/^/refs /'
)
expect_eq "posted through inews" "$posted" "answer me
follow me
Re: follow me
brand new
Re: follow me
refs <a2@t>"
[ "${VONK_TEST_SCREEN:-}" ] && ui_screen | grep -v '^$' | tail -${VONK_TEST_SCREEN} >&2
ui_keys q
ui_wait "****** End of newsgroups"
ui_keys q
expect_eq "exit" "$(ui_end)" 0

# Cancel and supersede: root may cancel anything, so the reader runs as
# nobody.  The article must name this host and the user, in From or in
# Reply-To.
host=$(hostname).UUCP
news_group comp.own
news_post comp.own '<o1@t>' 'mine' 'my body' "From: Me <nobody@$host>"
news_post comp.own '<o2@t>' 'reply-to' 'b' "From: other@$host
Reply-To: nobody@elsewhere"
news_post comp.own '<o3@t>' 'elsewhere' 'b' "From: nobody@elsewhere"
news_post comp.own '<o4@t>' 'other user' 'b' "From: other@$host"
H=$work/nobody
mkdir -p "$H/tmp"
printf 'comp.own: \n' >"$H/.newsrc"
chmod 755 "$work"
chown -R nobody "$H"
# a mail program that is not given the header file: the header is shown
UI_ENV="NOMIME=1 USER=nobody LOGNAME=nobody TMPDIR=$H/tmp CANCEL='cat %h >>$H/cancelled' NEWSPOSTER='cp %h $H/superseded' MAILPOSTER=true"
UI_RUN="setpriv --reuid=nobody --regid=nogroup --clear-groups" ui_start "$H" -q
ui_wait "unread articles in comp.own -- read now? [+ynq]"
ui_keys y
# the thread order is the server's: each article is told by its number
ui_wait "(of 4) -- what next? [npq]"
for i in 1 2 3 4; do
  n=$(ui_screen | sed -n 's/^End of article \([0-9]\) (of 4).*/\1/p' | tail -1)
  case $n in
    1)
      step "(Above lines saved in file $H/.ruvhead)" r
      ui_screen | grep -qx "To: nobody@$host" || fail "header shown"
      step "(re-entering cbreak mode)" Z
      step "Canceling..." C
      ;;
    2) step "Canceling..." C ;;
    *)
      step "You can't cancel someone else's article" C
      step "You can't supersede someone else's article" z
      ;;
  esac
  [ $i = 4 ] || step "(of 4) -- what next? [npq]" n
done
[ "$(ui_count "You can't cancel someone else's article")" = 2 ] || fail "two refusals"
expect_eq "supersede header" "$(cat "$H/superseded")" "Newsgroups: comp.own
Subject: mine
Summary: 
Expires: 
References: 
Supersedes: <o1@t>
Sender: 
Followup-To: 
Distribution: 
Organization: Test Org
Keywords: 

my body"
expect_eq "cancels" "$(cat "$H/cancelled")" "Newsgroups: comp.own
Subject: cancel
Control: cancel <o1@t>
Distribution: 

<o1@t> was cancelled from within jup.
Newsgroups: comp.own
Subject: cancel
Control: cancel <o2@t>
Distribution: 

<o2@t> was cancelled from within jup."
# the header file stays
grep -q '^Control: cancel <o2@t>$' "$H/.ruvhead" || fail "cancel header file left in place"
ui_keys q
ui_wait "****** End of newsgroups"
ui_keys q
expect_eq "exit as nobody" "$(ui_end)" 0

# A followup or mail that fails keeps the edited text in the dead file of
# the home directory, and the screen says where: the server refusing the
# group, the mailer failing, the editor failing.
H=$work/dead
mkdir -p "$H" "$work/deadbin"
printf 'comp.answer: \n' >"$H/.newsrc"
echo none >"$work/mode"
cat >"$work/deadbin/editor" <<'SH'
#!/bin/sh
mode=$(cat "$MODEFILE")
echo "Lost words: $mode" >>"$1"
case $mode in
  badgroup) sed -i 's/^Newsgroups: .*/Newsgroups: no.such.group/' "$1" ;;
  editor) exit 1 ;;
esac
SH
cat >"$work/deadbin/sendmail" <<'SH'
#!/bin/sh
cat >/dev/null
exit 75
SH
chmod 755 "$work/deadbin"/*
UI_ENV="NOMIME=1 MODEFILE=$work/mode EDITOR=$work/deadbin/editor PATH=$work/deadbin:$PATH"
ui_start "$H" -q
ui_wait "unread articles in comp.answer -- read now? [+ynq]"
ui_keys y
ui_wait "End of article 1 (of 5) -- what next? [npq]"
while read -r mode key dead; do
  echo "$mode" >"$work/mode"
  step "saved in $H/$dead" "$key"
  grep -qx "Lost words: $mode" "$H/$dead" || fail "dead file after a failing $mode"
done <<'TABLE'
badgroup F dead.article
mailer R dead.letter
editor F dead.article
TABLE
[ -e "$H/.ruvhead" ] && fail "the header file stays after it was kept"
ui_keys q
ui_wait "****** End of newsgroups"
ui_keys q
expect_eq "exit after failed answers" "$(ui_end)" 0
finish
