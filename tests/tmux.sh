# Shell helpers for tests of curses screens: a private tmux server (its own
# socket in the test's directory, no user configuration) with one pane.
# Source it after check.sh; set TMUX_DIR to the test's own directory first.
#   tmux_start [-u] [-h N] COLS LINES CMD
#                               a detached pane of that size running CMD
#                               (-u: a UTF-8 terminal; -h: N lines of history)
#   tmux_capture [-e]           the pane's text (-e: with colour escapes)
#   tmux_wait TEXT [SECONDS]    until the pane shows TEXT (default 10 s)
#   tmux_wait_cursor TEXT [SECONDS]
#                               until the line under the cursor shows TEXT
#   tmux_keys KEY...            send keys (tmux send-keys names)
#   tmux_status [SECONDS]       wait for CMD to end, print its exit status
#   tmux_kill                   end what runs in the pane (TERM, then a while),
#                               then stop the server (the caller's EXIT trap calls it)
# Every limit is scaled by ZARN_WAIT_SCALE (wait-scale.sh).
: "${TMUX_DIR:?set TMUX_DIR to the test directory}"
source "$(dirname "${BASH_SOURCE[0]}")/wait-scale.sh"
TMUX_RUN=0
TMUX_SOCKET=$TMUX_DIR/tmux.0.sock
unset TMUX

tmux_cmd() { tmux -S "$TMUX_SOCKET" -f /dev/null "$@"; }

tmux_start() {
  local flags=() history=()
  while :; do
    case "$1" in
      -u) flags=(-u); shift ;;
      -h) history=(set-option -g history-limit "$2" \;); shift 2 ;;
      *) break ;;
    esac
  done
  local cols=$1 lines=$2
  shift 2
  # Every pane gets a server of its own: a server still going down after
  # tmux_kill must not take the next pane with it.
  TMUX_RUN=$((TMUX_RUN + 1))
  TMUX_SOCKET=$TMUX_DIR/tmux.$TMUX_RUN.sock
  rm -f "$TMUX_DIR/tmux.status"
  # The pane stays after the command ends, so its last screen can be read;
  # the exit status goes to a file.
  tmux_cmd ${flags[@]+"${flags[@]}"} start-server \; ${history[@]+"${history[@]}"} new-session -d -s t -x "$cols" -y "$lines" \
    "$* ; echo \$? >\"$TMUX_DIR/tmux.status.part\"; mv \"$TMUX_DIR/tmux.status.part\" \"$TMUX_DIR/tmux.status\"; exec sleep 600"
}

# shellcheck disable=SC2120 # callers pass capture-pane options
tmux_capture() { tmux_cmd capture-pane -p "$@" -t t; }

# Whether the pane shows TEXT, or the cursor's line holds it.
tmux_shows() { tmux_capture | grep -qF -- "$1"; }
tmux_cursor_holds() { tmux_cursor_line | grep -qF -- "$1"; }

tmux_wait() {
  zarn_wait_until "${2:-10}" tmux_shows "$1" 2>/dev/null && return 0
  echo "tmux_wait: no '$1' within $(zarn_wait "${2:-10}")s; the pane shows:" >&2
  tmux_capture >&2
  return 1
}

tmux_cursor_line() {
  local row
  row=$(tmux_cmd display-message -p -t t '#{cursor_y}')
  tmux_capture | sed -n "$((row + 1))p"
}

tmux_wait_cursor() {
  zarn_wait_until "${2:-10}" tmux_cursor_holds "$1" 2>/dev/null && return 0
  echo "tmux_wait_cursor: no '$1' under the cursor within $(zarn_wait "${2:-10}")s; it shows '$(tmux_cursor_line)'" >&2
  return 1
}

tmux_keys() { tmux_cmd send-keys -t t "$@"; }

tmux_status() {
  local limit i
  limit=$(zarn_wait "${1:-10}")
  for ((i = 0; i < limit * 20; i++)); do
    if [ -e "$TMUX_DIR/tmux.status" ]; then
      cat "$TMUX_DIR/tmux.status"
      return 0
    fi
    sleep 0.05
  done
  echo "tmux_status: the command did not end within ${limit}s" >&2
  echo timeout
  return 1
}

# What still runs in a pane is asked to end, and given a while for it, before
# the server goes.  The server's hangup ends the pane's shell, and the shell's
# end sends the hangup again to everything left in its process group: a
# signal that comes while a sanitized program checks for leaks at its exit
# kills the checker's helper and leaves the program spinning for good.
tmux_pane_children() {
  local pane
  for pane in $(tmux_cmd list-panes -a -F '#{pane_pid}' 2>/dev/null); do
    pgrep -P "$pane" || true
  done
}
tmux_all_gone() {
  local p
  for p in "$@"; do kill -0 "$p" 2>/dev/null && return 1; done
  return 0
}
tmux_kill() {
  local children
  read -ra children <<<"$(tmux_pane_children | tr '\n' ' ')"
  if [ ${#children[@]} -gt 0 ]; then
    kill -TERM "${children[@]}" 2>/dev/null || true
    zarn_wait_until 10 tmux_all_gone "${children[@]}" 2>/dev/null || true
  fi
  tmux_cmd kill-server 2>/dev/null || true
}
