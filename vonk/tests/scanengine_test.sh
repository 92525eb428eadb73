#!/usr/bin/env bash
# The scan engine in tmux over a group scan of 25 groups on a 12-line
# window: position words, paging keys, '$' and 'T', the plain and vi
# movement keys, and xterm mouse reports sent as raw bytes.
set -u
source "$(dirname "$0")/newsui.sh"
news_test_init "$@"
source "$ZARN_TESTS_DIR/news-server.sh"
news_server_start || exit $?
work=$(mktemp -d "${TMPDIR:-/tmp}/vonk-scanengine.XXXXXX")
trap 'ui_stop; news_server_stop; rm -rf "$work"' EXIT
export TZ=UTC LC_ALL=C UI_TRIES=50
pointer() { pane | sed -n 's/^+....    1> //p'; }
pointer_is() {
  local i
  for i in $(seq 50); do
    [ "$(pointer)" = "$1" ] && return 0
    sleep 0.1
  done
  fail "pointer on '$(pointer)', not '$1'"
}
mouse() { ui_keys -H 1b 5b 4d "$@"; }

H=$work/home
mkdir -p "$H"
: >"$H/.newsrc"
for i in $(seq -w 1 25); do
  news_group "g.n$i"
  news_post "g.n$i" "<p$i@t>" "post $i"
  printf 'g.n%s: \n' "$i" >>"$H/.newsrc"
done
ui_start "$H" -q
ui_wait "read now?"
# (once connected: a size change while connecting interrupts the connect)
T resize-window -t t -x 80 -y 12
ui_keys :
pane_wait "Top Level | Unread Newsgroups | all"
# ten lines between the title and the bottom line
expect_eq "first page" "$(pane | tail -1)" "-TOP-"
expect_eq "entries on a page" "$(pane | grep -c '^+\.\.\.\.')" 10
ui_keys '>'
pane_wait "-MIDDLE-"
pointer_is g.n11
ui_keys '$'
pane_wait "-BOTTOM-"
pointer_is g.n25
ui_keys '<'
pane_wait "-MIDDLE-"
ui_keys T
pane_wait "-TOP-"
pointer_is g.n01
# without SCANVI and SAMODE bit 0x40, j is the mode's (a beep in group
# scan); n and p move, across the page end too
ui_keys j
pointer_is g.n01
ui_keys n n
pointer_is g.n03
ui_keys b
pointer_is g.n10
ui_keys n
pane_wait "-MIDDLE-"
pointer_is g.n11
ui_keys p
pane_wait "-TOP-"
pointer_is g.n10
ui_keys t
pointer_is g.n01
# button 2 (no text) on the fourth line, released; then a click on the
# title line; then button 3 in the lower half: the next page
mouse 21 21 24
mouse 23 21 24
pointer_is g.n03
mouse 21 21 21
mouse 23 21 21
pointer_is g.n01
mouse 22 21 2a
mouse 23 21 2a
pane_wait "-MIDDLE-"
ui_keys q
ui_wait "EXIT="

# vi movement from SAMODE bit 0x40
ui_stop
UI_ENV="SAMODE=64"
ui_start "$H" -q
ui_wait "read now?"
# (once connected: a size change while connecting interrupts the connect)
T resize-window -t t -x 80 -y 12
ui_keys :
pane_wait "Top Level | Unread Newsgroups | all"
ui_keys j j k
pointer_is g.n02
ui_keys q
ui_wait "EXIT="
finish
