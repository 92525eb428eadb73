#!/usr/bin/env bash
# Searches, number ranges and ':' commands at the article level against a
# real INN in tmux: every scope and its modifiers, reuse of the last search,
# K writing the KILL file, listings, junking, marking unread, progress marks,
# bad ranges and bad patterns.
set -u
source "$(dirname "$0")/newsui.sh"
news_test_init "$@"
source "$ZARN_TESTS_DIR/news-server.sh"
news_server_start || exit $?
work=$(mktemp -d "${TMPDIR:-/tmp}/vonk-search.XXXXXX")
trap 'ui_stop; news_server_stop; rm -rf "$work"' EXIT
export TZ=UTC LC_ALL=C UI_TRIES=80

news_group comp.test
news_group alt.other
news_group big.test
news_post comp.test '<s1@t>' 'alpha one' 'plain text
-- 
sigword here'
news_post comp.test '<s2@t>' 'beta two' 'the needle is inside'
news_post comp.test,alt.other '<s3@t>' 'alpha three' 'nothing' 'Keywords: zebra'
news_post comp.test '<s4@t>' 'a/b slash' 'more text'
news_post comp.test '<s5@t>' 'Gamma Five' 'sigword in the body'
# a group long enough for the progress marks
for i in $(seq 1 120); do
  printf 'big.test\t<b%d@t>\tbulk %d\t-\t-\tp%d@site\n' "$i" "$i" "$i"
done | python3 "$(dirname "$0")/newsfeed.py" - >/dev/null || fail "feed"

H=$work/home
mkdir -p "$H"
printf 'comp.test: \nbig.test: \n' >"$H/.newsrc"
UI_ENV="NOMIME=1"
ui_start "$H" -q
ui_wait "read now? [+ynq]"
ui_keys y
# the output of the last command: the lines after the previous prompt
last_out() {
  ui_screen | grep -v '^ *$' | tac | awk '/hat next\? \[/{n++; if (n == 2) exit} n == 1' | tac
}
# cmd KEYS: types a command line and waits for the next prompt
cmd() {
  local n i
  n=$(ui_count "hat next? [")
  ui_keys "$1" Enter
  ui_wait_n $((n + 1)) "hat next? [" || return 1
  for i in $(seq 50); do
    ui_screen | grep -v '^ *$' | tail -1 | grep -qE '\] *$' && return 0
    sleep 0.1
  done
}
# listed NUMBERS: the articles a '=' command listed, one line each
listed() { last_out | sed -n 's/^\([0-9][0-9]*\)  *[^ ].*/\1/p' | tr '\n' ' ' | sed 's/ $//'; }
# check KEYS EXPECTED-LISTING
check() {
  cmd "$1"
  expect_eq "$1" "$(listed)" "$2"
}

# the articles of one second come in no fixed order: all unread again, then
# article 1 is shown
ui_wait "of 5) -- what next? [npq]"
cmd '1-5 m'
cmd '1'
ui_wait "End of article 1 (of 5) -- what next? [npq]"

# scopes and modifiers: the current article (1) is read, so r is needed for it
while IFS='|' read -r keys want; do
  check "$keys" "$want"
done <<'TABLE'
/alpha/:=|3
/alpha/r:=|1 3
/zebra/:=|
/zebra/h:=|3
/zebra/a:=|3
/needle/b:=|2
/sigword/Br:=|1 5
/sigword/br:=|5
/Gamma/c:=|5
/gamma/c:=|
/gamma/:=|5
/localdomain/f:=|2 3 4 5
/alt\.other/HNewsgroups:=|3
/comp/HKeywords:=|
/three/rHsubject:=|3
1-3 %(%a=^2$?=)|2
TABLE
# a lone '/' keeps the pattern, its scope, header and read flag
cmd '/zebra/h'
ui_wait "End of article 3 (of 5)"
expect_eq "lone / found" "$(ui_screen | grep -c '^Keywords: zebra')" 1
# two slashes keep only the pattern: zebra is in no subject
cmd '//'
last_out | grep -q '^Not found\.$' || fail "// takes the subject scope"
# a bad pattern is reported and the next command is read without a prompt
n=$(ui_count "Unbalanced parens")
ui_keys '/a\(/' Enter
ui_wait_n $((n + 1)) "Unbalanced parens"

# ranges
cmd '3-1'
last_out | grep -qx 'Bad range' || fail "3-1"
cmd '4-9 ='
last_out | grep -qx '(Last article is 5)' || fail "beyond the last"
cmd '1,3'
last_out | grep -qE '^1 +Marked unread$' || fail "list marks unread"
last_out | grep -qE '^3 +Marked unread$' || fail "list marks 3 unread"
cmd '2 x='
last_out | grep -qE '^2 +Killed +beta two$' || fail "x and ="
cmd '2 ?'
last_out | grep -qE '^2 +\?\?\?\?$' || fail "unknown command"
cmd '2 M'
last_out | grep -qE '^2 +Will return$' || fail "M"
cmd "2 !!touch $H/shell-ran"
last_out | grep -qE '^2 +Shell escaped$' || fail "! in a range"
[ -e "$H/shell-ran" ] || fail "the shell escape did not run"
cmd '5'
ui_wait "End of article 5 (of 5)"

# selections and ':'
cmd '/alpha/rt:+'
expect_eq "selected" "$(last_out | grep -cE '^[13] +Selected')" 2
check ':=' "1 3"
check '::=' "4"
cmd '/alpha one/rt:-'
last_out | grep -qE '^1 +Deselected$' || fail "deselect"
check ':=' "3"
cmd ':E'
cmd ':.'

# K appends the search to the group's KILL file ('/' escaped) and junks
cmd '/a\/b/K'
cmd '/slash/K'
expect_eq "KILL" "$(cat "$H/News/comp/test/KILL")" '/a\/b/:j
/slash/:j'

# the progress marks of a long search without commands
ui_keys q
ui_wait "120 unread articles in big.test -- read now? [+ynq]"
ui_keys y
ui_wait "of 120) -- what next? [npq]"
cmd '1-120 m'
cmd '1'
ui_wait "End of article 1 (of 120)"
cmd '/nowhere/'
last_out | grep -qF '...50...100' || fail "progress marks"
last_out | grep -qx 'Not found.' || fail "big: not found"
cmd '/bulk 1.7/:j'
expect_eq "junked" "$(last_out | grep -cE '^1[01]7 +Junked$')" 2
ui_keys q
ui_wait "End of newsgroups"
ui_keys q
expect_eq "exit" "$(ui_end)" 0
# read: 5 (shown); 1 and 3 marked unread again, 2 (x, then M) returned to
# unread when the group was left; 107 and 117 junked
grep -qE '^comp.test: (1-0,)?5$' "$H/.newsrc" || fail "comp.test marks: $(cat "$H/.newsrc")"
grep -qE '^big.test: (1-)?1,107,117$' "$H/.newsrc" || fail "big.test marks"
finish
