#!/usr/bin/env bash
# Cross-posted articles against a real INN in tmux: an article read in one
# group, in any of the ways of marking it read, is marked read in the other
# group's .newsrc line too, and is not offered there again.
set -u
source "$(dirname "$0")/newsui.sh"
news_test_init "$@"
source "$ZARN_TESTS_DIR/news-server.sh"
news_server_start || exit $?
work=$(mktemp -d "${TMPDIR:-/tmp}/vonk-xpost.XXXXXX")
trap 'ui_stop; news_server_stop; rm -rf "$work"' EXIT
export TZ=UTC LC_ALL=C UI_TRIES=50

news_group xp.one
news_group xp.two
# the copy's number in xp.two (3) is not the article's in xp.one (1)
news_post xp.two '<own1@t>' 'own one'
news_post xp.two '<own2@t>' 'own two'
news_post xp.one,xp.two '<both@t>' 'posted to both'

# quits from wherever the reader is
leave() {
  local i
  for i in 1 2 3 4; do
    ui_screen | grep -q '^EXIT=' && break
    ui_keys q
    sleep 0.3
  done
}

# the ways of marking it read in xp.one: paging past its end, j, junking in
# the thread selector, catching up
while read -r name; do
  H=$work/$name
  mkdir -p "$H"
  printf 'xp.one: \nxp.two: \n' >"$H/.newsrc"
  UI_ENV="NOMIME=1"
  ui_start "$H" -q
  ui_wait "1 unread article in xp.one -- read now? [+ynq]"
  case $name in
    page) step "what next?" y; ui_keys Space ;;
    junk) step "what next?" y; step "what next?" j; ui_keys q ;;
    selector) step "posted to both" +; ui_keys a; ui_wait "a+tester"; ui_keys J q ;;
    catchup) step "what next?" y; step "mark everything as read?" c; ui_keys y ;;
  esac
  ui_wait "2 unread articles in xp.two -- read now? [+ynq]"
  leave
  expect_eq "$name: exit" "$(ui_end)" 0
  expect_eq "$name: the copy" "$(grep '^xp.two' "$H/.newsrc")" "xp.two: 3"
  grep -q '^xp.one: 1$\|^xp.one: 1-1$' "$H/.newsrc" || fail "$name: the article itself: $(grep '^xp.one' "$H/.newsrc")"
done <<'TABLE'
page
junk
selector
catchup
TABLE
finish
