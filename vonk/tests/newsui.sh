# Driving vonk in tmux for the news tests.
#   news_test_init VONK     first: the script runs again inside
#                           private-root.sh -n, with check.sh; no tmux: skip
#   ui_start HOME ARGS...   a new session running vonk -T (typeahead kept,
#                           so that keys sent early are not lost) with that
#                           home, and a mailbox there that does not exist
#   ui_wait TEXT            wait until TEXT is on the screen (fails the check)
#   ui_wait_last TEXT       the same for the last line that is not blank
#   ui_keys KEYS...         tmux send-keys
#   ui_screen               the screen and its history
#   ui_end                  wait for the exit line and return vonk's status
#   ui_page KEYS...         keys at the pager's prompt, waiting for the next one
# $UI_ENV holds extra "NAME=value" words for vonk's environment, $UI_RUN
# words before vonk's name (a program that runs it).  The paths in the
# pane's command are quoted: a checkout or TMPDIR may hold a blank.
news_test_init() {
  export VONK=$1
  if [ "${ZARN_PRIVATE_ROOT:-}" != 1 ]; then
    exec "$ZARN_TESTS_DIR/private-root.sh" -n -- bash "$0" "$@"
  fi
  command -v tmux >/dev/null || exit 77
  source "$ZARN_TESTS_DIR/check.sh"
  # the private root's /tmp goes with it
  TMUX_DIR=$(mktemp -d "${TMPDIR:-/tmp}/vonk-ui.XXXXXX")
  source "$ZARN_TESTS_DIR/tmux.sh"
}

UI_ENV=${UI_ENV:-}
# N tries of 0.1 s, scaled by ZARN_WAIT_SCALE (zarn_wait, whole seconds)
ui_tries() { echo $(($(zarn_wait "$(awk -v n="$1" 'BEGIN { print n / 10 }')") * 10)); }
# tmux commands for the pane (session t)
T() { tmux_cmd "$@"; }

ui_start() {
  local home=$1
  shift
  # every run gets a server of its own (tmux_start): the previous one may
  # still be going away on its socket
  tmux_kill
  # shellcheck disable=SC2086
  # the whole run stays in the history: steps count what they wait for
  tmux_start -h 50000 100 40 \
    "env HOME=$(printf %q "$home") MAILFILE=$(printf %q "$home/no-mail") NNTPSERVER=\${NNTPSERVER:-127.0.0.1} TERM=xterm $UI_ENV ${UI_RUN:-} $(printf %q "$VONK") -T $*; echo EXIT=\$?"
}
ui_screen() { tmux_capture -J -S -50000; }
# the visible pane only (the scan screens), and waiting for a text on it
pane() { tmux_capture; }
pane_wait() {
  local i
  for i in $(seq "$(ui_tries 50)"); do
    pane | grep -qF -- "$1" && return 0
    sleep 0.1
  done
  fail "waiting on the screen for '$1'"
  pane >&2
  return 1
}
ui_wait() {
  local i
  for i in $(seq "$(ui_tries "${UI_TRIES:-150}")"); do
    ui_screen | grep -qF -- "$1" && return 0
    sleep 0.1
  done
  fail "waiting for '$1'"
  ui_screen | grep -v '^$' | tail -15 >&2
  return 1
}
ui_count() { ui_screen | grep -cF -- "$1"; }
# waits until TEXT is on the screen N times
ui_wait_n() {
  local i
  for i in $(seq "$(ui_tries "${UI_TRIES:-150}")"); do
    [ "$(ui_count "$2")" -ge "$1" ] && return 0
    sleep 0.1
  done
  fail "waiting for '$2' $1 times"
  ui_screen | grep -v '^$' | tail -15 >&2
  return 1
}
# waits until the last line that is not blank holds TEXT
ui_wait_last() {
  local i
  for i in $(seq "$(ui_tries "${UI_TRIES:-150}")"); do
    ui_screen | grep -v '^ *$' | tail -1 | grep -qF -- "$1" && return 0
    sleep 0.1
  done
  fail "waiting for '$1' on the last line"
  ui_screen | grep -v '^$' | tail -15 >&2
  return 1
}
ui_keys() { tmux_keys "$@"; }
ui_end() {
  ui_wait "EXIT=" || return 99
  ui_screen | sed -n 's/^EXIT=//p' | tail -1
}
ui_stop() { tmux_kill; }
# step TEXT KEYS...: send the keys, wait for one more TEXT on the screen and
# for the reader to wait at a prompt again (keys typed earlier are dropped)
step() {
  local want=$1 n i
  shift
  n=$(ui_count "$want")
  ui_keys "$@"
  ui_wait_n $((n + 1)) "$want" || return 1
  for i in $(seq "$(ui_tries 50)"); do
    ui_screen | grep -v '^ *$' | tail -1 | grep -qE '\] *$|EXIT=' && return 0
    sleep 0.1
  done
}
# keys at the --MORE-- prompt: waits until the pane changed and a prompt
# is its last line again (a prompt is erased and redrawn in its place)
ui_page() {
  local before s i
  before=$(ui_screen)
  ui_keys "$@"
  for _ in $(seq "$(ui_tries 50)"); do
    s=$(ui_screen)
    [ "$s" != "$before" ] && grep -v '^ *$' <<<"$s" | tail -1 | grep -q -- '--MORE--(\|what next?' &&
      return 0
    sleep 0.1
  done
  fail "no prompt after $*"
}
# the output of the last article-level command: the lines after the
# previous "what next?" prompt, up to the last one
ui_last_out() {
  ui_screen | grep -v '^ *$' | tac | awk '/hat next\? \[/{n++; if (n == 2) exit} n == 1' | tac
}
