#!/usr/bin/env bash
# Help scan and the scan configuration menus in tmux: topic levels, a help
# text through the pager, an empty sub-level left at once, 'H' inside help
# scan, a missing top file; the menus' toggles stored in the user's
# configuration file and in effect at the next start (group scan at start,
# vi movement).
set -u
source "$(dirname "$0")/newsui.sh"
news_test_init "$@"
source "$ZARN_TESTS_DIR/news-server.sh"
news_server_start || exit $?
work=$(mktemp -d "${TMPDIR:-/tmp}/vonk-helpscan.XXXXXX")
trap 'ui_stop; news_server_stop; rm -rf "$work"' EXIT
export TZ=UTC LC_ALL=C UI_TRIES=50

news_group comp.lang.c
news_group comp.os.linux
news_post comp.lang.c '<c1@t>' 'c one'
news_post comp.os.linux '<l1@t>' 'linux one'

hd=$work/help
mkdir -p "$hd/sub"
cat >"$hd/top" <<'TOP'
# the top of the help
"Reading news" reading
"More topics" :sub/top
"Empty topic" :sub/empty
TOP
printf 'How to read news.\n' >"$hd/reading"
printf '"Deep text" deep\n' >"$hd/sub/top"
printf '# no entries\n' >"$hd/sub/empty"

H=$work/home
mkdir -p "$H"
printf 'comp.lang.c: \ncomp.os.linux: \n' >"$H/.newsrc"
# the editor stub appends a line to the file it is given
printf '#!/bin/sh\nprintf "edited in %%s\\n" "$(pwd)" >>"$1"\n' >"$work/ed"
chmod +x "$work/ed"
UI_ENV="SCANHELP=$hd/top HELPPAGER=cat EDITOR=$work/ed"
ui_start "$H" -q
ui_wait "read now?"
ui_keys H
pane_wait "Top Level | (type 'h' for help)"
s=$(pane)
grep -qx ' help> Reading news' <<<"$s" || fail "help text entry"
grep -qx 'topic  More topics' <<<"$s" || fail "topic entry"
ui_keys Enter
pane_wait "How to read news."
ui_keys Space
pane_wait " help> Reading news"
# E edits the pointed entry's file, from within its directory
ui_keys E
ui_wait "Editing help scan topic file $hd/reading:"
expect_eq "edited help text" "$(cat "$hd/reading")" "How to read news.
edited in $hd"
ui_keys n Enter
pane_wait "Level 2 | More topics"
grep -qx ' help> Deep text' <<<"$(pane)" || fail "sub-level entry"
# 'q' below the top goes back one level
ui_keys q
pane_wait "Top Level | (type 'h' for help)"
# a topic with no entries is left again at once
ui_keys n Enter
for _ in $(seq 30); do pane | grep -qx 'topic> Empty topic' && break; sleep 0.1; done
pane | grep -qF "Level 2" && fail "empty level stayed"
grep -qx 'topic> Empty topic' <<<"$(pane)" || fail "pointer after the empty level"
# 'H' inside help scan only waits for a key
ui_keys H
pane_wait "[Type space to continue]"
ui_keys Space
pane_wait "Top Level | (type 'h' for help)"
ui_keys q
ui_wait "read now?"
ui_keys q
ui_wait "EXIT="

# a top file that is not there
ui_stop
UI_ENV="SCANHELP=$hd/none"
ui_start "$H" -q
ui_wait "read now?"
ui_keys H
ui_wait " Contact your news administrator to fix this.)"
s=$(ui_screen)
grep -qx "Cannot find top file for help scan!" <<<"$s" || fail "missing top: first line"
grep -qx "(This is probably a configuration error." <<<"$s" || fail "missing top: second line"
ui_keys q
ui_wait "EXIT="

# the configuration menus: article number on, vi movement on, group scan
# at start; the user file keeps them
ui_stop
UI_ENV=
ui_start "$H" -q
ui_wait "read now?"
ui_keys e
ui_wait "5) Miscellaneous."
ui_keys 2
ui_wait "Article scan configuration menu:"
ui_keys 1
ui_wait "1) Article number (OFF)"
ui_keys 1
ui_wait "1) Article number (ON)"
ui_wait "+....   25652 [  26] Joe Vonk User    Subject of the article"
ui_keys 0 0 5
ui_wait "1) In scan modes, allow VI-like movement (OFF)"
ui_keys 1
ui_wait "1) In scan modes, allow VI-like movement (ON)"
ui_keys 0 1
ui_wait "   (currently OFF)"
ui_keys 1
ui_wait "   (currently ON)"
ui_keys 0 0
ui_wait "read now?"
ui_keys q
ui_wait "EXIT="
conf=$(cat "$H/.vonkconfig")
expect_eq "configuration file" "$conf" "### Vonk configuration file (not for human editing)
SADISPLAY 27
SCANVI 1
STARTCMD :"
ui_stop
ui_start "$H" -q
# straight into group scan; 'j' moves the pointer
ui_wait "Top Level | Unread Newsgroups | all"
pane_wait "+....    1> comp.lang.c"
ui_keys j
pane_wait "+....    1> comp.os.linux"
ui_keys q
ui_wait "EXIT="
finish
