#!/usr/bin/env bash
# Interrupting a long body search at the article level against a real INN
# in tmux: ^C stops it with the article reached, the current article stays
# what it was, and a search with commands keeps the marks of the articles
# it got through and no more.
set -u
source "$(dirname "$0")/newsui.sh"
news_test_init "$@"
source "$ZARN_TESTS_DIR/news-server.sh"
news_server_start || exit $?
work=$(mktemp -d "${TMPDIR:-/tmp}/vonk-intr.XXXXXX")
trap 'ui_stop; news_server_stop; rm -rf "$work"' EXIT
export TZ=UTC LC_ALL=C UI_TRIES=100
N=3000

news_group big.test
# older first, so that article 1 is the first one shown
for i in $(seq 1 $N); do
  printf 'big.test\t<i%d@t>\tbulk %d\t-\t%d\t-\n' "$i" "$i" $((N - i + 10))
done | python3 "$(dirname "$0")/newsfeed.py" - >/dev/null || fail "feed"

H=$work/home
mkdir -p "$H"
printf 'big.test: \n' >"$H/.newsrc"
UI_ENV="NOMIME=1"
ui_start "$H" -q
ui_wait "$N unread articles in big.test -- read now? [+ynq]"
ui_keys y
ui_wait "End of article 1 (of $N) -- what next? [npq]"

# ^C must not throw away what the reader wrote before it (the terminal
# flushes its output queue on an interrupt unless told not to): the lines
# of articles marked just before would be lost
stty -a -F "$(T display-message -p -t t '#{pane_tty}')" | grep -qE '(^| )noflsh( |$)' ||
  fail "the terminal flushes output on an interrupt"

# interrupt KEYS PATTERN: starts the search, sends ^C once PATTERN (an
# extended regular expression that stays true on the screen once it is) is
# there, and sets $at to the article the interrupt message names
at=0
interrupt() {
  local n i
  n=$(ui_count "(Interrupted at article ")
  ui_keys "$1" Enter
  for i in $(seq "$(ui_tries 300)"); do
    pane | grep -qE -- "$2" && break
    sleep 0.02
  done
  pane | grep -qE -- "$2" || fail "$1: '$2' never on the screen"
  ui_keys C-c
  ui_wait_n $((n + 1)) "(Interrupted at article " || return 1
  # the search is over only once its prompt is back: what it still printed
  # counts, and a key sent before would reach the search instead
  ui_wait_last "what next? [npq]" || return 1
  at=$(ui_screen | sed -n 's/^(Interrupted at article \([0-9]*\))$/\1/p' | tail -1)
  [ -n "$at" ] && [ "$at" -lt $N ] || fail "$1: interrupted at '$at'"
}
# the prompt that follows the last interrupt message
prompt_after() { ui_screen | grep -v '^ *$' | sed -n '/^(Interrupted at article/{n;s/ *$//;p}' | tail -1; }

# a search without commands, stopped while it prints its progress
interrupt '/nowhere/B' '\.\.\.100'
ui_screen | grep -qE '\.\.\.50\.\.\.100' || fail "no progress marks before the interrupt"
expect_eq "back at the current article" "$(prompt_after)" "End of article 1 (of $N) -- what next? [npq]"
# nothing was marked: the next unread article is 2
step "End of article 2 (of $N)" n

# junking every article it matches, stopped part way: the articles up to
# the one reached are junked (that one too when the interrupt came while
# it was fetched), the rest are not, and each junked one has its line: the
# interrupt does not throw away output written before it
interrupt '/Body/B:j' '^[1-9][0-9]{2,} +Junked'
last=$(ui_screen | sed -n 's/^\([0-9][0-9]*\)  *Junked$/\1/p' | tail -1)
[ "$last" = "$at" ] || [ "$last" = $((at - 1)) ] || fail "last junked $last, interrupted at $at"
first=$(ui_screen | sed -n 's/^\([0-9][0-9]*\)  *Junked$/\1/p' | head -1)
expect_eq "junking starts after the current (read) article" "$first" 3
expect_eq "back at the current article" "$(prompt_after)" "End of article 2 (of $N) -- what next? [npq]"
# the next unread article: the one after the last junked
ui_keys n
ui_wait_last "(of $N) -- what next? [npq]"
next=$(ui_screen | grep -v '^ *$' | tail -1 | sed -n 's/^End of article \([0-9]*\) .*/\1/p')
[ "$next" = $((last + 1)) ] || fail "next article $next after $last junked, interrupted at $at"
ui_keys q
ui_wait "****** End of newsgroups"
ui_keys q
expect_eq "exit" "$(ui_end)" 0
expect_eq "read" "$(sed -n 's/^big.test: //p' "$H/.newsrc")" "1-$next"
finish
