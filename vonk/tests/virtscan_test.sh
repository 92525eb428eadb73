#!/usr/bin/env bash
# Virtual groups against a real INN in tmux: a virtual file from a group
# scan entry (lines before "begin virtual" ignored, patterns, a group with
# article numbers, an excluded Message-ID, descriptions), the list's fields,
# junking into the .newsrc and back, unread+read display, and the hotlist
# made by the virtual command menu of article scan.
set -u
source "$(dirname "$0")/newsui.sh"
news_test_init "$@"
source "$ZARN_TESTS_DIR/news-server.sh"
news_server_start || exit $?
work=$(mktemp -d "${TMPDIR:-/tmp}/vonk-virtscan.XXXXXX")
trap 'ui_stop; news_server_stop; rm -rf "$work"' EXIT
export TZ=UTC LC_ALL=C UI_TRIES=50

news_group comp.lang.c
news_group comp.os.linux
news_post comp.lang.c '<a1@t>' 'first'
news_post comp.lang.c '<a2@t>' 'Re: first'
news_post comp.lang.c '<a3@t>' 'second'
news_post comp.os.linux '<l1@t>' 'linux one'

H=$work/home
mkdir -p "$H/News/scangroups"
printf 'comp.lang.c: \ncomp.os.linux: \n' >"$H/.newsrc"
printf '"My virtual" @%%p/virt\n' >"$H/News/scangroups/top"
cat >"$H/News/virt" <<'VIRT'
+comp.lang.c this line comes before the start
begin virtual
"Linux stuff" +comp.os.*
-<a3@t>
group comp.lang.c
+2
+comp.lang.*
VIRT
# arrival order and no score field: the list does not depend on scoring
UI_ENV="SVMODE=1 SVDISPLAY=14"
ui_start "$H" -q
ui_wait "read now?"
ui_keys :
pane_wait "      virt> My virtual"
ui_keys Enter
pane_wait "Virtual  1 | unread follow | My virtual"
s=$(pane)
grep -qx '+....> tester@localdoma Linux stuff <comp.os.linux>' <<<"$s" ||
  fail "entry with a description"
grep -qx '+....  tester@localdoma >first <comp.lang.c>' <<<"$s" || fail "reply entry"
grep -qx '+....  tester@localdoma first <comp.lang.c>' <<<"$s" || fail "pattern entry"
grep -q 'second' <<<"$s" && fail "excluded Message-ID listed"
expect_eq "entries" "$(grep -c tester <<<"$s")" 3
expect_eq "bottom line" "$(pane | tail -1)" "-ALL-(arrival order)"
# junking marks the article read in its group's .newsrc line
ui_keys j
for _ in $(seq 50); do pane | grep -q 'Linux stuff' || break; sleep 0.1; done
grep -q 'Linux stuff' <<<"$(pane)" && fail "junked entry still shown"
ui_keys U
pane_wait "Virtual  1 | unread+read follow | My virtual"
grep -qx -- '-....> tester@localdoma Linux stuff <comp.os.linux>' <<<"$(pane)" ||
  fail "junked entry in unread+read"
ui_keys y
pane_wait "+....> tester@localdoma Linux stuff <comp.os.linux>"
ui_keys j G
pane_wait "-....> tester@localdoma Linux stuff"
grep -q '<comp' <<<"$(pane)" && fail "G left the group field"
# r reads the pointed entry at its own number in its group; with follow
# on, the article level goes on in that group, and leaving it comes back
ui_keys n r
ui_wait "going to group comp.lang.c, art #2"
ui_wait "comp.lang.c #2"
ui_wait "End of article 2 (of 3) -- what next?"
ui_keys q
pane_wait "Virtual  1 | unread+read follow | My virtual"
ui_keys q
pane_wait "      virt> My virtual"
ui_keys Q
ui_wait "read now?"
# article scan's V menu: the pointed article added to a new hotlist
ui_keys '\;'
pane_wait "comp.lang.c | 2 unread"
ui_keys V Enter
ui_wait "1) Add the current article to the Hotlist."
ui_keys 1
ui_wait "Enter virtual subject (RETURN for none):"
ui_keys Enter
ui_wait "+<a1@t>"
ui_keys 0
ui_wait "[Type space to continue]"
ui_keys Space
pane_wait "comp.lang.c | 2 unread"
expect_eq "hotlist" "$(cat "$H/News/hotlist.vonk")" "#### Vonk hotlist file
begin virtual
filter unread+read
display unread+read
group comp.lang.c
+<a1@t>"
ui_keys q
ui_wait "what next?"
ui_keys q
ui_wait "EXIT="
grep -qx 'comp.os.linux: 1' "$H/.newsrc" || fail ".newsrc after j: $(cat "$H/.newsrc")"
finish
