#!/usr/bin/env bash
# The newsgroup level's help page in tmux against INN: its heading, the
# lines that need a current group (left out at the end of the list), and a
# key typed at the page's pause taken as the next command; ^K running the
# editor on the global KILL file.
set -u
source "$(dirname "$0")/newsui.sh"
news_test_init "$@"
source "$ZARN_TESTS_DIR/news-server.sh"
news_server_start || exit $?
work=$(mktemp -d "${TMPDIR:-/tmp}/vonk-help.XXXXXX")
trap 'ui_stop; news_server_stop; rm -rf "$work"' EXIT

news_group a.one
news_group a.two
news_post a.one '<o1@t>' 'one 1'
news_post a.two '<t1@t>' 'two 1'
H=$work/home
mkdir -p "$H"
printf 'a.one: \na.two: \n' >"$H/.newsrc"

cat >"$work/ed" <<EOS
#!/bin/sh
echo "/spam/:j" >>"\$1"
EOS
chmod 755 "$work/ed"
UI_ENV="VISUAL=$work/ed"
ui_start "$H" -q
ui_wait "1 unread article in a.one -- read now? [+ynq]"
ui_keys h
ui_wait "Newsgroup Selection commands:"
ui_wait "Do this newsgroup now."
ui_wait "[Type space to continue]"
# n at the pause ends the page and moves to the next group
ui_keys n
ui_wait "1 unread article in a.two -- read now? [+ynq]"
ui_keys n
ui_wait "End of newsgroups -- what next?"
before=$(ui_count "Do this newsgroup now.")
ui_keys h
ui_wait_n 2 "Newsgroup Selection commands:"
ui_wait "Edit the global KILL file."
expect_eq "no current-group lines at the end" "$(ui_count "Do this newsgroup now.")" "$before"
ui_keys q
ui_keys C-k
ui_wait "Editing global KILL file:"
ui_wait "$work/ed '$H/News/KILL'"
ui_keys q
ui_end >/dev/null
expect_eq "global KILL file" "$(cat "$H/News/KILL" 2>&1)" "/spam/:j"
finish
