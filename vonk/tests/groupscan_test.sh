#!/usr/bin/env bash
# Group scan against a real INN in tmux: the built-in list of all groups,
# the status column, the modes, a personal top file with every entry form,
# levels, entering a group from the menu and coming back, descriptions by
# xgtitle, subscribing, the editing menu and following a window resize.
set -u
source "$(dirname "$0")/newsui.sh"
news_test_init "$@"
source "$ZARN_TESTS_DIR/news-server.sh"
news_server_start || exit $?
work=$(mktemp -d "${TMPDIR:-/tmp}/vonk-groupscan.XXXXXX")
trap 'ui_stop; news_server_stop; rm -rf "$work"' EXIT
export TZ=UTC LC_ALL=C UI_TRIES=50
# the visible screen alone (the history holds earlier pages)

news_group comp.lang.c
news_group comp.os.linux
news_group alt.test
news_group misc.old
news_describe comp.lang.c "The C language."
for i in 1 2 3; do news_post comp.lang.c "<c$i@t>" "c article $i"; done
news_post comp.os.linux '<l1@t>' 'linux one'
news_post misc.old '<m1@t>' 'old one'

H=$work/home
mkdir -p "$H"
printf 'comp.lang.c: \ncomp.os.linux: \nalt.test: \nmisc.old! \n' >"$H/.newsrc"
UI_ENV="SCANPAGER=cat"
ui_start "$H" -q
ui_wait "read now?"
# without a top file: every group of the .newsrc, only those with news shown
ui_keys :
pane_wait "Top Level | Unread Newsgroups | all"
s=$(pane)
grep -qx '+....    3> comp.lang.c' <<<"$s" || fail "pointer on the first group"
grep -qx '+....    1  comp.os.linux' <<<"$s" || fail "second group"
grep -q 'alt.test\|misc.old' <<<"$s" && fail "groups without news shown"
[ "$(pane | tail -1)" = "-ALL-" ] || fail "position word"
# all groups: the empty and the unsubscribed one with their status texts
ui_keys A
pane_wait "Top Level | All Newsgroups | all"
s=$(pane)
grep -qx '0.... NONE  alt.test' <<<"$s" || fail "empty group status"
grep -qx '!.... \*\*\*\*  misc.old' <<<"$s" || fail "unsubscribed group status"
ui_keys U
pane_wait "Top Level | Unsubscribed Newsgroups | all"
grep -q 'comp.lang.c' <<<"$(pane)" && fail "subscribed group in unsubscribed mode"
ui_keys U
pane_wait "Top Level | Unread Newsgroups | all"
# descriptions come from the server by xgtitle, one group at a time
ui_keys L
pane_wait "The C language."
grep -qx "            <No group description>" <<<"$(pane)" || fail "group without description"
ui_keys L
# a search moves the pointer; 'g' finding only the pointed entry says so
ui_keys / l i n u x Enter
pane_wait "+....    1> comp.os.linux"
ui_keys g Enter
pane_wait "No other entry matches."
ui_keys Space
pane_wait "-ALL-"
# unsubscribing hides the group in the unread mode
ui_keys u
for _ in $(seq 50); do pane | grep -q comp.os.linux || break; sleep 0.1; done
grep -q comp.os.linux <<<"$(pane)" && fail "unsubscribed group still shown"
# catching up the last group with news leaves group scan for the prompt
ui_keys c
ui_wait "Newsgroup comp.lang.c:"
ui_wait "Do you really want to mark everything as read?"
ui_keys y
ui_wait "0 unread articles in comp.lang.c -- read now?"
ui_keys q
ui_wait "EXIT="
grep -qx 'comp.os.linux! ' "$H/.newsrc" || fail ".newsrc after u: $(cat "$H/.newsrc")"
grep -qx 'comp.lang.c: 1-3' "$H/.newsrc" || fail ".newsrc after c: $(cat "$H/.newsrc")"

# a personal top file with every kind of entry, and a window resize
mkdir -p "$H/News/scangroups"
printf 'comp.lang.c: \ncomp.os.linux: \nalt.test: \nmisc.old! \n' >"$H/.newsrc"
cat >"$H/News/scangroups/top" <<'TOP'
# my groups
"C and Linux" comp.lang.c, comp.os.linux
"Sections" :sub ->more
"Notes" &text :notes.txt
comp.* !comp.lang.*
TOP
printf 'these are my notes\n' >"$H/News/scangroups/notes.txt"
printf '"Deeper" comp.lang.*\n>:more\n"Only linux" comp.os.*\n' >"$H/News/scangroups/sub"
ui_stop
ui_start "$H" -q
ui_wait "read now?"
ui_keys :
pane_wait "Top Level | Unread Newsgroups | Top Level"
s=$(pane)
for want in '      list> C and Linux' '      file  Sections' '      text  Notes' \
  '+....    1  comp.os.linux'; do
  grep -qxF -- "$want" <<<"$s" || fail "top file entry: $want"
done
[ "$(grep -c 'comp\.' <<<"$s")" = 1 ] || fail "'!' pattern did not remove comp.lang.c"
# a group list is a level of its own; '(' goes back
ui_keys +
pane_wait "Level 2 | Unread Newsgroups | C and Linux"
grep -qx '+....    3> comp.lang.c' <<<"$(pane)" || fail "group list level"
ui_keys '('
pane_wait "Top Level | Unread Newsgroups | Top Level"
# a labelled section of another file, and 'q' below the top acting as '('
ui_keys n Enter
pane_wait "Level 2 | Unread Newsgroups | Sections"
grep -qx '      list> Only linux' <<<"$(pane)" || fail "labelled section"
ui_keys q
pane_wait "Top Level | Unread Newsgroups | Top Level"
# a text entry goes through the pager
ui_keys n Enter
pane_wait "these are my notes"
ui_keys Space
pane_wait "      text> Notes"
# entering a group from the menu and coming back to it
ui_keys n y
ui_wait "Going to newsgroup comp.os.linux"
ui_wait "End of article 1 (of 1) -- what next?"
ui_keys q
pane_wait "Top Level | Unread Newsgroups | Top Level"
# the editing menu appends an entry with its quotes made apostrophes
ui_keys E
pane_wait "3) Create a personalized top file for group scan mode."
ui_keys 1
pane_wait "2) Add a sub-list of newsgroups to this file."
ui_keys 2
pane_wait "Enter the description that will appear in group scan mode:"
ui_keys 'Say "linux"' Enter
pane_wait "Enter a list of newsgroups separated by commas or spaces:"
ui_keys 'comp.os.*' Enter
pane_wait "[Type space to continue]"
ui_keys Space 0
ui_keys 0
pane_wait "      list  Say ''linux''"
tail -1 "$H/News/scangroups/top" | grep -qxF "\"Say ''linux''\" comp.os.*" || fail "appended line"
# a smaller window: the page is laid out again with the bottom line last
T resize-window -t t -x 60 -y 5
for _ in $(seq 50); do [ "$(pane | tail -1)" = "-TOP-" ] && break; sleep 0.1; done
expect_eq "bottom line after resize" "$(pane | tail -1)" "-TOP-"
expect_eq "entries after resize" "$(pane | grep -c '^      ')" 3
ui_keys Q
ui_wait "read now?"
ui_keys q
ui_wait "EXIT="

# fetched topic files: entries only after "begin group", none without it
mkdir -p "$work/web"
printf 'Junk before\n"Not an entry" comp.*\nbegin group\n"Linux list" comp.os.*\n' >"$work/web/a"
printf '"Linux list" comp.os.*\n' >"$work/web/b"
python3 "$(dirname "$0")/http_once.py" "$work/web" 2 "$work/http.port" &
http=$!
for _ in $(seq 100); do [ -s "$work/http.port" ] && break; sleep 0.05; done
printf '"Web" URL:http://127.0.0.1:8080/a\n"Bare" URL:http://127.0.0.1:8080/b\n' \
  >"$H/News/scangroups/top"
ui_stop
ui_start "$H" -q
ui_wait "read now?"
ui_keys :
pane_wait "      file> Web"
ui_keys Enter
pane_wait "Level 2 | Unread Newsgroups | Web"
s=$(pane)
grep -qx '      list> Linux list' <<<"$s" || fail "fetched entry"
grep -q 'Not an entry' <<<"$s" && fail "line before begin group used"
ui_keys '('
pane_wait "      file> Web"
ui_keys n Enter
ui_wait '"begin group" not found.'
ui_wait "or type any other key to return."
ui_keys x
pane_wait "      file> Bare"
pane | grep -q "Level 2" && fail "empty fetched level kept"
ui_keys q
ui_wait "EXIT="
wait "$http" || fail "the HTTP peer did not see both requests"

# a broken line in a topic file: a pause after reading it, with the error
# on the screen, then the list
printf '"Linux" comp.os.*\n&bogus\n' >"$H/News/scangroups/top"
ui_stop
ui_start "$H" -q
ui_wait "read now?"
ui_keys :
pane_wait "[Type space to continue]"
grep -qF "Bad special group scan command: |bogus|" <<<"$(pane)" || fail "the topic file's error is not on the screen at the pause"
ui_keys Space
pane_wait "      list> Linux"
ui_keys q
ui_wait "EXIT="
finish
