#!/usr/bin/env bash
# Text beyond ASCII on a UTF-8 terminal against a real INN in tmux: a
# Japanese author cut by columns in the selector, Latin-1 subjects (raw and
# in encoded words) shown in UTF-8 in the selector and the pager, and a
# search typed in UTF-8 that finds the Latin-1 subject.  In the C locale the bytes stay as they were.
set -u
source "$(dirname "$0")/newsui.sh"
news_test_init "$@"
source "$ZARN_TESTS_DIR/news-server.sh"
news_server_start || exit $?
work=$(mktemp -d "${TMPDIR:-/tmp}/vonk-utf8.XXXXXX")
trap 'ui_stop; news_server_stop; rm -rf "$work"' EXIT
export TZ=UTC LC_ALL=C.UTF-8 UI_TRIES=50

news_group intl.test
yamada=$'\xe5\xb1\xb1\xe7\x94\xb0\xe5\xa4\xaa\xe9\x83\x8e'
news_post intl.test '<u1@t>' 'first' $'body one: Gr\xc3\xbc\xc3\x9fe' "From: $yamada$yamada$yamada <yamada@x.jp>"
news_post intl.test '<u2@t>' $'Sch\xf6ne Gr\xfc\xdfe' 'body two'
news_post intl.test '<u3@t>' '=?ISO-8859-1?Q?K=F6ln_am_Rhein?=' 'body three'

H=$work/home
mkdir -p "$H"
printf 'intl.test: \n' >"$H/.newsrc"
UI_ENV="NOMIME=1 LC_ALL=C.UTF-8"
ui_start "$H" -q
ui_wait "3 unread articles in intl.test -- read now? [+ynq]"
ui_keys +
pane_wait "-- Select threads"
s=$(pane)
iconv -f UTF-8 -t UTF-8 <<<"$s" >/dev/null 2>&1 || fail "the selector wrote a broken UTF-8 character"
grep -q "^a $yamada" <<<"$s" || fail "the author's name"
grep -q $'Sch\xc3\xb6ne Gr\xc3\xbc\xc3\x9fe' <<<"$s" || fail "a raw Latin-1 subject in UTF-8"
grep -q $'K\xc3\xb6ln am Rhein' <<<"$s" || fail "an ISO-8859-1 encoded word in UTF-8"
ui_keys q
ui_wait "End of newsgroups"
ui_keys q
ui_wait "EXIT="
# article scan: the author's field is 16 columns, eight of these characters
UI_ENV="NOMIME=1 LC_ALL=C.UTF-8 SADISPLAY=24 SAMODE=8"
ui_start "$H" -q
ui_wait "3 unread articles in intl.test -- read now? [+ynq]"
ui_keys '\;'
pane_wait "intl.test | 3 unread"
grep -q "$yamada$yamada first" <<<"$(pane)" || fail "the author's field in article scan"
ui_keys q
ui_wait "what next?"
ui_keys q
ui_wait "End of newsgroups"
ui_keys q
ui_wait "EXIT="
UI_ENV="NOMIME=1 LC_ALL=C.UTF-8"
# the search typed in UTF-8 finds the Latin-1 subject
ui_start "$H" -q
ui_wait "3 unread articles in intl.test -- read now? [+ynq]"
ui_keys y
ui_wait "what next?"
ui_keys "/Sch"$'\xc3\xb6'"ne/" Enter
ui_wait "body two" || fail "the UTF-8 search did not find the Latin-1 subject"
# the pager writes the converted header whole: no byte of a character
# (the 0x8e of "郎", the 0x9f of "ß") is taken for a control
scr=$(ui_screen)
grep -q "^From: $yamada$yamada$yamada <yamada@x.jp>" <<<"$scr" || fail "the pager's From line"
grep -q $'^body one: Gr\xc3\xbc\xc3\x9fe$' <<<"$scr" || fail "a UTF-8 body line"
grep -q $'^\\[1\\] Sch\xc3\xb6ne Gr\xc3\xbc\xc3\x9fe$' <<<"$scr" || fail "the pager's subject line"
ui_keys q q
ui_wait "EXIT="
finish
