#!/usr/bin/env bash
# zpel and irssi (in tmux) as DCC peers of each other on ngircd (own
# configuration, private network), zpel under Xvfb driven with xdotool: a
# 1 MiB file irssi sends arrives whole (cmp), a chat irssi offers and a chat
# zpel offers carry zpel's lines and ME to irssi.
set -uo pipefail
. "$ZARN_TESTS_DIR/check.sh"
Z=$(readlink -f "$1")
STEPS=$(readlink -f "$(dirname "$0")/zpel_x_steps.sh")
for t in ngircd Xvfb xdotool irssi tmux; do
  command -v $t >/dev/null || { echo "$t missing: skipped"; exit 77; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME=$work/home XDG_RUNTIME_DIR=$work
mkdir "$HOME" "$work/irssi"
unset QT_QPA_PLATFORM
head -c 1048576 /dev/urandom >"$work/data.bin"
. "$ZARN_TESTS_DIR/xlib.sh"
# shellcheck source=zpel/irc/tests/zpel_x_steps.sh
. "$STEPS"
zpel_test_server

cat >"$work/run.sh" <<'R'
set -u
work=$1 Z=$2 STEPS=$3
. "$ZARN_TESTS_DIR/xlib.sh"
. "$STEPS"
TMUX_DIR=$work
. "$ZARN_TESTS_DIR/tmux.sh"
shows() { tmux_capture -S -200 | grep -q -- "$1"; }
say() { tmux_keys "$1" Enter; }
# Chat lines go to windows of their own: they are read from irssi's logs.
logged() { cat "$work"/irlogs/* 2>/dev/null | grep -q -- "$1"; }
start_ngircd
tmux_start 150 50 "irssi --home=$work/irssi -n irpeer -c 127.0.0.1 -p 6667"
start_zpel "$Z"
run() {
  local w before
  x_wait_until 20 shows 'for user irpeer' || { bad "irssi not registered"; return; }
  say "/set autolog_path $work/irlogs/\$0.log"
  say "/set autolog on"
  zpel_register zpelnew || { bad "zpel not registered"; return; }
  say "/dcc send zpelnew $work/data.bin"
  answer OK || { bad "no file question"; return; }
  receive_file || { bad "no receive dialog"; return; }
  x_wait_until 30 shows 'DCC sent file data.bin' || { bad "irssi: file not sent"; return; }
  x_wait_until 10 cmp -s "$work/data.bin" "$HOME/data.bin" || { bad "file differs"; return; }
  step file
  say "/dcc chat zpelnew"
  before=$(windows irpeer)
  answer OK || { bad "no chat question"; return; }
  w=$(new_window irpeer $before) || { bad "no chat window"; return; }
  x_wait_until 20 shows 'DCC CHAT connection with zpelnew' || { bad "chat not connected"; return; }
  chat_type "$w" 'hello irssi' '/me waves'
  x_wait_until 20 logged 'hello irssi' || { bad "line not at irssi"; return; }
  x_wait_until 20 logged '<== waves' || { bad "ME not at irssi"; return; }
  say "/dcc close chat zpelnew"
  x_click "$w" 40 18
  x_wait_until 10 sh -c "! xdotool search --onlyvisible --name '^irpeer\$' | grep -qx $w" ||
    { bad "chat window stays"; return; }
  step chat
  say "/join #dcc"
  x_wait_until 20 shows 'Users #dcc' || { bad "irssi not in #dcc"; return; }
  say "/invite zpelnew #dcc"
  # Back to the status window, where DCC requests are shown.
  say "/window 1"
  before=$(windows irpeer)
  offer_chat irpeer || { bad "no DCC Chat from the channel dialog"; return; }
  w=$(new_window irpeer $before) || { bad "no offered chat window"; return; }
  x_wait_until 20 shows 'DCC CHAT from zpelnew' || { bad "irssi got no offer"; return; }
  say "/dcc chat zpelnew"
  x_wait_until 20 shows 'DCC CHAT connection with zpelnew' || { bad "offered chat not taken"; return; }
  chat_type "$w" 'from zpel'
  x_wait_until 20 logged 'from zpel' || { bad "offered chat line not at irssi"; return; }
  step offered
}
run
tmux_capture -S -200 >"$work/irssi.screen"
kill "$zp" 2>/dev/null
wait "$zp" 2>/dev/null
tmux_kill
kill $ng
wait $ng 2>/dev/null
R
"$ZARN_TESTS_DIR/private-root.sh" -n -b "$work" -- \
  "$ZARN_TESTS_DIR/xvfb-session.sh" --wm -- bash "$work/run.sh" "$work" "$Z" "$STEPS"

[ -e "$work/errors" ] && fail "$(cat "$work/errors")"
! checks_failed || cat "$work/steps" "$work/irssi.screen" >&2
finish
