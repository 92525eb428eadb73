#!/usr/bin/env bash
# Article scan against a real INN in tmux: the list with its status column
# and fields, Re: subjects, fold, junking, marking and reading the marked
# article, zoom, read articles, the junk question, and the .newsrc after.
set -u
source "$(dirname "$0")/newsui.sh"
news_test_init "$@"
source "$ZARN_TESTS_DIR/news-server.sh"
news_server_start || exit $?
work=$(mktemp -d "${TMPDIR:-/tmp}/vonk-artscan.XXXXXX")
trap 'ui_stop; news_server_stop; rm -rf "$work"' EXIT
export TZ=UTC LC_ALL=C UI_TRIES=50

news_group comp.lang.c
news_post comp.lang.c '<a1@t>' 'first'
news_post comp.lang.c '<a2@t>' 'Re: first' 'a reply' 'References: <a1@t>'
news_post comp.lang.c '<a3@t>' 'second'
news_post comp.lang.c '<a4@t>' 'third'

H=$work/home
mkdir -p "$H"
printf 'comp.lang.c: \n' >"$H/.newsrc"
# author and subject fields, arrival order, follow: the score column and
# order are switched on by 'o' at the end
UI_ENV="NOMIME=1 SADISPLAY=24 SAMODE=8"
ui_start "$H" -q
ui_wait "read now?"
ui_keys '\;'
pane_wait "comp.lang.c | 4 unread"
s=$(pane)
# one line per article; a reply's Re: shows as '>'
grep -qx '+....> tester@localdoma first' <<<"$s" || fail "first entry"
grep -qx '+....  tester@localdoma > first' <<<"$s" || fail "reply entry"
expect_eq "bottom line" "$(pane | tail -1)" "-ALL-(arrival order, 100% scored)"
# mail that came in shows on the bottom line once ^F has looked
echo "From someone" >"$H/no-mail"
ui_keys C-f
pane_wait "(Mail) -ALL-(arrival order, 100% scored)"
rm "$H/no-mail"
ui_keys C-f
for _ in $(seq 50); do pane | tail -1 | grep -q '^-ALL-' && break; sleep 0.1; done
expect_eq "bottom line without mail" "$(pane | tail -1)" "-ALL-(arrival order, 100% scored)"
# the article number field, then fold: the reply is in the first's thread
ui_keys '#'
pane_wait "+....>      1 tester@localdoma first"
ui_keys '#' F
pane_wait "comp.lang.c | 4 unread Fold follow"
grep -q '> first' <<<"$(pane)" && fail "fold kept the reply"
ui_keys F
pane_wait "+....  tester@localdoma > first"
# j junks the pointed article; m marks and moves on
ui_keys j
pane_wait "comp.lang.c | 3 unread follow"
grep -q 'doma first$' <<<"$(pane)" && fail "junked article still listed"
ui_keys m
pane_wait "+...x  tester@localdoma > first"
pane_wait "+....> tester@localdoma second"
# s puts an article in the zoom set; z shows that set alone
ui_keys s
pane_wait "+..+.  tester@localdoma second"
ui_keys z
pane_wait "comp.lang.c | 3 unread zoom follow"
expect_eq "zoomed list" "$(pane | grep -c tester)" 1
ui_keys z
pane_wait "+....  tester@localdoma third"
# U brings the read articles in
ui_keys U
pane_wait "comp.lang.c | 4 unread+read follow"
grep -qx -- '-....> tester@localdoma first' <<<"$(pane)" || fail "read article status"
ui_keys U
pane_wait "comp.lang.c | 3 unread follow"
# X answered no changes nothing
ui_keys X n Enter
pane_wait "comp.lang.c | 3 unread follow"
expect_eq "after X n" "$(pane | grep -c tester)" 3
# space reads the marked article; ';' comes back to the list without it
ui_keys Space
ui_wait "a reply"
ui_keys '\;'
pane_wait "comp.lang.c | 2 unread follow"
grep -q '> first' <<<"$(pane)" && fail "read article still listed"
# score order brings the score field; O flips the order of equal scores
ui_keys o
pane_wait "-ALL-(score (old>new) order, 100% scored)"
grep -qx '+....> \[   0\] tester@localdoma second' <<<"$(pane)" || fail "score field"
ui_keys O
pane_wait "-ALL-(score (new>old) order, 100% scored)"
grep -qx '+....> \[   0\] tester@localdoma third' <<<"$(pane)" || fail "newer first"
# a narrow window: every line, the 41 columns of the bottom one too, is cut
# to the width less one, so nothing wraps or scrolls the title away
T resize-window -t t -x 40 -y 6
for _ in $(seq 50); do pane | tail -1 | grep -qx -- '-ALL-(score (new>old) order, 100% score' && break; sleep 0.1; done
s=$(pane)
expect_eq "narrow title" "$(head -1 <<<"$s")" "comp.lang.c | 2 unread follow"
expect_eq "narrow bottom" "$(tail -1 <<<"$s")" "-ALL-(score (new>old) order, 100% score"
expect_eq "narrow pointer" "$(grep -c '^+....>' <<<"$s")" 1
grep -qx '+....> \[   0\] tester@localdoma third' <<<"$s" || fail "narrow pointer line"
T resize-window -t t -x 100 -y 40
pane_wait "-ALL-(score (new>old) order, 100% scored)"
ui_keys o
pane_wait "-ALL-(arrival order, 100% scored)"
ui_keys q
ui_wait "what next?"
ui_keys q
ui_wait "EXIT="
expect_eq ".newsrc" "$(cat "$H/.newsrc")" "comp.lang.c: 1-2"

# The list goes with the group: q from the scan leaves the group, and the
# next group's prompt is on a clean screen.  ';' shows the read articles
# when nothing is unread, also when the last unread one was read just now.
news_group sc.one
news_group sc.two
for i in 1 2 3; do news_post sc.one "<s$i@t>" "scan $i"; done
news_post sc.two '<t1@t>' 'next group'
UI_ENV="NOMIME=1"
printf 'sc.one: \nsc.two: \n' >"$H/.newsrc"
ui_start "$H" -q
ui_wait "3 unread articles in sc.one -- read now?"
ui_keys '\;'
pane_wait "sc.one | 3 unread"
ui_keys q
pane_wait "1 unread article in sc.two -- read now?"
grep -q 'tester@localdoma' <<<"$(pane)" && fail "a row of the old list stays after q"
ui_keys q
ui_wait "EXIT="
while read -r name rc keys title; do
  printf 'sc.one: %s\nsc.two: \n' "$rc" >"$H/.newsrc"
  ui_start "$H" -q
  ui_wait "read now?"
  case $keys in
    g) ui_keys g sc.one Enter; ui_wait "0 unread articles in sc.one -- read now?" ;;
    y) ui_keys y; ui_wait "End of article" ;;
  esac
  ui_keys '\;'
  pane_wait "sc.one | $title" || fail "$name: no list"
  ui_keys q q q
  ui_wait "EXIT="
done <<'TABLE'
all-read-before 1-3 g 3 unread+read
last-read-now 1-2 y 3 unread+read
one-left 1 y 1 unread
TABLE
finish
