#!/usr/bin/env bash
# Lines the pager brings back or hides, against a real INN in tmux: B puts
# the line above the screen in at the top on a terminal that inserts lines,
# and redraws when that line belongs to the header; the heading of an
# article from a notes system is hidden with the header unless v shows all.
set -u
source "$(dirname "$0")/newsui.sh"
news_test_init "$@"
source "$ZARN_TESTS_DIR/news-server.sh"
news_server_start || exit $?
work=$(mktemp -d "${TMPDIR:-/tmp}/vonk-pagerlines.XXXXXX")
trap 'ui_stop; news_server_stop; rm -rf "$work"' EXIT
export TZ=UTC LC_ALL=C UI_TRIES=50

news_group comp.back
news_group comp.notes
news_post comp.back '<b1@t>' 'long one' "$(for i in $(seq 1 200); do printf 'line %03d\n' "$i"; done)"

# from a notes system: a heading and the line after it; one more when
# that line has a "!"; the same body without the Subject's mark is shown.
# A chain of replies: the thread order is 1, 2, 3 whatever the dates
news_post comp.notes '<n1@t>' 'talk - (nf' '#N:sys:12:000
alice  Dec 27 10:00
body of one'
news_post comp.notes '<n2@t>' 'reply - (nf)' '#R:sys:12:1:000
bob!sys  Dec 27 10:05
via sys!path
body of two' 'References: <n1@t>'
news_post comp.notes '<n3@t>' 'plain' '#N:sys:14:000
carol  Dec 27 10:10
body of three' 'References: <n1@t> <n2@t>'

H=$work/home
mkdir -p "$H"
printf 'comp.back: \n' >"$H/.newsrc"

# the "line NNN" numbers on the screen (40 rows) in order
nums() { pane | sed -n 's/^line \([0-9][0-9][0-9]\)$/\1/p' | sed 's/^0*//'; }

ui_start "$H" -q -i40
ui_wait "read now? [+ynq]"
ui_keys y
ui_wait "--MORE--("
# KEYS at the --MORE-- prompt, writing what the reader puts out to FILE;
# waits for the prompt to come back in that output
keys_out() {
  local file=$1 i
  shift
  : >"$file"
  T pipe-pane -t t -o "cat >>'$file'"
  ui_keys "$@"
  for i in $(seq 50); do
    grep -qF -- '--MORE--(' "$file" && break
    sleep 0.1
  done
  T pipe-pane -t t
  grep -qF -- '--MORE--(' "$file" || fail "no prompt after $*"
  pane_wait "--MORE--("
}
left() { pane | cut -c1-60 | sed 's/ *$//'; }

# B on the first page: nothing but the prompt again
before=$(pane)
keys_out "$work/out" B
expect_eq "B at the top" "$(pane)" "$before"
grep -aq 'line\|From:' "$work/out" && fail "B at the top wrote lines"
# two more lines: the header's first two lines are off the screen.  The
# one above is a header line: B redraws from it (the tree beside the
# header is drawn again)
ui_page C-j
first_row=$(left | head -1)
ui_page C-j
before=$(left)
keys_out "$work/out" B
expect_eq "B to a header line" "$(left | head -1)" "$first_row"
expect_eq "the rest one down" "$(left | sed -n 2,39p)" "$(sed -n 1,38p <<<"$before")"
# a page on: B inserts the line above at the top and writes only that line
ui_page Space
before=$(pane)
top=$(nums | head -1)
keys_out "$work/out" B
expect_eq "B in the body" "$(pane | head -1)" "$(printf 'line %03d' $((top - 1)))"
expect_eq "the rest one down" "$(pane | sed -n 2,39p)" "$(sed -n 1,38p <<<"$before")"
grep -q -- '--MORE--(' <<<"$(pane | tail -1)" || fail "no prompt on the last line"
grep -qF $'\e[L' "$work/out" || fail "no line inserted"
expect_eq "lines written" "$(grep -ao 'line [0-9]*' "$work/out")" "$(printf 'line %03d' $((top - 1)))"
# the next page goes on after the new last line: the one pushed off the
# screen comes again
last=$(nums | tail -1)
ui_page Space
expect_eq "after B a page on" "$(nums | head -2)" "$last
$((last + 1))"
# a home of its own: the reader just stopped writes its .newsrc on the hangup
H=$work/home2
mkdir -p "$H"
printf 'comp.notes: \n' >"$H/.newsrc"
ui_start "$H" -q
ui_wait "read now? [+ynq]"
# each article's lines after the header, up to its end-of-article prompt
body() { pane | sed -n '/^$/,/End of article/p' | grep -v '^$' | grep -v 'End of article'; }
ui_keys y
pane_wait "End of article 1 (of 3)"
expect_eq "heading hidden" "$(body)" "body of one"
# v shows the article again with all it has
ui_keys v
for _ in $(seq 50); do pane | grep -q '^Message-ID:' && break; sleep 0.1; done
pane_wait "End of article 1 (of 3)"
expect_eq "v shows the heading" "$(body)" "#N:sys:12:000
alice  Dec 27 10:00
body of one"
ui_keys n
pane_wait "End of article 2 (of 3)"
expect_eq "heading with a path hidden" "$(body)" "body of two"
ui_keys n
pane_wait "End of article 3 (of 3)"
expect_eq "no notes Subject" "$(body)" "#N:sys:14:000
carol  Dec 27 10:10
body of three"
finish
