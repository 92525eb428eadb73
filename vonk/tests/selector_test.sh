#!/usr/bin/env bash
# The thread selector against a real INN in tmux: its page and prompt
# (position words, styles, line counts, cut items), marking keys with
# ranges and "@", the order and mode prompts, "=", exclusive listing, M and
# Y, D and X with the .newsrc keeping the result, mouse reports, an empty
# list, the reread selector and J, SELECTCHARS of 80 letters, and the
# reply tree beside the header.
set -u
VONK_ARGS=
source "$(dirname "$0")/newsui.sh"
news_test_init "$@"
source "$ZARN_TESTS_DIR/news-server.sh"
news_server_start || exit $?
work=$(mktemp -d "${TMPDIR:-/tmp}/vonk-selector.XXXXXX")
trap 'ui_stop; news_server_stop; rm -rf "$work"' EXIT
export TZ=UTC LC_ALL=C UI_TRIES=80
here=$(dirname "$0")

news_group t.sel
news_group t.big
{
  printf 't.sel\t<a1@x>\talpha\t-\t1000\tAnn Arbor <ann@x>\n'
  printf 't.sel\t<a2@x>\tRe: alpha\t<a1@x>\t900\tBob Bell <bob@x>\n'
  printf 't.sel\t<a3@x>\tRe: alpha\t<a1@x>\t800\tCid Cole <cid@x>\n'
  printf 't.sel\t<b1@x>\tbeta\t-\t700\tDee Dunn <dee@x>\n'
  for i in $(seq 10 49); do
    printf 't.sel\t<s%s@x>\tsingle %s\t-\t%d\tEve <eve@x>\n' "$i" "$i" $((600 - i))
  done
  # one thread of 16 articles and 70 single threads
  printf 't.big\t<l0@x>\tlong\t-\t5000\tLen <len@x>\n'
  for i in $(seq 1 15); do
    printf 't.big\t<l%d@x>\tRe: long\t<l0@x>\t%d\tL%d <l%d@x>\n' "$i" $((5000 - i)) "$i" "$i"
  done
  for i in $(seq 100 169); do
    printf 't.big\t<m%d@x>\tmany %d\t-\t%d\tMo <mo@x>\n' "$i" "$i" $((4000 - i))
  done
} | python3 "$here/newsfeed.py" - >/dev/null || fail "feeding"

H=$work/home
mkdir -p "$H"
printf 't.sel: \nt.big: \n' >"$H/.newsrc"

# start W H ENV...: vonk in a ui_screen of W columns and H lines
start() {
  local w=$1 h=$2
  shift 2
  # a server of its own each time (see ui_start)
  tmux_kill
  tmux_start -h 50000 "$w" "$h" \
    "env HOME=$(printf %q "$H") NNTPSERVER=127.0.0.1 TERM=xterm NOMIME=1 $* $(printf %q "$VONK") -T -q $VONK_ARGS; echo EXIT=\$?"
}
# the visible screen only: the history holds the pages before
ui_screen() { tmux_capture; }
# the selector's prompt line as it stands
prompt() { ui_screen | grep -E -- '^-- (Select|SELECTED) ' | tail -1; }
# sends keys, then waits for the prompt line to read WANT
keys_prompt() {
  local want=$1 i
  shift
  ui_keys "$@"
  for i in $(seq 80); do
    [ "$(prompt)" = "$want" ] && return 0
    sleep 0.1
  done
  fail "prompt after $*: got '$(prompt)', want '$want'"
}
line_of() { ui_screen | grep -E -- "$1" | head -1; }

# --- page, position words and styles ------------------------------------
start 100 40
ui_wait "unread articles in t.sel -- read now? [+ynq]"
ui_keys Space
ui_wait "-- Select threads (date order) -- Top "
# 40 lines: 35 list lines (alpha 3, beta 1, 31 singles) of 44 articles
expect_eq "first page" "$(prompt)" "-- Select threads (date order) -- Top 79% [>Z] --"
expect_eq "header" "$(ui_screen | head -1)" "t.sel          44 articles"
expect_eq "item a" "$(line_of '^a ')" "a Ann Arbor             3  alpha"
expect_eq "its authors" "$(ui_screen | sed -n '4,5p')" "  Bob Bell
  Cid Cole"
keys_prompt "-- Select threads (date order) -- Bot [Z>] --" '>'
keys_prompt "-- Select threads (date order) -- Top 79% [>Z] --" '<'
# style m packs the authors (three of them still take three lines); style
# s has one line per item and no authors, so more items fit
keys_prompt "-- Select threads (date order) -- Top 79% [>Z] --" L
keys_prompt "-- Select threads (date order) -- Top 84% [>Z] --" L
expect_eq "short style" "$(line_of '^b ')" "b   1  beta"
expect_eq "short style a" "$(line_of '^a ')" "a   3  alpha"
keys_prompt "-- Select threads (date order) -- Top 79% [>Z] --" L
expect_eq "style l again" "$(ui_screen | sed -n 4p)" "  Bob Bell"

# --- marking: letters, toggles, ranges, "@" ------------------------------
ui_keys a
ui_wait "a+Ann Arbor"
ui_keys a
ui_wait "a Ann Arbor"
# d then "-" f covers d to f; the cursor is on g afterwards
ui_keys d - f
ui_wait "f+Eve"
for l in d e f; do grep -qE "^$l\+Eve +1  single 1[0-2]$" <<<"$(ui_screen)" || fail "range $l"; done
[ -z "$(line_of '^g\+')" ] || fail "range went past f"
ui_keys @
ui_wait "d Eve"
[ -n "$(line_of '^a\+')" ] && [ -n "$(line_of '^g\+')" ] || fail "@ toggles every item"
ui_keys @
ui_wait "a Ann Arbor"
# k gives "-" on the cursor item, m clears it
ui_keys a k
ui_wait "b-Dee Dunn"
ui_keys p m
ui_wait "b Dee Dunn"

# --- status messages ------------------------------------------------------
keys_prompt "-- Select threads (date order) -- Top 79% [>Z] --" %
ui_wait "Type ? for help."
ui_keys Y
ui_wait "No marked articles to yank back."

# --- order and mode prompts, "=", exclusive ------------------------------
ui_keys O
ui_wait "Order by Date, Subject, Score, or Count? [dsxcDSXC]"
keys_prompt "-- Select threads (reverse subject order) -- Top 79% [>Z] --" S
grep -qE "^a Eve +1  single 49$" <<<"$(ui_screen)" || fail "reverse subject order"
keys_prompt "-- Select threads (subject order) -- Top 79% [>Z] --" R
keys_prompt "-- Select threads (date order) -- Top 79% [>Z] --" O d
ui_keys S
ui_wait "Selector mode:  Threads, Subjects, Articles? [tsa]"
keys_prompt "-- Select articles (number order) -- Top 79% [>Z] --" a
# an article line: author and the subject of its subject's first article
grep -qE "^b.Bob Bell {14}alpha$" <<<"$(ui_screen)" || fail "article line"
# author order is offered in article mode; "=" goes back to threads
keys_prompt "-- Select articles (author order) -- Top 79% [>Z] --" O a
keys_prompt "-- Select threads (date order) -- Top 79% [>Z] --" =
# exclusive: only the selected threads are listed
sel=$(ui_screen | grep -cE '^[a-zA-Z0-9][+*]')
keys_prompt "-- SELECTED threads (date order) -- All [Z>] --" E
expect_eq "exclusive items" "$(ui_screen | grep -cE '^[a-zA-Z0-9][+*]')" "$sel"
ui_screen | head -1 | grep -qE '^t.sel {10}[0-9]+ articles out of 44$' || fail "exclusive header"
keys_prompt "-- Select threads (date order) -- Top 79% [>Z] --" E
ui_keys q
ui_wait "t.big -- read now? [+ynq]"
ui_keys q
ui_end >/dev/null

# --- reading from the selector: the tree, M and Y, D ----------------------
printf 't.sel: \nt.big: \n' >"$H/.newsrc"
# new mail: the notice the article level found stands before the
# selector's prompt too
echo "From someone" >"$work/mail"
start 100 40 MAILFILE=$work/mail
ui_wait "unread articles in t.sel -- read now? [+ynq]"
ui_keys Space
ui_wait "-- Select threads (date order) -- Top 79% [>Z] --"
ui_keys a Enter
ui_wait "t.sel #1 (2 + 41 more)"
# the tree beside the header: a root with two replies, all of subject 1
ui_wait " [1]+-[1]"
ui_wait "    \\-[1]"
ui_screen | grep -qE '^\[1\] alpha' || fail "the subject's label beside the tree"
# t: the whole tree, the article just read in parentheses
ui_keys t
ui_wait "  (1)+-[1]"
# back in the selector from the article level with "+"; M on beta marks it
# to return and kills it, Y returns it at once
ui_keys +
ui_wait "(Mail) -- Select threads (date order) -- Top 81% [>Z] --"
ui_keys b p M
ui_wait "b-Dee Dunn"
ui_keys Y
ui_wait "Returned 1 Marked article."
# D: the unselected items of the page are read, then alpha is read on
ui_keys D
ui_wait "t.sel #2 (1 + 7 more)"
ui_keys n
ui_wait "t.sel #3 (0 + 7 more)"
# the last selected article read, unselected ones left: the selector opens
# by itself
ui_keys n
ui_wait "-- Select threads (date order) -- All [Z>] --"
ui_keys q
ui_wait "t.big -- read now? [+ynq]"
ui_keys q
expect_eq "exit" "$(ui_end)" 0
# read: the alpha thread, beta (killed again once returned), the 33
# singles of the page
unread=$(python3 - "$H/.newsrc" <<'PY'
import sys
for l in open(sys.argv[1]):
    g, _, r = l.partition(": ")
    if g != "t.sel":
        continue
    read = set()
    for p in r.strip().split(","):
        if p:
            a, _, b = p.partition("-")
            read.update(range(int(a), int(b or a) + 1))
    print(44 - len(read & set(range(1, 45))))
PY
)
expect_eq "unread after D" "$unread" 7

# --- the reread selector (U) and J ---------------------------------------
printf 't.sel: 1-4\nt.big: 1-86\n' >"$H/.newsrc"
start 100 40
ui_wait "unread articles in t.sel -- read now? [+ynq]"
ui_keys Space
ui_wait "t.sel          40 articles"
# the read articles, every item marked "-" (not chosen) until picked
ui_keys U
ui_wait "t.sel          4 read articles"
expect_eq "reread items" "$(ui_screen | grep -cE '^[a-z]-')" 2
ui_keys a
ui_wait "a+Ann Arbor"
ui_keys a
ui_wait "a-Ann Arbor"
ui_keys a
ui_wait "a+Ann Arbor"
# back to the unread list: the chosen thread is unread again and selected
ui_keys U
ui_wait "t.sel          43 articles"
ui_screen | grep -qE '^a\+Ann Arbor +3  alpha$' || fail "chosen thread unread and selected"
# J junks what is selected and lists the rest again
ui_keys J
ui_wait "t.sel          40 articles"
ui_keys q
ui_wait "End of newsgroups"
ui_keys q
ui_end >/dev/null
grep -qx 't.sel: 1-4' "$H/.newsrc" || fail "J read the thread again: $(grep t.sel "$H/.newsrc")"

# --- an unthreaded group: subjects, then threaded on request -------------
printf 't.sel: \nt.big: 1-86\n' >"$H/.newsrc"
VONK_ARGS=+x start 100 40
ui_wait "******  44 unread articles in t.sel -- read now? [+ynq]"
ui_keys Space
keys_prompt "-- Select subjects (date order) -- Top 79% [>Z] --"
keys_prompt "-- Select subjects (date order) -- Top 79% [>Z] --" T
ui_wait "Group is not threaded."
# (its "Threading the group." goes with the redraw)
keys_prompt "-- Select threads (date order) -- Top 79% [>Z] --" S t
# Return with nothing selected: the cursor item is selected and read
ui_keys Enter
ui_wait "t.sel #1 (2 + 41 more)"
ui_keys q
ui_wait "End of newsgroups"
ui_keys q
ui_end >/dev/null
VONK_ARGS=

# --- a 20-line terminal: 15 items at most, the long thread cut ------------
printf 't.sel: \nt.big: \n' >"$H/.newsrc"
start 80 20 SELECTCHARS=abdefgijlorstuvwxyz1234567890BCFGIKVWabdefgijlorstuvwxyz1234567890BCFGIKVWabdef
ui_wait "read now? [+ynq]"
ui_keys Space
ui_wait "-- Select threads (date order) --"
ui_keys N
ui_wait "unread articles in t.big -- read now? [+ynq]"
ui_keys Space
ui_wait "      ...etc." || ui_screen >&2
expect_eq "cut item page" "$(prompt)" "-- Select threads (date order) -- Top 18% [>Z] --"
[ "$(ui_screen | grep -c '^[a-z] ')" = 1 ] || fail "the cut item ends the page"
keys_prompt "-- Select threads (date order) -- 36% [>Z] --" '>'
expect_eq "items on 20 lines" "$(ui_screen | grep -cE '^[a-zA-Z0-9][ +*-]Mo ')" 15
# a right click in the lower half: the next page; a left click on a line
# moves there and toggles (rows count from 33 for the top line)
ui_keys -H 1b 5b 4d 22 21 30 1b 5b 4d 23 21 30
ui_wait "-- Select threads (date order) -- 53% [>Z] --"
letters=$(ui_screen | grep -oE '^[a-zA-Z0-9] Mo ' | cut -c1)
n=$(wc -l <<<"$letters")
for k in 1 $(((n + 1) / 2)) "$n"; do
  want=$(sed -n "${k}p" <<<"$letters")
  row=$(ui_screen | grep -nE "^$want Mo " | cut -d: -f1)
  hex=$(printf '%x' $((32 + row)))
  ui_keys -H 1b 5b 4d 20 21 "$hex" 1b 5b 4d 23 21 "$hex"
  ui_wait "$want+Mo" || break
done
expect_eq "clicked items" "$(ui_screen | grep -oE '^[a-zA-Z0-9]\+Mo ' | cut -c1 | tr -d '\n')" \
  "$(sed -n "1p;$(((n + 1) / 2))p;${n}p" <<<"$letters" | tr -d '\n')"
ui_keys q q
ui_wait "End of newsgroups"
ui_keys q
ui_end >/dev/null

# --- 80 SELECTCHARS on a tall terminal: 64 items --------------------------
printf 't.sel: \nt.big: \n' >"$H/.newsrc"
start 100 80 SELECTCHARS=abdefgijlorstuvwxyz1234567890BCFGIKVWabdefgijlorstuvwxyz1234567890BCFGIKVWabdef
ui_wait "read now? [+ynq]"
ui_keys N
ui_wait "t.big -- read now? [+ynq]"
ui_keys Space
ui_wait "-- Select threads (date order) --"
keys_prompt "-- Select threads (date order) -- Top 91% [>Z] --" L
ui_keys L
ui_wait "a  16  long"
n=$(ui_screen | grep -cE '^[a-zA-Z0-9][ +*-]  *[0-9]+  ')
expect_eq "items with 80 letters" "$n" 64
# X: everything unselected is read; the group is left empty
# X: everything unselected is read and the group, now empty, is left
ui_keys X
ui_wait "End of newsgroups"
# the selector on an empty group complains and stays at the group
ui_keys g t.big Enter
ui_wait "   0 unread articles in t.big -- read now? [ynq]"
ui_keys +
ui_wait "No unread articles to select."
ui_keys q
ui_wait "End of newsgroups"
ui_keys q
ui_end >/dev/null
grep -qx 't.big: 1-86' "$H/.newsrc" || fail "X marks everything read: $(grep t.big "$H/.newsrc")"
finish
