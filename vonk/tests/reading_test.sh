#!/usr/bin/env bash
# Reading a group against a real INN in tmux: the pager's first line with
# its counts, hidden and rewritten headers, quoted-printable soft breaks,
# control bytes shown as carets, --MORE-- paging, the end-of-article and
# end-of-group prompts, and the .newsrc keeping what was read.
set -u
source "$(dirname "$0")/newsui.sh"
news_test_init "$@"
source "$ZARN_TESTS_DIR/news-server.sh"
news_server_start || exit $?
work=$(mktemp -d "${TMPDIR:-/tmp}/vonk-reading.XXXXXX")
trap 'ui_stop; news_server_stop; rm -rf "$work"' EXIT
export TZ=UTC LC_ALL=C UI_TRIES=50

news_group comp.lang.c
news_group alt.test
long=$(for i in $(seq 1 60); do printf 'line %02d\n' "$i"; done)
news_post comp.lang.c '<r1@t>' 'first one' "$long"
news_post comp.lang.c '<r2@t>' 'quoted' 'soft=
joined =41 here' 'Content-Transfer-Encoding: quoted-printable
Expires: '
news_post comp.lang.c,alt.test '<r3@t>' 'controls' \
  "$(printf 'bell\a c1\302\205 raw\205 tab\tend')"

H=$work/home
mkdir -p "$H"
printf 'comp.lang.c: \n' >"$H/.newsrc"
UI_ENV="NOMIME=1"
ui_start "$H" -q
# y only once the question is up: typed ahead, the start-up reads it
ui_wait "======   3 unread articles in comp.lang.c -- read now? [+ynq]"
ui_keys y
# the articles come in thread order: page through them with the space bar
# until the group is left by itself (nothing is left unread)
saw_more=
# the first page must be up before the first key: a key typed ahead while
# the group is still being entered is read there
for _ in $(seq 100); do
  [ "$(ui_count "what next?")" -gt 0 ] || [ "$(ui_count "--MORE--(")" -gt 0 ] && break
  sleep 0.1
done
for _ in $(seq 12); do
  ui_screen | grep -qF "****** End of newsgroups" && break
  # the prompt is erased once answered
  ui_screen | grep -v '^ *$' | tail -1 | grep -q -- "^--MORE--([0-9?]*%)" && saw_more=1
  n=$(ui_count "what next?")
  m=$(ui_count "--MORE--(")
  ui_keys Space
  for _ in $(seq 50); do
    [ "$(ui_count "what next?")" -gt "$n" ] || [ "$(ui_count "--MORE--(")" -gt "$m" ] && break
    sleep 0.1
  done
done
ui_wait "****** End of newsgroups -- what next? [npq]"
s=$(ui_screen)
has() { grep -qx -- "$1" <<<"$s" || fail "missing line: $1"; }
hasnt() { grep -q -- "$1" <<<"$s" && fail "shown: $1"; }
grep -qE "^comp.lang.c #1( \(([12]) more\))?$" <<<"$s" || fail "first line of #1"
# the first article shown counts the other two
grep -qE "^comp.lang.c #[123] \(2 more\)$" <<<"$s" || fail "counts of the first article"
# the group is threaded: the Subject line carries the article's tree label
# and the tree of the one-article thread stands beside the first line
grep -qxF "[1] first one" <<<"$s" || fail "Subject line with its tree label"
grep -qE "^From: tester@localdomain +\[1\]$" <<<"$s" || fail "From line beside the tree"
has "line 01"
has "line 60"
[ -n "$saw_more" ] || fail "no --MORE-- prompt"
grep -qF "End of article 1 (of 3) -- what next? [npq]" <<<"$s" || fail "end-of-article prompt"
# a single-group Newsgroups line, Path and an empty Expires are hidden
hasnt "^Newsgroups: comp.lang.c$"
hasnt "^Path:"
hasnt "^Expires:"
has "Newsgroups: comp.lang.c,alt.test"
has "Content-Transfer-Encoding: quoted-printable"
has "softjoined A here"
has "bell^G c1^E raw^E tab   end"
has "End of newsgroup comp.lang.c."
# the group is left: its marks are on disk before the program ends (what a
# kill -9 here would leave)
expect_eq ".newsrc after the group" "$(cat "$H/.newsrc")" "comp.lang.c: 1-3"
ui_keys q
code=$(ui_end)
expect_eq "exit" "$code" 0
# a sanitizer report goes to the pane
[ "$code" = 0 ] || ui_screen | grep -v '^$' | tail -40 >&2
expect_eq ".newsrc" "$(cat "$H/.newsrc")" "comp.lang.c: 1-3"
finish
